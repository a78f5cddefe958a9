#include "host/web/web_server.h"

#include <chrono>
#include <deque>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "host/panel/panel_root.h"
#include "host/web/login_gate.h"
#include "host/web/machine_names.h"
#include "host/web/page_files.h"
#include "host/web/web_message.h"
#include "host/web/web_request.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/whole_file.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr size_t kMaxHeaderBytes = 8192;
// A reader too slow to take an answer in this long is gone.
constexpr auto kResponseTimeout = std::chrono::seconds(15);
// A page that answers no ping within this long is gone.
constexpr auto kSocketIdleTimeout = std::chrono::seconds(30);
constexpr const char* kTokenMark = "{{ORVO_TOKEN}}";
constexpr std::string_view kNoteMark = "{{ORVO_LOGIN_NOTE}}";
constexpr const char* kSecurityPolicy =
    "default-src 'self'; img-src 'self' data:; connect-src 'self'; frame-ancestors 'none'; "
    "base-uri 'none'; form-action 'none'";
// With no referrer at all a browser posts the form with Origin "null", which the login refuses;
// same-origin shows the server its own page's origin and nobody else anything.
const std::pair<std::string, std::string> kLoginReferrer{"Referrer-Policy", "same-origin"};
// The login form posts to the server itself, and only there.
constexpr const char* kLoginPolicy =
    "default-src 'self'; img-src 'self' data:; connect-src 'self'; frame-ancestors 'none'; "
    "base-uri 'none'; form-action 'self'";

std::string peerName(const tcp::socket& socket) {
    beast::error_code failure;
    const tcp::endpoint peer = socket.remote_endpoint(failure);
    if (failure) return "a closed connection";
    return peer.address().to_string() + ":" + std::to_string(peer.port());
}

std::string peerAddress(const tcp::socket& socket) {
    beast::error_code failure;
    const tcp::endpoint peer = socket.remote_endpoint(failure);
    return failure ? std::string() : peer.address().to_string();
}

bool isParseError(const beast::error_code& failure) {
    return &failure.category() == &http::make_error_code(http::error::bad_target).category() &&
           failure != http::error::end_of_stream;
}

// The open connections, each with its peer's address, whether it waits for a request's headers,
// and a way to close it. Shared with the connections, so one that goes after the server has
// stopped still finds it.
struct connection_registry {
    struct entry {
        net::ip::address peer;
        // 0 while it is not waiting for headers; otherwise when it began to, in admission order.
        uint64_t waitingSince = 0;
        std::function<void()> closer = [] {};
    };

    std::mutex mutex;
    std::map<uint64_t, entry> open;
    uint64_t next = 1;
    uint64_t nextWaiting = 1;

    // Makes room for a connection from peer and enters it as waiting; the closer of a
    // connection it pushed out goes to evicted, to be called outside the lock. nullopt when
    // every place is held by a connection that is not waiting.
    std::optional<uint64_t> admit(const net::ip::address& peer, std::function<void()>& evicted) {
        const std::lock_guard<std::mutex> lock(mutex);
        const auto longestWaiting = [&](bool samePeer) {
            auto found = open.end();
            size_t count = 0;
            for (auto at = open.begin(); at != open.end(); ++at) {
                if (at->second.waitingSince == 0 || (samePeer && at->second.peer != peer)) continue;
                ++count;
                if (found == open.end() || at->second.waitingSince < found->second.waitingSince) {
                    found = at;
                }
            }
            return std::make_pair(found, count);
        };
        auto [victim, waitingHere] = longestWaiting(true);
        if (waitingHere < web_server::kMaxWaitingPerPeer) victim = open.end();
        if (victim == open.end() && open.size() >= web_server::kMaxConnections) {
            victim = longestWaiting(false).first;
            if (victim == open.end()) return std::nullopt;
        }
        if (victim != open.end()) {
            evicted = std::move(victim->second.closer);
            open.erase(victim);
        }
        const uint64_t id = next++;
        open[id] = entry{peer, nextWaiting++};
        return id;
    }
};

