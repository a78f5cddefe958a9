// videohub_client.h: the connecting side of the Videohub protocol, for the client device that
// makes a router of ours a real hub's (videohub_device.h). It keeps one connection to the hub:
// connects, reads its blocks, pings it, takes a connection that says nothing for too long as dead
// and connects again with a growing pause. It runs a thread of its own (Boost.Asio); the handlers
// are called on that thread, so an owner on another thread hands the work over itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "facility/videohub/videohub_reader.h"

struct videohub_client_settings {
    // Real clients ping every 15 s and give a hub 30 s without data; tests make them short.
    int pingMs = 15000;
    int deadMs = 30000;
    // The pause before the next connect after a failed or lost one doubles from the first to the
    // longest, and starts again from the first once a connection has brought data.
    int retryFirstMs = 500;
    int retryLongestMs = 8000;
};

class videohub_client final {
public:
    // Called on the client's thread; they must not throw.
    struct handlers {
        // A new connection is up; the hub's dump follows.
        std::function<void()> connected;
        // A block of the hub's, ACK and NAK left out.
        std::function<void(videohub_block block)> block;
        // The hub refused (NAK) a block sent with send; what is what send was given.
        std::function<void(const std::string& what)> refused;
        // A connection ended, or a connect failed, and why; another connect follows.
        std::function<void(const std::string& why)> down;
    };

    videohub_client(std::string host, uint16_t port, videohub_client_settings settings,
                    handlers calls);
    // Closes the connection and ends the thread; no handler runs after it returns.
    ~videohub_client();
    videohub_client(const videohub_client&) = delete;
    videohub_client& operator=(const videohub_client&) = delete;

    // Starts the thread and the first connect.
    void start();
    // Any thread: text (whole blocks) goes to the hub after what was sent before on the same
    // connection; dropped when no connection is up. With nothing waiting before it, it is written
    // on the caller's thread without blocking, so a take does not wait for the client's thread to
    // wake; what the socket does not take at once goes on from that thread. what names it in a
    // refusal.
    void send(std::string text, std::string what);

private:
    struct state;
    std::shared_ptr<state> m_state;
};
