// Feeds the two decoders of the host ABI and the framework any text: parsedMessage (cut as
// command.sub.sub=value) and decodeORVOString (words and quoted parts, with the quote character
// taken from the first byte). Both must give back exactly the text they cut, in fields that
// never point outside their own copy; texts built from words and quoted parts decode to those.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "framework/decodeORVOString.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"
#include "orvo/empty_text.h"
#include "orvo/orvo_host_abi.h"

namespace {

constexpr int kMaxSubs = 32;

// A field points at the shared empty text or into buffer's length + 1 bytes.
bool pointsInto(const char* field, const char* buffer, std::size_t length) {
    return field == emptyText() ||
           (buffer != nullptr && field >= buffer && field <= buffer + length);
}

// The fields joined again with the separators they were cut at.
std::string joinedFields(const parsedMessage& message) {
    std::string joined = message.command;
    for (int i = 0; i < message.subCount; ++i) joined += "." + std::string(message.subs[i]);
    if (message.hasValue) joined += "=" + std::string(message.value);
    return joined;
}

void checkParsedMessage(const std::string& text) {
    parsedMessage message(text.c_str());
    const std::size_t length = text.size();
    fuzzCheck(text.empty() == (message.buffer == nullptr), "buffer present for an empty text");
    fuzzCheck(message.subCount >= 0 && message.subCount <= kMaxSubs, "subCount out of range");
    fuzzCheck(pointsInto(message.command, message.buffer, length), "command outside the buffer");
    fuzzCheck(pointsInto(message.value, message.buffer, length), "value outside the buffer");
    fuzzCheck(message.hasValue || *message.value == '\0', "a value without hasValue");
    for (int i = 0; i < kMaxSubs; ++i) {
        fuzzCheck(pointsInto(message.subs[i], message.buffer, length), "sub outside the buffer");
        if (i >= message.subCount) {
            fuzzCheck(message.subs[i] == emptyText(), "unfilled sub not empty");
        }
    }
    fuzzCheck(std::strpbrk(message.command, ".=") == nullptr, "command holds a separator");
    // Only the last of 32 subs keeps the rest of the text, separators included.
    for (int i = 0; i < message.subCount && i + 1 < kMaxSubs; ++i) {
        fuzzCheck(std::strpbrk(message.subs[i], ".=") == nullptr, "sub holds a separator");
    }
    if (joinedFields(message) != text) {
        fuzzFailure("parsedMessage lost some of \"" + printable(text) + "\"");
    }

    // A used record decodes the same as a new one.
    message.decode("used.before=once");
    message.decode(text.c_str());
    if (joinedFields(message) != text) {
        fuzzFailure("a used parsedMessage decodes \"" + printable(text) + "\" differently");
    }
}

std::vector<std::string> tokensOf(const decodeORVOString& decoded) {
    return std::vector<std::string>(decoded.tokens, decoded.tokens + decoded.count);
}

void checkDecodedTokens(const std::string& text, char quote, const decodeORVOString& decoded) {
    const std::size_t length = text.size();
    fuzzCheck(decoded.count >= 0 && decoded.count <= decodeORVOString::kMaxTokens,
              "count out of range");
    fuzzCheck(text.empty() == (decoded.count == 0), "count 0 for a text, or tokens for none");
    fuzzCheck(text.empty() == (decoded.buffer == nullptr), "buffer present for an empty text");
    for (int i = 0; i < decodeORVOString::kMaxTokens; ++i) {
        const char* token = decoded.tokens[i];
        if (i >= decoded.count) {
            fuzzCheck(token == emptyText(), "unfilled token not the empty text");
            continue;
        }
        fuzzCheck(token >= decoded.buffer && token <= decoded.buffer + length,
                  "token outside the buffer");
        fuzzCheck(i == 0 || token > decoded.tokens[i - 1], "tokens out of order");
        if (quote != '\0') {
            fuzzCheck(std::strchr(token, quote) == nullptr, "a token holds the quote character");
        }
    }
}

// Without any quote in the text, tokens are the words between runs of blanks, with an empty
// token first when the text starts with a blank.
std::vector<std::string> unquotedWords(const std::string& text) {
    std::vector<std::string> words;
    if (!text.empty() && text.front() == ' ') words.emplace_back();
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', i);
        if (start == std::string::npos) break;
        const std::size_t end = std::min(text.find(' ', start), text.size());
        words.push_back(text.substr(start, end - start));
        i = end;
    }
    if (words.size() > decodeORVOString::kMaxTokens) words.resize(decodeORVOString::kMaxTokens);
    return words;
}

void checkDecodeORVOString(std::string_view input) {
    const char quote = input.empty() ? '\'' : input.front();
    const std::string text(input.substr(std::min<std::size_t>(1, input.size())));
    const std::string cText = text.substr(0, text.find('\0'));
    const decodeORVOString decoded(cText.c_str(), quote);
    checkDecodedTokens(cText, quote, decoded);
    if (quote == '\0' || cText.find(quote) == std::string::npos) {
        if (tokensOf(decoded) != unquotedWords(cText)) {
            fuzzFailure("unquoted words decode wrongly: " + printable(cText));
        }
    }

    // The same bytes as lines of words: a word that is empty or holds a blank is quoted, the
    // rest go as they are; the decoder must give the words back.
    const char wordQuote = quote == '\0' || quote == ' ' ? '\'' : quote;
    std::vector<std::string> words;
    std::string built;
    bool firstQuoted = false;
    std::string_view rest = text;
    while (!rest.empty() && words.size() < 40) {
        const std::size_t end = rest.find('\n');
        std::string word(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        word.erase(std::remove_if(word.begin(), word.end(),
                                  [&](char c) { return c == wordQuote || c == '\0'; }),
                   word.end());
        const bool quoted = word.empty() || word.find(' ') != std::string::npos;
        if (words.empty()) firstQuoted = quoted;
        if (!built.empty()) built += ' ';
        built += quoted ? wordQuote + word + wordQuote : word;
        words.push_back(word);
    }
    if (firstQuoted) words.insert(words.begin(), std::string());
    if (words.size() > decodeORVOString::kMaxTokens) words.resize(decodeORVOString::kMaxTokens);
    const decodeORVOString decodedWords(built.c_str(), wordQuote);
    checkDecodedTokens(built, wordQuote, decodedWords);
    if (tokensOf(decodedWords) != words) {
        fuzzFailure("quoted words decode wrongly: " + printable(built));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = inputText(data, size);
    // Both decoders read C texts: the input up to its first zero byte.
    checkParsedMessage(std::string(input.substr(0, input.find('\0'))));
    checkDecodeORVOString(input);
    return 0;
}
