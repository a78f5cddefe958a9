#include "facility/videohub/videohub_client.h"

#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <boost/asio.hpp>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using clock_type = std::chrono::steady_clock;

struct videohub_client::state : std::enable_shared_from_this<state> {
    // One connection; a handler of an earlier one finds it is no longer current and stops.
    // What is marked "sending" is shared with the threads that call send and is held under
    // sending; the rest is the client thread's.
    struct link {
        tcp::socket socket;
        videohub_reader reader;
        std::array<char, 8192> buffer{};
        std::string queue;       // sending: what no write has taken yet
        std::string writing;     // what the write under way holds
        bool isWriting = false;  // sending
        bool isUp = false;       // sending: connected, not still connecting
        // sending: what each block sent still waits for its ACK or NAK as; a ping's is empty.
        std::deque<std::string> awaiting;
        clock_type::time_point lastData = clock_type::now();
        explicit link(asio::io_context& context) : socket(context) {}
    };

    std::string host;
    uint16_t port = 0;
    videohub_client_settings settings;
    handlers calls;
    asio::io_context context;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    tcp::resolver resolver{context};
    asio::steady_timer retry{context};
    asio::steady_timer ping{context};
    asio::steady_timer dead{context};
    // Written on the client thread under sending, so the other threads read it under sending.
    std::shared_ptr<link> current;
    std::mutex sending;
    int retryMs = 0;
    bool stopping = false;
    std::thread thread;

    std::string where() const { return host + ":" + std::to_string(port); }

    void connect() {
        if (stopping) return;
        auto next = std::make_shared<link>(context);
        {
            const std::lock_guard lock(sending);
            current = next;
        }
        resolver.async_resolve(
            host, std::to_string(port),
            [self = shared_from_this(), next](auto error,
                                              const tcp::resolver::results_type& found) {
                if (self->current != next) return;
                if (error) return self->end(next, "cannot find " + self->where());
                asio::async_connect(next->socket, found, [self, next](auto failed, const auto&) {
                    if (self->current != next) return;
                    if (failed) {
                        return self->end(
                            next, "cannot connect to " + self->where() + ": " + failed.message());
                    }
                    self->opened(next);
                });
            });
    }

    void opened(const std::shared_ptr<link>& up) {
        boost::system::error_code ignored;
        up->socket.set_option(tcp::no_delay(true), ignored);
        {
            const std::lock_guard lock(sending);
            up->isUp = true;
        }
        up->lastData = clock_type::now();
        if (calls.connected) calls.connected();
        read(up);
        armPing(up);
        armDead(up);
    }

    void read(const std::shared_ptr<link>& up) {
        up->socket.async_read_some(asio::buffer(up->buffer), [self = shared_from_this(), up](
                                                                 auto error, std::size_t length) {
            if (self->current != up) return;
            if (error) {
                return self->end(up, error == asio::error::eof
                                         ? "the hub closed the connection"
                                         : "the connection failed: " + error.message());
            }
            up->lastData = clock_type::now();
            self->retryMs = self->settings.retryFirstMs;
            for (videohub_block& block : up->reader.read({up->buffer.data(), length})) {
                if (block.isAck() || block.isNak()) {
                    std::string what;
                    {
                        const std::lock_guard lock(self->sending);
                        if (up->awaiting.empty()) continue;
                        what = std::move(up->awaiting.front());
                        up->awaiting.pop_front();
                    }
                    if (block.isNak() && !what.empty() && self->calls.refused) {
                        self->calls.refused(what);
                    }
                } else if (self->calls.block) {
                    self->calls.block(std::move(block));
                }
                // A handler never ends the connection, so up is still the current one.
            }
            self->read(up);
        });
    }

    void armPing(const std::shared_ptr<link>& up) {
        ping.expires_after(std::chrono::milliseconds(settings.pingMs));
        ping.async_wait([self = shared_from_this(), up](auto error) {
            if (error || self->current != up) return;
            {
                const std::lock_guard lock(self->sending);
                self->queue(*up, "PING:\n\n", {});
            }
            self->write(up);
            self->armPing(up);
        });
    }

