#include "framework/decodeORVOString.h"

#include <cstring>

#include "orvo/empty_text.h"

decodeORVOString::decodeORVOString(const char* text, char quoteChar)
    : count(0), buffer(nullptr), quote(quoteChar) {
    for (char*& token : tokens) token = emptyText();
    if (text == nullptr || *text == '\0') return;

    const size_t length = std::strlen(text);
    buffer = new char[length + 1];
    std::memcpy(buffer, text, length + 1);
    tokens[0] = buffer;

    // count holds the index of the last token until the loop ends.
    bool inQuote = false;
    for (size_t i = 0; i < length; ++i) {
        const char c = buffer[i];
        const bool afterCut = i > 0 && buffer[i - 1] == '\0';
        bool startsToken = false;
        if (!inQuote && (c == quote || c == ' ')) {
            buffer[i] = '\0';
            inQuote = c == quote;
        } else if (inQuote && c == quote) {
            buffer[i] = '\0';
            inQuote = false;
            startsToken = afterCut;  // an empty quoted part is a token of its own
        } else {
            startsToken = afterCut;
        }
        if (startsToken) {
            if (count == kMaxTokens - 1) break;
            tokens[++count] = buffer + i;
        }
    }
    ++count;
}

decodeORVOString::~decodeORVOString() { delete[] buffer; }
