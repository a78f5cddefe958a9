// private_file.h: reads a secret from a file only its owner may read or write (a password, a
// broker account), so that it is never on a command line, which every user of the machine can
// list. The page's password file and the broker credentials file both read through it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/win32/result.h"

// The whole text of path, at most maxBytes. Fails, saying why and what to do, when the file
// cannot be read, is not a regular file, can be read or written by its group or others, or is
// over maxBytes (the error then ends with ": " and whatHolds). what names the file in each error
// ("the password file"); no error holds the file's text.
result<std::string> readPrivateFile(const std::filesystem::path& path, std::string_view what,
                                    std::size_t maxBytes, std::string_view whatHolds);
