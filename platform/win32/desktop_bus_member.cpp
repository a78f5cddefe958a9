#include "platform/win32/desktop_bus_member.h"

#include <errno.h>
#include <poll.h>
#include <strings.h>  // for strcasecmp
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "platform/win32/debug_output.h"
#include "platform/win32/desktop_bus_socket.h"

namespace {

// How long a join waits for the server's welcome: a server that accepts and never answers must
// not hang the first window call.
constexpr int kWelcomeTimeoutMs = 5000;
constexpr std::size_t kReadSize = 65536;
constexpr int kMaxEvents = 16;
// The bytes a peer may leave unread on its channel (replies to its sends, a block or two) before
// it is taken as gone. Posts are counted apart (kMaxPostedMessages) and a hung peer gets no
// sends, so only a peer that sends and never reads the replies comes near it.
constexpr std::size_t kMaxChannelBacklog = 4 * kMaxBusDataLength;

std::atomic<int> g_sendTimeoutMs{kDesktopBusSendTimeoutMs};

void addToEpoll(int epoll, int fd, uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
}

bool isServerFrame(bus_frame_type type) {
    return type == bus_frame_type::windowCreated || type == bus_frame_type::windowAdded ||
           type == bus_frame_type::windowRemoved || type == bus_frame_type::windowFound ||
           type == bus_frame_type::channel || type == bus_frame_type::memberGone;
}

bool isPeerFrame(bus_frame_type type) {
    return type == bus_frame_type::send || type == bus_frame_type::reply ||
           type == bus_frame_type::post;
}

}  // namespace

void setDesktopBusSendTimeout(int timeoutMs) { g_sendTimeoutMs.store(timeoutMs); }

std::unique_ptr<desktop_bus_member> desktop_bus_member::join(const std::string& socketPath,
                                                             delivery delivery) {
    const result<int> connected = connectBusSocket(socketPath);
    if (!connected.ok()) {
        debugLine("desktop bus", "nothing serves " + socketPath + " (" + connected.error() +
                                     "); this process is a desktop of its own");
        return nullptr;
    }
    const int fd = connected.value();
    std::unique_ptr<desktop_bus_member> member(new desktop_bus_member(fd, std::move(delivery)));
    bus_frame hello;
    hello.type = bus_frame_type::hello;
    hello.member = static_cast<uint32_t>(::getpid());
    bool isWelcome = writeAll(fd, encodeBusFrame(hello));
    bus_frame welcome;
    while (isWelcome) {
        const auto got = member->m_serverDecoder.next(welcome);
        if (got == bus_frame_decoder::result::frame) {
            isWelcome = welcome.type == bus_frame_type::welcome && welcome.member != 0;
            break;
        }
        pollfd waiting{fd, POLLIN, 0};
        char buffer[4096];
        ssize_t read = -1;
        if (got == bus_frame_decoder::result::needMore &&
            ::poll(&waiting, 1, kWelcomeTimeoutMs) == 1) {
            read = readWithSockets(fd, buffer, sizeof buffer, member->m_serverPassed);
        }
        if (read <= 0) isWelcome = false;
        if (isWelcome) member->m_serverDecoder.append(std::string_view(buffer, read));
    }
    if (!isWelcome || member->m_inboxFd < 0 || member->m_readyEpoll < 0 ||
        member->m_watchEpoll < 0) {
        debugLine("desktop bus", "the server at " + socketPath +
                                     " gave no welcome; this process is a desktop of its own");
        return nullptr;
    }
    member->m_id = welcome.member;
    member->m_reader = std::thread([raw = member.get()] { raw->read(); });
    return member;
}

desktop_bus_member::desktop_bus_member(int serverFd, delivery delivery)
    : m_serverFd(serverFd),
      m_stopFd(::eventfd(0, EFD_CLOEXEC)),
      m_inboxFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_readyEpoll(::epoll_create1(EPOLL_CLOEXEC)),
      m_watchEpoll(::epoll_create1(EPOLL_CLOEXEC)),
      m_delivery(std::move(delivery)),
      m_readBuffer(kReadSize) {
    addToEpoll(m_readyEpoll, m_inboxFd, EPOLLIN);
    addToEpoll(m_watchEpoll, m_stopFd, EPOLLIN);
    addToEpoll(m_watchEpoll, m_serverFd, EPOLLIN);
}

