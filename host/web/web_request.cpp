#include "host/web/web_request.h"

#include <sys/random.h>  // for getrandom

#include <algorithm>
#include <cctype>

#include "host/panel/panel_root.h"
#include "platform/win32/name_value.h"

namespace {

constexpr size_t kMaxTargetBytes = 2048;
constexpr std::string_view kImageExtensions[] = {".png", ".jpg", ".jpeg", ".gif",
                                                 ".bmp", ".svg", ".webp"};

request_route refuse(int status, std::string reason) {
    request_route route;
    route.status = status;
    route.reason = std::move(reason);
    return route;
}

request_route routeTo(request_kind kind, std::string name = {}) {
    request_route route;
    route.kind = kind;
    route.name = std::move(name);
    return route;
}

std::string lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

bool isImage(std::string_view name) {
    const std::string lowered = lower(name);
    return std::any_of(std::begin(kImageExtensions), std::end(kImageExtensions),
                       [&](std::string_view extension) { return lowered.ends_with(extension); });
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A short form of outside text for a debug line.
std::string shown(std::string_view text) {
    std::string result;
    for (const char c : text.substr(0, 120)) {
        result += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
    return result;
}

// The value of the first pair named name among the name=value pairs that separator divides text
// into ("a=1&b=2", a cookie header's "a=1; b=2"); with blanksBeforeName, blanks before a pair's
// name are passed over. Nothing when no pair names it.
std::optional<std::string_view> pairValue(std::string_view text, char separator,
                                          std::string_view name, bool blanksBeforeName) {
    while (!text.empty()) {
        const size_t end = std::min(text.find(separator), text.size());
        std::string_view pair = text.substr(0, end);
        while (blanksBeforeName && pair.starts_with(' ')) pair.remove_prefix(1);
        const std::optional<name_value> parameter = splitNameValue(pair);
        if (parameter && parameter->name == name) return parameter->value;
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return std::nullopt;
}

}  // namespace

bool percentDecode(std::string_view text, std::string& decoded) {
    decoded.clear();
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            decoded += text[at];
            continue;
        }
        if (at + 2 >= text.size()) return false;
        const int high = hexValue(text[at + 1]);
        const int low = hexValue(text[at + 2]);
        if (high < 0 || low < 0) return false;
        decoded += static_cast<char>(high * 16 + low);
        at += 2;
    }
    return decoded.find('\0') == std::string::npos;
}

std::string queryParameter(std::string_view target, std::string_view name) {
    const size_t question = target.find('?');
    if (question == std::string_view::npos) return {};
    return formParameter(target.substr(question + 1), name);
}

std::string formParameter(std::string_view body, std::string_view name) {
    const std::optional<std::string_view> found = pairValue(body, '&', name, false);
    if (!found) return {};
    std::string spaced(*found);
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    std::string value;
    return percentDecode(spaced, value) ? value : std::string();
}

std::string_view cookieValue(std::string_view header, std::string_view name) {
    return pairValue(header, ';', name, true).value_or(std::string_view());
}

bool sameSecret(std::string_view a, std::string_view b) {
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    const size_t length = std::max(a.size(), b.size());
    for (size_t i = 0; i < length; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        difference |= static_cast<unsigned char>(x ^ y);
    }
    return difference == 0;
}

std::string randomToken() {
    unsigned char bytes[16];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got > 0) filled += static_cast<size_t>(got);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char byte : bytes) {
        token += kHex[byte >> 4];
        token += kHex[byte & 15];
    }
    return token;
}

bool isLoopbackAddress(std::string_view address) {
    return address.starts_with("127.") || address == "::1";
}

std::vector<std::string> hostsFor(std::string_view address, unsigned port,
                                  const std::vector<std::string>& names) {
    std::vector<std::string> hosts;
    const auto add = [&](std::string_view name) {
        const bool isIpv6 = name.find(':') != std::string_view::npos;
        std::string host =
            (isIpv6 ? "[" + lower(name) + "]" : lower(name)) + ":" + std::to_string(port);
        if (std::find(hosts.begin(), hosts.end(), host) == hosts.end()) {
            hosts.push_back(std::move(host));
        }
    };
    add(address);
    if (isLoopbackAddress(address)) add("localhost");
    for (const std::string& name : names) add(name);
    return hosts;
}

request_route routeRequest(const request_head& head, const site_rules& rules) {
    const std::string host = lower(head.host);
    if (std::find(rules.hosts.begin(), rules.hosts.end(), host) == rules.hosts.end()) {
        request_route route = refuse(403, "Host \"" + shown(head.host) + "\" is not this server");
        route.isForeignHost = true;
        return route;
    }
    const bool fromOwnOrigin = lower(head.origin) == "http://" + host;
    if (rules.needsLogin && head.method == "POST" && head.target == "/login") {
        // A browser sends its page's origin with a form; no other site's page may sign in.
        if (!head.origin.empty() && !fromOwnOrigin) {
            return refuse(403, "login from origin \"" + shown(head.origin) +
                                   "\", which is not this server's");
        }
        return routeTo(request_kind::login);
    }
    if (head.method != "GET") return refuse(405, "method " + shown(head.method) + " is not GET");
    if (head.target.empty() || head.target.front() != '/' || head.target.size() > kMaxTargetBytes) {
        return refuse(400, "target \"" + shown(head.target) + "\" is not a path");
    }
    const std::string_view path = head.target.substr(0, head.target.find('?'));
    constexpr std::string_view kStatic = "/static/";
    if (path.starts_with(kStatic)) {
        // Open without a session: the login form is drawn with them, and they hold no secret.
        const std::string_view name = path.substr(kStatic.size());
        if (rules.files.count(name) == 0) return refuse(404, "no file " + shown(path));
        return routeTo(request_kind::file, std::string(name));
    }
    const bool signedOut = rules.needsLogin && !head.hasSession;
    if (path == "/") return routeTo(signedOut ? request_kind::login_form : request_kind::page);
    if (path == "/ws") {
        if (!head.isWebSocketUpgrade) return refuse(400, "/ws takes only a WebSocket upgrade");
        if (head.origin.empty() || !fromOwnOrigin) {
            return refuse(403, "WebSocket from origin \"" + shown(head.origin) +
                                   "\", which is not this server's");
        }
        if (!sameSecret(queryParameter(head.target, "token"), rules.token)) {
            return refuse(403, "WebSocket without this run's token");
        }
        if (signedOut) return refuse(403, "WebSocket without a session (no password given)");
        return routeTo(request_kind::socket);
    }
    if (signedOut && (path == "/theme.css" || path.starts_with("/pixmap/"))) {
        return refuse(403, shown(path) + " without a session (no password given)");
    }
    if (path == "/theme.css") return routeTo(request_kind::theme);
    constexpr std::string_view kPixmap = "/pixmap/";
    if (path.starts_with(kPixmap)) {
        std::string name;
        if (!percentDecode(path.substr(kPixmap.size()), name)) {
            return refuse(400, "target \"" + shown(head.target) + "\" is badly encoded");
        }
        if (!staysBelowRoot(name) || !isImage(name)) {
            return refuse(404, "no image " + shown(name) + " below the panel root");
        }
        return routeTo(request_kind::pixmap, std::move(name));
    }
    return refuse(404, "no page " + shown(path));
}
