// json_writer.h: builds the JSON texts the panel host sends its page. Texts from components and
// name databases are bytes in no promised encoding, and a browser closes a WebSocket on a text
// frame that is not UTF-8, so every string goes out as valid UTF-8: well-formed UTF-8 sequences
// as they are, any other byte read as Latin-1 (the Windows code page's first 256 characters).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class json_writer final {
public:
    json_writer() = default;

    // Objects and arrays nest; key() names the next value inside an object. The caller keeps
    // the nesting right (our own invariant, checked with assert).
    json_writer& beginObject();
    json_writer& endObject();
    json_writer& beginArray();
    json_writer& endArray();
    json_writer& key(std::string_view name);

    json_writer& value(std::string_view text);
    json_writer& value(const char* text) { return value(std::string_view(text)); }
    json_writer& value(int64_t number);
    json_writer& value(uint64_t number);
    json_writer& value(int number) { return value(static_cast<int64_t>(number)); }
    json_writer& value(bool flag);
    // Text that is JSON already (a value built by another writer), appended as it is.
    json_writer& raw(std::string_view json);

    const std::string& text() const { return m_text; }
    std::string take() { return std::move(m_text); }

    // Appends text to out as a JSON string, quotes included.
    static void appendString(std::string& out, std::string_view text);

private:
    void separate();

    std::string m_text;
    // One entry per open object or array: true until its first member.
    std::vector<bool> m_first;
    bool m_afterKey = false;
};
