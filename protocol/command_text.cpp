#include "protocol/command_text.h"

#include <charconv>

void command_text::appendDoubled(std::string_view value) {
    // Runs without a quote go in whole; values are short, so a plain scan beats a search call.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\'') continue;
        m_text.append(value.data() + runStart, i + 1 - runStart);
        m_text += '\'';  // doubled, so a quote cannot end the value early
        runStart = i + 1;
    }
    m_text.append(value.data() + runStart, value.size() - runStart);
}

command_text& command_text::addQuoted(std::string_view value) {
    m_text += " '";
    appendDoubled(value);
    m_text += '\'';
    return *this;
}

command_text& command_text::addQuotedAssignment(std::string_view name, std::string_view value) {
    m_text += " '";
    appendDoubled(name);
    m_text += '=';
    appendDoubled(value);
    m_text += '\'';
    return *this;
}

command_text& command_text::reserve(std::size_t length) {
    m_text.reserve(length);
    return *this;
}

command_text& command_text::addNumber(long long number) {
    // Written in place: a number costs no string of its own.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    m_text += ' ';
    m_text.append(digits, written.ptr);
    return *this;
}

command_text& command_text::addWord(std::string_view word) {
    m_text += ' ';
    m_text += word;
    return *this;
}
