#include "host/panel/headless_session.h"

#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "facility/devices/facility.h"
#include "host/panel/control.h"
#include "host/panel/one_line.h"
#include "host/panel/panel.h"
#include "host/panel/panel_host.h"

namespace {

constexpr const char* kBlanks = " \t";

// Splits line into its verb, the first count - 1 words after it and the rest (the text of type
// and slot, which may hold blanks). Words are separated by runs of blanks.
struct words {
    std::vector<std::string_view> items;
    std::string_view rest;
};

words split(std::string_view line, size_t count) {
    words result;
    size_t at = line.find_first_not_of(kBlanks);
    while (at != std::string_view::npos && result.items.size() < count) {
        const size_t end = std::min(line.find_first_of(kBlanks, at), line.size());
        result.items.push_back(line.substr(at, end - at));
        // The rest begins after exactly one blank, so a text may start with blanks of its own.
        at = end < line.size() ? end + 1 : std::string_view::npos;
        if (result.items.size() < count && at != std::string_view::npos) {
            at = line.find_first_not_of(kBlanks, at);
        }
    }
    if (at != std::string_view::npos) result.rest = line.substr(at);
    return result;
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(kBlanks) == std::string_view::npos;
}

std::optional<int64_t> number(std::string_view text) {
    int64_t value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> deviceNumber(std::string_view text) {
    const std::optional<int64_t> value = number(text);
    if (!value || *value < 0 || *value > 0x7fffffff) return std::nullopt;
    return static_cast<int>(*value);
}

// One line per answer: line ends inside a value are written as \n.
std::string error(std::string_view reason) { return "error: " + oneLine(reason); }

std::string answer(const action_result& result) {
    if (!result.ok()) return error(result.error());
    return result.value().empty() ? "ok" : oneLine(result.value());
}

// Quoted, a quote inside doubled, and on one line.
std::string dumpValue(std::string_view value) {
    std::string text = "'";
    for (const char c : oneLine(value)) {
        text += c;
        if (c == '\'') text += '\'';
    }
    return text + "'";
}

}  // namespace

std::vector<std::string> headless_session::dump(const panel_host& host) {
    struct drawn {
        const panel* shown;
        std::string pathPrefix;
    };
    // The view as the page draws it, each child's panels kept under the control that holds it.
    std::vector<drawn> mainPanels;
    std::map<std::pair<uint64_t, std::string>, std::vector<drawn>> childPanels;
    host.visitView([&](const panel_host::view_panel& view) {
        drawn entry{&view.shown, view.pathPrefix};
        if (view.parentPanel == 0) {
            mainPanels.push_back(std::move(entry));
        } else {
            childPanels[{view.parentPanel, view.parentControl}].push_back(std::move(entry));
        }
    });
    std::vector<std::string> lines;
    const std::function<void(const drawn&)> write = [&](const drawn& entry) {
        for (const std::unique_ptr<control>& item : entry.shown->controls()) {
            // A hidden control hides the component in it too.
            if (!item->isShown()) continue;
            std::string line =
                entry.pathPrefix + item->id() + " " + control::className(item->kind());
            if (!item->isEnabled()) line += " enabled='false'";
            for (const auto& [name, value] : item->describe()) {
                line += " " + name + "=" + dumpValue(value);
            }
            lines.push_back(std::move(line));
            const auto children = childPanels.find({entry.shown->serial(), item->id()});
            if (children == childPanels.end()) continue;
            for (const drawn& child : children->second) write(child);
        }
    };
    for (const drawn& entry : mainPanels) write(entry);
    return lines;
}

headless_session::headless_session(panel_host& host, facility& devices, line_sink logSink)
    : m_host(host), m_devices(devices), m_actions(host, devices), m_logSink(std::move(logSink)) {
    m_observer = m_host.addCommandObserver([this](const std::string& text) {
        if (m_logging && m_logSink) m_logSink("> " + oneLine(text));
    });
}

headless_session::~headless_session() { m_host.removeCommandObserver(m_observer); }

std::string headless_session::perform(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t start = line.find_first_not_of(kBlanks);
    if (start == std::string_view::npos || line[start] == '#') return "";
    const std::string_view verb = split(line, 1).items.front();

    // Each request's handler, by its verb; line is the whole line.
    using handler = std::string (*)(headless_session&, std::string_view);
    static const std::map<std::string, handler, std::less<>> kRequests = {
        {"press",
         [](headless_session& session, std::string_view line) -> std::string {
             const words w = split(line, 3);
             const std::optional<int64_t> hold = w.items.size() > 2 ? number(w.items[2]) : 0;
             if (w.items.size() < 2 || !isBlank(w.rest) || !hold || *hold < 0 ||
                 *hold > kMaxWaitMs) {
                 return error("press takes PATH and an optional HOLD_MS from 0 to " +
                              std::to_string(kMaxWaitMs));
             }
             return answer(session.m_actions.press(w.items[1], *hold));
         }},
        {"pick",
         [](headless_session& session, std::string_view line) -> std::string {
             const words w = split(line, 3);
             const std::optional<int64_t> row =
                 w.items.size() > 2 ? number(w.items[2]) : std::nullopt;
             if (w.items.size() < 3 || !isBlank(w.rest) || !row || *row < 0 || *row > 0x7fffffff) {
                 return error("pick takes PATH and a ROW from 0");
             }
             return answer(session.m_actions.pick(w.items[1], static_cast<int>(*row)));
         }},
        {"type",
         [](headless_session& session, std::string_view line) -> std::string {
             const words w = split(line, 2);
             if (w.items.size() < 2) return error("type takes PATH and TEXT");
             return answer(session.m_actions.type(w.items[1], w.rest));
         }},
        {"get",
         [](headless_session& session, std::string_view line) -> std::string {
             const words w = split(line, 3);
             if (w.items.size() < 3 || !isBlank(w.rest))
                 return error("get takes PATH and PROPERTY");
             return answer(session.m_actions.get(w.items[1], w.items[2]));
         }},
        {"dump",
         [](headless_session& session, std::string_view line) -> std::string {
             if (split(line, 2).items.size() > 1) return error("dump takes nothing");
             std::string lines;
             for (const std::string& item : dump(session.m_host)) lines += item + "\n";
             return lines + "ok";
         }},
        {"route",
         [](headless_session& session, std::string_view line) -> std::string {
             const words w = split(line, 4);
             const std::optional<int> device =
                 w.items.size() > 1 ? deviceNumber(w.items[1]) : std::nullopt;
             const std::optional<int> source =
                 w.items.size() > 2 ? deviceNumber(w.items[2]) : std::nullopt;
             const std::optional<int> dest =
                 w.items.size() > 3 ? deviceNumber(w.items[3]) : std::nullopt;
             if (!device || !source || !dest || !isBlank(w.rest)) {
                 return error("route takes DEVICE SOURCE DEST");
             }
             return answer(session.m_actions.route(*device, *source, *dest));
         }},
        {"slot",
         [](headless_session& session, std::string_view line) -> std::string {
             const words w = split(line, 3);
             const std::optional<int> device =
                 w.items.size() > 1 ? deviceNumber(w.items[1]) : std::nullopt;
             const std::optional<int> index =
                 w.items.size() > 2 ? deviceNumber(w.items[2]) : std::nullopt;
             if (!device || !index) return error("slot takes DEVICE INDEX TEXT");
             return answer(session.m_actions.slot(*device, *index, w.rest));
         }},
        {"wait",
         [](headless_session& session, std::string_view line) -> std::string {
             const words w = split(line, 2);
             const std::optional<int64_t> ms =
                 w.items.size() > 1 ? number(w.items[1]) : std::nullopt;
             if (!ms || *ms < 0 || *ms > kMaxWaitMs || !isBlank(w.rest)) {
                 return error("wait takes MS from 0 to " + std::to_string(kMaxWaitMs));
             }
             session.m_host.advance(*ms);
             return "ok";
         }},
        {"log",
         [](headless_session& session, std::string_view line) -> std::string {
             const words w = split(line, 2);
             const std::string_view mode = w.items.size() > 1 ? w.items[1] : std::string_view();
             if ((mode != "on" && mode != "off") || !isBlank(w.rest))
                 return error("log takes on or off");
             session.m_logging = mode == "on";
             return "ok";
         }},
        {"sync",
         [](headless_session& session, std::string_view line) -> std::string {
             if (split(line, 2).items.size() > 1) return error("sync takes nothing");
             return session.m_devices.resyncing() ? "resyncing" : "live";
         }},
    };
    if (const auto found = kRequests.find(verb); found != kRequests.end()) {
        return found->second(*this, line);
    }
    return error("unknown verb \"" + std::string(verb) + "\"");
}
