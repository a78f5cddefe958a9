// password_file.h: the page's password, read from a file only its owner can read, so that it
// is never on a command line (which every user of the machine can list) nor in a log.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/win32/result.h"

inline constexpr size_t kMaxPasswordFileBytes = 4096;

// The password a file's text holds: its first line, without the line end ("\n" or "\r\n").
std::string passwordFromText(std::string_view text);

// Reads the password from path. Fails, saying why and what to do, when the file cannot be read,
// is not a regular file, can be read or written by its group or others, is over
// kMaxPasswordFileBytes, or holds an empty first line. The error never holds the password.
result<std::string> readPasswordFile(const std::filesystem::path& path);
