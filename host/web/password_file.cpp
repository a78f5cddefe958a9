#include "host/web/password_file.h"

#include "platform/win32/private_file.h"

std::string passwordFromText(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    return std::string(line);
}

result<std::string> readPasswordFile(const std::filesystem::path& path) {
    result<std::string> text = readPrivateFile(path, "the password file", kMaxPasswordFileBytes,
                                               "it holds the password on its first line");
    if (!text.ok()) return failed{text.error()};
    std::string password = passwordFromText(text.value());
    if (password.empty()) {
        return failed{"the password file " + path.string() +
                      " holds no password on its first line"};
    }
    return password;
}
