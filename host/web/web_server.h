// web_server.h: the server of the panel host's page: HTTP and WebSocket on one port (Boost.Beast),
// served by one thread of its own. It answers the requests web_request.h describes, holds one
// WebSocket per open page, and hands what the pages send to the handlers. It knows nothing of
// panels: the front end decides what a message does, on the host's thread.
//
// What leaves for a page waits in that page's outbox, written one message per frame in the
// order given. An outbox holds at most settings.outboxBytes: a page too slow to take its messages
// loses those still waiting and gets no more until its outbox has drained, and is then told
// (drained), so it can be sent the whole picture again. Nothing here ever waits for a socket on the
// caller's thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/result.h"

class web_server final {
public:
    // Every handler runs on the server's thread, must not block or throw, and may call send.
    struct handlers {
        // A page's WebSocket is open (it passed the token and origin checks).
        std::function<void(uint64_t client)> opened;
        // A text frame from it, at most kMaxWebMessageBytes long; not parsed yet. Returns false
        // to stop reading from client until resume(client).
        std::function<bool(uint64_t client, std::string text)> message;
        // It closed, or failed; client names nothing from now on.
        std::function<void(uint64_t client)> closed;
        // The outbox that overflowed has been written out: the page wants the whole picture.
        std::function<void(uint64_t client)> drained;
    };

    static constexpr size_t kOutboxBytes = 4 << 20;

    struct settings {
        std::string address = "127.0.0.1";
        uint16_t port = 0;
        // The page's own files (page_files), and the stylesheet served as /theme.css in place
        // of its theme.css (empty: that one).
        std::filesystem::path pageFolder;
        std::filesystem::path stylesheet;
        // Where /pixmap/ images are found.
        std::filesystem::path panelRoot;
        // How long a connection has for a whole request line and headers, each request of a
        // kept-alive connection again; one slower is closed.
        std::chrono::milliseconds requestTimeout{5000};
        // Host names it answers to besides those machine_names gives for address.
        std::vector<std::string> allowedHosts;
        // When set, a page needs it first (login_gate): the page answers a login form until then.
        std::string password;
        // How long an address that gave too many wrong passwords waits before each next try.
        std::chrono::milliseconds loginLockout{60000};
        // The most a page's outbox holds before the page is dropped behind (see above).
        size_t outboxBytes = kOutboxBytes;
        // Takes a line for the operator (a Host name refused, once for each name), on the
        // server's thread; must not block or throw. Empty: the line goes to standard error.
        std::function<void(const std::string& line)> notice;
    };

    // Open connections at most. A connection still waiting for its request's headers holds its
    // place only until another needs it: a new connection beyond kMaxConnections, or beyond
    // kMaxWaitingPerPeer waiting from the same address, closes the one that has waited longest
    // (of that address). So slow requests cannot keep a page out, and only the open WebSockets,
    // which carried the token, and answers being written hold a place for good; a new
    // connection is closed at once only when all places are held so.
    static constexpr size_t kMaxConnections = 128;
    static constexpr size_t kMaxWaitingPerPeer = 8;
    // Refused Host names the operator is told of; the rest are only counted in the debug output.
    static constexpr size_t kMaxNoticedHosts = 64;
    // The largest login form body read.
    static constexpr size_t kMaxLoginBodyBytes = 1024;

    web_server(settings config, handlers on);
    // Stops the server (see stop).
    ~web_server();
    web_server(const web_server&) = delete;
    web_server& operator=(const web_server&) = delete;

    // Reads the page's files, listens, and starts the server's thread. Fails when the files
    // cannot be read or the address cannot be listened on.
    result<void> start();
    // Closes every connection and joins the server's thread; no handler runs after it returns.
    void stop();

    // The port listened on (the one chosen when settings asked for 0).
    uint16_t port() const;
    // This run's token, which the served page carries and its WebSocket must show.
    const std::string& token() const;

    // Queues text for client; any thread, never waits on a socket. False when the client is
    // gone, or its outbox is being drained after an overflow (the text is dropped).
    bool send(uint64_t client, std::shared_ptr<const std::string> text);
    // Reads from client again after its message handler said stop; any thread, never waits.
    // Nothing for a client gone or not stopped.
    void resume(uint64_t client);

    // The server's insides, defined with it; named here only so its sessions can reach it.
    struct state;

private:
    std::shared_ptr<state> m_state;
};
