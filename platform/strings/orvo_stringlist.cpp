#include "platform/strings/orvo_stringlist.h"

#include <cstddef>
#include <string>

namespace {

bool equalWithoutCase(const orvo_string& a, const orvo_string& b) {
    return a.length() == b.length() && a.find(b, 0, false) == 0;
}

}  // namespace

orvo_stringlist::orvo_stringlist(const orvo_string& text, char separator) {
    fromString(text, separator);
}

void orvo_stringlist::fromString(const orvo_string& text, char separator) {
    // Cut from a copy, so that text may be one of this list's own entries.
    const std::string whole = text.str();
    m_entries.clear();
    if (whole.empty()) return;
    std::size_t from = 0;
    for (std::size_t at = whole.find(separator); at != std::string::npos;
         at = whole.find(separator, from)) {
        m_entries.emplace_back(whole.substr(from, at - from));
        from = at + 1;
    }
    m_entries.emplace_back(whole.substr(from));
}

orvo_string orvo_stringlist::toString(char separator) const {
    std::string joined;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (i != 0) joined += separator;
        joined += m_entries[i].str();
    }
    return orvo_string(joined);
}

int orvo_stringlist::count() const { return static_cast<int>(m_entries.size()); }

const orvo_string& orvo_stringlist::operator[](int index) const {
    static const orvo_string kEmpty;
    if (index < 0 || index >= count()) return kEmpty;
    return m_entries[static_cast<std::size_t>(index)];
}

orvo_stringlist& orvo_stringlist::operator<<(const orvo_string& text) {
    m_entries.push_back(text);
    return *this;
}

orvo_stringlist& orvo_stringlist::operator+=(const orvo_string& text) { return *this << text; }

orvo_stringlist& orvo_stringlist::operator+=(const orvo_stringlist& other) {
    // Counted first: appending a list to itself must not chase its own growth.
    const std::size_t added = other.m_entries.size();
    m_entries.reserve(m_entries.size() + added);
    for (std::size_t i = 0; i < added; ++i) m_entries.push_back(other.m_entries[i]);
    return *this;
}

void orvo_stringlist::clear() { m_entries.clear(); }

int orvo_stringlist::find(const orvo_string& text, bool caseSensitive) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const orvo_string& entry = m_entries[i];
        if (caseSensitive ? entry == text : equalWithoutCase(entry, text)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

orvo_string orvo_stringlist::getNamedParam(const orvo_string& name) const {
    for (const orvo_string& entry : m_entries) {
        orvo_string entryName;
        orvo_string value;
        if (entry.split('=', entryName, value) && entryName == name) return value;
    }
    return orvo_string();
}

orvo_stringlistIterator orvo_stringlist::begin() const {
    return orvo_stringlistIterator(m_entries.cbegin());
}

orvo_stringlistIterator orvo_stringlist::end() const {
    return orvo_stringlistIterator(m_entries.cend());
}
