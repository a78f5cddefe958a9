// web_request.h: what the page's server does with one HTTP request, decided from its head
// alone, so the rules can be read and tested apart from the sockets:
//   GET /                 the page, carrying this run's token
//   GET /static/NAME      one of the page's own files (only names found in its folder at start)
//   GET /theme.css        the controls' look: the facility's stylesheet, or the page's default
//   GET /pixmap/NAME      an image below the panel root (png, jpg, gif, bmp, svg, webp)
//   GET /ws?token=T       the WebSocket: only with this run's token and the server's own Origin
//   POST /login           the password, when the server has one (from its own page or no Origin)
// Every request must name this server in its Host header (so a page of another site that
// renamed itself to 127.0.0.1 cannot read the token); other methods answer 405, anything else
// 404, and a malformed target 400. A server with a password answers GET / without a session
// with the login form, and everything else but /static/ and the login only with a session.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

struct request_head {
    std::string_view method;
    std::string_view target;
    std::string_view host;
    // Empty when the request has none.
    std::string_view origin;
    bool isWebSocketUpgrade = false;
    // The request carries a session cookie the server gave after the password.
    bool hasSession = false;
};

enum class request_kind { page, file, theme, pixmap, socket, login_form, login, refused };

struct request_route {
    request_kind kind = request_kind::refused;
    // 200 for every kind but refused; else the status to answer.
    int status = 200;
    // file: its name in the page's folder; pixmap: its name below the panel root.
    std::string name;
    // refused: why, for the one debug line.
    std::string reason;
    // refused because the Host header names something else (the operator is told once a name).
    bool isForeignHost = false;
};

struct site_rules {
    // Host header values that name this server ("127.0.0.1:8080", "localhost:8080").
    std::vector<std::string> hosts;
    std::string token;
    std::set<std::string, std::less<>> files;
    // The pages need the password first (a session cookie).
    bool needsLogin = false;
};

request_route routeRequest(const request_head& head, const site_rules& rules);

// The value of parameter name in the query part of target ("a=1&token=x"), percent-decoded;
// empty when it is missing or badly encoded.
std::string queryParameter(std::string_view target, std::string_view name);
// The same for a form's body ("password=a+b%21"), where '+' stands for a space.
std::string formParameter(std::string_view body, std::string_view name);
// The value of cookie name in a Cookie header ("a=1; orvo_session_80=x"); empty when missing.
std::string_view cookieValue(std::string_view header, std::string_view name);

// %XX decoding for a path part; false for a bad escape or a NUL.
bool percentDecode(std::string_view text, std::string& decoded);

// Compares without an early exit, so the time taken tells nothing of where a guess went wrong.
bool sameSecret(std::string_view a, std::string_view b);

// 32 hex digits from the kernel's random source: a run's token, a session.
std::string randomToken();

// Whether address (numeric, IPv6 without brackets) reaches only this machine.
bool isLoopbackAddress(std::string_view address);

// The Host values a server listening on address:port answers to: address:port, localhost:port
// for a loopback address, and name:port for each of names (other names and addresses that reach
// it), each once. An IPv6 address is written in brackets; names are matched without case.
std::vector<std::string> hostsFor(std::string_view address, unsigned port,
                                  const std::vector<std::string>& names = {});