    void armDead(const std::shared_ptr<link>& up) {
        dead.expires_at(up->lastData + std::chrono::milliseconds(settings.deadMs));
        dead.async_wait([self = shared_from_this(), up](auto error) {
            if (error || self->current != up) return;
            if (clock_type::now() - up->lastData >=
                std::chrono::milliseconds(self->settings.deadMs)) {
                return self->end(up, "nothing from the hub for " +
                                         std::to_string(self->settings.deadMs) + " ms");
            }
            self->armDead(up);
        });
    }

    // Under sending, on any thread. Whether text still waits for a write of the client thread:
    // with nothing queued or under way it goes straight to the socket without blocking, so a
    // take does not wait for the client thread to wake; what the socket does not take at once
    // (and any error) is left to that thread's write.
    static bool queue(link& up, std::string_view text, std::string what) {
        up.awaiting.push_back(std::move(what));
        if (!up.isWriting && up.queue.empty()) {
            const ssize_t sent = ::send(up.socket.native_handle(), text.data(), text.size(),
                                        MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent > 0) text.remove_prefix(static_cast<std::size_t>(sent));
        }
        up.queue += text;
        return !up.queue.empty();
    }

    void write(const std::shared_ptr<link>& up) {
        {
            const std::lock_guard lock(sending);
            if (up->isWriting || up->queue.empty()) return;
            // Everything queued goes in one write.
            up->writing.swap(up->queue);
            up->queue.clear();
            up->isWriting = true;
        }
        asio::async_write(up->socket, asio::buffer(up->writing),
                          [self = shared_from_this(), up](auto error, std::size_t) {
                              {
                                  const std::lock_guard lock(self->sending);
                                  up->isWriting = false;
                              }
                              if (self->current != up) return;
                              if (error) {
                                  return self->end(up,
                                                   "cannot write to the hub: " + error.message());
                              }
                              self->write(up);
                          });
    }

    // The connection (or the connect) is over: the next connect after the pause.
    void end(const std::shared_ptr<link>& up, const std::string& why) {
        {
            // Under sending, so no other thread writes to the socket as it closes.
            const std::lock_guard lock(sending);
            boost::system::error_code ignored;
            up->socket.close(ignored);
            current.reset();
        }
        ping.cancel();
        dead.cancel();
        if (stopping) return;
        if (calls.down) calls.down(why);
        retry.expires_after(std::chrono::milliseconds(retryMs));
        retryMs = std::min(retryMs * 2, settings.retryLongestMs);
        retry.async_wait([self = shared_from_this()](auto error) {
            if (!error) self->connect();
        });
    }
};

videohub_client::videohub_client(std::string host, uint16_t port, videohub_client_settings settings,
                                 handlers calls)
    : m_state(std::make_shared<state>()) {
    m_state->host = std::move(host);
    m_state->port = port;
    m_state->settings = settings;
    m_state->calls = std::move(calls);
    m_state->retryMs = settings.retryFirstMs;
}

videohub_client::~videohub_client() {
    asio::post(m_state->context, [s = m_state] {
        s->stopping = true;
        if (s->current) s->end(s->current, {});
        s->resolver.cancel();
        s->retry.cancel();
        s->work.reset();
    });
    if (m_state->thread.joinable()) m_state->thread.join();
}

void videohub_client::start() {
    m_state->work.emplace(m_state->context.get_executor());
    asio::post(m_state->context, [s = m_state] { s->connect(); });
    m_state->thread = std::thread([s = m_state] { s->context.run(); });
}

void videohub_client::send(std::string text, std::string what) {
    std::shared_ptr<state::link> up;
    {
        const std::lock_guard lock(m_state->sending);
        if (!m_state->current || !m_state->current->isUp) return;
        if (!state::queue(*m_state->current, text, std::move(what))) return;
        up = m_state->current;
    }
    asio::post(m_state->context, [s = m_state, up] {
        if (s->current == up) s->write(up);
    });
}
