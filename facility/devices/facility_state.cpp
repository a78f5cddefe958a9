#include "facility/devices/facility_state.h"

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

// The number that is all of word, in the writer's form only: digits without a sign or a leading
// zero, within the int range.
std::optional<int> strictNumber(std::string_view word) {
    int number = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() ||
        word.front() == '-' || (word.front() == '0' && word.size() > 1)) {
        return std::nullopt;
    }
    return number;
}

// The number at the start of text up to the next blank (or the end), as strictNumber reads it.
std::optional<int> takeNumber(std::string_view& text) {
    const std::string_view word = text.substr(0, text.find(' '));
    const std::optional<int> number = strictNumber(word);
    if (number) text.remove_prefix(word.size());
    return number;
}

struct number_range {
    int first;
    int last;
    // Wide, since 0-2147483647 reads as a range too.
    long long size() const { return static_cast<long long>(last) - first + 1; }
};

// "N" or "FIRST-LAST" with FIRST not above LAST, all of word.
std::optional<number_range> strictRange(std::string_view word) {
    const std::size_t dash = word.find('-');
    const std::optional<int> first = strictNumber(word.substr(0, dash));
    if (!first) return std::nullopt;
    if (dash == std::string_view::npos) return number_range{*first, *first};
    const std::optional<int> last = strictNumber(word.substr(dash + 1));
    if (!last || *last < *first) return std::nullopt;
    return number_range{*first, *last};
}

// Routes what one line of a crosspoints file says; the reason it is refused, empty when it is
// not.
std::string applyCrosspointLine(facility& devices, int device, std::string_view line,
                                bool& applied) {
    constexpr std::string_view kEquals = " = ";
    const std::size_t equals = line.find(kEquals);
    if (equals == std::string_view::npos) return "not DESTINATIONS = SOURCES";
    const std::optional<number_range> destinations = strictRange(line.substr(0, equals));
    const std::optional<number_range> sources = strictRange(line.substr(equals + kEquals.size()));
    if (!destinations || !sources) return "not DESTINATIONS = SOURCES";
    const bool oneSource = sources->size() == 1;
    if (!oneSource && sources->size() != destinations->size()) {
        return "the sources are not one, nor as many as the destinations";
    }
    const auto sourceOf = [&](int destination) {
        return oneSource ? sources->first : sources->first + (destination - destinations->first);
    };
    // Checked whole before anything is routed, so a rule beyond the device routes nothing and
    // costs one debug line, not one a crosspoint.
    const int lastSource = oneSource ? sources->first : sources->last;
    if (destinations->first < 1 || destinations->last > devices.destinationCount(device) ||
        sources->first < 1 || lastSource > devices.databaseSize(device, 0)) {
        return "beyond the device";
    }
    for (int destination = destinations->first; destination <= destinations->last; ++destination) {
        devices.route(device, sourceOf(destination), destination);
    }
    applied = true;
    return {};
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

// Applies each line of text, ended by a line feed, with apply (which gives the reason it refuses
// a line, empty when it does not); a last line without its line feed is a write cut short. A
// refused line is one debug line "{who} line N refused: REASON". With comments, blank lines and
// lines beginning with # are passed over.
template <typename apply_line>
facility_state_lines applyLines(std::string_view text, const std::string& who, bool comments,
                                const apply_line& apply) {
    facility_state_lines lines;
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (comments && (line.empty() || line.front() == '#')) continue;
        bool applied = false;
        const std::string reason =
            end == std::string_view::npos ? "cut short" : apply(line, applied);
        if (!reason.empty()) {
            OutputDebugStringA(
                (who + " line " + std::to_string(number) + " refused: " + reason).c_str());
        }
        ++(applied ? lines.applied : lines.refused);
    }
    return lines;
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
    return applyLines(text, "facility_state: " + std::string(where), false,
                      [&devices](std::string_view line, bool& applied) {
                          return applyLine(devices, line, applied);
                      });
}

facility_state_lines applyCrosspoints(facility& devices, int device, std::string_view text,
                                      std::string_view where) {
    return applyLines(text, "crosspoints: " + std::string(where), true,
                      [&devices, device](std::string_view line, bool& applied) {
                          return applyCrosspointLine(devices, device, line, applied);
                      });
}