// One connection's entry while it lives.
class connection_slot final {
public:
    connection_slot(std::shared_ptr<connection_registry> registry, uint64_t id)
        : m_registry(std::move(registry)), m_id(id) {}
    ~connection_slot() {
        if (!m_registry) return;
        const std::lock_guard<std::mutex> lock(m_registry->mutex);
        m_registry->open.erase(m_id);
    }
    connection_slot(connection_slot&& other) noexcept
        : m_registry(std::move(other.m_registry)), m_id(other.m_id) {}
    connection_slot& operator=(connection_slot&&) = delete;
    connection_slot(const connection_slot&) = delete;
    connection_slot& operator=(const connection_slot&) = delete;

    // Called when stop closes every connection, or when a waiting one is pushed out.
    void setCloser(std::function<void()> closer) {
        const std::lock_guard<std::mutex> lock(m_registry->mutex);
        const auto found = m_registry->open.find(m_id);
        if (found != m_registry->open.end()) found->second.closer = std::move(closer);
    }
    // Whether the connection now waits for a request's headers.
    void setWaiting(bool isWaiting) {
        const std::lock_guard<std::mutex> lock(m_registry->mutex);
        const auto found = m_registry->open.find(m_id);
        if (found != m_registry->open.end()) {
            found->second.waitingSince = isWaiting ? m_registry->nextWaiting++ : 0;
        }
    }

private:
    std::shared_ptr<connection_registry> m_registry;
    uint64_t m_id;
};

class socket_session;

}  // namespace

struct web_server::state {
    // First, so it goes last: handlers it still holds are destroyed before anything they name.
    net::io_context io{1};
    tcp::acceptor acceptor{io};
    settings config;
    handlers on;
    std::string token = randomToken();
    site_rules rules;
    page_files files;
    std::string page;
    std::string theme;
    std::string loginPage;
    std::optional<login_gate> gate;
    // Server thread only: the refused Host names the operator has been told of.
    std::set<std::string> noticedHosts;
    uint16_t port = 0;
    std::shared_ptr<connection_registry> connections = std::make_shared<connection_registry>();
    std::thread thread;
    std::future<void> finished;
    bool running = false;

    std::mutex clientsMutex;
    std::map<uint64_t, std::weak_ptr<socket_session>> clients;
    uint64_t nextClient = 1;

    void accept();
    // Tells the operator, once for each name, that a Host name was refused and why.
    void noticeForeignHost(std::string_view host, const std::string& peer);
    // The login form, with note ("" or why the last try failed) where the form shows it.
    std::string loginForm(std::string_view note) const;
};

namespace {

class socket_session final : public std::enable_shared_from_this<socket_session> {
public:
    socket_session(web_server::state& server, tcp::socket socket, connection_slot slot)
        : m_server(server), m_socket(std::move(socket)), m_slot(std::move(slot)) {}

    template <class Request>
    void run(Request request) {
        m_slot.setCloser([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->close();
        });
        m_peer = peerName(m_socket.next_layer().socket());
        beast::get_lowest_layer(m_socket).expires_never();
        websocket::stream_base::timeout timeouts =
            websocket::stream_base::timeout::suggested(beast::role_type::server);
        timeouts.idle_timeout = kSocketIdleTimeout;
        m_socket.set_option(timeouts);
        m_socket.read_message_max(kMaxWebMessageBytes);
        m_socket.set_option(
            websocket::stream_base::decorator([](websocket::response_type& response) {
                response.set(http::field::server, "orvo-host");
            }));
        m_socket.async_accept(request, [self = shared_from_this()](beast::error_code failure) {
            self->accepted(failure);
        });
    }

    // Any thread.
    bool enqueue(std::shared_ptr<const std::string> text) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed || m_stale) return false;
        if (!m_outbox.empty() && m_outboxBytes + text->size() > m_server.config.outboxBytes) {
            m_outbox.clear();
            m_outboxBytes = 0;
            m_stale = true;
            return false;
        }
        m_outboxBytes += text->size();
        m_outbox.push_back(std::move(text));
        if (!m_writing) {
            m_writing = true;
            net::post(m_socket.get_executor(), [self = shared_from_this()] { self->writeNext(); });
        }
        return true;
    }

    // Server thread.
    void close() {
        beast::error_code ignored;
        beast::get_lowest_layer(m_socket).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(m_socket).close();
        // No read is pending to fail and report it, so it is reported here.
        if (const std::shared_ptr<socket_session> self = std::move(m_paused)) closed();
    }

