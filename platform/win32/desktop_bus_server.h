// desktop_bus_server.h: serves a desktop bus, the AF_UNIX stream socket that joins the windows of
// several processes into one desktop (window_messages.h). The server owns the desktop's window
// table: it hands out handles, tells every member which windows exist, and makes each pair of
// members that talk a channel of their own (a socket pair passed to both), so sends between them
// never pass through it. orvo-desktop runs one; the panel host can serve one with --desktop.
//
// Security: the socket lives in a folder only its owner can enter (made 0700 when missing; one
// owned by another user or open to others is refused) and only peers of our own user are
// accepted. A malformed frame or a frame a member may not send drops that member, with one line
// of debug output; a member that goes away takes its windows with it. The server never waits on
// one member: what a member does not read waits for it up to a bound, and a member past that
// bound, or holding the most of more unfinished frame bytes than all may hold together
// (kMaxBusUnfinishedBytes), is dropped with one debug line. A member holds at most
// kMaxWindowsPerProcess windows.
#pragma once

#include <memory>
#include <string>

#include "platform/win32/result.h"

class desktop_bus_server final {
public:
    desktop_bus_server();
    ~desktop_bus_server();  // stops
    desktop_bus_server(const desktop_bus_server&) = delete;
    desktop_bus_server& operator=(const desktop_bus_server&) = delete;

    // Listens at socketPath and serves on a thread of its own until stop. Fails, saying why in one
    // sentence, when the folder fails the check above, the path is too long, or another server
    // answers there (a stale socket file is replaced).
    result<void> start(const std::string& socketPath);
    // Closes every member's connection and removes the socket file; nothing while not started.
    void stop();
    bool isRunning() const;

private:
    struct serving;
    std::unique_ptr<serving> m_serving;
};
