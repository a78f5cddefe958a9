#include "platform/win32/ini_lines.h"

#include <algorithm>

namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

bool isIniBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimIniBlanks(std::string_view text) {
    while (!text.empty() && isIniBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isIniBlank(text.back())) text.remove_suffix(1);
    return text;
}

ini_line takeIniLine(std::string_view& contents) {
    // Faster than find_first_of, which looks each byte up in the set.
    std::size_t lineEnd = 0;
    while (lineEnd < contents.size() && contents[lineEnd] != '\n' && contents[lineEnd] != '\r') {
        ++lineEnd;
    }
    if (lineEnd == contents.size()) {
        const ini_line last{contents, contents.substr(contents.size())};
        contents.remove_prefix(contents.size());
        return last;
    }
    const bool isCrLf =
        contents[lineEnd] == '\r' && lineEnd + 1 < contents.size() && contents[lineEnd + 1] == '\n';
    const std::size_t endLength = isCrLf ? 2 : 1;
    const ini_line line{contents.substr(0, lineEnd), contents.substr(lineEnd, endLength)};
    contents.remove_prefix(lineEnd + endLength);
    return line;
}

bool iniNamesEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

std::optional<std::string_view> iniSectionName(std::string_view line) {
    const std::string_view trimmed = trimIniBlanks(line);
    if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
    const std::size_t close = trimmed.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trimIniBlanks(trimmed.substr(1, close - 1));
}

std::string_view iniValue(std::string_view value) {
    value = trimIniBlanks(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}
