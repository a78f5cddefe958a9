#include "facility/videohub/videohub_builder.h"

videohub_builder::videohub_builder(std::string_view header) : m_text(header) { m_text += ":\n"; }

videohub_builder& videohub_builder::field(std::string_view name, std::string_view value) {
    m_text.append(name);
    m_text += ": ";
    m_text += videohubPrintable(value);
    m_text += '\n';
    ++m_lines;
    return *this;
}

videohub_builder& videohub_builder::indexed(int index, std::string_view text) {
    m_text += std::to_string(index);
    m_text += ' ';
    m_text += videohubPrintable(text);
    m_text += '\n';
    ++m_lines;
    return *this;
}

videohub_builder& videohub_builder::indexed(int index, int number) {
    return indexed(index, std::to_string(number));
}

std::string videohubPrintable(std::string_view value) {
    std::string printable(value);
    for (char& c : printable) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) c = ' ';
    }
    return printable;
}
