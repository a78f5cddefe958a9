#include "platform/win32/desktop_bus_member.h"

#include <errno.h>
#include <poll.h>
#include <strings.h>  // for strcasecmp
#include <sys/eventfd.h>
#include <sys/socket.h>  // for shutdown
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/debug_output.h"
#include "platform/win32/desktop_bus_socket.h"

namespace {

// How long a join waits for the server's welcome: a server that accepts and never answers must
// not hang the first window call.
constexpr int kWelcomeTimeoutMs = 5000;

void debugLine(const std::string& text) { OutputDebugStringA(("desktop bus: " + text).c_str()); }

}  // namespace

std::unique_ptr<desktop_bus_member> desktop_bus_member::join(const std::string& socketPath,
                                                             delivery delivery) {
    std::string reason;
    const int fd = connectBusSocket(socketPath, reason);
    if (fd < 0) {
        debugLine("nothing serves " + socketPath + " (" + reason +
                  "); this process is a desktop of its own");
        return nullptr;
    }
    std::unique_ptr<desktop_bus_member> member(new desktop_bus_member(fd, std::move(delivery)));
    bus_frame hello;
    hello.type = bus_frame_type::hello;
    hello.member = static_cast<uint32_t>(::getpid());
    bool isWelcome = writeAll(fd, encodeBusFrame(hello));
    bus_frame welcome;
    while (isWelcome) {
        const auto got = member->m_serverStream.decoder.next(welcome);
        if (got == bus_frame_decoder::result::frame) {
            isWelcome = welcome.type == bus_frame_type::welcome && welcome.member != 0;
            break;
        }
        pollfd waiting{fd, POLLIN, 0};
        char buffer[4096];
        ssize_t read = -1;
        if (got == bus_frame_decoder::result::needMore &&
            ::poll(&waiting, 1, kWelcomeTimeoutMs) == 1) {
            read = readWithSockets(fd, buffer, sizeof buffer, member->m_serverStream.passed);
        }
        if (read <= 0) isWelcome = false;
        if (isWelcome) member->m_serverStream.decoder.append(std::string_view(buffer, read));
    }
    if (!isWelcome) {
        debugLine("the server at " + socketPath +
                  " gave no welcome; this process is a desktop of its own");
        return nullptr;
    }
    member->m_id = welcome.member;
    member->m_reader = std::thread([raw = member.get()] { raw->read(); });
    return member;
}

desktop_bus_member::desktop_bus_member(int serverFd, delivery delivery)
    : m_serverFd(serverFd), m_stopFd(::eventfd(0, EFD_CLOEXEC)), m_delivery(std::move(delivery)) {}

desktop_bus_member::~desktop_bus_member() {
    if (m_reader.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(m_stopFd, &one, sizeof one);
        m_reader.join();
    }
    for (const auto& [member, fds] : m_channels) {
        for (const int fd : fds) ::close(fd);
    }
    for (const int fd : m_closing) ::close(fd);
    for (const arrival& item : m_inbox) {
        if (item.passed >= 0) ::close(item.passed);
    }
    for (const int fd : m_serverStream.passed) ::close(fd);
    ::close(m_serverFd);
    ::close(m_stopFd);
}

void desktop_bus_member::push(arrival item) {
    {
        std::lock_guard<std::mutex> lock(m_inboxMutex);
        m_inbox.push_back(std::move(item));
    }
    m_inboxReady.notify_one();
    if (m_delivery.wake) m_delivery.wake();
}

