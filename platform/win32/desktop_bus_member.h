// desktop_bus_member.h: one process's side of the desktop bus (desktop_bus_server.h), used by the
// window layer: it joins the bus named by ORVO_DESKTOP at the first window call, keeps a copy of
// the desktop's window table, and carries sends, replies and posts over a channel per peer.
//
// Threads: a reader thread of its own reads every socket and fills one inbox; everything else is
// for the window thread, which takes the inbox in order whenever it waits or peeks.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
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

    // A handle from the server for a new window of ours; nothing when none is free.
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
    // arrives meanwhile; 0 when the window or its process goes first. WM_COPYDATA's block is
    // copied; every other message carries its parameters as integers.
    LRESULT send(const remote_window& window, UINT message, WPARAM wParam, LPARAM lParam);
    bool post(const remote_window& window, UINT message, WPARAM wParam, LPARAM lParam);

    // Handles one arrival; with wait, sleeps until one comes. False when nothing was handled.
    bool handleOne(bool wait);

private:
    struct arrival {
        enum class kind { frame, channelClosed, serverClosed } what = kind::frame;
        bus_frame frame;
        int source = -1;  // the socket it came on
        int passed = -1;  // a channel socket that came beside it
    };
    struct reader_stream {
        bus_frame_decoder decoder;
        std::deque<int> passed;
    };

    desktop_bus_member(int serverFd, delivery delivery);
    void read();
    // Reader thread: false when the stream has ended or can no longer be trusted.
    bool readStream(int fd, reader_stream& stream, bool isServer);
    void push(arrival item);
    void handle(arrival& item);
    void markGone(uint32_t member);
    void registerChannel(uint32_t member, int fd);
    int channelTo(uint32_t member);
    bool isChannel(int fd) const;
    template <typename Done>
    void waitUntil(Done done);

    const int m_serverFd;
    const int m_stopFd;
    delivery m_delivery;
    uint32_t m_id = 0;
    bool m_isConnected = true;
    reader_stream m_serverStream;                   // the reader thread's once it runs
    std::map<int, reader_stream> m_readerChannels;  // the reader thread's alone

    std::mutex m_inboxMutex;
    std::condition_variable m_inboxReady;
    std::deque<arrival> m_inbox;
    std::thread m_reader;

    // The window thread's alone.
    uint32_t m_nextRequest = 1;
    std::unordered_map<uint16_t, remote_window> m_windows;  // by slot
    std::map<uint32_t, std::vector<int>> m_channels;        // by member; writes go to the first
    std::set<uint32_t> m_goneMembers;
    std::set<int> m_closing;                // shut down, waiting for the reader to let go of them
    std::map<uint32_t, arrival> m_answers;  // server answers, by request
    std::map<uint32_t, LRESULT> m_replies;  // send results, by request
};
