// decodeORVOString.h: splits a command-style text (words separated by spaces, quoted parts kept
// whole) into at most 32 tokens, cutting one private copy in place. The framework reads the SD
// answer with it; the comms-server client libraries read every server text with it.
#pragma once

class decodeORVOString {
public:
    static constexpr int kMaxTokens = 32;

    // Decodes text at once; null or empty gives no tokens. Runs of spaces separate like one, a
    // text starting with a space or a quote has an empty token 0, an unclosed quote runs to the
    // end, and words after the 32nd are ignored. A doubled quote is an empty quoted part.
    decodeORVOString(const char* text, char quote);
    virtual ~decodeORVOString();
    decodeORVOString(const decodeORVOString&) = delete;
    decodeORVOString& operator=(const decodeORVOString&) = delete;

    char* tokens[kMaxTokens];  // all 32 readable; unfilled ones are the shared empty text
    int count;                 // tokens found, 0 to 32
    char* buffer;              // the owned copy; null for a null or empty text
    char quote;
};
