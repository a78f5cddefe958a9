#include "platform/win32/whole_file.h"

#include <fcntl.h>   // for open
#include <unistd.h>  // for read, close

#include <cerrno>

whole_file_read readWholeFile(const std::string& path, std::string& contents) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG
                   ? whole_file_read::missing
                   : whole_file_read::failed;
    }
    char chunk[8192];
    for (;;) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return whole_file_read::failed;
        }
        contents.append(chunk, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return whole_file_read::read;
}
