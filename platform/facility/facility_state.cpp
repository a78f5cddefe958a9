#include "platform/facility/facility_state.h"

#include <charconv>
#include <optional>
#include <system_error>

#include "platform/win32/debug_output.h"

namespace {

constexpr std::string_view kRoute = "route ";
constexpr std::string_view kSlot = "slot ";
constexpr char kHexDigits[] = "0123456789abcdef";

void appendNumber(std::string& text, int number) {
    char digits[16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    text.append(digits, end);
}

bool isEscaped(unsigned char byte) {
    return byte < 0x20 || byte == 0x7f || byte == '"' || byte == '\\';
}

void appendQuoted(std::string& text, std::string_view value) {
    text += '"';
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (isEscaped(byte)) {
            text += "\\x";
            text += kHexDigits[byte >> 4];
            text += kHexDigits[byte & 0x0f];
        } else {
            text += c;
        }
    }
    text += '"';
}

// The number at the start of text up to the next blank (or the end), in the writer's form only:
// digits without a sign or a leading zero, within the int range.
std::optional<int> takeNumber(std::string_view& text) {
    const std::string_view word = text.substr(0, text.find(' '));
    int number = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() ||
        word.front() == '-' || (word.front() == '0' && word.size() > 1)) {
        return std::nullopt;
    }
    text.remove_prefix(word.size());
    return number;
}

bool takeBlank(std::string_view& text) {
    if (!text.starts_with(' ')) return false;
    text.remove_prefix(1);
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The text of a quoted value that is all of text, or nullopt when it is not one as the writer
// writes it.
std::optional<std::string> unquoted(std::string_view text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
    text = text.substr(1, text.size() - 2);
    std::string value;
    value.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte != '\\') {
            if (isEscaped(byte)) return std::nullopt;
            value += text[i];
            continue;
        }
        if (i + 3 >= text.size() || text[i + 1] != 'x') return std::nullopt;
        const int high = hexValue(text[i + 2]);
        const int low = hexValue(text[i + 3]);
        if (high < 0 || low < 0) return std::nullopt;
        const auto escaped = static_cast<unsigned char>(high << 4 | low);
        // Only what the writer escapes: anything else would have been written as itself.
        if (!isEscaped(escaped)) return std::nullopt;
        value += static_cast<char>(escaped);
        i += 3;
    }
    return value;
}

// Applies one line; the reason it is refused, or empty when it is in the form (whatever the
// facility made of it). applied tells whether the facility took it.
std::string applyLine(facility& devices, std::string_view line, bool& applied) {
    const bool isRoute = line.starts_with(kRoute);
    if (!isRoute && !line.starts_with(kSlot)) return "neither a route nor a slot";
    line.remove_prefix(isRoute ? kRoute.size() : kSlot.size());
    const std::optional<int> device = takeNumber(line);
    if (!device || !takeBlank(line)) return "no device number";
    const std::optional<int> index = takeNumber(line);
    if (!index || !takeBlank(line)) return isRoute ? "no destination" : "no slot index";
    if (isRoute) {
        const std::optional<int> source = takeNumber(line);
        if (!source || !line.empty()) return "no source";
        applied = devices.route(*device, *source, *index);
        return {};
    }
    const std::optional<std::string> text = unquoted(line);
    if (!text) return "no quoted text";
    applied = devices.changeSlot(*device, *index, *text);
    return {};
}

}  // namespace

std::string facilityStateText(const facility& devices) {
    std::string text;
    devices.visitState(
        [&text](int device, int destination, int source) {
            text += kRoute;
            appendNumber(text, device);
            text += ' ';
            appendNumber(text, destination);
            text += ' ';
            appendNumber(text, source);
            text += '\n';
        },
        [&text](int device, int index, const std::string& value) {
            text += kSlot;
            appendNumber(text, device);
            text += ' ';
            appendNumber(text, index);
            text += ' ';
            appendQuoted(text, value);
            text += '\n';
        });
    return text;
}

facility_state_lines restoreFacilityState(facility& devices, std::string_view text,
                                          std::string_view where) {
    facility_state_lines lines;
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        bool applied = false;
        const std::string reason =
            end == std::string_view::npos ? "cut short" : applyLine(devices, line, applied);
        if (!reason.empty()) {
            OutputDebugStringA(("facility_state: " + std::string(where) + " line " +
                                std::to_string(number) + " refused: " + reason)
                                   .c_str());
        }
        ++(applied ? lines.applied : lines.refused);
    }
    return lines;
}
