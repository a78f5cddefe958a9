#include "platform/web/web_server.h"

#include <poll.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/web/tests/web_test_client.h"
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
                      std::chrono::milliseconds requestTimeout = std::chrono::seconds(5)) {
        web_server::settings settings;
        settings.pageFolder = folder.path() / "page";
        settings.panelRoot = folder.path() / "panels";
        settings.requestTimeout = requestTimeout;
        server = std::make_unique<web_server>(settings, std::move(on));
        std::string error;
        EXPECT_TRUE(server->start(error)) << error;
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
    std::string error;
    ASSERT_TRUE(server->start(error)) << error;
    EXPECT_NE(get("/theme.css").find("\r\n\r\n.state-dest_selected { color: red; }"),
              std::string::npos);

    settings.stylesheet = folder.path() / "missing.css";
    web_server missing(settings, {});
    EXPECT_FALSE(missing.start(error));
    EXPECT_EQ(error, "cannot read the stylesheet " + settings.stylesheet.string());
    settings.pageFolder = folder.path() / "panels";
    web_server pageless(settings, {});
    EXPECT_FALSE(pageless.start(error));
    EXPECT_EQ(error, settings.pageFolder.string() + " holds no index.html");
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
