#include "host/web/web_server.h"

#include <arpa/inet.h>  // for inet_ntop
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>  // for gethostname

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/web/login_gate.h"
#include "host/web/tests/web_test_client.h"
#include "platform/win32/debug_output.h"
#include "testing/test_folder.h"

namespace {

class WebServer : public ::testing::Test {
protected:
    WebServer() {
        folder.write("page/index.html", "<meta name='orvo-token' content='{{ORVO_TOKEN}}'>");
        folder.write("page/app.js", "'use strict';");
        folder.write("page/theme.css", ".ctl {}");
        folder.write("page/.hidden", "not served");
        folder.write("panels/images/lock.png", "PNG");
        folder.write("secret.png", "outside");
    }

    web_server& start(web_server::handlers on = {},
                      std::chrono::milliseconds requestTimeout = std::chrono::seconds(5),
                      const std::function<void(web_server::settings&)>& adjust = {}) {
        web_server::settings settings;
        settings.pageFolder = folder.path() / "page";
        settings.panelRoot = folder.path() / "panels";
        settings.requestTimeout = requestTimeout;
        if (adjust) adjust(settings);
        server = std::make_unique<web_server>(settings, std::move(on));
        const result<void> started = server->start();
        EXPECT_TRUE(started.ok()) << started.error();
        return *server;
    }

    std::string get(const std::string& target, const std::string& headers = "") {
        return exchange(server->port(), "GET " + target + " HTTP/1.1\r\nHost: " + host() +
                                            "\r\nConnection: close\r\n" + headers + "\r\n");
    }

    std::string host() const { return "127.0.0.1:" + std::to_string(server->port()); }

    test_folder folder;
    std::unique_ptr<web_server> server;
};

std::string statusLine(const std::string& answer) { return answer.substr(0, answer.find('\r')); }

// The value of header name in answer (the first), or empty.
std::string headerValue(const std::string& answer, const std::string& name) {
    const size_t at = answer.find("\r\n" + name + ": ");
    if (at == std::string::npos) return {};
    const size_t start = at + name.size() + 4;
    return answer.substr(start, answer.find('\r', start) - start);
}

std::string thisHostName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

// An IPv4 address of one of the machine's interfaces other than loopback; empty when it has
// none (a container with loopback only).
std::string otherAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string found;
    for (const ifaddrs* entry = list; entry != nullptr && found.empty(); entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text,
                  sizeof text);
        if (!std::string_view(text).starts_with("127.")) found = text;
    }
    freeifaddrs(list);
    return found;
}

TEST_F(WebServer, ServesThePageWithThisRunsTokenAndItsOwnFiles) {
    start();
    const std::string page = get("/");
    EXPECT_EQ(statusLine(page), "HTTP/1.1 200 OK");
    EXPECT_NE(page.find("content='" + server->token() + "'"), std::string::npos) << page;
    EXPECT_EQ(server->token().size(), 32u);
    EXPECT_NE(page.find("Content-Security-Policy: default-src 'self'"), std::string::npos);
    EXPECT_NE(page.find("X-Frame-Options: DENY"), std::string::npos);
    EXPECT_NE(get("/static/app.js").find("\r\n\r\n'use strict';"), std::string::npos);
    EXPECT_NE(get("/theme.css").find("\r\n\r\n.ctl {}"), std::string::npos);
    EXPECT_NE(get("/pixmap/images/lock.png").find("\r\n\r\nPNG"), std::string::npos);
}

