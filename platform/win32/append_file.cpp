#include "platform/win32/append_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/win32/path_mapping.h"

namespace {

int openExisting(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Every folder along path, from the top, except the last component; failures are left for the
// open that follows to decide.
void createFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0777);
    }
}

}  // namespace

append_file::append_file(append_file&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

append_file& append_file::operator=(append_file&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool append_file::open(std::string_view windowsPath) {
    close();
    const std::string path = mapWindowsPath(windowsPath);
    if (path.empty()) return false;
    m_fd = openExisting(path);
    if (m_fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        createFolders(path);
        do {
            m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        } while (m_fd < 0 && errno == EINTR);
    }
    if (m_fd < 0) return false;
    ::lseek(m_fd, 0, SEEK_END);
    return true;
}

void append_file::close() {
    if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
}

bool append_file::write(std::string_view bytes) {
    if (m_fd < 0) return false;
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}
