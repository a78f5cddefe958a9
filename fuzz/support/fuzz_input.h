// fuzz_input.h: cuts a fuzz input into the fields a target reads, so that seed inputs can be
// written by hand: fields are separated by zero bytes and the last one takes the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The input as text.
inline std::string_view inputText(const std::uint8_t* data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Up to count fields: the first count - 1 end at a zero byte each, the last is everything after
// them (zero bytes included). An input with fewer separators gives fewer fields.
inline std::vector<std::string_view> inputFields(std::string_view input, std::size_t count) {
    std::vector<std::string_view> fields;
    while (fields.size() + 1 < count) {
        const std::size_t end = input.find('\0');
        if (end == std::string_view::npos) break;
        fields.push_back(input.substr(0, end));
        input.remove_prefix(end + 1);
    }
    if (count > 0) fields.push_back(input);
    return fields;
}
