// command_text.h: builds the text of one host command. Every operation of orvo_script_helper
// uses it instead of formatting texts itself, so the quoting rule lives here and nowhere else.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class command_text final {
public:
    explicit command_text(std::string_view verb) : m_text(verb) {}

    // Appends " '<value>'" and doubles each ' inside the value, so that the value cannot end
    // early and change what the receiver does.
    command_text& addQuoted(std::string_view value);

    // Appends " '<name>=<value>'" under the same rule as addQuoted, without joining name and value
    // into a text of their own first.
    command_text& addQuotedAssignment(std::string_view name, std::string_view value);

    // Makes room for a text of length characters, so that a text built up to it allocates once.
    command_text& reserve(std::size_t length);

    // Appends " <number>" in decimal.
    command_text& addNumber(long long number);

    // Appends " <word>" as it is; only for words the framework itself chooses.
    command_text& addWord(std::string_view word);

    const std::string& text() const { return m_text; }

private:
    void appendDoubled(std::string_view value);

    std::string m_text;
};
