// settings_text.h: builds a list of name=value entries joined by one separator: the answer a
// component gives its parent's return query (one setting a line, joined by line feeds), or a list
// of settings carried inside one value (joined by commas). Every component answers return with it
// instead of joining the lines itself.
#pragma once

#include "platform/strings/orvo_string.h"

class settings_text final {
public:
    // An empty list whose entries will be joined by separator.
    explicit settings_text(char separator = '\n') : m_separator(separator) {}

    // Appends the entry "name=value". Both are taken as they are, so a value may hold '=', '.' or
    // "%1"; a separator inside it would be read back as the end of the entry.
    settings_text& add(const orvo_string& name, const orvo_string& value);
    settings_text& add(const orvo_string& name, int value);  // value in decimal

    // The entries joined by the separator, with none after the last; empty without entries.
    const orvo_string& text() const { return m_text; }
    // The entries each followed by the separator, the last one included; empty without entries.
    orvo_string terminatedText() const;

private:
    char m_separator;
    orvo_string m_text;
};