private:
    void accepted(beast::error_code failure) {
        if (failure) {
            debugLine("web_server: WebSocket handshake with " + m_peer +
                      " failed: " + failure.message());
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(m_server.clientsMutex);
            m_id = m_server.nextClient++;
            m_server.clients[m_id] = weak_from_this();
        }
        if (m_server.on.opened) m_server.on.opened(m_id);
        read();
    }

    void read() {
        m_socket.async_read(m_buffer,
                            [self = shared_from_this()](beast::error_code failure, size_t) {
                                self->received(failure);
                            });
    }

    void received(beast::error_code failure) {
        if (failure) {
            if (failure == websocket::error::message_too_big) {
                debugLine("web_server: " + m_peer + " sent a message over " +
                          std::to_string(kMaxWebMessageBytes) + " bytes; closed");
            }
            closed();
            return;
        }
        bool more = true;
        if (!m_socket.got_text()) {
            debugLine("web_server: " + m_peer + " sent a binary message; ignored");
        } else if (m_server.on.message) {
            more = m_server.on.message(m_id, beast::buffers_to_string(m_buffer.data()));
        }
        m_buffer.consume(m_buffer.size());
        // Left unread, what the page sends next waits in its socket until the host catches up.
        if (more) {
            read();
        } else {
            // With no read pending, nothing else keeps the session.
            m_paused = shared_from_this();
        }
    }

public:
    // Any thread.
    void resume() {
        net::post(m_socket.get_executor(), [self = shared_from_this()] {
            if (!self->m_paused) return;
            self->m_paused.reset();
            self->read();
        });
    }

private:
    void writeNext() {
        bool drained = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_closed) return;
            if (m_outbox.empty()) {
                m_writing = false;
                drained = std::exchange(m_stale, false);
            } else {
                m_inFlight = m_outbox.front();
                m_outbox.pop_front();
                m_outboxBytes -= m_inFlight->size();
            }
        }
        if (drained) {
            if (m_server.on.drained) m_server.on.drained(m_id);
            return;
        }
        if (!m_inFlight) return;
        m_socket.text(true);
        m_socket.async_write(net::buffer(*m_inFlight),
                             [self = shared_from_this()](beast::error_code failure, size_t) {
                                 self->m_inFlight.reset();
                                 if (failure) {
                                     self->close();
                                     return;
                                 }
                                 self->writeNext();
                             });
    }

    void closed() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
            m_outbox.clear();
        }
        {
            const std::lock_guard<std::mutex> lock(m_server.clientsMutex);
            m_server.clients.erase(m_id);
        }
        if (m_server.on.closed) m_server.on.closed(m_id);
    }

    web_server::state& m_server;
    websocket::stream<beast::tcp_stream> m_socket;
    connection_slot m_slot;
    beast::flat_buffer m_buffer;
    std::string m_peer;
    uint64_t m_id = 0;

    std::mutex m_mutex;
    std::deque<std::shared_ptr<const std::string>> m_outbox;
    size_t m_outboxBytes = 0;
    bool m_writing = false;
    bool m_stale = false;
    bool m_closed = false;
    std::shared_ptr<const std::string> m_inFlight;
    // Server thread only: set while reading waits for resume, and keeps the session till then.
    std::shared_ptr<socket_session> m_paused;
};

class http_session final : public std::enable_shared_from_this<http_session> {
public:
    http_session(web_server::state& server, tcp::socket socket, connection_slot slot)
        : m_server(server),
          m_peer(peerName(socket)),
          m_peerAddress(peerAddress(socket)),
          m_stream(std::move(socket)),
          m_slot(std::move(slot)) {}

    void start() {
        m_slot.setCloser([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                beast::error_code ignored;
                self->m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
                self->m_stream.close();
            }
        });
        read();
    }

    void read() {
        m_parser.emplace();
        m_parser->header_limit(kMaxHeaderBytes);
        // Only a login has a body; any other is refused once its head is read.
        m_parser->body_limit(web_server::kMaxLoginBodyBytes);
        m_slot.setWaiting(true);
        m_stream.expires_after(m_server.config.requestTimeout);
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = shared_from_this()](beast::error_code failure, size_t) {
                             self->received(failure);
                         });
    }

