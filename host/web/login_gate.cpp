#include "host/web/login_gate.h"

#include <algorithm>

#include "host/web/web_request.h"

login_gate::login_gate(std::string password, std::string cookieName,
                       std::chrono::milliseconds lockout)
    : m_password(std::move(password)), m_cookieName(std::move(cookieName)), m_lockout(lockout) {}

bool login_gate::admits(std::string_view cookieHeader) const {
    const std::string_view shown = cookieValue(cookieHeader, m_cookieName);
    if (shown.empty()) return false;
    bool found = false;
    // Every session is compared, so the time taken tells nothing of which came close.
    for (const std::string& session : m_sessions) found |= sameSecret(shown, session);
    return found;
}

login_gate::attempt_result login_gate::attempt(const std::string& peer, std::string_view body,
                                               std::chrono::steady_clock::time_point now) {
    const auto found = m_misses.find(peer);
    if (found != m_misses.end() && found->second.count >= kFreeAttempts &&
        now - found->second.last < m_lockout) {
        return {outcome::locked, {}};
    }
    if (isEnabled() && sameSecret(formParameter(body, "password"), m_password)) {
        if (found != m_misses.end()) m_misses.erase(found);
        if (m_sessions.size() >= kMaxSessions) m_sessions.pop_front();
        m_sessions.push_back(randomToken());
        return {outcome::accepted, m_sessions.back()};
    }
    if (found == m_misses.end() && m_misses.size() >= kMaxPeers) {
        // Full: the address that missed longest ago makes room.
        m_misses.erase(std::min_element(
            m_misses.begin(), m_misses.end(),
            [](const auto& a, const auto& b) { return a.second.last < b.second.last; }));
    }
    misses& entry = m_misses[peer];
    ++entry.count;
    entry.last = now;
    return {outcome::wrong, {}};
}
