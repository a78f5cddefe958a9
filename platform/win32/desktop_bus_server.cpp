#include "platform/win32/desktop_bus_server.h"

#include <errno.h>
#include <poll.h>
#include <strings.h>  // for strcasecmp
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <map>
#include <thread>
#include <vector>

#include "platform/win32/debug_output.h"
#include "platform/win32/desktop_bus_frame.h"
#include "platform/win32/desktop_bus_socket.h"
#include "platform/win32/window_handles.h"

namespace {

// What the server sends a member and has not written yet, the member's channel sockets with it.
struct outgoing_bytes {
    std::string bytes;
    int passed = -1;  // ours until written beside the first byte
};

// The bytes the server keeps for one member that does not read what it is sent. The largest
// burst a member must take at once is the window table it gets with its welcome, some 80 bytes a
// window; this holds that for a full desktop with room to spare, and a member that is merely
// busy reads it off long before.
constexpr std::size_t kMaxMemberBacklog = 8 << 20;

struct member_connection {
    int fd = -1;
    uint32_t id = 0;
    uint64_t sequence = 0;  // the order of joining: the newest is dropped first among equals
    bool hasSaidHello = false;
    bool mustGo = false;  // dropped once the frame at hand is handled
    bus_frame_decoder decoder;
    std::size_t heldBytes = 0;  // of unfinished frames, as counted in the total
    uint32_t windowCount = 0;
    std::deque<int> passed;  // members pass none; closed at once
    std::deque<outgoing_bytes> unsent;
    std::size_t unsentBytes = 0;
};

struct desktop_window {
    uint32_t member = 0;
    uint32_t flags = 0;
    std::string className;
    std::string title;
};

bool isTopLevelMatch(const desktop_window& window, const bus_frame& query) {
    if ((window.flags & bus_frame::kTopLevel) == 0) return false;
    if (strcasecmp(window.className.c_str(), query.text.c_str()) != 0) return false;
    return (query.flags & bus_frame::kHasTitle) == 0 || window.title == query.title;
}

}  // namespace

struct desktop_bus_server::serving {
    std::string path;
    int listenFd = -1;
    int stopFd = -1;
    std::thread thread;
    // Below: the serving thread's alone.
    std::map<int, member_connection> members;  // by fd
    std::map<window_handle, desktop_window> windows;
    window_handle_allocator handles;
    uint32_t nextMember = 1;
    uint64_t nextSequence = 1;
    std::size_t unfinishedBytes = 0;  // held for every member together

    void run();
    void accept();
    // False when the member must go.
    bool readFrom(member_connection& member);
    bool handle(member_connection& member, const bus_frame& frame);
    // Queues the bytes and writes what the member takes now; never waits for it. A member past
    // kMaxMemberBacklog is marked to go, with one debug line.
    void queue(member_connection& member, std::string bytes, int passed = -1);
    // Writes what the member takes now of what waits for it.
    void flush(member_connection& member);
    void send(member_connection& member, const bus_frame& frame) {
        queue(member, encodeBusFrame(frame));
    }
    void sendToOthers(uint32_t except, const bus_frame& frame) {
        const std::string bytes = encodeBusFrame(frame);
        for (auto& [fd, member] : members) {
            if (member.hasSaidHello && member.id != except) queue(member, bytes);
        }
    }
    // Counts the member's unfinished frames in the total; past kMaxBusUnfinishedBytes the member
    // holding most (the newest among equals) is marked to go, with one debug line, until the
    // total fits again.
    void countUnfinished(member_connection& member);
    // Drops every member marked to go, and those that dropping marks in turn.
    void dropMarked();
    member_connection* findMember(uint32_t id) {
        for (auto& [fd, member] : members) {
            if (member.hasSaidHello && member.id == id) return &member;
        }
        return nullptr;
    }
    void drop(int fd);
    bus_frame describe(bus_frame_type type, window_handle handle, const desktop_window& window) {
        bus_frame frame;
        frame.type = type;
        frame.window = handle;
        frame.member = window.member;
        frame.flags = window.flags;
        frame.text = window.className;
        frame.title = window.title;
        return frame;
    }
};

desktop_bus_server::desktop_bus_server() = default;

desktop_bus_server::~desktop_bus_server() { stop(); }

bool desktop_bus_server::isRunning() const { return m_serving != nullptr; }

