// option_values.h: the values the programs' command lines take, read one way in every program: a
// whole number within limits and a numeric ADDRESS:PORT to listen or connect on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// text as a whole decimal number from low to high; nullopt for anything else (a sign, a blank,
// a unit, a number out of range).
std::optional<unsigned> wholeNumberIn(std::string_view text, unsigned low, unsigned high);

// ADDRESS:PORT as --listen takes it ("127.0.0.1:8080", "[::1]:0"): a numeric address and a port
// from 0 to 65535; false for anything else, leaving address and port as they were.
bool parseListenAddress(std::string_view text, std::string& address, uint16_t& port);
