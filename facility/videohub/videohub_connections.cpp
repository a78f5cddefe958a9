#include "facility/videohub/videohub_connections.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include <boost/asio.hpp>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

std::string shaped(std::string text, bool crlfAndBlanks) {
    if (!crlfAndBlanks) return text;
    std::string out;
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && c != '\n') out += "  ";
        lineStart = c == '\n';
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

struct videohub_connections::state : std::enable_shared_from_this<state> {
    struct connection {
        tcp::socket socket;
        videohub_reader reader;
        std::array<char, 4096> buffer{};
        std::deque<std::string> queue;  // pieces still to write
        bool writing = false;
        bool closing = false;  // close once the queue is written
        bool reset = false;
        explicit connection(asio::io_context& context) : socket(context) {}
    };

    handlers calls;
    int maxConnections = 0;
    asio::io_context context;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    tcp::acceptor acceptor{context};
    std::map<int, std::shared_ptr<connection>> open;
    int lastNumber = 0;
    std::atomic<bool> everyByte = false;
    std::atomic<bool> crlfAndBlanks = false;
    std::atomic<bool> silent = false;
    std::thread thread;

    void accept() {
        auto next = std::make_shared<connection>(context);
        acceptor.async_accept(next->socket, [self = shared_from_this(), next](auto error) {
            if (error) return;
            if (static_cast<int>(self->open.size()) >= self->maxConnections) {
                boost::system::error_code ignored;
                next->socket.close(ignored);
            } else {
                next->socket.set_option(tcp::no_delay(true));
                const int number = ++self->lastNumber;
                self->open.emplace(number, next);
                if (self->calls.opened) self->calls.opened(number);
                self->read(number, next);
            }
            self->accept();
        });
    }

    void read(int number, const std::shared_ptr<connection>& link) {
        link->socket.async_read_some(
            asio::buffer(link->buffer),
            [self = shared_from_this(), number, link](auto error, std::size_t length) {
                if (error) {
                    self->drop(number);
                    return;
                }
                if (!self->silent) {
                    for (auto& block : link->reader.read({link->buffer.data(), length})) {
                        if (self->calls.block) self->calls.block(number, std::move(block));
                    }
                }
                self->read(number, link);
            });
    }

    void drop(int number) {
        const auto found = open.find(number);
        if (found == open.end()) return;
        boost::system::error_code ignored;
        found->second->socket.close(ignored);
        open.erase(found);
        if (calls.closed) calls.closed(number);
    }

    void queue(int number, std::string text) {
        const auto found = open.find(number);
        if (found == open.end() || silent || text.empty()) return;
        const std::shared_ptr<connection>& link = found->second;
        text = shaped(std::move(text), crlfAndBlanks);
        if (everyByte) {
            for (const char c : text) link->queue.emplace_back(1, c);
        } else {
            link->queue.push_back(std::move(text));
        }
        write(number, link);
    }

    void write(int number, const std::shared_ptr<connection>& link) {
        if (link->writing) return;
        if (link->queue.empty()) {
            if (link->closing) finish(number, link);
            return;
        }
        link->writing = true;
        asio::async_write(link->socket, asio::buffer(link->queue.front()),
                          [self = shared_from_this(), number, link](auto error, std::size_t) {
                              link->writing = false;
                              link->queue.pop_front();
                              if (error) {
                                  self->drop(number);
                                  return;
                              }
                              self->write(number, link);
                          });
    }

    void finish(int number, const std::shared_ptr<connection>& link) {
        boost::system::error_code ignored;
        if (link->reset) {
            // A zero linger makes the close a reset.
            link->socket.set_option(asio::socket_base::linger(true, 0), ignored);
        } else {
            link->socket.shutdown(tcp::socket::shutdown_both, ignored);
        }
        drop(number);
    }
};

videohub_connections::videohub_connections(handlers calls, int maxConnections)
    : m_state(std::make_shared<state>()) {
    m_state->calls = std::move(calls);
    m_state->maxConnections = maxConnections;
}

videohub_connections::~videohub_connections() {
    asio::post(m_state->context, [s = m_state] {
        boost::system::error_code ignored;
        s->acceptor.close(ignored);
        for (auto& [number, link] : s->open) link->socket.close(ignored);
        s->work.reset();
    });
    if (m_state->thread.joinable()) m_state->thread.join();
    // The handlers of the connections' last reads and writes ran on the thread, not after it.
    m_state->open.clear();
}

result<uint16_t> videohub_connections::listen(const std::string& address, uint16_t port) {
    boost::system::error_code error;
    const asio::ip::address ip = asio::ip::make_address(address, error);
    if (error) return failed{"no address: " + address};
    const tcp::endpoint endpoint(ip, port);
    tcp::acceptor& acceptor = m_state->acceptor;
    if (acceptor.open(endpoint.protocol(), error) ||
        acceptor.set_option(tcp::acceptor::reuse_address(true), error) ||
        acceptor.bind(endpoint, error) ||
        acceptor.listen(asio::socket_base::max_listen_connections, error)) {
        return failed{"cannot listen on " + address + ":" + std::to_string(port) + ": " +
                      error.message()};
    }
    const uint16_t bound = acceptor.local_endpoint().port();
    m_state->work.emplace(m_state->context.get_executor());
    m_state->accept();
    m_state->thread = std::thread([s = m_state] { s->context.run(); });
    return bound;
}

void videohub_connections::send(int connection, std::string text, int delayMs) {
    if (delayMs <= 0) {
        asio::post(m_state->context, [s = m_state, connection, text = std::move(text)]() mutable {
            s->queue(connection, std::move(text));
        });
        return;
    }
    auto timer =
        std::make_shared<asio::steady_timer>(m_state->context, std::chrono::milliseconds(delayMs));
    timer->async_wait([s = m_state, timer, connection, text = std::move(text)](auto) mutable {
        s->queue(connection, std::move(text));
    });
}

void videohub_connections::close(int connection, bool reset, std::string partial) {
    asio::post(m_state->context, [s = m_state, connection, reset, partial = std::move(partial)] {
        const auto found = s->open.find(connection);
        if (found == s->open.end()) return;
        if (!partial.empty()) s->queue(connection, partial.substr(0, partial.size() / 2));
        found->second->closing = true;
        found->second->reset = reset;
        s->write(connection, found->second);
    });
}

void videohub_connections::post(std::function<void()> work) {
    asio::post(m_state->context, std::move(work));
}

void videohub_connections::setShape(videohub_write_shape shape) {
    m_state->everyByte = shape.everyByte;
    m_state->crlfAndBlanks = shape.crlfAndBlanks;
}

void videohub_connections::setSilent(bool silent) { m_state->silent = silent; }
