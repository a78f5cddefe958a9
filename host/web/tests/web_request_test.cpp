#include "host/web/web_request.h"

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

struct login_case {
    const char* method;
    const char* target;
    const char* origin;
    bool upgrade;
    bool hasSession;
    request_kind kind;
    int status;
};

TEST(WebRequest, WithAPasswordOnlyTheLoginAndThePagesOwnFilesGoWithoutASession) {
    site_rules gated = rules();
    gated.needsLogin = true;
    const login_case kCases[] = {
        {"GET", "/", "", false, false, request_kind::login_form, 200},
        {"GET", "/?x=1", "", false, true, request_kind::page, 200},
        {"GET", "/static/app.js", "", false, false, request_kind::file, 200},
        {"POST", "/login", "", false, false, request_kind::login, 200},
        {"POST", "/login", kOrigin, false, true, request_kind::login, 200},
        {"POST", "/login", "http://evil.example", false, false, kRefused, 403},
        {"POST", "/login?x", kOrigin, false, false, kRefused, 405},
        {"GET", "/login", "", false, false, kRefused, 404},
        {"GET", "/theme.css", "", false, false, kRefused, 403},
        {"GET", "/theme.css", "", false, true, request_kind::theme, 200},
        {"GET", "/pixmap/a.png", "", false, false, kRefused, 403},
        {"GET", "/ws?token=s3cret", kOrigin, true, false, kRefused, 403},
        {"GET", "/ws?token=s3cret", kOrigin, true, true, request_kind::socket, 200},
        {"GET", "/ws?token=wrong", kOrigin, true, true, kRefused, 403},
    };
    for (const login_case& c : kCases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target + (c.hasSession ? " (session)" : ""));
        request_head head{c.method, c.target, kHost, c.origin, c.upgrade, c.hasSession};
        const request_route route = routeRequest(head, gated);
        EXPECT_EQ(route.kind, c.kind) << route.reason;
        EXPECT_EQ(route.status, c.status);
    }
    // Without a password there is no login to post.
    EXPECT_EQ(routeRequest({"POST", "/login", kHost, "", false}, rules()).status, 405);
    EXPECT_TRUE(routeRequest({"GET", "/", "x:1", "", false}, gated).isForeignHost);
    EXPECT_FALSE(routeRequest({"GET", "/nothing", kHost, "", false}, gated).isForeignHost);
}

TEST(WebRequest, ReadsFormsAndCookies) {
    EXPECT_EQ(formParameter("user=a&password=open+se%73ame", "password"), "open sesame");
    EXPECT_EQ(formParameter("password=a%2Bb", "password"), "a+b");
    EXPECT_EQ(formParameter("password=%zz", "password"), "");
    EXPECT_EQ(formParameter("passwords=x", "password"), "");
    EXPECT_EQ(cookieValue("a=1; orvo_session_80=abc;b=2", "orvo_session_80"), "abc");
    EXPECT_EQ(cookieValue("b=2;orvo_session_80=", "orvo_session_80"), "");
    EXPECT_EQ(cookieValue("orvo_session_8080=abc", "orvo_session_80"), "");
    EXPECT_EQ(cookieValue("", "a"), "");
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
    EXPECT_EQ(hostsFor("0.0.0.0", 8080, {"Desk1", "192.0.2.7", "fd00::7", "desk1"}),
              (std::vector<std::string>{"0.0.0.0:8080", "desk1:8080", "192.0.2.7:8080",
                                        "[fd00::7]:8080"}));
    EXPECT_TRUE(isLoopbackAddress("127.0.1.1"));
    EXPECT_TRUE(isLoopbackAddress("::1"));
    EXPECT_FALSE(isLoopbackAddress("0.0.0.0"));
    EXPECT_FALSE(isLoopbackAddress("::"));
    EXPECT_EQ(randomToken().size(), 32u);
    EXPECT_NE(randomToken(), randomToken());
}

}  // namespace
