#include "platform/win32/desktop_bus_socket.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

result<void> checkPrivateFolder(const std::string& folder, bool create) {
    if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return failed{"cannot create " + folder + ": " + std::strerror(errno)};
    }
    struct stat status {};
    // lstat: a link could point anywhere, owned by anyone.
    if (::lstat(folder.c_str(), &status) != 0) {
        return failed{folder + ": " + std::strerror(errno)};
    }
    if (!S_ISDIR(status.st_mode)) {
        return failed{folder + " is not a folder"};
    }
    if (status.st_uid != ::geteuid()) {
        return failed{folder + " is owned by another user"};
    }
    if ((status.st_mode & 077) != 0) {
        return failed{folder + " is open to other users"};
    }
    return {};
}

std::string socketFolder(const std::string& socketPath) {
    const std::size_t slash = socketPath.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return socketPath.substr(0, slash);
}

bool isPeerOurUser(int socket) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == ::geteuid();
}

result<int> connectBusSocket(const std::string& path) {
    if (result<void> folder = checkPrivateFolder(socketFolder(path), false); !folder.ok()) {
        return failed{folder.error()};
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return failed{path + " is too long for a socket path"};
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return failed{std::string("socket: ") + std::strerror(errno)};
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        failed refused{path + ": " + std::strerror(errno)};
        ::close(fd);
        return refused;
    }
    if (!isPeerOurUser(fd)) {
        ::close(fd);
        return failed{path + " is served by another user"};
    }
    return fd;
}

bool writeAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

namespace {

// One sendmsg with passed (or -1) beside the first byte, EINTR retried.
ssize_t sendOnce(int socket, std::string_view bytes, int passed, int flags) {
    iovec part{const_cast<char*>(bytes.data()), bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    if (passed >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &passed, sizeof(int));
    }
    ssize_t written;
    do {
        written = ::sendmsg(socket, &message, flags | MSG_NOSIGNAL);
    } while (written < 0 && errno == EINTR);
    return written;
}

}  // namespace

ssize_t sendSome(int socket, std::string_view bytes, int passed) {
    if (bytes.empty()) return 0;
    const ssize_t written = sendOnce(socket, bytes, passed, MSG_DONTWAIT);
    if (written >= 0) return written;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
}

ssize_t readWithSockets(int socket, char* buffer, std::size_t size, std::deque<int>& passed) {
    iovec part{buffer, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    do {
        got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return got;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            passed.push_back(fd);
        }
    }
    return got;
}
