#include "host/web/password_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Closes the descriptor when the read ends, however it ends.
class open_file final {
public:
    explicit open_file(int descriptor) : m_descriptor(descriptor) {}
    ~open_file() {
        if (m_descriptor >= 0) close(m_descriptor);
    }
    open_file(const open_file&) = delete;
    open_file& operator=(const open_file&) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

}  // namespace

std::string passwordFromText(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    return std::string(line);
}

result<std::string> readPasswordFile(const std::filesystem::path& path) {
    const std::string name = path.string();
    // The mode is checked on the file that is read, not on whatever the name meant a moment ago.
    const open_file file(open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (file.get() < 0 || fstat(file.get(), &status) != 0) {
        return failed{"cannot read the password file " + name + ": " + std::strerror(errno)};
    }
    if (!S_ISREG(status.st_mode)) {
        return failed{"the password file " + name + " is not a regular file"};
    }
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        return failed{"the password file " + name + " is open to others (mode " + mode +
                      "): make it readable by its owner only (chmod 600 " + name + ")"};
    }
    if (status.st_size > static_cast<off_t>(kMaxPasswordFileBytes)) {
        return failed{"the password file " + name + " is over " +
                      std::to_string(kMaxPasswordFileBytes) +
                      " bytes: it holds the password on its first line"};
    }
    std::string text(kMaxPasswordFileBytes, '\0');
    size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t got = read(file.get(), text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            return failed{"cannot read the password file " + name + ": " + std::strerror(errno)};
        }
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    text.resize(filled);
    std::string password = passwordFromText(text);
    if (password.empty()) {
        return failed{"the password file " + name + " holds no password on its first line"};
    }
    return password;
}
