#include "framework/settings_text.h"

settings_text& settings_text::add(const orvo_string& name, const orvo_string& value) {
    if (!m_text.isEmpty()) m_text += m_separator;
    m_text += name;
    m_text += '=';
    m_text += value;
    return *this;
}

settings_text& settings_text::add(const orvo_string& name, int value) {
    return add(name, orvo_string(value));
}

orvo_string settings_text::terminatedText() const {
    return m_text.isEmpty() ? m_text : m_text + m_separator;
}
