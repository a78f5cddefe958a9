#include "framework/event_text.h"

event_text& event_text::addSub(const orvo_string& sub) {
    m_head += '.';
    m_head += sub;
    return *this;
}

event_text& event_text::addSub(int sub) { return addSub(orvo_string(sub)); }

event_text& event_text::setValue(const orvo_string& value) {
    m_value = value;
    m_hasValue = true;
    return *this;
}

event_text& event_text::setValue(int value) { return setValue(orvo_string(value)); }

orvo_string event_text::text() const { return m_hasValue ? m_head + "=" + m_value : m_head; }
