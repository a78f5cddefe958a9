#include "host/panel/keyboard_control.h"

#include <charconv>
#include <optional>

#include "host/panel/panel_file.h"

namespace {

// A bound that is missing or not a number does not limit the entry.
std::optional<size_t> bound(const std::string& text) {
    size_t value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

keyboard_control::keyboard_control(const control_description& description)
    : control(description, control_kind::keyboard) {}

result<std::string> keyboard_control::enter(std::string_view entry) {
    if (get("numpadValidation") == "Length") {
        const std::optional<size_t> minLength = bound(get("minLength"));
        const std::optional<size_t> maxLength = bound(get("maxLength"));
        if ((minLength && entry.size() < *minLength) || (maxLength && entry.size() > *maxLength)) {
            const std::string length =
                !maxLength   ? "at least " + std::to_string(*minLength)
                : !minLength ? "at most " + std::to_string(*maxLength)
                             : std::to_string(*minLength) + " to " + std::to_string(*maxLength);
            return failed{"the entry must be " + length + " characters long"};
        }
    }
    setProperty("text", entry);
    return "text=" + std::string(entry);
}
