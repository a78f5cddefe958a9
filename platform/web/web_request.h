// web_request.h: what the page's server does with one HTTP request, decided from its head
// alone, so the rules can be read and tested apart from the sockets:
//   GET /                 the page, carrying this run's token
//   GET /static/NAME      one of the page's own files (only names found in its folder at start)
//   GET /theme.css        the controls' look: the facility's stylesheet, or the page's default
//   GET /pixmap/NAME      an image below the panel root (png, jpg, gif, bmp, svg, webp)
//   GET /ws?token=T       the WebSocket: only with this run's token and the server's own Origin
// Every request must name this server in its Host header (so a page of another site that
// renamed itself to 127.0.0.1 cannot read the token); other methods answer 405, anything else
// 404, and a malformed target 400.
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
};

enum class request_kind { page, file, theme, pixmap, socket, refused };

struct request_route {
    request_kind kind = request_kind::refused;
    // 200 for every kind but refused; else the status to answer.
    int status = 200;
    // file: its name in the page's folder; pixmap: its name below the panel root.
    std::string name;
    // refused: why, for the one debug line.
    std::string reason;
};

struct site_rules {
    // Host header values that name this server ("127.0.0.1:8080", "localhost:8080").
    std::vector<std::string> hosts;
    std::string token;
    std::set<std::string, std::less<>> files;
};

request_route routeRequest(const request_head& head, const site_rules& rules);

// The value of parameter name in the query part of target ("a=1&token=x"), percent-decoded;
// empty when it is missing or badly encoded.
std::string queryParameter(std::string_view target, std::string_view name);

// %XX decoding for a path part; false for a bad escape or a NUL.
bool percentDecode(std::string_view text, std::string& decoded);

// Compares without an early exit, so the time taken tells nothing of where a guess went wrong.
bool sameSecret(std::string_view a, std::string_view b);

// The Host values a server listening on address:port answers to: address:port, and
// localhost:port for a loopback address. An IPv6 address is written in brackets.
std::vector<std::string> hostsFor(std::string_view address, unsigned port);
