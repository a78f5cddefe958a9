#include "platform/win32/replace_file.h"

#include <fcntl.h>     // for open
#include <signal.h>    // for kill
#include <sys/stat.h>  // for fchmod
#include <unistd.h>    // for write, fsync, close, getpid, unlink

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>  // for rename
#include <string>
#include <system_error>

namespace {

constexpr std::string_view kTemporaryEnd = ".tmp";

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The process id of a temporary of a file called name ("<name>.<pid>.<n>.tmp"), or nullopt for
// any other file name.
std::optional<pid_t> temporaryOwner(std::string_view candidate, std::string_view name) {
    if (!candidate.starts_with(name) || !candidate.ends_with(kTemporaryEnd)) return std::nullopt;
    candidate.remove_prefix(name.size());
    candidate.remove_suffix(kTemporaryEnd.size());
    if (!candidate.starts_with('.')) return std::nullopt;
    candidate.remove_prefix(1);
    const std::size_t dot = candidate.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == candidate.size()) {
        return std::nullopt;
    }
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(candidate.data(), candidate.data() + dot, pid);
    if (error != std::errc() || end != candidate.data() + dot || pid <= 0) return std::nullopt;
    const std::string_view counter = candidate.substr(dot + 1);
    if (counter.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return pid;
}

}  // namespace

bool replaceFile(const std::filesystem::path& path, std::string_view contents,
                 std::optional<mode_t> keepMode) {
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = path.string() + "." + std::to_string(::getpid()) + "." +
                    std::to_string(counter.fetch_add(1)) + std::string(kTemporaryEnd);
        // 0666 under the umask, as a file created directly would be.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool written = writeAll(fd, contents);
    if (written && keepMode) written = ::fchmod(fd, *keepMode) == 0;
    if (written) written = ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

int removeStrayTemporaries(const std::filesystem::path& path, stray_owners owners) {
    const std::string name = path.filename().string();
    const pid_t self = ::getpid();
    int removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
        const std::optional<pid_t> owner = temporaryOwner(entry.path().filename().string(), name);
        if (!owner) continue;
        // A process that is still there may be writing its copy right now.
        if (owners == stray_owners::gone_processes && *owner != self &&
            (::kill(*owner, 0) == 0 || errno != ESRCH)) {
            continue;
        }
        std::error_code ignored;
        if (std::filesystem::remove(entry.path(), ignored)) ++removed;
    }
    return removed;
}
