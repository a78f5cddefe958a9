// desktop_bus_member.h: one process's side of the desktop bus (desktop_bus_server.h), used by the
// window layer: it joins the bus named by ORVO_DESKTOP at the first window call, keeps a copy of
// the desktop's window table, and carries sends, replies and posts over a channel per peer.
//
// Threads: the window thread reads the channels to its peers itself whenever it waits or peeks,
// so a round trip wakes no thread but the two window threads. A reader thread of its own reads the
// server's socket into a small inbox (the server must never wait on a member that is busy), and
// while a waker is installed it watches the channels too, to wake a window thread that sleeps
// elsewhere. Everything else is for the window thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/win32/desktop_bus_frame.h"
#include "platform/win32/window_handles.h"
#include "platform/win32/window_messages.h"

// Leaves the desktop bus (a member of a bus that is gone counts as none) so that the next window
// call joins the bus ORVO_DESKTOP names then. For tests and hosts that change desktops; call it
// on the window thread while the process has no windows.
void leaveDesktopBus();

// How long a send waits for the process it went to, and a question for the server's answer,
// before it answers 0 (ERROR_TIMEOUT) with one debug line; a process that has not answered is
// then hung, and sends to it answer 0 at once until it next writes to us, so a stopped peer
// cannot stop the host. kDesktopBusSendTimeoutMs by default, as long as Windows waits before it
// calls a window hung. Any thread; it holds for the waits that begin after it.
inline constexpr int kDesktopBusSendTimeoutMs = 5000;
void setDesktopBusSendTimeout(int timeoutMs);

struct remote_window {
    window_handle handle = 0;
    uint32_t member = 0;
    bool isTopLevel = false;
    std::string className;
    std::string title;
};

class desktop_bus_member final {
public:
    struct delivery {
        // An incoming send, answered with the procedure's result (0 when the window is not ours).
        std::function<LRESULT(window_handle, UINT, WPARAM, LPARAM)> send;
        // An incoming post, queued for the window.
        std::function<void(window_handle, UINT, WPARAM, LPARAM)> post;
        // Any thread: something arrived for the window thread.
        std::function<void()> wake;
    };

    // Joins the bus at socketPath; null, with one debug line, when nothing serves it there.
    static std::unique_ptr<desktop_bus_member> join(const std::string& socketPath,
                                                    delivery delivery);
    ~desktop_bus_member();
    desktop_bus_member(const desktop_bus_member&) = delete;
    desktop_bus_member& operator=(const desktop_bus_member&) = delete;

    // False once the server has gone; every window of another process is gone then too.
    bool isConnected() const { return m_isConnected; }

    // A handle from the server for a new window of ours; nothing, with the last error set, when
    // none is free (ERROR_NOT_ENOUGH_MEMORY) or this process holds its quota of windows
    // (ERROR_NOT_ENOUGH_QUOTA).
    std::optional<window_handle> createWindow(bool isTopLevel, const std::string& className,
                                              const std::string& title);
    void destroyWindow(window_handle handle);

    // The window of another process a handle (full, or its low 16 bits) names.
    std::optional<remote_window> findWindow(uint64_t handle);
    // The first top-level window of another process with the class (and title when not null).
    std::optional<remote_window> findTopLevel(const char* className, const char* title);
    std::vector<window_handle> topLevelWindows() const;
    // Waits until every window change the server knew of when called has reached our copy.
    void synchronize();

    // Carries the message to the window's process and waits for its answer, handling what
    // arrives meanwhile; 0 when the window or its process goes first, or when it is hung (see
    // setDesktopBusSendTimeout). WM_COPYDATA's block is copied; every other message carries its
    // parameters as integers.
    LRESULT send(const remote_window& window, UINT message, WPARAM wParam, LPARAM lParam);
    // False, with the last error set, when the window's process has gone or kMaxPostedMessages
    // posts to it still wait here because it reads none (ERROR_NOT_ENOUGH_QUOTA).
    bool post(const remote_window& window, UINT message, WPARAM wParam, LPARAM lParam);

