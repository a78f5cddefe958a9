// broker_credentials.h: a program's broker account, read from the file --broker-credentials
// names: the user on its first line, the password on its second (each without its line end).
// Never taken from the command line; the file must be readable by its owner only.
#pragma once

#include <filesystem>
#include <string>

#include "platform/win32/result.h"

struct broker_credentials {
    std::string user;
    std::string password;
};

// Fails, saying why, as readPrivateFile does, or when either line is empty.
result<broker_credentials> readBrokerCredentials(const std::filesystem::path& path);
