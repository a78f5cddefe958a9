#include "facility/videohub/videohub_client.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <optional>
#include <thread>
#include <utility>

#include <boost/asio.hpp>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using clock_type = std::chrono::steady_clock;

struct videohub_client::state : std::enable_shared_from_this<state> {
    // One connection; a handler of an earlier one finds it is no longer current and stops.
    struct link {
        tcp::socket socket;
        videohub_reader reader;
        std::array<char, 8192> buffer{};
        std::deque<std::string> queue;
        std::string writing;  // what the write under way holds
        bool isWriting = false;
        bool isUp = false;  // connected, not still connecting
        // What each block sent still waits for its ACK or NAK as; a ping's is empty.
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
    std::shared_ptr<link> current;
    int retryMs = 0;
    bool stopping = false;
    std::thread thread;

    std::string where() const { return host + ":" + std::to_string(port); }

    void connect() {
        if (stopping) return;
        auto next = std::make_shared<link>(context);
        current = next;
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
        up->isUp = true;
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
                    if (up->awaiting.empty()) continue;
                    const std::string what = std::move(up->awaiting.front());
                    up->awaiting.pop_front();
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
            self->queue(up, "PING:\n\n", {});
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

    void queue(const std::shared_ptr<link>& up, std::string text, std::string what) {
        up->queue.push_back(std::move(text));
        up->awaiting.push_back(std::move(what));
        write(up);
    }

    void write(const std::shared_ptr<link>& up) {
        if (up->isWriting || up->queue.empty()) return;
        // Everything queued goes in one write.
        up->writing.clear();
        for (const std::string& piece : up->queue) up->writing += piece;
        up->queue.clear();
        up->isWriting = true;
        asio::async_write(up->socket, asio::buffer(up->writing),
                          [self = shared_from_this(), up](auto error, std::size_t) {
                              up->isWriting = false;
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
        boost::system::error_code ignored;
        up->socket.close(ignored);
        current.reset();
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
    asio::post(m_state->context,
               [s = m_state, text = std::move(text), what = std::move(what)]() mutable {
                   if (s->current && s->current->isUp) {
                       s->queue(s->current, std::move(text), std::move(what));
                   }
               });
}
