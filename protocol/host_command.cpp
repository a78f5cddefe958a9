#include "protocol/host_command.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>

const std::string& host_command::arg(size_t i) const {
    static const std::string empty;
    return i < args.size() ? args[i] : empty;
}

int host_command::intArg(size_t i) const { return std::atoi(arg(i).c_str()); }

std::optional<long long> host_command::wholeArg(size_t i, bool allowNegative) const {
    const std::string& text = arg(i);
    if (text.empty() || (text[0] == '-' && !allowNegative)) return std::nullopt;
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end) return std::nullopt;
    return value;
}

std::optional<host_command> parseHostCommand(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::string word;
        if (text[i] == '\'') {
            bool closed = false;
            for (++i; i < text.size(); ++i) {
                if (text[i] != '\'') {
                    word += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == '\'') {
                    word += '\'';
                    ++i;
                } else {
                    closed = true;
                    ++i;
                    break;
                }
            }
            if (!closed) return std::nullopt;
            if (i < text.size() && text[i] != ' ') return std::nullopt;
        } else {
            const size_t end = std::min(text.find(' ', i), text.size());
            word = text.substr(i, end - i);
            i = end;
        }
        words.push_back(std::move(word));
    }
    if (words.empty()) return std::nullopt;

    host_command command;
    command.verb = std::move(words.front());
    command.args.assign(std::make_move_iterator(words.begin() + 1),
                        std::make_move_iterator(words.end()));
    return command;
}
