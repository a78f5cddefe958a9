#include "platform/win32/private_file.h"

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

result<std::string> readPrivateFile(const std::filesystem::path& path, std::string_view what,
                                    std::size_t maxBytes, std::string_view whatHolds) {
    const std::string name = path.string();
    const std::string file = std::string(what) + " " + name;
    // The mode is checked on the file that is read, not on whatever the name meant a moment ago.
    const open_file opened(open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (opened.get() < 0 || fstat(opened.get(), &status) != 0) {
        return failed{"cannot read " + file + ": " + std::strerror(errno)};
    }
    if (!S_ISREG(status.st_mode)) return failed{file + " is not a regular file"};
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        return failed{file + " is open to others (mode " + mode +
                      "): make it readable by its owner only (chmod 600 " + name + ")"};
    }
    if (status.st_size > static_cast<off_t>(maxBytes)) {
        return failed{file + " is over " + std::to_string(maxBytes) +
                      " bytes: " + std::string(whatHolds)};
    }
    std::string text(maxBytes, '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t got = read(opened.get(), text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failed{"cannot read " + file + ": " + std::strerror(errno)};
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    text.resize(filled);
    return text;
}