TEST_F(WebServer, ServesAnImageOnlyWhenItReallyLiesBelowThePanelRoot) {
    const std::filesystem::path panels = folder.path() / "panels";
    std::filesystem::create_symlink(folder.path() / "secret.png", panels / "images/out.png");
    std::filesystem::create_directory_symlink(folder.path(), panels / "images/all");
    std::filesystem::create_symlink("lock.png", panels / "images/alias.png");
    start();
    EXPECT_EQ(statusLine(get("/pixmap/images/out.png")), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(statusLine(get("/pixmap/images/all/secret.png")), "HTTP/1.1 404 Not Found");
    EXPECT_NE(get("/pixmap/images/alias.png").find("\r\n\r\nPNG"), std::string::npos);
}

TEST_F(WebServer, AFacilitysStylesheetTakesThePlaceOfTheTheme) {
    web_server::settings settings;
    settings.pageFolder = folder.path() / "page";
    settings.stylesheet = folder.write("site.css", ".state-dest_selected { color: red; }");
    server = std::make_unique<web_server>(settings, web_server::handlers{});
    const result<void> started = server->start();
    ASSERT_TRUE(started.ok()) << started.error();
    EXPECT_NE(get("/theme.css").find("\r\n\r\n.state-dest_selected { color: red; }"),
              std::string::npos);

    settings.stylesheet = folder.path() / "missing.css";
    web_server missing(settings, {});
    const result<void> noStylesheet = missing.start();
    EXPECT_FALSE(noStylesheet.ok());
    EXPECT_EQ(noStylesheet.error(), "cannot read the stylesheet " + settings.stylesheet.string());
    settings.pageFolder = folder.path() / "panels";
    web_server pageless(settings, {});
    const result<void> noPage = pageless.start();
    EXPECT_FALSE(noPage.ok());
    EXPECT_EQ(noPage.error(), settings.pageFolder.string() + " holds no index.html");
}

TEST_F(WebServer, RefusesWhatItDoesNotServeWithOneDebugLineEach) {
    start();
    struct refusal {
        std::string request;
        const char* status;
        const char* line;
    };
    const std::string good = "Host: " + host() + "\r\n";
    const std::vector<refusal> refusals = {
        {"GET /static/.hidden HTTP/1.1\r\n" + good + "\r\n", "HTTP/1.1 404 Not Found",
         "no file /static/.hidden"},
        {"GET /static/../secret.png HTTP/1.1\r\n" + good + "\r\n", "HTTP/1.1 404 Not Found",
         "no file /static/../secret.png"},
        {"GET /pixmap/../secret.png HTTP/1.1\r\n" + good + "\r\n", "HTTP/1.1 404 Not Found",
         "no image ../secret.png below the panel root"},
        {"GET / HTTP/1.1\r\nHost: rebound.example:80\r\n\r\n", "HTTP/1.1 403 Forbidden",
         "Host \"rebound.example:80\" is not this server"},
        {"DELETE / HTTP/1.1\r\n" + good + "\r\n", "HTTP/1.1 405 Method Not Allowed",
         "method DELETE is not GET"},
        {"GARBAGE\r\n\r\n", "HTTP/1.1 400 Bad Request", "bad method"},
        {"GET / HTTP/1.1\r\n" + good + "Content-Length: 5\r\n\r\nhello", "HTTP/1.1 400 Bad Request",
         "body limit exceeded"},
        {"GET / HTTP/1.1\r\n" + good + "X-Big: " + std::string(9000, 'x') + "\r\n\r\n",
         "HTTP/1.1 400 Bad Request", "header limit exceeded"},
        {"GET /ws HTTP/1.1\r\n" + good + "\r\n", "HTTP/1.1 400 Bad Request",
         "/ws takes only a WebSocket upgrade"},
    };
    for (const refusal& r : refusals) {
        SCOPED_TRACE(r.request.substr(0, 60));
        debug_capture capture;
        const std::string answer = exchange(server->port(), r.request);
        EXPECT_EQ(statusLine(answer), r.status);
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_NE(capture.lines()[0].find(r.line), std::string::npos) << capture.lines()[0];
        EXPECT_EQ(capture.lines()[0].find("web_server: "), 0u);
    }
}

TEST_F(WebServer, BeyondLoopbackAnswersToTheMachinesNamesAndTellsOfEachForeignNameOnce) {
    std::vector<std::string> notices;
    std::mutex noticesMutex;
    start({}, std::chrono::seconds(5), [&](web_server::settings& settings) {
        // Listened on everywhere, but the test connects only to 127.0.0.1 and names the others
        // in the Host header, as a browser on another machine would.
        settings.address = "0.0.0.0";
        settings.allowedHosts = {"Desk1.Example"};
        settings.notice = [&](const std::string& line) {
            const std::lock_guard<std::mutex> lock(noticesMutex);
            notices.push_back(line);
        };
    });
    const std::string port = ":" + std::to_string(server->port());
    const auto getAs = [&](const std::string& host) {
        return statusLine(exchange(
            server->port(), "GET / HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n"));
    };
    std::vector<std::string> names = {thisHostName(), "localhost", "127.0.0.1", "0.0.0.0",
                                      "desk1.example"};
    const std::string hostName = thisHostName();
    if (hostName.find('.') != std::string::npos)
        names.push_back(hostName.substr(0, hostName.find('.')));
    if (!otherAddress().empty()) names.push_back(otherAddress());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(getAs(name + port), "HTTP/1.1 200 OK");
    }
    EXPECT_EQ(getAs("rebound.example" + port), "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(getAs("REBOUND.example" + port), "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(getAs("elsewhere.example" + port), "HTTP/1.1 403 Forbidden");
    const std::lock_guard<std::mutex> lock(noticesMutex);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].find("refused a request from 127.0.0.1:"), 0u) << notices[0];
    EXPECT_NE(notices[0].find(" for Host \"rebound.example" + port +
                              "\", which is not a name of this server (it answers to 0.0.0.0" +
                              port + ", "),
              std::string::npos)
        << notices[0];
    EXPECT_NE(notices[0].find("desk1.example" + port), std::string::npos) << notices[0];
    EXPECT_NE(notices[1].find("\"REBOUND.example" + port + "\""), std::string::npos);
    EXPECT_NE(notices[2].find("\"elsewhere.example" + port + "\""), std::string::npos);
}

