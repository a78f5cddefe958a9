// login_gate.h: the password of a page served beyond this machine. A right password gives a
// session, which the browser keeps as a cookie and shows with every request; an address that
// gave kFreeAttempts wrong ones is locked out for a while before each further try. Used by the
// page's server on its one thread only.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <string_view>

class login_gate final {
public:
    // Sessions kept at most (the oldest goes first), and addresses whose wrong tries are counted.
    static constexpr size_t kMaxSessions = 64;
    static constexpr size_t kMaxPeers = 1024;
    // Wrong passwords an address may give before it waits lockout after each.
    static constexpr int kFreeAttempts = 5;

    // An empty password gates nothing. cookieName names the session cookie, which tells one
    // server on this machine from another.
    login_gate(std::string password, std::string cookieName, std::chrono::milliseconds lockout);

    bool isEnabled() const { return !m_password.empty(); }
    const std::string& cookieName() const { return m_cookieName; }

    // Whether the Cookie header value carries a session this gate gave.
    bool admits(std::string_view cookieHeader) const;

    enum class outcome { accepted, wrong, locked };
    struct attempt_result {
        outcome result = outcome::wrong;
        // accepted: the new session, for the cookie.
        std::string session;
    };
    // Checks the form body of a login ("password=...") from peer (an address, without port).
    // The password is compared in constant time; a locked-out address is not even checked.
    attempt_result attempt(const std::string& peer, std::string_view body,
                           std::chrono::steady_clock::time_point now);

private:
    struct misses {
        int count = 0;
        std::chrono::steady_clock::time_point last;
    };

    std::string m_password;
    std::string m_cookieName;
    std::chrono::milliseconds m_lockout;
    std::deque<std::string> m_sessions;
    std::map<std::string, misses> m_misses;
};
