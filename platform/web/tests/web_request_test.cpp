#include "platform/web/web_request.h"

#include <string>

#include <gtest/gtest.h>

namespace {

const site_rules& rules() {
    static const site_rules kRules{
        hostsFor("127.0.0.1", 8080), "s3cret", {"index.html", "app.js", "theme.css"}};
    return kRules;
}

struct route_case {
    const char* method;
    const char* target;
    const char* host;
    const char* origin;
    bool upgrade;
    request_kind kind;
    int status;
    const char* nameOrReason;
};

constexpr request_kind kRefused = request_kind::refused;
constexpr const char* kHost = "127.0.0.1:8080";
constexpr const char* kOrigin = "http://127.0.0.1:8080";

const route_case kRoutes[] = {
    {"GET", "/", kHost, "", false, request_kind::page, 200, ""},
    {"GET", "/?x=1", "LOCALHOST:8080", "", false, request_kind::page, 200, ""},
    {"GET", "/static/app.js", kHost, "", false, request_kind::file, 200, "app.js"},
    {"GET", "/theme.css", kHost, "", false, request_kind::theme, 200, ""},
    {"GET", "/pixmap/images/icon%20lock.png", kHost, "", false, request_kind::pixmap, 200,
     "images/icon lock.png"},
    {"GET", "/ws?token=s3cret", kHost, kOrigin, true, request_kind::socket, 200, ""},
    {"GET", "/ws?a=b&token=s3cret", "localhost:8080", "http://localhost:8080", true,
     request_kind::socket, 200, ""},

    // Only its own name: a page of another site renamed to 127.0.0.1 (DNS rebinding) gets nothing.
    {"GET", "/", "attacker.example:8080", "", false, kRefused, 403,
     "Host \"attacker.example:8080\" is not this server"},
    {"GET", "/", "127.0.0.1:8081", "", false, kRefused, 403,
     "Host \"127.0.0.1:8081\" is not this server"},
    {"GET", "/", "", "", false, kRefused, 403, "Host \"\" is not this server"},
    {"POST", "/", kHost, "", false, kRefused, 405, "method POST is not GET"},
    {"GET", "*", kHost, "", false, kRefused, 400, "target \"*\" is not a path"},
    {"GET", "http://127.0.0.1:8080/", kHost, "", false, kRefused, 400,
     "target \"http://127.0.0.1:8080/\" is not a path"},

    // Nothing outside the page's own files.
    {"GET", "/static/../../etc/passwd", kHost, "", false, kRefused, 404,
     "no file /static/../../etc/passwd"},
    {"GET", "/static/%2e%2e/orvo", kHost, "", false, kRefused, 404, "no file /static/%2e%2e/orvo"},
    {"GET", "/static/", kHost, "", false, kRefused, 404, "no file /static/"},
    {"GET", "/static/missing.js", kHost, "", false, kRefused, 404, "no file /static/missing.js"},
    {"GET", "/index.html", kHost, "", false, kRefused, 404, "no page /index.html"},
    {"GET", "/pixmap/%2e%2e/secret.png", kHost, "", false, kRefused, 404,
     "no image ../secret.png below the panel root"},
    {"GET", "/pixmap//etc/x.png", kHost, "", false, kRefused, 404,
     "no image /etc/x.png below the panel root"},
    {"GET", "/pixmap/c:/x.png", kHost, "", false, kRefused, 404,
     "no image c:/x.png below the panel root"},
    {"GET", "/pixmap/panel.orvo_ui", kHost, "", false, kRefused, 404,
     "no image panel.orvo_ui below the panel root"},
    {"GET", "/pixmap/a%00.png", kHost, "", false, kRefused, 400,
     "target \"/pixmap/a%00.png\" is badly encoded"},
    {"GET", "/pixmap/a%zz.png", kHost, "", false, kRefused, 400,
     "target \"/pixmap/a%zz.png\" is badly encoded"},

    // The socket: only this run's token, only from this server's own page.
    {"GET", "/ws", kHost, kOrigin, false, kRefused, 400, "/ws takes only a WebSocket upgrade"},
    {"GET", "/ws", kHost, kOrigin, true, kRefused, 403, "WebSocket without this run's token"},
    {"GET", "/ws?token=s3cre", kHost, kOrigin, true, kRefused, 403,
     "WebSocket without this run's token"},
    {"GET", "/ws?token=s3cret", kHost, "", true, kRefused, 403,
     "WebSocket from origin \"\", which is not this server's"},
    {"GET", "/ws?token=s3cret", kHost, "http://evil.example", true, kRefused, 403,
     "WebSocket from origin \"http://evil.example\", which is not this server's"},
    {"GET", "/ws?token=s3cret", kHost, "http://localhost:8080", true, kRefused, 403,
     "WebSocket from origin \"http://localhost:8080\", which is not this server's"},
    {"GET", "/ws?token=s3cret", kHost, "null", true, kRefused, 403,
     "WebSocket from origin \"null\", which is not this server's"},
};

TEST(WebRequest, RoutesOnlyWhatTheServerServes) {
    for (const route_case& c : kRoutes) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target + " Host: " + c.host);
        const request_route route =
            routeRequest({c.method, c.target, c.host, c.origin, c.upgrade}, rules());
        EXPECT_EQ(route.kind, c.kind);
        EXPECT_EQ(route.status, c.status);
        EXPECT_EQ(c.kind == kRefused ? route.reason : route.name, c.nameOrReason);
    }
}

TEST(WebRequest, ReadsQueryParametersAndSecrets) {
    EXPECT_EQ(queryParameter("/ws?token=a%2Fb", "token"), "a/b");
    EXPECT_EQ(queryParameter("/ws?tokens=x&token=y", "token"), "y");
    EXPECT_EQ(queryParameter("/ws?token", "token"), "");
    EXPECT_EQ(queryParameter("/ws?token=%4", "token"), "");
    EXPECT_EQ(queryParameter("/ws", "token"), "");
    EXPECT_TRUE(sameSecret("abc", "abc"));
    EXPECT_FALSE(sameSecret("abc", "abd"));
    EXPECT_FALSE(sameSecret("abc", "abcd"));
    EXPECT_FALSE(sameSecret("", "a"));
    EXPECT_EQ(hostsFor("::1", 80), (std::vector<std::string>{"[::1]:80", "localhost:80"}));
    EXPECT_EQ(hostsFor("192.0.2.7", 80), (std::vector<std::string>{"192.0.2.7:80"}));
}

}  // namespace
