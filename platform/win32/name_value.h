// name_value.h: the one reader of a "name=value" text, which the panel host's properties and
// parameters, the test host, the configuration sections and the page's queries all speak. The
// text splits at its first '=', so a value may hold '=' itself; a name may be empty.
#pragma once

#include <optional>
#include <string_view>

struct name_value {
    std::string_view name;
    std::string_view value;
};

// The name before the first '=' and the value after it, both pointing into text; nothing when
// text has no '='.
inline std::optional<name_value> splitNameValue(std::string_view text) {
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return name_value{text.substr(0, equals), text.substr(equals + 1)};
}
