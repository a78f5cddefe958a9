#include "protocol/host_command.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

std::span<const std::string_view> host_command::words() const {
    if (m_count > kHeldWords) return m_spilled;
    return {m_held.data(), m_count};
}

std::span<const std::string_view> host_command::args() const { return words().subspan(1); }

std::string_view host_command::arg(size_t i) const {
    const std::span<const std::string_view> all = args();
    return i < all.size() ? all[i] : std::string_view();
}

int host_command::intArg(size_t i) const {
    const std::string_view text = arg(i);
    // Short runs of digits, nearly every argument, need no copy; anything else is read by atoi
    // itself, so that blanks, signs and overflow read exactly as atoi reads them.
    if (!text.empty() && text.size() <= 9 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int value = 0;
        for (const char digit : text) value = value * 10 + (digit - '0');
        return value;
    }
    return std::atoi(std::string(text).c_str());
}

std::optional<long long> host_command::wholeArg(size_t i, bool allowNegative) const {
    const std::string_view text = arg(i);
    if (text.empty() || (text[0] == '-' && !allowNegative)) return std::nullopt;
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end) return std::nullopt;
    return value;
}

void host_command::addWord(std::string_view word) {
    if (m_count < kHeldWords) {
        m_held[m_count] = word;
    } else {
        if (m_count == kHeldWords) m_spilled.assign(m_held.begin(), m_held.end());
        m_spilled.push_back(word);
    }
    ++m_count;
}

std::optional<host_command> parseHostCommand(std::string_view text) {
    host_command command;
    // Where the next word with doubled quotes goes in m_unquoted, made on the first of them:
    // such words together are shorter than the text.
    size_t unquotedEnd = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        if (text[i] != '\'') {
            const size_t end = std::min(text.find(' ', i), text.size());
            command.addWord(text.substr(i, end - i));
            i = end;
            continue;
        }
        const size_t start = ++i;
        size_t close = text.find('\'', start);
        if (close == std::string_view::npos) return std::nullopt;
        if (close + 1 < text.size() && text[close + 1] == '\'') {
            // Doubled quotes: the word is copied without the second of each pair.
            if (!command.m_unquoted)
                command.m_unquoted = std::make_unique_for_overwrite<char[]>(text.size());
            char* const word = command.m_unquoted.get() + unquotedEnd;
            size_t length = 0;
            for (i = start;; ++i) {
                if (i == text.size()) return std::nullopt;
                if (text[i] != '\'') {
                    word[length++] = text[i];
                } else if (i + 1 < text.size() && text[i + 1] == '\'') {
                    word[length++] = '\'';
                    ++i;
                } else {
                    break;
                }
            }
            close = i;
            unquotedEnd += length;
            command.addWord(std::string_view(word, length));
        } else {
            command.addWord(text.substr(start, close - start));
        }
        i = close + 1;
        if (i < text.size() && text[i] != ' ') return std::nullopt;
    }
    if (command.m_count == 0) return std::nullopt;
    return command;
}