desktop_bus_member::~desktop_bus_member() {
    if (m_reader.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(m_stopFd, &one, sizeof one);
        m_reader.join();
    }
    for (const auto& [fd, channel] : m_channelsByFd) ::close(fd);
    for (const inbox_item& item : m_inbox) {
        if (item.passed >= 0) ::close(item.passed);
    }
    for (auto& [request, item] : m_answers) {
        if (item.passed >= 0) ::close(item.passed);
    }
    for (const int fd : m_serverPassed) ::close(fd);
    for (const int fd : {m_serverFd, m_stopFd, m_inboxFd, m_readyEpoll, m_watchEpoll}) {
        if (fd >= 0) ::close(fd);
    }
}

void desktop_bus_member::push(inbox_item item) {
    {
        std::lock_guard<std::mutex> lock(m_inboxMutex);
        m_inbox.push_back(std::move(item));
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(m_inboxFd, &one, sizeof one);
    if (m_delivery.wake) m_delivery.wake();
}

void desktop_bus_member::read() {
    // Frames that came with the welcome are already in the server's decoder.
    bool isServerOpen = readServer(false);
    epoll_event events[kMaxEvents];
    while (isServerOpen) {
        const int count = ::epoll_wait(m_watchEpoll, events, kMaxEvents, -1);
        if (count < 0) {
            if (errno == EINTR) continue;
            break;
        }
        bool isChannelReady = false;
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            if (fd == m_stopFd) return;
            if (fd == m_serverFd) {
                isServerOpen = isServerOpen && readServer(true);
            } else {
                isChannelReady = true;
            }
        }
        // Only watched while a waker is installed; the window thread reads the channel.
        if (isChannelReady && m_delivery.wake) m_delivery.wake();
    }
    inbox_item closed;
    closed.what = inbox_item::kind::serverClosed;
    push(std::move(closed));
}