private:
    using response = http::response<http::string_body>;

    void received(beast::error_code failure) {
        m_slot.setWaiting(false);
        if (failure) {
            if (isParseError(failure)) {
                debugLine("web_server: 400 for " + m_peer + ": " + failure.message());
                answer(http::status::bad_request, "text/plain; charset=utf-8",
                       "malformed request\n", false);
            }
            return;
        }
        const auto& request = m_parser->get();
        const auto view = [](beast::string_view text) {
            return std::string_view(text.data(), text.size());
        };
        const request_head head{view(request.method_string()),
                                view(request.target()),
                                view(request[http::field::host]),
                                view(request[http::field::origin]),
                                websocket::is_upgrade(request),
                                m_server.gate->admits(view(request[http::field::cookie]))};
        if (!request.body().empty() && (head.method != "POST" || head.target != "/login")) {
            debugLine("web_server: 400 for " + m_peer + ": " +
                      http::make_error_code(http::error::body_limit).message());
            answer(http::status::bad_request, "text/plain; charset=utf-8", "malformed request\n",
                   false);
            return;
        }
        const request_route route = routeRequest(head, m_server.rules);
        const bool keepAlive = request.keep_alive();
        switch (route.kind) {
            case request_kind::socket: {
                auto socket = std::make_shared<socket_session>(m_server, m_stream.release_socket(),
                                                               std::move(m_slot));
                socket->run(m_parser->release());
                return;
            }
            case request_kind::page:
                answer(http::status::ok, "text/html; charset=utf-8", m_server.page, keepAlive);
                return;
            case request_kind::theme:
                answer(http::status::ok, "text/css; charset=utf-8", m_server.theme, keepAlive);
                return;
            case request_kind::file: {
                const page_files::file* file = m_server.files.find(route.name);
                answer(http::status::ok, file->contentType, file->body, keepAlive);
                return;
            }
            case request_kind::pixmap:
                answerPixmap(route.name, keepAlive);
                return;
            case request_kind::login_form:
                answer(http::status::ok, "text/html; charset=utf-8", m_server.loginForm(""),
                       keepAlive, kLoginPolicy, {kLoginReferrer});
                return;
            case request_kind::login:
                answerLogin(request.body(), keepAlive);
                return;
            case request_kind::refused:
                break;
        }
        if (route.isForeignHost) m_server.noticeForeignHost(head.host, m_peer);
        debugLine("web_server: " + std::to_string(route.status) + " for " + m_peer + ": " +
                  route.reason);
        answer(static_cast<http::status>(route.status), "text/plain; charset=utf-8",
               std::string(http::obsolete_reason(static_cast<http::status>(route.status))) + "\n",
               keepAlive && route.status != 400);
    }

    void answerPixmap(const std::string& name, bool keepAlive) {
        const std::optional<std::filesystem::path> path =
            panel_root(m_server.config.panelRoot).resolve(name);
        std::error_code ignored;
        std::string body;
        if (!path || !std::filesystem::is_regular_file(*path, ignored) ||
            std::filesystem::file_size(*path, ignored) > page_files::kMaxFileBytes ||
            readWholeFile(path->string(), body) != whole_file_read::read) {
            answer(http::status::not_found, "text/plain; charset=utf-8", "Not Found\n", keepAlive);
            return;
        }
        answer(http::status::ok, page_files::contentType(name), std::move(body), keepAlive);
    }

    void answerLogin(std::string_view body, bool keepAlive) {
        const login_gate::attempt_result tried =
            m_server.gate->attempt(m_peerAddress, body, std::chrono::steady_clock::now());
        switch (tried.result) {
            case login_gate::outcome::accepted:
                debugLine("web_server: " + m_peer + " gave the password");
                // Strict: no other site's page can make the browser show it here.
                answer(http::status::see_other, "text/plain; charset=utf-8", "signed in\n",
                       keepAlive, kSecurityPolicy,
                       {{"Location", "/"},
                        {"Set-Cookie", m_server.gate->cookieName() + "=" + tried.session +
                                           "; Path=/; HttpOnly; SameSite=Strict"}});
                return;
            case login_gate::outcome::wrong:
                debugLine("web_server: " + m_peer + " gave a wrong password");
                answer(http::status::forbidden, "text/html; charset=utf-8",
                       m_server.loginForm("Wrong password."), keepAlive, kLoginPolicy,
                       {kLoginReferrer});
                return;
            case login_gate::outcome::locked:
                debugLine("web_server: " + m_peer + " gave too many wrong passwords; refused");
                answer(http::status::too_many_requests, "text/html; charset=utf-8",
                       m_server.loginForm("Too many wrong passwords from this address: wait a "
                                          "minute before the next try."),
                       keepAlive, kLoginPolicy, {kLoginReferrer});
                return;
        }
    }

    void answer(http::status status, const std::string& type, std::string body, bool keepAlive,
                const char* policy = kSecurityPolicy,
                const std::vector<std::pair<std::string, std::string>>& extra = {}) {
        auto message = std::make_shared<response>(status, 11);
        message->set(http::field::server, "orvo-host");
        message->set(http::field::content_type, type);
        message->set(http::field::cache_control, "no-store");
        message->set("X-Content-Type-Options", "nosniff");
        message->set("X-Frame-Options", "DENY");
        message->set("Referrer-Policy", "no-referrer");
        message->set("Content-Security-Policy", policy);
        for (const auto& [field, value] : extra) message->set(field, value);
        message->keep_alive(keepAlive);
        message->body() = std::move(body);
        message->prepare_payload();
        m_stream.expires_after(kResponseTimeout);
        http::async_write(m_stream, *message,
                          [self = shared_from_this(), message](beast::error_code failure, size_t) {
                              if (failure || !message->keep_alive()) {
                                  beast::error_code ignored;
                                  self->m_stream.socket().shutdown(tcp::socket::shutdown_send,
                                                                   ignored);
                                  return;
                              }
                              self->read();
                          });
    }

    web_server::state& m_server;
    std::string m_peer;
    std::string m_peerAddress;
    beast::tcp_stream m_stream;
    connection_slot m_slot;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
};

}  // namespace

