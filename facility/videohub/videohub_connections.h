// videohub_connections.h: the listening side of the Videohub protocol, for the server of a router
// of ours and for the simulator: accepts clients on a TCP address, reads each one's blocks and
// writes what its owner sends. It runs a thread of its own (Boost.Asio); the handlers are called
// on that thread, so an owner on another thread hands the work over itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "facility/videohub/videohub_reader.h"
#include "platform/win32/result.h"

// How what is sent goes on the wire, as real hubs and real networks give it.
struct videohub_write_shape {
    // Every byte in a write of its own, so the peer gets a block (a UTF-8 character too) in
    // pieces.
    bool everyByte = false;
    // CR LF for every line end, and two blanks before every line.
    bool crlfAndBlanks = false;
};

class videohub_connections final {
public:
    // Called on the connections' thread; they must not throw. A connection is numbered from 1
    // and never reused.
    struct handlers {
        std::function<void(int connection)> opened;
        std::function<void(int connection, videohub_block block)> block;
        std::function<void(int connection)> closed;
    };

    // maxConnections: a client past it is accepted and closed at once, as a full hub does.
    videohub_connections(handlers calls, int maxConnections);
    // Closes every connection and ends the thread; no handler runs after it returns.
    ~videohub_connections();
    videohub_connections(const videohub_connections&) = delete;
    videohub_connections& operator=(const videohub_connections&) = delete;

    // Listens on address (numeric IPv4 or IPv6) and port (0: any free one) and starts the
    // thread; fails, saying why, when the address cannot be bound.
    result<uint16_t> listen(const std::string& address, uint16_t port);

    // Any thread: text goes to the connection after what was sent before (nothing when it has
    // closed), shaped as setShape says; after delayMs milliseconds when given.
    void send(int connection, std::string text, int delayMs = 0);
    // Any thread: the connection ends after what was sent before; with reset, after the first
    // half of text goes out, with a TCP reset rather than an orderly close.
    void close(int connection, bool reset = false, std::string partial = {});
    // Any thread: runs work on the connections' thread, after what was asked before.
    void post(std::function<void()> work);
    // Any thread: from now on, how writes go out.
    void setShape(videohub_write_shape shape);
    // Any thread: while silent, nothing is written and nothing read is handed on, though every
    // connection stays open (a half-open connection, as after a cable is pulled).
    void setSilent(bool silent);

private:
    struct state;
    std::shared_ptr<state> m_state;
};
