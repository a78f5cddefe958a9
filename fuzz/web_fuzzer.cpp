// Feeds the page's server what a browser can send it: the input's first field is a WebSocket
// frame for parseWebMessage, the rest an HTTP request head (method, target, Host, Origin, Cookie,
// each ended by a zero byte) for routeRequest and a login form's body for login_gate. A frame
// gives a message or a reason, never both; a message keeps to the documented bounds; a request
// is served only for its own host, its own files and, for the WebSocket, this run's token and
// origin; with a password, only the login and the page's files go without a session, a cookie
// is no session the gate did not give, and only the password gives one.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"
#include "host/web/login_gate.h"
#include "host/web/password_file.h"
#include "host/web/web_message.h"
#include "host/web/web_request.h"

namespace {

constexpr char kToken[] = "0123456789abcdef";
constexpr char kPassword[] = "open sesame";

const site_rules& rules() {
    static const site_rules* made = [] {
        auto* built = new site_rules;
        built->hosts = hostsFor("127.0.0.1", 8080);
        built->token = kToken;
        built->files = {"page.js", "page.css"};
        return built;
    }();
    return *made;
}

// Host names do not tell case apart.
bool isOwnHost(std::string_view host) {
    std::string lowered(host);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (const std::string& own : rules().hosts) {
        if (own == lowered) return true;
    }
    return false;
}

// No part of name, split at either slash, is "..", and it starts at no root and no drive ("c:").
bool staysInside(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\' ||
        (name.size() >= 2 && name[1] == ':')) {
        return false;
    }
    while (!name.empty()) {
        const std::size_t end = name.find_first_of("/\\");
        if (name.substr(0, end) == "..") return false;
        if (end == std::string_view::npos) break;
        name.remove_prefix(end + 1);
    }
    return true;
}

void checkMessage(std::string_view frame) {
    const result<web_message> parsed = parseWebMessage(frame);
    fuzzCheck(parsed.ok() != !parsed.error().empty(),
              "a frame gave both a message and a reason, or neither");
    if (!parsed.ok()) return;
    fuzzCheck(frame.size() <= kMaxWebMessageBytes, "an over-long frame was read");
    const web_message& message = parsed.value();
    fuzzCheck(message.path.size() <= kMaxWebPathBytes, "a path past its bound was read");
    fuzzCheck(message.text.size() <= kMaxWebTextBytes, "a text past its bound was read");
    fuzzCheck(message.text.find_first_of(std::string_view("\0\r\n", 3)) == std::string::npos,
              "a text carries a NUL or a line end");
    for (const int number :
         {message.row, message.device, message.source, message.dest, message.index}) {
        fuzzCheck(number >= 0, "a negative number was read");
    }
}

void checkLogin(request_head head, std::string_view cookie, std::string_view body) {
    const std::string_view value = cookieValue(cookie, "orvo_session_8080");
    fuzzCheck(
        value.find(';') == std::string_view::npos && cookie.find(value) != std::string_view::npos,
        "a cookie's value is not a part of its header");
    const std::string password = passwordFromText(body);
    fuzzCheck(password.find('\n') == std::string::npos && body.starts_with(password),
              "a password is not the first line of its file");

    login_gate gate(kPassword, "orvo_session_8080", std::chrono::seconds(60));
    fuzzCheck(!gate.admits(cookie), "a cookie passed for a session nobody was given");
    const login_gate::attempt_result tried =
        gate.attempt("192.0.2.7", body, std::chrono::steady_clock::now());
    fuzzCheck((tried.result == login_gate::outcome::accepted) ==
                  (formParameter(body, "password") == kPassword),
              "the login let in a wrong password, or refused the right one");
    fuzzCheck(!gate.admits(cookie) || tried.result == login_gate::outcome::accepted,
              "a session without the password");

    site_rules gated = rules();
    gated.needsLogin = true;
    head.hasSession = gate.admits(cookie);
    const request_route route = routeRequest(head, gated);
    const bool needsSession =
        route.kind == request_kind::page || route.kind == request_kind::theme ||
        route.kind == request_kind::pixmap || route.kind == request_kind::socket;
    fuzzCheck(!needsSession || head.hasSession, "a page served without a session");
    if (route.kind == request_kind::login) {
        fuzzCheck(head.method == "POST" && head.target == "/login", "a login that was not one");
    }
}

void checkRequest(const std::vector<std::string_view>& fields) {
    request_head head;
    head.method = fields.size() > 0 ? fields[0] : "";
    head.target = fields.size() > 1 ? fields[1] : "";
    head.host = fields.size() > 2 ? fields[2] : "";
    head.origin = fields.size() > 3 ? fields[3] : "";
    head.isWebSocketUpgrade = head.target.starts_with("/ws");
    checkLogin(head, fields.size() > 4 ? fields[4] : "", fields.size() > 5 ? fields[5] : "");
    const request_route route = routeRequest(head, rules());
    if (route.kind == request_kind::refused) {
        fuzzCheck(route.status >= 400 && !route.reason.empty(), "a refusal without its reason");
        return;
    }
    fuzzCheck(route.status == 200, "a served request does not answer 200");
    fuzzCheck(isOwnHost(head.host), "a request for another host was served");
    if (route.kind == request_kind::file) {
        fuzzCheck(rules().files.count(route.name) == 1, "a file outside the page's own was served");
    }
    if (route.kind == request_kind::pixmap) {
        fuzzCheck(staysInside(route.name), "an image outside the panel root was served");
    }
    if (route.kind == request_kind::socket) {
        fuzzCheck(sameSecret(queryParameter(head.target, "token"), kToken),
                  "the WebSocket opened without this run's token");
        fuzzCheck(isOwnHost(head.origin.substr(head.origin.find("://") == std::string_view::npos
                                                   ? 0
                                                   : head.origin.find("://") + 3)),
                  "the WebSocket opened for another origin");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> fields = inputFields(inputText(data, size), 7);
    checkMessage(fields[0]);
    checkRequest(std::vector<std::string_view>(fields.begin() + 1, fields.end()));
    return 0;
}
