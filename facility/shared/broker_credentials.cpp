#include "facility/shared/broker_credentials.h"

#include <string_view>

#include "platform/win32/private_file.h"

namespace {

constexpr std::size_t kMaxCredentialsBytes = 4096;

// The line at the start of text, without its end; text moves past it.
std::string takeLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return std::string(line);
}

}  // namespace

result<broker_credentials> readBrokerCredentials(const std::filesystem::path& path) {
    result<std::string> text =
        readPrivateFile(path, "the broker credentials file", kMaxCredentialsBytes,
                        "it holds the user and the password, a line each");
    if (!text.ok()) return failed{text.error()};
    std::string_view rest = text.value();
    broker_credentials account;
    account.user = takeLine(rest);
    account.password = takeLine(rest);
    if (account.user.empty() || account.password.empty()) {
        return failed{"the broker credentials file " + path.string() +
                      " does not hold the user on its first line and the password on its second"};
    }
    return account;
}
