#include "protocol/option_values.h"

#include <arpa/inet.h>  // for inet_pton

#include <charconv>
#include <system_error>

std::optional<unsigned> wholeNumberIn(std::string_view text, unsigned low, unsigned high) {
    unsigned value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

bool parseListenAddress(std::string_view text, std::string& address, uint16_t& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return false;
    std::string_view host = text.substr(0, colon);
    const std::optional<unsigned> value = wholeNumberIn(text.substr(colon + 1), 0, 65535);
    if (!value) return false;
    const bool bracketed = host.size() >= 2 && host.front() == '[' && host.back() == ']';
    if (bracketed) host = host.substr(1, host.size() - 2);
    const std::string candidate(host);
    unsigned char bytes[16];
    const bool valid = bracketed ? inet_pton(AF_INET6, candidate.c_str(), bytes) == 1
                                 : inet_pton(AF_INET, candidate.c_str(), bytes) == 1;
    if (!valid) return false;
    address = candidate;
    port = static_cast<uint16_t>(*value);
    return true;
}
