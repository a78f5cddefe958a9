// host_command.h: one command text as the panel host reads it. This is the project's one parser
// of command texts: the test host and the panel host both read every command through it.
//
// A text is a verb and arguments separated by runs of blanks. An argument between single quotes
// is taken whole, and a doubled quote inside it stands for one quote character ('it''s' is it's).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct host_command {
    std::string verb;
    std::vector<std::string> args;

    // Argument i, empty when there are fewer.
    const std::string& arg(size_t i) const;
    // Argument i read as a decimal integer (leading digits, as atoi); 0 when missing.
    int intArg(size_t i) const;
    // Argument i when it is a whole decimal number and nothing else: digits, with a leading '-'
    // only where allowNegative; nothing for a missing argument, any other text or an overflow.
    // For the readers that refuse a text rather than guess at it.
    std::optional<long long> wholeArg(size_t i, bool allowNegative = false) const;
};

// Parses text; nullopt for an empty text, a quoted argument that is not closed, or a closing
// quote followed by anything but a blank.
std::optional<host_command> parseHostCommand(std::string_view text);
