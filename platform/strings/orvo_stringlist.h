// orvo_stringlist.h: the platform's ordered list of texts. Components use it to cut a text at a
// separator ("a,b,c", "name=value" lists, line-feed separated answers) and to join entries back
// into one text. A value type; nothing in it throws for bad input.
#pragma once

#include <vector>

#include "platform/strings/orvo_string.h"
#include "platform/strings/orvo_stringlistIterator.h"

class orvo_stringlist {
public:
    orvo_stringlist() = default;
    // Splits text at every separator, keeping empty entries ("a,,b" has 3 entries, "a," has 2); an
    // empty text gives an empty list.
    orvo_stringlist(const orvo_string& text, char separator);

    // The same as the constructor, replacing the content.
    void fromString(const orvo_string& text, char separator);
    // The entries joined with separator; an empty list gives "".
    orvo_string toString(char separator) const;

    int count() const;
    // The entry at index; an index out of range gives a shared empty string.
    const orvo_string& operator[](int index) const;

    // Appends text as one entry.
    orvo_stringlist& operator<<(const orvo_string& text);
    orvo_stringlist& operator+=(const orvo_string& text);
    // Appends every entry of other; other may be this list.
    orvo_stringlist& operator+=(const orvo_stringlist& other);
    void clear();

    // The index of the first entry equal to text, or -1; caseSensitive false compares ASCII
    // letters without case.
    int find(const orvo_string& text, bool caseSensitive = true) const;
    // In a list of name=value entries, the text after the first '=' of the first entry whose name
    // equals name exactly; empty when there is none. Entries without '=' have no name.
    orvo_string getNamedParam(const orvo_string& name) const;

    orvo_stringlistIterator begin() const;
    orvo_stringlistIterator end() const;

private:
    std::vector<orvo_string> m_entries;
};