void web_server::state::accept() {
    acceptor.async_accept(
        net::make_strand(io), [this](beast::error_code failure, tcp::socket socket) {
            if (failure) {
                // Closed by stop, or out of descriptors: only the first ends the loop.
                if (failure == net::error::operation_aborted || !acceptor.is_open()) return;
                debugLine("web_server: accept failed: " + failure.message());
                accept();
                return;
            }
            beast::error_code ignored;
            const tcp::endpoint peer = socket.remote_endpoint(ignored);
            std::function<void()> evicted;
            const std::optional<uint64_t> id = connections->admit(peer.address(), evicted);
            if (evicted) evicted();
            if (!id) {
                debugLine("web_server: " + std::to_string(kMaxConnections) +
                          " connections are open; " + peerName(socket) + " closed");
                socket.close(ignored);
            } else {
                // Each update is one small write; Nagle's delay would hold it back.
                socket.set_option(tcp::no_delay(true), ignored);
                std::make_shared<http_session>(*this, std::move(socket),
                                               connection_slot(connections, *id))
                    ->start();
            }
            accept();
        });
}

void web_server::state::noticeForeignHost(std::string_view host, const std::string& peer) {
    std::string name(host.substr(0, 120));
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    // Told of once, and of kMaxNoticedHosts at most, so a flood of names cannot fill a log.
    if (noticedHosts.count(name) != 0 || noticedHosts.size() > kMaxNoticedHosts) return;
    std::string line;
    if (noticedHosts.size() < kMaxNoticedHosts) {
        std::string accepted;
        for (const std::string& own : rules.hosts) accepted += (accepted.empty() ? "" : ", ") + own;
        line = "refused a request from " + peer + " for Host \"" + name +
               "\", which is not a name of this server (it answers to " + accepted + ")";
    } else {
        line = "more Host names refused; from now on only the debug output names them";
    }
    noticedHosts.insert(std::move(name));
    if (config.notice) {
        config.notice(line);
    } else {
        std::cerr << "orvo-host: " << line << '\n';
    }
}

std::string web_server::state::loginForm(std::string_view note) const {
    std::string form = loginPage;
    const size_t at = form.find(kNoteMark);
    if (at != std::string::npos) form.replace(at, kNoteMark.size(), note);
    return form;
}

web_server::web_server(settings config, handlers on) : m_state(std::make_shared<state>()) {
    m_state->config = std::move(config);
    m_state->on = std::move(on);
}

