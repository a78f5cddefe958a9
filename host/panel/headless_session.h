// headless_session.h: the line interpreter of orvo-host's headless mode. Each line is one
// request; each request answers exactly one line ("ok", a value, or "error: ..."), except dump,
// which answers a line per shown control and then "ok". Blank lines and lines starting with '#'
// answer nothing. The grammar is described in the README ("Running panels"):
//   press PATH [HOLD_MS]   pick PATH ROW   type PATH TEXT   get PATH PROPERTY   dump
//   route DEVICE SOURCE DEST   slot DEVICE INDEX TEXT   wait MS   log on|off   sync
// Lines are outside input: any text gives an answer and leaves the host running. Host thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/panel/operator_actions.h"

class facility;
class panel_host;

class headless_session final {
public:
    // The longest wait or hold one line may ask for: a day of host time.
    static constexpr int64_t kMaxWaitMs = 86400000;

    using line_sink = std::function<void(const std::string& line)>;

    // host and devices must outlive the session. With log on, every command text a component
    // sends goes to logSink as "> TEXT", as it is sent (so before the answer of the line that
    // caused it). Observes the host's commands while it lives.
    headless_session(panel_host& host, facility& devices, line_sink logSink);
    ~headless_session();
    headless_session(const headless_session&) = delete;
    headless_session& operator=(const headless_session&) = delete;

    // What dump answers before its "ok": every shown control, one line each: its path, its class
    // and its properties as name='value' (quotes doubled, line feeds written \n and carriage
    // returns \r), in panel order, a child component's controls right after its control's line.
    static std::vector<std::string> dump(const panel_host& host);

    // Performs one line (without its line end; a trailing '\r' is ignored) and returns its
    // answer, lines joined by '\n' without a final one; empty for a blank or comment line.
    std::string perform(std::string_view line);

private:
    panel_host& m_host;
    facility& m_devices;
    operator_actions m_actions;
    line_sink m_logSink;
    bool m_logging = false;
    uint64_t m_observer = 0;
};
