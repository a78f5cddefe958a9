// fuzz_check.h: how a fuzz target reports a broken property. libFuzzer keeps the input of any run
// that aborts, so a failed check prints what broke and aborts; the sanitizers report the rest.
#pragma once

#include <string>
#include <string_view>

// Writes "fuzz check failed: <what>" to standard error, removes the scratch folders and aborts.
[[noreturn]] void fuzzFailure(const std::string& what);

// Calls fuzzFailure(what) unless holds.
inline void fuzzCheck(bool holds, const char* what) {
    if (!holds) fuzzFailure(what);
}

// text with every byte outside printable ASCII written as \xNN, for failure messages.
std::string printable(std::string_view text);
