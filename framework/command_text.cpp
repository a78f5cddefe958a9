#include "framework/command_text.h"

command_text& command_text::addQuoted(std::string_view value) {
    m_text += " '";
    for (const char c : value) {
        m_text += c;
        if (c == '\'') m_text += '\'';  // doubled, so a quote cannot end the value early
    }
    m_text += '\'';
    return *this;
}

command_text& command_text::addNumber(long long number) {
    m_text += ' ';
    m_text += std::to_string(number);
    return *this;
}

command_text& command_text::addWord(std::string_view word) {
    m_text += ' ';
    m_text += word;
    return *this;
}