bool desktop_bus_member::readServer(bool hasBytes) {
    if (hasBytes) {
        char buffer[kReadSize];
        const ssize_t got = readWithSockets(m_serverFd, buffer, sizeof buffer, m_serverPassed);
        if (got <= 0) return false;
        m_serverDecoder.append(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    for (;;) {
        inbox_item item;
        const auto got = m_serverDecoder.next(item.frame);
        if (got == bus_frame_decoder::result::needMore) return true;
        if (got == bus_frame_decoder::result::malformed || !isServerFrame(item.frame.type)) {
            debugLine("desktop bus", "the server sent a malformed frame; dropped it");
            return false;
        }
        if (item.frame.type == bus_frame_type::channel &&
            (item.frame.flags & bus_frame::kHasSocket) != 0) {
            if (m_serverPassed.empty()) {
                debugLine("desktop bus", "the server sent a channel without its socket");
                return false;
            }
            item.passed = m_serverPassed.front();
            m_serverPassed.pop_front();
        }
        push(std::move(item));
    }
}

bool desktop_bus_member::pump(bool wait) { return pumpFor(wait ? -1 : 0); }

bool desktop_bus_member::pumpFor(int timeoutMs) {
    epoll_event events[kMaxEvents];
    int count;
    do {
        count = ::epoll_wait(m_readyEpoll, events, kMaxEvents, timeoutMs);
    } while (count < 0 && errno == EINTR);
    bool isHandled = false;
    for (int i = 0; i < count; ++i) {
        const int fd = events[i].data.fd;
        if (fd == m_inboxFd) {
            isHandled = takeInbox() || isHandled;
            continue;
        }
        // Looked up again each time: a handler before may have closed it, and the number may
        // name a newer channel by now, which a read that finds nothing leaves alone.
        const auto found = m_channelsByFd.find(fd);
        if (found == m_channelsByFd.end()) continue;
        const std::shared_ptr<peer_channel> channel = found->second;
        if ((events[i].events & EPOLLOUT) != 0) flush(*channel);
        if ((events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0 && channel->isOpen) {
            isHandled = readChannel(channel) || isHandled;
        }
    }
    return isHandled;
}

bool desktop_bus_member::takeInbox() {
    uint64_t count;
    [[maybe_unused]] const ssize_t ignored = ::read(m_inboxFd, &count, sizeof count);
    std::deque<inbox_item> items;
    {
        std::lock_guard<std::mutex> lock(m_inboxMutex);
        items.swap(m_inbox);
    }
    for (inbox_item& item : items) handleServerFrame(item);
    return !items.empty();
}

template <typename Done>
bool desktop_bus_member::waitUntil(Done done, int timeoutMs) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && m_isConnected) {
        if (timeoutMs < 0) {
            pumpFor(-1);
            continue;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) return false;
        pumpFor(static_cast<int>(left));
    }
    return done();
}

std::map<uint32_t, desktop_bus_member::inbox_item>::iterator desktop_bus_member::awaitAnswer(
    uint32_t request) {
    const int timeoutMs = g_sendTimeoutMs.load();
    if (!waitUntil([&] { return m_answers.count(request) != 0; }, timeoutMs) && m_isConnected) {
        debugLine("desktop bus",
                  "the server did not answer within " + std::to_string(timeoutMs) + " ms");
        m_abandoned.insert(request);
    }
    return m_answers.find(request);
}

void desktop_bus_member::handleServerFrame(inbox_item& item) {
    if (item.what == inbox_item::kind::serverClosed) {
        debugLine("desktop bus",
                  "the server has gone; the windows of other processes are gone with it");
        m_isConnected = false;
        std::vector<uint32_t> members;
        for (const auto& [member, channels] : m_channels) members.push_back(member);
        for (const auto& [slot, window] : m_windows) members.push_back(window.member);
        for (const uint32_t member : members) markGone(member);
        return;
    }
    bus_frame& frame = item.frame;
    const bool isLate = frame.request != 0 && m_abandoned.erase(frame.request) != 0;
    switch (frame.type) {
        case bus_frame_type::windowCreated:
            // A window made for a creation that gave up waiting is of no use to anyone.
            if (isLate && frame.window != 0) destroyWindow(frame.window);
            if (!isLate) m_answers[frame.request] = std::move(item);
            return;
        case bus_frame_type::windowFound:
            if (!isLate) m_answers[frame.request] = std::move(item);
            return;
        case bus_frame_type::channel:
            if (item.passed >= 0) {
                registerChannel(frame.member, item.passed);
                item.passed = -1;
            }
            if (frame.request != 0 && !isLate) m_answers[frame.request] = std::move(item);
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
        default:
            return;
    }
}

bool desktop_bus_member::readChannel(const std::shared_ptr<peer_channel>& channel) {
    ssize_t got;
    do {
        got = ::recv(channel->fd, m_readBuffer.data(), m_readBuffer.size(), MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    if (got <= 0) {
        // The peer's process has gone (or dropped us): its windows cannot answer.
        markGone(channel->member);
        return true;
    }
    channel->decoder.append(std::string_view(m_readBuffer.data(), static_cast<std::size_t>(got)));
    // Whatever it writes shows the peer is running again.
    m_hungMembers.erase(channel->member);
    bool isHandled = false;
    // A handler may wait and so read this channel further, or see it close.
    while (channel->isOpen) {
        bus_frame frame;
        const auto next = channel->decoder.next(frame);
        if (next == bus_frame_decoder::result::needMore) {
            countUnfinished(*channel);
            break;
        }
        if (next == bus_frame_decoder::result::malformed || !isPeerFrame(frame.type)) {
            debugLine("desktop bus", "a peer sent a malformed frame; dropped it");
            markGone(channel->member);
            return true;
        }
        isHandled = true;
        handlePeerFrame(channel, frame);
    }
    return isHandled;
}

void desktop_bus_member::countUnfinished(peer_channel& channel) {
    m_unfinishedBytes -= channel.heldBytes;
    channel.heldBytes = channel.decoder.heldBytes();
    m_unfinishedBytes += channel.heldBytes;
    while (m_unfinishedBytes > kMaxBusUnfinishedBytes) {
        const peer_channel* biggest = nullptr;
        for (const auto& [fd, other] : m_channelsByFd) {
            if (biggest == nullptr || other->heldBytes > biggest->heldBytes) biggest = other.get();
        }
        if (biggest == nullptr) return;
        debugLine("desktop bus", "dropped member " + std::to_string(biggest->member) +
                                     ": its unfinished frames hold " +
                                     std::to_string(biggest->heldBytes) +
                                     " bytes, and all peers' together more than " +
                                     std::to_string(kMaxBusUnfinishedBytes));
        markGone(biggest->member);
    }
}

void desktop_bus_member::handlePeerFrame(const std::shared_ptr<peer_channel>& channel,
                                         bus_frame& frame) {
    switch (frame.type) {
        case bus_frame_type::reply:
            if (m_abandoned.erase(frame.request) == 0) {
                m_replies[frame.request] = static_cast<LRESULT>(frame.lParam);
            }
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
            // The sender may have gone while the procedure ran.
            if (!channel->isOpen) return;
            bus_frame reply;
            reply.type = bus_frame_type::reply;
            reply.request = frame.request;
            reply.lParam = static_cast<int64_t>(result);
            write(*channel, encodeBusFrame(reply));
            return;
        }
        default:
            return;
    }
}

bool desktop_bus_member::write(peer_channel& channel, std::string_view bytes, bool isPost) {
    if (!channel.isOpen) return false;
    if (channel.unsent.size() + bytes.size() > kMaxChannelBacklog) {
        debugLine("desktop bus", "dropped member " + std::to_string(channel.member) +
                                     ": it reads nothing of the " +
                                     std::to_string(channel.unsent.size()) +
                                     " bytes waiting for it");
        markGone(channel.member);
        return false;
    }
    if (channel.unsent.empty()) {
        while (!bytes.empty()) {
            const ssize_t written =
                ::send(channel.fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (written < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) break;
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        if (bytes.empty()) return true;
        channel.unsent.assign(bytes);
        channel.unsentEnd += bytes.size();
        if (isPost) channel.unsentPostEnds.push_back(channel.unsentEnd);
        // Never waits for a peer that is not reading: two peers writing large blocks to each
        // other would wait for ever. What is left goes as the peer reads.
        watch(channel, EPOLL_CTL_MOD);
        return true;
    }
    channel.unsent.append(bytes);
    channel.unsentEnd += bytes.size();
    if (isPost) channel.unsentPostEnds.push_back(channel.unsentEnd);
    return true;
}

void desktop_bus_member::flush(peer_channel& channel) {
    std::size_t done = 0;
    while (channel.isOpen && done < channel.unsent.size()) {
        const ssize_t written = ::send(channel.fd, channel.unsent.data() + done,
                                       channel.unsent.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR) continue;
            // Gone, or not ready yet; the read side tells which.
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    channel.unsent.erase(0, done);
    const uint64_t written = channel.unsentEnd - channel.unsent.size();
    while (!channel.unsentPostEnds.empty() && channel.unsentPostEnds.front() <= written) {
        channel.unsentPostEnds.pop_front();
    }
    if (channel.unsent.empty()) watch(channel, EPOLL_CTL_MOD);
}

void desktop_bus_member::watch(const peer_channel& channel, int operation) {
    const uint32_t events = EPOLLIN | (channel.unsent.empty() ? 0u : uint32_t{EPOLLOUT});
    epoll_event ready{};
    ready.events = events;
    ready.data.fd = channel.fd;
    ::epoll_ctl(m_readyEpoll, operation, channel.fd, &ready);
    if (!m_isWatchingChannels) return;
    // Edge-triggered: the reader only tells of news and leaves the reading to the window thread.
    epoll_event watched{};
    watched.events = events | EPOLLET;
    watched.data.fd = channel.fd;
    ::epoll_ctl(m_watchEpoll, operation, channel.fd, &watched);
}

void desktop_bus_member::watchChannels(bool isWatching) {
    if (isWatching == m_isWatchingChannels) return;
    m_isWatchingChannels = isWatching;
    for (const auto& [fd, channel] : m_channelsByFd) {
        if (isWatching) {
            epoll_event watched{};
            watched.events =
                EPOLLIN | EPOLLET | (channel->unsent.empty() ? 0u : uint32_t{EPOLLOUT});
            watched.data.fd = fd;
            ::epoll_ctl(m_watchEpoll, EPOLL_CTL_ADD, fd, &watched);
        } else {
            ::epoll_ctl(m_watchEpoll, EPOLL_CTL_DEL, fd, nullptr);
        }
    }
}

void desktop_bus_member::closeChannel(const std::shared_ptr<peer_channel>& channel) {
    if (!channel->isOpen) return;
    channel->isOpen = false;
    ::epoll_ctl(m_readyEpoll, EPOLL_CTL_DEL, channel->fd, nullptr);
    if (m_isWatchingChannels) ::epoll_ctl(m_watchEpoll, EPOLL_CTL_DEL, channel->fd, nullptr);
    m_channelsByFd.erase(channel->fd);
    ::close(channel->fd);
    channel->unsent.clear();
    channel->unsentPostEnds.clear();
    m_unfinishedBytes -= channel->heldBytes;
    channel->heldBytes = 0;
}

void desktop_bus_member::markGone(uint32_t member) {
    m_goneMembers.insert(member);
    m_hungMembers.erase(member);
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        if (it->second.member == member) {
            it = m_windows.erase(it);
        } else {
            ++it;
        }
    }
    const auto found = m_channels.find(member);
    if (found == m_channels.end()) return;
    const std::vector<std::shared_ptr<peer_channel>> channels = std::move(found->second);
    m_channels.erase(found);
    for (const auto& channel : channels) closeChannel(channel);
}

void desktop_bus_member::registerChannel(uint32_t member, int fd) {
    if (m_goneMembers.count(member) != 0) {
        ::close(fd);
        return;
    }
    auto channel = std::make_shared<peer_channel>();
    channel->fd = fd;
    channel->member = member;
    m_channelsByFd[fd] = channel;
    m_channels[member].push_back(channel);
    watch(*channel, EPOLL_CTL_ADD);
}

desktop_bus_member::peer_channel* desktop_bus_member::channelTo(uint32_t member) {
    if (m_goneMembers.count(member) != 0 || !m_isConnected) return nullptr;
    const auto found = m_channels.find(member);
    if (found != m_channels.end() && !found->second.empty()) return found->second.front().get();
    bus_frame request;
    request.type = bus_frame_type::channelRequest;
    request.request = m_nextRequest++;
    request.member = member;
    if (!writeAll(m_serverFd, encodeBusFrame(request))) return nullptr;
    const auto answer = awaitAnswer(request.request);
    if (answer != m_answers.end()) m_answers.erase(answer);
    const auto made = m_channels.find(member);
    return made == m_channels.end() || made->second.empty() ? nullptr : made->second.front().get();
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
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    if (!writeAll(m_serverFd, encodeBusFrame(request))) return std::nullopt;
    const auto answer = awaitAnswer(request.request);
    if (answer == m_answers.end()) return std::nullopt;
    const window_handle handle = answer->second.frame.window;
    const bool isOverQuota = (answer->second.frame.flags & bus_frame::kOverQuota) != 0;
    m_answers.erase(answer);
    if (handle == 0) {
        if (isOverQuota) SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return std::nullopt;
    }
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
    const auto answer = awaitAnswer(request.request);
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
    const auto answer = awaitAnswer(request.request);
    if (answer != m_answers.end()) m_answers.erase(answer);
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
    if (m_hungMembers.count(window.member) != 0) {
        SetLastError(ERROR_TIMEOUT);
        return 0;
    }
    peer_channel* channel = channelTo(window.member);
    if (channel == nullptr || !write(*channel, encodeBusFrame(frame))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const uint32_t request = frame.request;
    const int timeoutMs = g_sendTimeoutMs.load();
    const bool isAnswered = waitUntil(
        [&] { return m_replies.count(request) != 0 || m_goneMembers.count(window.member) != 0; },
        timeoutMs);
    if (!isAnswered && m_isConnected) {
        debugLine("desktop bus", "member " + std::to_string(window.member) +
                                     " did not answer within " + std::to_string(timeoutMs) +
                                     " ms; sends to it answer 0 until it writes again");
        m_hungMembers.insert(window.member);
        m_abandoned.insert(request);
        SetLastError(ERROR_TIMEOUT);
        return 0;
    }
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
    peer_channel* channel = channelTo(window.member);
    if (channel == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (channel->unsentPostEnds.size() >= kMaxPostedMessages) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return false;
    }
    if (!write(*channel, encodeBusFrame(frame), true)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}
