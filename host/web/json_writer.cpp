#include "host/web/json_writer.h"

#include <cassert>

namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0 when there is none.
size_t utf8Length(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

void json_writer::appendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\r') {
                out += "\\r";
            } else if (c == '\t') {
                out += "\\t";
            } else if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
            ++at;
            continue;
        }
        const size_t length = utf8Length(text, at);
        if (length > 0) {
            out.append(text.substr(at, length));
            at += length;
            continue;
        }
        // Latin-1: the byte is the code point, two bytes in UTF-8.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
        ++at;
    }
    out += '"';
}

void json_writer::separate() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_first.empty()) return;
    if (!m_first.back()) m_text += ',';
    m_first.back() = false;
}

json_writer& json_writer::beginObject() {
    separate();
    m_text += '{';
    m_first.push_back(true);
    return *this;
}

json_writer& json_writer::endObject() {
    assert(!m_first.empty() && !m_afterKey);
    m_first.pop_back();
    m_text += '}';
    return *this;
}

json_writer& json_writer::beginArray() {
    separate();
    m_text += '[';
    m_first.push_back(true);
    return *this;
}

json_writer& json_writer::endArray() {
    assert(!m_first.empty() && !m_afterKey);
    m_first.pop_back();
    m_text += ']';
    return *this;
}

json_writer& json_writer::key(std::string_view name) {
    separate();
    appendString(m_text, name);
    m_text += ':';
    m_afterKey = true;
    return *this;
}

json_writer& json_writer::value(std::string_view text) {
    separate();
    appendString(m_text, text);
    return *this;
}

json_writer& json_writer::value(int64_t number) {
    separate();
    m_text += std::to_string(number);
    return *this;
}

json_writer& json_writer::value(uint64_t number) {
    separate();
    m_text += std::to_string(number);
    return *this;
}

json_writer& json_writer::value(bool flag) {
    separate();
    m_text += flag ? "true" : "false";
    return *this;
}

json_writer& json_writer::raw(std::string_view json) {
    separate();
    m_text += json;
    return *this;
}