void desktop_bus_member::read() {
    std::vector<pollfd> watched;
    // Frames that came with the welcome are already in the server stream.
    bool isServerOpen = readStream(-1, m_serverStream, true);
    while (isServerOpen) {
        watched.clear();
        watched.push_back({m_stopFd, POLLIN, 0});
        watched.push_back({m_serverFd, POLLIN, 0});
        for (const auto& [fd, stream] : m_readerChannels) watched.push_back({fd, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (watched[0].revents != 0) return;
        if (watched[1].revents != 0) isServerOpen = readStream(m_serverFd, m_serverStream, true);
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (watched[i].revents == 0) continue;
            const int fd = watched[i].fd;
            reader_stream& stream = m_readerChannels[fd];
            if (readStream(fd, stream, false)) continue;
            for (const int passed : stream.passed) ::close(passed);
            m_readerChannels.erase(fd);
            // Closed by the window thread, which may still be writing to it.
            arrival closed;
            closed.what = arrival::kind::channelClosed;
            closed.source = fd;
            push(std::move(closed));
        }
    }
    arrival closed;
    closed.what = arrival::kind::serverClosed;
    push(std::move(closed));
}

bool desktop_bus_member::readStream(int fd, reader_stream& stream, bool isServer) {
    if (fd >= 0) {
        char buffer[65536];
        const ssize_t got = readWithSockets(fd, buffer, sizeof buffer, stream.passed);
        if (got <= 0) return false;
        stream.decoder.append(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    for (;;) {
        arrival item;
        item.source = fd;
        const auto got = stream.decoder.next(item.frame);
        if (got == bus_frame_decoder::result::needMore) return true;
        const bus_frame_type type = item.frame.type;
        const bool isServerFrame =
            type == bus_frame_type::windowCreated || type == bus_frame_type::windowAdded ||
            type == bus_frame_type::windowRemoved || type == bus_frame_type::windowFound ||
            type == bus_frame_type::channel || type == bus_frame_type::memberGone;
        const bool isPeerFrame = type == bus_frame_type::send || type == bus_frame_type::reply ||
                                 type == bus_frame_type::post;
        if (got == bus_frame_decoder::result::malformed ||
            (isServer ? !isServerFrame : !isPeerFrame)) {
            debugLine(std::string(isServer ? "the server" : "a peer") +
                      " sent a malformed frame; dropped it");
            return false;
        }
        if (type == bus_frame_type::channel && (item.frame.flags & bus_frame::kHasSocket) != 0) {
            if (stream.passed.empty()) {
                debugLine("the server sent a channel without its socket");
                return false;
            }
            item.passed = stream.passed.front();
            stream.passed.pop_front();
            m_readerChannels[item.passed];  // watched from the next poll on
        }
        push(std::move(item));
    }
}

bool desktop_bus_member::handleOne(bool wait) {
    arrival item;
    {
        std::unique_lock<std::mutex> lock(m_inboxMutex);
        if (wait) m_inboxReady.wait(lock, [this] { return !m_inbox.empty(); });
        if (m_inbox.empty()) return false;
        item = std::move(m_inbox.front());
        m_inbox.pop_front();
    }
    handle(item);
    return true;
}

template <typename Done>
void desktop_bus_member::waitUntil(Done done) {
    while (!done() && m_isConnected) handleOne(true);
}

void desktop_bus_member::handle(arrival& item) {
    if (item.what == arrival::kind::serverClosed) {
        debugLine("the server has gone; the windows of other processes are gone with it");
        m_isConnected = false;
        std::vector<uint32_t> members;
        for (const auto& [member, fds] : m_channels) members.push_back(member);
        for (const auto& [slot, window] : m_windows) members.push_back(window.member);
        for (const uint32_t member : members) markGone(member);
        // The reader has stopped: nothing watches the channels any more.
        for (const int fd : m_closing) ::close(fd);
        m_closing.clear();
        return;
    }
    if (item.what == arrival::kind::channelClosed) {
        ::close(item.source);
        if (m_closing.erase(item.source) != 0) return;
        for (auto& [member, fds] : m_channels) {
            const auto found = std::find(fds.begin(), fds.end(), item.source);
            if (found == fds.end()) continue;
            fds.erase(found);
            // The peer's process has gone (or dropped us): its windows cannot answer.
            markGone(member);
            return;
        }
        return;
    }
    bus_frame& frame = item.frame;
    switch (frame.type) {
        case bus_frame_type::windowCreated:
        case bus_frame_type::windowFound:
            m_answers[frame.request] = std::move(item);
            return;
        case bus_frame_type::channel:
            if (item.passed >= 0) {
                registerChannel(frame.member, item.passed);
                item.passed = -1;
            }
            if (frame.request != 0) m_answers[frame.request] = std::move(item);
            return;
        case bus_frame_type::windowAdded:
            if (frame.member != m_id && m_goneMembers.count(frame.member) == 0) {
                m_windows[handleSlot(frame.window)] = remote_window{
                    frame.window, frame.member, (frame.flags & bus_frame::kTopLevel) != 0,
                    frame.text, frame.title};
            }
            return;
        case bus_frame_type::windowRemoved: {
            const auto found = m_windows.find(handleSlot(frame.window));
            if (found != m_windows.end() && found->second.handle == frame.window) {
                m_windows.erase(found);
            }
            return;
        }
        case bus_frame_type::memberGone:
            markGone(frame.member);
            return;
        case bus_frame_type::reply:
            m_replies[frame.request] = static_cast<LRESULT>(frame.lParam);
            return;
        case bus_frame_type::post:
            m_delivery.post(frame.window, frame.message, static_cast<WPARAM>(frame.wParam),
                            static_cast<LPARAM>(frame.lParam));
            return;
        case bus_frame_type::send: {
            LRESULT result;
            if ((frame.flags & bus_frame::kCopyData) != 0) {
                COPYDATASTRUCT block{static_cast<ULONG_PTR>(frame.lParam),
                                     static_cast<DWORD>(frame.data.size()), frame.data.data()};
                result =
                    m_delivery.send(frame.window, frame.message, static_cast<WPARAM>(frame.wParam),
                                    reinterpret_cast<LPARAM>(&block));
            } else {
                result =
                    m_delivery.send(frame.window, frame.message, static_cast<WPARAM>(frame.wParam),
                                    static_cast<LPARAM>(frame.lParam));
            }
            // The channel may have closed while the procedure ran; its number may be reused.
            if (!isChannel(item.source)) return;
            bus_frame reply;
            reply.type = bus_frame_type::reply;
            reply.request = frame.request;
            reply.lParam = static_cast<int64_t>(result);
            writeAll(item.source, encodeBusFrame(reply));
            return;
        }
        default:
            return;
    }
}

void desktop_bus_member::markGone(uint32_t member) {
    m_goneMembers.insert(member);
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        if (it->second.member == member) {
            it = m_windows.erase(it);
        } else {
            ++it;
        }
    }
    const auto found = m_channels.find(member);
    if (found == m_channels.end()) return;
    // Shut down, so the reader sees the end and hands the socket back to be closed.
    for (const int fd : found->second) {
        ::shutdown(fd, SHUT_RDWR);
        m_closing.insert(fd);
    }
    m_channels.erase(found);
}

void desktop_bus_member::registerChannel(uint32_t member, int fd) {
    if (m_goneMembers.count(member) != 0) {
        ::shutdown(fd, SHUT_RDWR);
        m_closing.insert(fd);
        return;
    }
    m_channels[member].push_back(fd);
}

bool desktop_bus_member::isChannel(int fd) const {
    for (const auto& [member, fds] : m_channels) {
        for (const int channel : fds) {
            if (channel == fd) return true;
        }
    }
    return false;
}

int desktop_bus_member::channelTo(uint32_t member) {
    if (m_goneMembers.count(member) != 0 || !m_isConnected) return -1;
    const auto found = m_channels.find(member);
    if (found != m_channels.end()) return found->second.front();
    bus_frame request;
    request.type = bus_frame_type::channelRequest;
    request.request = m_nextRequest++;
    request.member = member;
    if (!writeAll(m_serverFd, encodeBusFrame(request))) return -1;
    waitUntil([&] { return m_answers.count(request.request) != 0; });
    m_answers.erase(request.request);
    const auto made = m_channels.find(member);
    return made == m_channels.end() ? -1 : made->second.front();
}

std::optional<window_handle> desktop_bus_member::createWindow(bool isTopLevel,
                                                              const std::string& className,
                                                              const std::string& title) {
    bus_frame request;
    request.type = bus_frame_type::createWindow;
    request.request = m_nextRequest++;
    request.flags = isTopLevel ? bus_frame::kTopLevel : 0;
    request.text = className;
    request.title = title;
    if (!writeAll(m_serverFd, encodeBusFrame(request))) return std::nullopt;
    waitUntil([&] { return m_answers.count(request.request) != 0; });
    const auto answer = m_answers.find(request.request);
    if (answer == m_answers.end()) return std::nullopt;
    const window_handle handle = answer->second.frame.window;
    m_answers.erase(answer);
    if (handle == 0) return std::nullopt;
    return handle;
}

void desktop_bus_member::destroyWindow(window_handle handle) {
    bus_frame request;
    request.type = bus_frame_type::destroyWindow;
    request.window = handle;
    writeAll(m_serverFd, encodeBusFrame(request));
}

std::optional<remote_window> desktop_bus_member::findWindow(uint64_t handle) {
    if (handle == 0 || handle > 0xFFFFFFFFu) return std::nullopt;
    const auto value = static_cast<window_handle>(handle);
    const auto found = m_windows.find(handleSlot(value));
    if (found != m_windows.end()) {
        const uint16_t generation = handleGeneration(value);
        if (generation == 0 || generation == handleGeneration(found->second.handle)) {
            return found->second;
        }
    }
    if (!m_isConnected) return std::nullopt;
    // Not known yet: its creation may still be on the way to us while a message that names it
    // has already arrived over a channel.
    bus_frame request;
    request.type = bus_frame_type::lookupWindow;
    request.request = m_nextRequest++;
    request.window = value;
    if (!writeAll(m_serverFd, encodeBusFrame(request))) return std::nullopt;
    waitUntil([&] { return m_answers.count(request.request) != 0; });
    const auto answer = m_answers.find(request.request);
    if (answer == m_answers.end()) return std::nullopt;
    const bus_frame frame = answer->second.frame;
    m_answers.erase(answer);
    if (frame.window == 0 || frame.member == m_id || m_goneMembers.count(frame.member) != 0) {
        return std::nullopt;
    }
    remote_window window{frame.window, frame.member, (frame.flags & bus_frame::kTopLevel) != 0,
                         frame.text, frame.title};
    m_windows[handleSlot(frame.window)] = window;
    return window;
}

std::optional<remote_window> desktop_bus_member::findTopLevel(const char* className,
                                                              const char* title) {
    for (const auto& [slot, window] : m_windows) {
        if (!window.isTopLevel) continue;
        if (className != nullptr && strcasecmp(window.className.c_str(), className) != 0) continue;
        if (title != nullptr && window.title != title) continue;
        return window;
    }
    return std::nullopt;
}

void desktop_bus_member::synchronize() {
    // Any question will do: the server answers in order, after every change it sent before.
    bus_frame request;
    request.type = bus_frame_type::lookupWindow;
    request.request = m_nextRequest++;
    if (!writeAll(m_serverFd, encodeBusFrame(request))) return;
    waitUntil([&] { return m_answers.count(request.request) != 0; });
    m_answers.erase(request.request);
}

std::vector<window_handle> desktop_bus_member::topLevelWindows() const {
    std::vector<window_handle> handles;
    for (const auto& [slot, window] : m_windows) {
        if (window.isTopLevel) handles.push_back(window.handle);
    }
    return handles;
}

LRESULT desktop_bus_member::send(const remote_window& window, UINT message, WPARAM wParam,
                                 LPARAM lParam) {
    bus_frame frame;
    frame.type = bus_frame_type::send;
    frame.request = m_nextRequest++;
    frame.member = m_id;
    frame.window = window.handle;
    frame.message = message;
    frame.wParam = wParam;
    if (message == WM_COPYDATA && lParam != 0) {
        const auto* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (block->cbData > kMaxBusDataLength || (block->cbData > 0 && block->lpData == nullptr)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        frame.flags = bus_frame::kCopyData;
        frame.lParam = static_cast<int64_t>(block->dwData);
        frame.data.assign(static_cast<const char*>(block->lpData), block->cbData);
    } else {
        frame.lParam = lParam;
    }
    const int fd = channelTo(window.member);
    if (fd < 0 || !writeAll(fd, encodeBusFrame(frame))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const uint32_t request = frame.request;
    waitUntil(
        [&] { return m_replies.count(request) != 0 || m_goneMembers.count(window.member) != 0; });
    const auto reply = m_replies.find(request);
    if (reply == m_replies.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const LRESULT result = reply->second;
    m_replies.erase(reply);
    return result;
}

bool desktop_bus_member::post(const remote_window& window, UINT message, WPARAM wParam,
                              LPARAM lParam) {
    bus_frame frame;
    frame.type = bus_frame_type::post;
    frame.window = window.handle;
    frame.message = message;
    frame.wParam = wParam;
    frame.lParam = lParam;
    const int fd = channelTo(window.member);
    return fd >= 0 && writeAll(fd, encodeBusFrame(frame));
}