TEST_F(WebServer, WithAPasswordThePageAndItsSocketNeedTheSessionItGives) {
    folder.write("page/login.html", "<form method=post action=/login>{{ORVO_LOGIN_NOTE}}</form>");
    start({}, std::chrono::seconds(5), [](web_server::settings& settings) {
        settings.address = "0.0.0.0";
        settings.password = "open sesame";
    });
    const std::string form = get("/");
    EXPECT_EQ(statusLine(form), "HTTP/1.1 200 OK");
    EXPECT_NE(form.find("\r\n\r\n<form method=post action=/login></form>"), std::string::npos)
        << form;
    EXPECT_EQ(form.find(server->token()), std::string::npos);
    EXPECT_NE(form.find("form-action 'self'"), std::string::npos);
    // Without a referrer a browser would post the form from Origin "null", which is refused.
    EXPECT_EQ(headerValue(form, "Referrer-Policy"), "same-origin");
    EXPECT_EQ(form.find("no-referrer"), std::string::npos);
    EXPECT_EQ(statusLine(get("/theme.css")), "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(statusLine(get("/pixmap/images/lock.png")), "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(statusLine(get("/static/app.js")), "HTTP/1.1 200 OK");
    EXPECT_THROW(web_test_client(server->port(), server->token()), boost::system::system_error);

    const auto login = [&](const std::string& body, const std::string& origin) {
        return exchange(server->port(),
                        "POST /login HTTP/1.1\r\nHost: " + host() + "\r\nConnection: close\r\n" +
                            origin +
                            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body);
    };
    const std::string wrong = login("password=open+sesam", "");
    EXPECT_EQ(statusLine(wrong), "HTTP/1.1 403 Forbidden");
    EXPECT_NE(wrong.find(">Wrong password.</form>"), std::string::npos) << wrong;
    EXPECT_EQ(headerValue(wrong, "Set-Cookie"), "");
    // Another site's page cannot sign a browser in.
    EXPECT_EQ(statusLine(login("password=open+sesame", "Origin: http://evil.example\r\n")),
              "HTTP/1.1 403 Forbidden");

    const std::string right = login("password=open%20sesame", "Origin: http://" + host() + "\r\n");
    EXPECT_EQ(statusLine(right), "HTTP/1.1 303 See Other");
    EXPECT_EQ(headerValue(right, "Location"), "/");
    const std::string cookie = headerValue(right, "Set-Cookie");
    const std::string name = "orvo_session_" + std::to_string(server->port()) + "=";
    ASSERT_EQ(cookie.find(name), 0u) << cookie;
    const std::string session = cookie.substr(0, cookie.find(';'));
    EXPECT_EQ(session.size(), name.size() + 32);
    EXPECT_EQ(cookie.substr(session.size()), "; Path=/; HttpOnly; SameSite=Strict");

    const std::string page = get("/", "Cookie: other=1; " + session + "\r\n");
    EXPECT_NE(page.find("content='" + server->token() + "'"), std::string::npos) << page;
    EXPECT_EQ(statusLine(get("/theme.css", "Cookie: " + session + "\r\n")), "HTTP/1.1 200 OK");
    EXPECT_EQ(statusLine(get("/", "Cookie: " + name + std::string(32, '0') + "\r\n")),
              "HTTP/1.1 200 OK");
    EXPECT_EQ(get("/", "Cookie: " + name + std::string(32, '0') + "\r\n").find(server->token()),
              std::string::npos);
    web_test_client page_socket(server->port(), server->token(), session);
    page_socket.close();
    // The session does not stand in for the token.
    EXPECT_THROW(web_test_client(server->port(), std::string(32, '0'), session),
                 boost::system::system_error);
}

TEST_F(WebServer, AnAddressThatGaveTooManyWrongPasswordsWaits) {
    folder.write("page/login.html", "<p>{{ORVO_LOGIN_NOTE}}</p>");
    start({}, std::chrono::seconds(5),
          [](web_server::settings& settings) { settings.password = "right"; });
    const auto login = [&](const std::string& password) {
        const std::string body = "password=" + password;
        return exchange(server->port(), "POST /login HTTP/1.1\r\nHost: " + host() +
                                            "\r\nConnection: close\r\nContent-Length: " +
                                            std::to_string(body.size()) + "\r\n\r\n" + body);
    };
    for (int attempt = 0; attempt < login_gate::kFreeAttempts; ++attempt) {
        EXPECT_EQ(statusLine(login("wrong")), "HTTP/1.1 403 Forbidden");
    }
    const std::string locked = login("right");
    EXPECT_EQ(statusLine(locked), "HTTP/1.1 429 Too Many Requests");
    EXPECT_NE(locked.find("<p>Too many wrong passwords from this address"), std::string::npos);
    EXPECT_EQ(headerValue(locked, "Set-Cookie"), "");
}

TEST_F(WebServer, OpensAWebSocketOnlyWithTheTokenFromItsOwnOrigin) {
    std::atomic<int> opened = 0;
    web_server::handlers on;
    on.opened = [&](uint64_t) { ++opened; };
    start(std::move(on));
    const auto upgrade = [&](const std::string& target, const std::string& origin) {
        return statusLine(exchange(
            server->port(), "GET " + target + " HTTP/1.1\r\nHost: " + host() +
                                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                "Sec-WebSocket-Version: 13\r\n" +
                                (origin.empty() ? "" : "Origin: " + origin + "\r\n") + "\r\n"));
    };
    const std::string own = "http://" + host();
    EXPECT_EQ(upgrade("/ws", own), "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(upgrade("/ws?token=" + std::string(32, '0'), own), "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(upgrade("/ws?token=" + server->token(), "http://evil.example"),
              "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(upgrade("/ws?token=" + server->token(), ""), "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(upgrade("/ws?token=" + server->token(), own), "HTTP/1.1 101 Switching Protocols");
}

TEST_F(WebServer, SlowRequestsCannotKeepANewPageOut) {
    std::mutex mutex;
    std::vector<uint64_t> clients;
    web_server::handlers on;
    on.opened = [&](uint64_t id) {
        const std::lock_guard<std::mutex> lock(mutex);
        clients.push_back(id);
    };
    start(std::move(on), std::chrono::milliseconds(300));
    // Pages with the token hold their places, more of them than may wait from one address.
    std::vector<std::unique_ptr<web_test_client>> pages;
    for (size_t i = 0; i < web_server::kMaxWaitingPerPeer + 2; ++i) {
        pages.push_back(std::make_unique<web_test_client>(server->port(), server->token()));
    }
    // More connections than there are places, each a request that never ends its headers.
    namespace net = boost::asio;
    net::io_context io;
    std::vector<net::ip::tcp::socket> slow;
    for (size_t i = 0; i < web_server::kMaxConnections + 6; ++i) {
        slow.emplace_back(io).connect({net::ip::make_address("127.0.0.1"), server->port()});
        net::write(slow.back(), net::buffer("GET / HTTP/1.1\r\nHost: " + host() + "\r\nX-Slow: 1"));
    }
    EXPECT_EQ(statusLine(get("/")), "HTTP/1.1 200 OK");
    pages.push_back(std::make_unique<web_test_client>(server->port(), server->token()));
    // Only the newest few of one address still wait.
    const auto isOpen = [](net::ip::tcp::socket& socket) {
        pollfd polled{socket.native_handle(), POLLIN, 0};
        return poll(&polled, 1, 0) == 0;
    };
    size_t stillOpen = 0;
    for (auto& socket : slow) stillOpen += isOpen(socket) ? 1 : 0;
    EXPECT_LE(stillOpen, web_server::kMaxWaitingPerPeer);
    // Every page's WebSocket is still there.
    const auto allOpened = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return clients.size() == pages.size();
    };
    for (int i = 0; i < 2000 && !allOpened(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ASSERT_EQ(clients.size(), pages.size());
        for (const uint64_t client : clients) {
            EXPECT_TRUE(server->send(client, std::make_shared<const std::string>("still here")));
        }
    }
    for (auto& page : pages) EXPECT_EQ(page->read(), "still here");
    // And those left waiting are closed once their time for the headers is up.
    for (auto& socket : slow) {
        const timeval twoSeconds{2, 0};
        setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &twoSeconds, sizeof twoSeconds);
        char byte;
        boost::system::error_code failure;
        EXPECT_EQ(socket.read_some(net::buffer(&byte, 1), failure), 0u);
        EXPECT_TRUE(failure == net::error::eof || failure == net::error::connection_reset)
            << failure.message();
    }
}

TEST_F(WebServer, APageThatStopsReadingLosesWhatWaitsAndIsToldWhenItHasCaughtUp) {
    std::mutex mutex;
    std::vector<std::string> events;
    std::atomic<uint64_t> client = 0;
    web_server::handlers on;
    on.message = [&](uint64_t id, std::string text) {
        const std::lock_guard<std::mutex> lock(mutex);
        client = id;
        events.push_back("message " + text);
        return true;
    };
    on.drained = [&](uint64_t) {
        const std::lock_guard<std::mutex> lock(mutex);
        events.push_back("drained");
    };
    start(std::move(on));
    web_test_client page(server->port(), server->token());
    page.send("hello");
    while (client == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // More than the socket's buffers and the outbox hold while nobody reads: the send that
    // finds the outbox full drops what waits there.
    const auto big = std::make_shared<const std::string>(1 << 20, 'x');
    int accepted = 0;
    for (int i = 0; i < 256 && server->send(client, big); ++i) ++accepted;
    ASSERT_LT(accepted, 256);

    // Reading what got through lets the outbox drain; the server then says so.
    int received = 0;
    std::string last;
    std::thread reader([&] {
        try {
            while (true) {
                last = page.read();
                if (last.size() != big->size()) return;
                ++received;
            }
        } catch (const std::exception&) {
            // the server stopped: the test has failed already
        }
    });
    bool drained = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!drained && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::lock_guard<std::mutex> lock(mutex);
        drained = events.size() == 2;
    }
    EXPECT_TRUE(drained);
    const bool sent = server->send(client, std::make_shared<const std::string>("whole picture"));
    EXPECT_TRUE(sent);
    if (!sent) server->stop();
    reader.join();
    EXPECT_EQ(last, "whole picture");
    EXPECT_LT(received, accepted);
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(events, (std::vector<std::string>{"message hello", "drained"}));
}

}  // namespace