result<void> desktop_bus_server::start(const std::string& socketPath) {
    if (m_serving) {
        return failed{"cannot serve " + socketPath + ": this server already serves"};
    }
    if (result<void> folder = checkPrivateFolder(socketFolder(socketPath), true); !folder.ok()) {
        return failed{"cannot serve " + socketPath + ": " + folder.error()};
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path) {
        return failed{"cannot serve " + socketPath + ": the path is too long for a socket"};
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    struct stat existing {};
    if (::lstat(socketPath.c_str(), &existing) == 0) {
        if (const result<int> probe = connectBusSocket(socketPath); probe.ok()) {
            ::close(probe.value());
            // The one a user meets most: a second demo or orvo-desktop on the default path.
            return failed{"another desktop bus is served at " + socketPath +
                          "; set ORVO_DESKTOP to another path"};
        }
        if (!S_ISSOCK(existing.st_mode)) {
            return failed{"cannot serve " + socketPath +
                          ": a file that is no socket is in the way"};
        }
        ::unlink(socketPath.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(socketPath.c_str(), 0600) != 0 || ::listen(fd, 64) != 0) {
        failed refused{"cannot serve " + socketPath + ": " + std::strerror(errno)};
        if (fd >= 0) ::close(fd);
        return refused;
    }
    auto serving = std::make_unique<struct serving>();
    serving->path = socketPath;
    serving->listenFd = fd;
    serving->stopFd = ::eventfd(0, EFD_CLOEXEC);
    serving->thread = std::thread([state = serving.get()] { state->run(); });
    m_serving = std::move(serving);
    return {};
}

void desktop_bus_server::stop() {
    if (!m_serving) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(m_serving->stopFd, &one, sizeof one);
    m_serving->thread.join();
    for (auto& [fd, member] : m_serving->members) {
        for (const outgoing_bytes& unsent : member.unsent) {
            if (unsent.passed >= 0) ::close(unsent.passed);
        }
        ::close(fd);
    }
    ::close(m_serving->listenFd);
    ::close(m_serving->stopFd);
    ::unlink(m_serving->path.c_str());
    m_serving.reset();
}

void desktop_bus_server::serving::run() {
    std::vector<pollfd> watched;
    for (;;) {
        watched.clear();
        watched.push_back({stopFd, POLLIN, 0});
        watched.push_back({listenFd, POLLIN, 0});
        for (const auto& [fd, member] : members) {
            const short events = member.unsent.empty() ? POLLIN : POLLIN | POLLOUT;
            watched.push_back({fd, events, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            debugLine("desktop bus", std::string("poll: ") + std::strerror(errno));
            return;
        }
        if (watched[0].revents != 0) return;
        if (watched[1].revents != 0) accept();
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (watched[i].revents == 0) continue;
            const auto found = members.find(watched[i].fd);
            if (found == members.end() || found->second.mustGo) continue;
            if ((watched[i].revents & POLLOUT) != 0) flush(found->second);
            if ((watched[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
                !readFrom(found->second)) {
                found->second.mustGo = true;
            }
        }
        dropMarked();
    }
}

void desktop_bus_server::serving::queue(member_connection& member, std::string bytes, int passed) {
    if (member.mustGo) {
        if (passed >= 0) ::close(passed);
        return;
    }
    member.unsentBytes += bytes.size();
    member.unsent.push_back(outgoing_bytes{std::move(bytes), passed});
    flush(member);
    if (member.unsentBytes > kMaxMemberBacklog) {
        debugLine("desktop bus", "dropped member " + std::to_string(member.id) +
                                     ": it reads nothing of the " +
                                     std::to_string(member.unsentBytes) + " bytes it is sent");
        member.mustGo = true;
    }
}

void desktop_bus_server::serving::flush(member_connection& member) {
    while (!member.unsent.empty()) {
        outgoing_bytes& front = member.unsent.front();
        const ssize_t written = sendSome(member.fd, front.bytes, front.passed);
        if (written < 0) {
            member.mustGo = true;  // gone; its read side ends it too
            return;
        }
        if (written == 0) return;
        if (front.passed >= 0) {
            ::close(front.passed);
            front.passed = -1;
        }
        member.unsentBytes -= static_cast<std::size_t>(written);
        if (static_cast<std::size_t>(written) < front.bytes.size()) {
            front.bytes.erase(0, static_cast<std::size_t>(written));
            return;
        }
        member.unsent.pop_front();
    }
}

void desktop_bus_server::serving::countUnfinished(member_connection& member) {
    unfinishedBytes -= member.heldBytes;
    member.heldBytes = member.decoder.heldBytes();
    unfinishedBytes += member.heldBytes;
    while (unfinishedBytes > kMaxBusUnfinishedBytes) {
        member_connection* biggest = nullptr;
        for (auto& [fd, other] : members) {
            if (other.mustGo) continue;
            if (biggest == nullptr || other.heldBytes > biggest->heldBytes ||
                (other.heldBytes == biggest->heldBytes && other.sequence > biggest->sequence)) {
                biggest = &other;
            }
        }
        if (biggest == nullptr) return;
        debugLine("desktop bus", "dropped member " + std::to_string(biggest->id) +
                                     ": its unfinished frames hold " +
                                     std::to_string(biggest->heldBytes) +
                                     " bytes, and all members' together more than " +
                                     std::to_string(kMaxBusUnfinishedBytes));
        biggest->mustGo = true;
        unfinishedBytes -= biggest->heldBytes;
        biggest->heldBytes = 0;
    }
}

void desktop_bus_server::serving::dropMarked() {
    for (;;) {
        int marked = -1;
        for (const auto& [fd, member] : members) {
            if (member.mustGo) {
                marked = fd;
                break;
            }
        }
        if (marked < 0) return;
        drop(marked);
    }
}

void desktop_bus_server::serving::accept() {
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    if (!isPeerOurUser(fd)) {
        debugLine("desktop bus", "refused a peer of another user");
        ::close(fd);
        return;
    }
    member_connection& member = members[fd];
    member.fd = fd;
    member.sequence = nextSequence++;
}

bool desktop_bus_server::serving::readFrom(member_connection& member) {
    char buffer[65536];
    const ssize_t got = readWithSockets(member.fd, buffer, sizeof buffer, member.passed);
    for (const int passed : member.passed) ::close(passed);
    member.passed.clear();
    if (got <= 0) return false;
    member.decoder.append(std::string_view(buffer, static_cast<std::size_t>(got)));
    bus_frame frame;
    // A member marked to go while its frames are handled sends nothing more.
    while (!member.mustGo) {
        switch (member.decoder.next(frame)) {
            case bus_frame_decoder::result::needMore:
                countUnfinished(member);
                return true;
            case bus_frame_decoder::result::malformed:
                debugLine("desktop bus",
                          "dropped member " + std::to_string(member.id) + ": malformed frame");
                return false;
            case bus_frame_decoder::result::frame:
                if (!handle(member, frame)) {
                    debugLine("desktop bus", "dropped member " + std::to_string(member.id) +
                                                 ": unexpected frame " +
                                                 std::to_string(static_cast<int>(frame.type)));
                    return false;
                }
                break;
        }
    }
    return true;
}

bool desktop_bus_server::serving::handle(member_connection& member, const bus_frame& frame) {
    if (!member.hasSaidHello) {
        if (frame.type != bus_frame_type::hello) return false;
        member.hasSaidHello = true;
        member.id = nextMember++;
        bus_frame welcome;
        welcome.type = bus_frame_type::welcome;
        welcome.member = member.id;
        send(member, welcome);
        for (const auto& [handle, window] : windows) {
            send(member, describe(bus_frame_type::windowAdded, handle, window));
        }
        return true;
    }
    switch (frame.type) {
        case bus_frame_type::createWindow: {
            bus_frame created;
            created.type = bus_frame_type::windowCreated;
            created.request = frame.request;
            if (member.windowCount >= kMaxWindowsPerProcess) {
                created.flags = bus_frame::kOverQuota;
            } else if (const auto handle = handles.allocate()) {
                ++member.windowCount;
                desktop_window& window = windows[*handle];
                window.member = member.id;
                window.flags = frame.flags & bus_frame::kTopLevel;
                window.className = frame.text;
                window.title = frame.title;
                created.window = *handle;
                sendToOthers(member.id, describe(bus_frame_type::windowAdded, *handle, window));
            }
            send(member, created);
            return true;
        }
        case bus_frame_type::destroyWindow: {
            const auto found = windows.find(frame.window);
            // Only its owner takes a window away.
            if (found == windows.end() || found->second.member != member.id) return true;
            windows.erase(found);
            handles.release(frame.window);
            --member.windowCount;
            bus_frame removed;
            removed.type = bus_frame_type::windowRemoved;
            removed.window = frame.window;
            sendToOthers(member.id, removed);
            return true;
        }
        case bus_frame_type::lookupWindow: {
            bus_frame answer;
            answer.type = bus_frame_type::windowFound;
            if (frame.window != 0) {
                if (const auto handle = handles.resolve(frame.window)) {
                    answer = describe(bus_frame_type::windowFound, *handle, windows[*handle]);
                }
            } else {
                for (const auto& [handle, window] : windows) {
                    if (isTopLevelMatch(window, frame)) {
                        answer = describe(bus_frame_type::windowFound, handle, window);
                        break;
                    }
                }
            }
            answer.request = frame.request;
            send(member, answer);
            return true;
        }
        case bus_frame_type::channelRequest: {
            bus_frame answer;
            answer.type = bus_frame_type::channel;
            answer.request = frame.request;
            answer.member = frame.member;
            member_connection* other = findMember(frame.member);
            int pair[2];
            if (other == nullptr || other == &member ||
                ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
                send(member, answer);
                return true;
            }
            answer.flags = bus_frame::kHasSocket;
            queue(member, encodeBusFrame(answer), pair[0]);
            bus_frame offered;
            offered.type = bus_frame_type::channel;
            offered.member = member.id;
            offered.flags = bus_frame::kHasSocket;
            queue(*other, encodeBusFrame(offered), pair[1]);
            return true;
        }
        default:
            return false;
    }
}

void desktop_bus_server::serving::drop(int fd) {
    const auto found = members.find(fd);
    if (found == members.end()) return;
    const uint32_t id = found->second.id;
    const bool wasMember = found->second.hasSaidHello;
    unfinishedBytes -= found->second.heldBytes;
    for (const outgoing_bytes& unsent : found->second.unsent) {
        if (unsent.passed >= 0) ::close(unsent.passed);
    }
    ::close(fd);
    members.erase(found);
    if (!wasMember) return;
    for (auto it = windows.begin(); it != windows.end();) {
        if (it->second.member == id) {
            handles.release(it->first);
            it = windows.erase(it);
        } else {
            ++it;
        }
    }
    bus_frame gone;
    gone.type = bus_frame_type::memberGone;
    gone.member = id;
    sendToOthers(id, gone);
}