    // Handles every frame that has arrived; with wait, first sleeps until something arrives.
    // False when nothing was handled.
    bool pump(bool wait);
    // Whether the reader thread watches the channels, to call delivery.wake when a peer writes
    // while the window thread is elsewhere. Cheap when nothing changes.
    void watchChannels(bool isWatching);

private:
    struct inbox_item {
        enum class kind { frame, serverClosed } what = kind::frame;
        bus_frame frame;
        int passed = -1;  // a channel socket that came beside it
    };
    // One end of a channel to a peer; shared so a handler that outlives the channel's closing
    // (a send whose sender went meanwhile) still knows it is closed.
    struct peer_channel {
        int fd = -1;
        uint32_t member = 0;
        bus_frame_decoder decoder;
        std::string unsent;  // bytes the peer was not ready for yet, written as it reads
        // Where each post among them ends, counted from the first byte ever put in unsent.
        std::deque<uint64_t> unsentPostEnds;
        uint64_t unsentEnd = 0;     // likewise, of the last byte put in
        std::size_t heldBytes = 0;  // of unfinished frames, as counted in the total
        bool isOpen = true;
    };

    desktop_bus_member(int serverFd, delivery delivery);
    // Reader thread.
    void read();
    // Reader thread: false when the server's stream has ended or can no longer be trusted.
    bool readServer(bool hasBytes);
    void push(inbox_item item);
    // Window thread.
    bool takeInbox();
    void handleServerFrame(inbox_item& item);
    bool readChannel(const std::shared_ptr<peer_channel>& channel);
    // Counts the channel's unfinished frames in the total; past kMaxBusUnfinishedBytes the peer
    // whose channel holds most is taken as gone, with one debug line.
    void countUnfinished(peer_channel& channel);
    void handlePeerFrame(const std::shared_ptr<peer_channel>& channel, bus_frame& frame);
    // False when the peer has gone, or has left so much unread that it is taken as gone.
    bool write(peer_channel& channel, std::string_view bytes, bool isPost = false);
    void flush(peer_channel& channel);
    void watch(const peer_channel& channel, int operation);
    void closeChannel(const std::shared_ptr<peer_channel>& channel);
    void markGone(uint32_t member);
    void registerChannel(uint32_t member, int fd);
    peer_channel* channelTo(uint32_t member);
    bool pumpFor(int timeoutMs);
    // Handles arrivals until done holds or timeoutMs has passed (-1: no limit); false when done
    // does not hold.
    template <typename Done>
    bool waitUntil(Done done, int timeoutMs = -1);
    // Waits for the server's answer to request, at most the send limit; a late one is dropped.
    std::map<uint32_t, inbox_item>::iterator awaitAnswer(uint32_t request);

    const int m_serverFd;
    const int m_stopFd;
    const int m_inboxFd;     // an eventfd: the inbox has something
    const int m_readyEpoll;  // the window thread's: the inbox and the channels
    const int m_watchEpoll;  // the reader thread's: the stop, the server and, watched, channels
    delivery m_delivery;
    uint32_t m_id = 0;
    bool m_isConnected = true;
    bus_frame_decoder m_serverDecoder;  // the reader thread's once it runs
    std::deque<int> m_serverPassed;     // likewise

    std::mutex m_inboxMutex;
    std::deque<inbox_item> m_inbox;
    std::thread m_reader;

    // The window thread's alone.
    uint32_t m_nextRequest = 1;
    bool m_isWatchingChannels = false;
    std::vector<char> m_readBuffer;
    std::unordered_map<uint16_t, remote_window> m_windows;  // by slot
    std::map<int, std::shared_ptr<peer_channel>> m_channelsByFd;
    std::map<uint32_t, std::vector<std::shared_ptr<peer_channel>>> m_channels;  // writes: first
    std::set<uint32_t> m_goneMembers;
    std::set<uint32_t> m_hungMembers;          // sends to them answer 0 until they write again
    std::set<uint32_t> m_abandoned;            // requests whose answer or reply came too late
    std::size_t m_unfinishedBytes = 0;         // held for every channel together
    std::map<uint32_t, inbox_item> m_answers;  // server answers, by request
    std::map<uint32_t, LRESULT> m_replies;     // send results, by request
};