web_server::~web_server() { stop(); }

result<void> web_server::start() {
    state& s = *m_state;
    if (result<void> loaded = s.files.load(s.config.pageFolder); !loaded.ok()) return loaded;
    s.page = s.files.find("index.html")->body;
    for (size_t at = s.page.find(kTokenMark); at != std::string::npos;
         at = s.page.find(kTokenMark, at + s.token.size())) {
        s.page.replace(at, std::string_view(kTokenMark).size(), s.token);
    }
    if (!s.config.password.empty()) {
        const page_files::file* form = s.files.find("login.html");
        if (form == nullptr) {
            return failed{"the page's folder " + s.config.pageFolder.string() +
                          " has no login.html"};
        }
        s.loginPage = form->body;
    }
    if (s.config.stylesheet.empty()) {
        const page_files::file* theme = s.files.find("theme.css");
        if (theme != nullptr) s.theme = theme->body;
    } else if (readWholeFile(s.config.stylesheet.string(), s.theme) != whole_file_read::read) {
        return failed{"cannot read the stylesheet " + s.config.stylesheet.string()};
    }

    beast::error_code failure;
    const net::ip::address address = net::ip::make_address(s.config.address, failure);
    if (failure) {
        return failed{"cannot listen on " + s.config.address + ": " + failure.message()};
    }
    const tcp::endpoint endpoint(address, s.config.port);
    s.acceptor.open(endpoint.protocol(), failure);
    if (!failure) s.acceptor.set_option(net::socket_base::reuse_address(true), failure);
    if (!failure) s.acceptor.bind(endpoint, failure);
    if (!failure) s.acceptor.listen(net::socket_base::max_listen_connections, failure);
    if (failure) {
        return failed{"cannot listen on " + s.config.address + ":" + std::to_string(s.config.port) +
                      ": " + failure.message()};
    }
    s.port = s.acceptor.local_endpoint().port();
    std::vector<std::string> names = machineNames(s.config.address);
    names.insert(names.end(), s.config.allowedHosts.begin(), s.config.allowedHosts.end());
    s.rules.hosts = hostsFor(s.config.address, s.port, names);
    s.rules.needsLogin = !s.config.password.empty();
    // Named after the port: cookies do not tell two servers of one machine apart by port.
    s.gate.emplace(s.config.password, "orvo_session_" + std::to_string(s.port),
                   s.config.loginLockout);
    s.rules.token = s.token;
    s.rules.files = s.files.names();

    s.accept();
    std::promise<void> done;
    s.finished = done.get_future();
    s.thread = std::thread([&s, done = std::move(done)]() mutable {
        s.io.run();
        done.set_value();
    });
    s.running = true;
    return {};
}

void web_server::stop() {
    state& s = *m_state;
    if (!s.running) return;
    s.running = false;
    net::post(s.io, [&s] {
        beast::error_code ignored;
        s.acceptor.close(ignored);
        std::vector<std::function<void()>> closers;
        {
            const std::lock_guard<std::mutex> lock(s.connections->mutex);
            for (const auto& [id, entry] : s.connections->open) closers.push_back(entry.closer);
        }
        for (const auto& closer : closers) closer();
    });
    // Every connection ends once its socket is closed; should one not, it is abandoned after a
    // moment (its handlers are destroyed unrun).
    if (s.finished.wait_for(std::chrono::seconds(2)) != std::future_status::ready) s.io.stop();
    s.thread.join();
    s.on = handlers{};
}

void web_server::resume(uint64_t client) {
    std::shared_ptr<socket_session> session;
    {
        const std::lock_guard<std::mutex> lock(m_state->clientsMutex);
        const auto found = m_state->clients.find(client);
        if (found != m_state->clients.end()) session = found->second.lock();
    }
    if (session) session->resume();
}

uint16_t web_server::port() const { return m_state->port; }

const std::string& web_server::token() const { return m_state->token; }

bool web_server::send(uint64_t client, std::shared_ptr<const std::string> text) {
    std::shared_ptr<socket_session> session;
    {
        const std::lock_guard<std::mutex> lock(m_state->clientsMutex);
        const auto found = m_state->clients.find(client);
        if (found != m_state->clients.end()) session = found->second.lock();
    }
    return session && session->enqueue(std::move(text));
}
