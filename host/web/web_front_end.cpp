#include "host/web/web_front_end.h"

#include <algorithm>
#include <system_error>

#include "facility/devices/facility.h"
#include "host/panel/panel.h"
#include "host/panel/panel_file.h"
#include "host/panel/panel_host.h"
#include "host/panel/panel_root.h"
#include "host/web/json_writer.h"
#include "host/web/machine_names.h"
#include "host/web/take_history_json.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/host_clock.h"
#include "platform/win32/work_queue.h"

namespace {

constexpr const char* kPanelExtension = ".orvo_ui";

void writeLines(json_writer& out, const std::vector<std::string>& lines) {
    out.beginArray();
    for (const std::string& line : lines) out.value(line);
    out.endArray();
}

// The kind as the page reads it, so the page never works out from the sizes what a device is.
const char* kindName(device_kind kind) {
    switch (kind) {
        case device_kind::router:
            return "router";
        case device_kind::infodriver:
            return "infodriver";
        case device_kind::status:
            return "status";
        case device_kind::link:
            return "link";
    }
    return "infodriver";
}

std::string linesMessage(const char* type, const std::vector<std::string>& lines) {
    json_writer out;
    out.beginObject().key("t").value(type).key("lines");
    writeLines(out, lines);
    out.endObject();
    return out.take();
}

}  // namespace

// Debug lines on their way from any thread to the host thread's next publish.
struct web_front_end::debug_buffer {
    std::mutex mutex;
    std::deque<std::string> pending;
    size_t dropped = 0;
    std::deque<std::string> backlog;
    debug_output_handler previous;
};

// What the pages sent, on its way from the server's thread to the host thread's next round.
struct web_front_end::inbox {
    enum class kind { opened, message, closed, drained };
    struct event {
        kind what;
        std::string text;
    };
    struct page {
        std::deque<event> events;
        size_t messages = 0;
        size_t bytes = 0;
        // The server stopped reading this page until it is resumed.
        bool paused = false;
    };

    mutable std::mutex mutex;
    std::map<uint64_t, page> pages;
    // A wake is in the host's queue already, to be taken by serve; one for a burst is enough.
    bool wakeQueued = false;
};

web_server::handlers web_front_end::serverHandlers(work_queue& queue,
                                                   std::shared_ptr<inbox> pages) {
    // Files the event and wakes the host thread; false when the page's inbox is full.
    const auto file = [&queue, pages](uint64_t client, inbox::kind what, std::string text) {
        bool wake = false;
        bool full = false;
        {
            const std::lock_guard<std::mutex> lock(pages->mutex);
            inbox::page& page = pages->pages[client];
            if (what == inbox::kind::message) {
                ++page.messages;
                page.bytes += text.size();
                full = page.messages >= kMaxWaitingMessages || page.bytes >= kMaxWaitingBytes;
                page.paused = full;
            }
            page.events.push_back({what, std::move(text)});
            wake = !std::exchange(pages->wakeQueued, true);
        }
        if (wake) queue.post([] {});
        return !full;
    };
    web_server::handlers on;
    on.opened = [file](uint64_t client) { file(client, inbox::kind::opened, {}); };
    on.closed = [file](uint64_t client) { file(client, inbox::kind::closed, {}); };
    on.drained = [file](uint64_t client) { file(client, inbox::kind::drained, {}); };
    on.message = [file](uint64_t client, std::string text) {
        return file(client, inbox::kind::message, std::move(text));
    };
    return on;
}

web_front_end::web_front_end(panel_host& host, facility& devices, const host_clock& clock,
                             web_server::settings settings, workstation_identity workstation)
    : m_host(host),
      m_devices(devices),
      m_clock(clock),
      m_actions(host, devices),
      m_panelRoot(settings.panelRoot),
      m_listenAddress(settings.address),
      m_workstation(std::move(workstation)),
      m_view(host),
      m_inbox(std::make_shared<inbox>()),
      m_server(std::move(settings), serverHandlers(host.queue(), m_inbox)),
      m_debug(std::make_shared<debug_buffer>()) {}

web_front_end::~web_front_end() {
    m_server.stop();
    if (m_debugInstalled) {
        debug_output_handler previous;
        {
            const std::lock_guard<std::mutex> lock(m_debug->mutex);
            previous = m_debug->previous;
        }
        setDebugOutputHandler(std::move(previous));
    }
    if (m_observer != 0) m_host.removeCommandObserver(m_observer);
}

result<void> web_front_end::start() {
    if (result<void> started = m_server.start(); !started.ok()) return started;
    work_queue& queue = m_host.queue();
    const auto buffer = m_debug;
    const auto handler = [buffer, &queue](std::string_view text) {
        debug_output_handler previous;
        {
            const std::lock_guard<std::mutex> lock(buffer->mutex);
            previous = buffer->previous;
        }
        // Called outside the lock: it may write debug output itself.
        if (previous) {
            previous(text);
        } else {
            writeDebugOutputSink(text);
        }
        std::string line(text.substr(0, kMaxDebugLineBytes));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        bool wake = false;
        {
            const std::lock_guard<std::mutex> lock(buffer->mutex);
            wake = buffer->pending.empty();
            if (buffer->pending.size() >= kMaxPendingDebugLines) {
                buffer->pending.pop_front();
                ++buffer->dropped;
            }
            buffer->pending.push_back(line);
            buffer->backlog.push_back(std::move(line));
            if (buffer->backlog.size() > kDebugBacklog) buffer->backlog.pop_front();
        }
        // The host thread may be asleep; one wake for a burst is enough.
        if (wake) queue.post([] {});
    };
    {
        // A line written meanwhile on another thread waits here until previous is known.
        const std::lock_guard<std::mutex> lock(m_debug->mutex);
        m_debug->previous = setDebugOutputHandler(handler);
    }
    m_debugInstalled = true;
    return {};
}

std::string web_front_end::address() const {
    std::string shown = m_listenAddress;
    // A wildcard is no address to open: the machine's name is, from here and from elsewhere.
    if (shown == "0.0.0.0" || shown == "::") {
        const std::vector<std::string> names = machineNames(shown);
        if (!names.empty()) shown = names.front();
    }
    const bool isIpv6 = shown.find(':') != std::string::npos;
    return "http://" + (isIpv6 ? "[" + shown + "]" : shown) + ":" + std::to_string(port()) + "/";
}

void web_front_end::serve() {
    std::vector<std::pair<uint64_t, inbox::event>> round;
    std::vector<uint64_t> resumed;
    {
        const std::lock_guard<std::mutex> lock(m_inbox->mutex);
        for (auto& [client, page] : m_inbox->pages) {
            for (size_t taken = 0; taken < kMessagesPerRound && !page.events.empty(); ++taken) {
                inbox::event& event = page.events.front();
                if (event.what == inbox::kind::message) {
                    --page.messages;
                    page.bytes -= event.text.size();
                }
                round.emplace_back(client, std::move(event));
                page.events.pop_front();
            }
            if (page.paused && page.messages < kMaxWaitingMessages &&
                page.bytes < kMaxWaitingBytes) {
                page.paused = false;
                resumed.push_back(client);
            }
        }
    }
    for (const uint64_t client : resumed) m_server.resume(client);
    for (auto& [client, event] : round) {
        switch (event.what) {
            case inbox::kind::opened:
                welcome(client);
                break;
            case inbox::kind::message:
                perform(client, event.text);
                break;
            case inbox::kind::closed:
                farewell(client);
                break;
            case inbox::kind::drained:
                resync(client);
                break;
        }
    }
    // What a page asked for goes at once, and so does what follows from it within a frame (a
    // take's revertives come a round or two after the press); the host's own changes wait for
    // their frame, so a thousand of them a second cost each page sixty updates, not a thousand.
    const int64_t now = m_clock.now();
    if (!round.empty()) m_performedAt = now;
    if (now - m_performedAt < kPublishIntervalMs || now - m_publishedAt >= kPublishIntervalMs) {
        publish();
    } else {
        m_publishHeld = true;
    }
    bool more = false;
    {
        const std::lock_guard<std::mutex> lock(m_inbox->mutex);
        std::erase_if(m_inbox->pages, [this](const auto& entry) {
            // A page that closed has nothing more to say; its entry goes with its last event.
            return entry.second.events.empty() && m_clients.count(entry.first) == 0;
        });
        more = std::any_of(m_inbox->pages.begin(), m_inbox->pages.end(),
                           [](const auto& entry) { return !entry.second.events.empty(); });
        // Posted here even when the server posted meanwhile: the round's own settling may have
        // run that one already.
        m_inbox->wakeQueued = more;
    }
    if (more) m_host.queue().post([] {});
}

std::optional<int64_t> web_front_end::nextPublishDue() const {
    if (!m_publishHeld) return std::nullopt;
    return m_publishedAt + kPublishIntervalMs;
}

size_t web_front_end::waiting(uint64_t client) const {
    const std::lock_guard<std::mutex> lock(m_inbox->mutex);
    const auto found = m_inbox->pages.find(client);
    return found == m_inbox->pages.end() ? 0 : found->second.messages;
}

void web_front_end::publish() {
    m_publishedAt = m_clock.now();
    m_publishHeld = false;
    const bool anyWantsBacklog =
        std::any_of(m_clients.begin(), m_clients.end(),
                    [](const auto& entry) { return entry.second.wantsDebugBacklog; });
    std::vector<std::string> debugLines;
    std::vector<std::string> backlog;
    size_t dropped = 0;
    {
        const std::lock_guard<std::mutex> lock(m_debug->mutex);
        debugLines.assign(std::make_move_iterator(m_debug->pending.begin()),
                          std::make_move_iterator(m_debug->pending.end()));
        m_debug->pending.clear();
        dropped = std::exchange(m_debug->dropped, 0);
        // Taken with the pending lines, so a page that asks now gets each line once.
        if (anyWantsBacklog) backlog.assign(m_debug->backlog.begin(), m_debug->backlog.end());
    }
    if (m_clients.empty()) {
        m_commands.clear();
        return;
    }
    // The picture first: a page applies what arrived once a frame, and the change the operator
    // waits for should not wait a frame behind the debug lines it caused.
    std::string update = m_view.update();
    if (!update.empty()) sendToAll(update);
    if (const bool now = m_devices.resyncing(); now != m_resyncing) {
        m_resyncing = now;
        json_writer out;
        out.beginObject().key("t").value("sync").key("resyncing").value(now).endObject();
        sendToAll(out.text());
    }
    for (auto& [client, state] : m_clients) {
        for (std::string& text : state.answers) sendTo(client, std::move(text));
        state.answers.clear();
    }
    if (!m_commands.empty() || m_commandsDropped > 0) {
        if (m_commandsDropped > 0) {
            m_commands.push_back("(" + std::to_string(m_commandsDropped) +
                                 " more command texts not shown)");
        }
        sendToAll(linesMessage("commands", m_commands), &client_state::wantsCommands);
        m_commands.clear();
        m_commandsDropped = 0;
    }
    if (dropped > 0) {
        debugLines.insert(debugLines.begin(),
                          "(" + std::to_string(dropped) + " debug lines dropped)");
    }
    if (anyWantsBacklog || !debugLines.empty()) {
        const std::string recent = anyWantsBacklog ? linesMessage("debug", backlog) : "";
        const auto fresh =
            debugLines.empty()
                ? nullptr
                : std::make_shared<const std::string>(linesMessage("debug", debugLines));
        for (auto& [client, state] : m_clients) {
            // The recent lines hold this round's, so a page that just asked gets each line once.
            if (std::exchange(state.wantsDebugBacklog, false)) {
                sendTo(client, recent);
            } else if (fresh && state.wantsDebug) {
                m_server.send(client, fresh);
            }
        }
    }
    // Read again for the next round, however many pages asked for the gallery in this one.
    m_galleryEntries.reset();
}

void web_front_end::welcome(uint64_t client) {
    // Whoever is here already gets what changed first, so the picture below is where the next
    // update starts for everyone.
    publish();
    // The hello says it; the pages here already were told by the publish.
    m_resyncing = m_devices.resyncing();
    m_clients[client];
    sendTo(client, hello());
    sendTo(client, gallery());
    sendTo(client, m_view.full());
}

void web_front_end::farewell(uint64_t client) {
    const auto found = m_clients.find(client);
    if (found == m_clients.end()) return;
    const std::set<std::string> held = std::move(found->second.held);
    m_clients.erase(found);
    // What the page held goes up with it; a button gone meanwhile has nothing to let go of.
    for (const std::string& path : held) (void)m_actions.pressUp(path);
    updateCommandObserver();
}

void web_front_end::resync(uint64_t client) {
    if (m_clients.count(client) == 0) return;
    publish();
    sendTo(client, m_view.full());
}

void web_front_end::perform(uint64_t client, const std::string& text) {
    const auto found = m_clients.find(client);
    if (found == m_clients.end()) return;
    const result<web_message> parsed = parseWebMessage(text);
    if (!parsed.ok()) {
        debugLine("web_front_end: page " + std::to_string(client) +
                  " sent a malformed message: " + parsed.error());
        json_writer out;
        out.beginObject().key("t").value("error").key("text").value(parsed.error()).endObject();
        found->second.answers.push_back(out.take());
        return;
    }
    perform(found->second, parsed.value());
}

void web_front_end::perform(client_state& state, const web_message& message) {
    const auto reply = [&](const action_result& result) {
        answer(state, message, result.ok(), result.ok() ? result.value() : result.error());
    };
    switch (message.operation) {
        case web_operation::press:
            reply(m_actions.press(message.path));
            return;
        case web_operation::down: {
            const action_result result = m_actions.pressDown(message.path);
            if (result.ok()) state.held.insert(message.path);
            reply(result);
            return;
        }
        case web_operation::up:
            // Only a button this page holds down is let go.
            if (state.held.erase(message.path) == 0) {
                answer(state, message, false, message.path + " is not held down");
                return;
            }
            reply(m_actions.pressUp(message.path));
            return;
        case web_operation::pick:
            reply(m_actions.pick(message.path, message.row));
            return;
        case web_operation::type:
            reply(m_actions.type(message.path, message.text));
            return;
        case web_operation::route:
            reply(m_actions.route(message.device, message.source, message.dest));
            return;
        case web_operation::slot:
            reply(m_actions.slot(message.device, message.index, message.text));
            return;
        case web_operation::query:
            answer(state, message, true, query(message));
            return;
        case web_operation::open: {
            const bool shown = m_host.showMainPanel(message.panel);
            m_host.settle();
            answer(state, message, shown,
                   shown ? std::string()
                         : "cannot show " + message.panel + " (the debug output says why)");
            return;
        }
        case web_operation::log:
            state.wantsCommands = message.on;
            updateCommandObserver();
            answer(state, message, true, {});
            return;
        case web_operation::debug:
            state.wantsDebug = message.on;
            state.wantsDebugBacklog = message.on;
            answer(state, message, true, {});
            return;
        case web_operation::gallery:
            state.answers.push_back(gallery());
            answer(state, message, true, {});
            return;
        case web_operation::history: {
            state.wantsHistory = message.on;
            if (message.on) {
                take_query newest;
                newest.limit = kHistoryTakes;
                state.answers.push_back(historyMessage(
                    m_history != nullptr ? m_history->records(newest) : std::vector<take_record>(),
                    true));
            }
            answer(state, message, true, {});
            return;
        }
    }
}

void web_front_end::takeRecorded(const take_record& take) {
    const auto text = std::make_shared<const std::string>(historyMessage({take}, false));
    for (const auto& [client, state] : m_clients) {
        if (state.wantsHistory) m_server.send(client, text);
    }
}

// {"t":"history","kept":K,"all":A,"takes":[...]}: all, the newest takes in place of what the
// page held; else takes new or changed since. kept is false where no history is kept.
std::string web_front_end::historyMessage(const std::vector<take_record>& takes, bool all) const {
    json_writer out;
    out.beginObject().key("t").value("history").key("kept").value(m_history != nullptr);
    out.key("all").value(all).key("takes").beginArray();
    for (const take_record& take : takes) writeTakeRecord(out, take, &m_devices);
    out.endArray().endObject();
    return out.take();
}

void web_front_end::answer(client_state& state, const web_message& message, bool ok,
                           const std::string& text) {
    // Only a message that asked (with an id) is answered: a press of a control that went away
    // meanwhile is simply ignored.
    if (!message.id) return;
    json_writer out;
    out.beginObject().key("t").value("result").key("re").value(*message.id);
    out.key("ok").value(ok).key("text").value(text).endObject();
    state.answers.push_back(out.take());
}

void web_front_end::updateCommandObserver() {
    const bool wanted = std::any_of(m_clients.begin(), m_clients.end(),
                                    [](const auto& entry) { return entry.second.wantsCommands; });
    if (wanted && m_observer == 0) {
        m_observer = m_host.addCommandObserver([this](const std::string& text) {
            if (m_commands.size() < kMaxCommandLines) {
                m_commands.push_back(text);
            } else {
                ++m_commandsDropped;
            }
        });
    } else if (!wanted && m_observer != 0) {
        m_host.removeCommandObserver(m_observer);
        m_observer = 0;
        m_commands.clear();
        m_commandsDropped = 0;
    }
}

void web_front_end::sendTo(uint64_t client, std::string text) {
    // A page whose outbox overflowed misses this; it is sent the whole picture once drained.
    m_server.send(client, std::make_shared<const std::string>(std::move(text)));
}

void web_front_end::sendToAll(const std::string& text, bool client_state::*wanted) {
    // Made once, however many pages share it.
    const auto shared = std::make_shared<const std::string>(text);
    for (const auto& [client, state] : m_clients) {
        if (wanted == nullptr || state.*wanted) m_server.send(client, shared);
    }
}

std::string web_front_end::hello() const {
    json_writer out;
    out.beginObject().key("t").value("hello");
    out.key("devices").beginArray();
    for (const instance_entry& entry : m_devices.instances()) {
        const auto alt = entry.attributes.find("alt_id");
        out.beginObject();
        out.key("name").value(entry.name).key("device").value(entry.device);
        out.key("type").value(entry.type);
        // An instance without a device of its own (a composite) has no kind.
        if (const std::optional<device_kind> kind = m_devices.kind(entry.device)) {
            out.key("kind").value(kindName(*kind));
        }
        out.key("alt").value(alt == entry.attributes.end() ? std::string() : alt->second);
        out.key("sources").value(m_devices.databaseSize(entry.device, 0));
        out.key("dests").value(m_devices.destinationCount(entry.device));
        out.key("slots").value(m_devices.slotCount(entry.device));
        out.endObject();
    }
    out.endArray();
    out.key("resyncing").value(m_devices.resyncing());
    std::vector<std::string> backlog;
    {
        const std::lock_guard<std::mutex> lock(m_debug->mutex);
        backlog.assign(m_debug->backlog.begin(), m_debug->backlog.end());
    }
    out.key("debug");
    writeLines(out, backlog);
    out.key("workstation").beginObject().key("number").value(uint64_t{m_workstation.number});
    out.key("name").value(m_workstation.name).endObject();
    out.endObject();
    return out.take();
}

std::string web_front_end::gallery() const {
    if (!m_galleryEntries) {
        std::vector<std::string> names;
        std::error_code failure;
        const panel_root root(m_panelRoot);
        // Folders' files too (examples/router/x.orvo_ui), as --panel and PX name them; links to
        // folders are not followed, so a loop of them cannot keep this going.
        for (std::filesystem::recursive_directory_iterator at(
                 m_panelRoot, std::filesystem::directory_options::skip_permission_denied, failure),
             end;
             !failure && at != end; at.increment(failure)) {
            const std::string name = at->path().lexically_relative(m_panelRoot).generic_string();
            // Only what the host would show: a link out of the root is no panel file of it.
            if (!name.ends_with(kPanelExtension) || !root.exists(name)) continue;
            if (names.size() >= kMaxGalleryFiles) {
                debugLine("web_front_end: the panel root holds over " +
                          std::to_string(kMaxGalleryFiles) +
                          " panel files; the rest are not listed");
                break;
            }
            names.push_back(name);
        }
        // Those at the top first, then each folder's.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            const bool aNested = a.find('/') != std::string::npos;
            const bool bNested = b.find('/') != std::string::npos;
            return aNested != bNested ? bNested : a < b;
        });
        m_galleryEntries.emplace();
        for (std::string& name : names) {
            const result<panel_file> file = panel_file::read(*root.resolve(name));
            m_galleryEntries->push_back({std::move(name), file.ok(),
                                         file.ok() ? file.value().description() : file.error()});
        }
    }
    std::string shown;
    m_host.visitView([&](const panel_host::view_panel& view) {
        if (view.parentPanel == 0) shown = view.shown.file();
    });
    json_writer out;
    out.beginObject().key("t").value("gallery").key("main").value(shown);
    out.key("panels").beginArray();
    for (const gallery_entry& entry : *m_galleryEntries) {
        out.beginObject().key("file").value(entry.file).key("ok").value(entry.ok);
        out.key("description").value(entry.description);
        out.endObject();
    }
    out.endArray().endObject();
    return out.take();
}

std::string web_front_end::query(const web_message& message) const {
    if (message.kind == "slot") return m_devices.slot(message.device, message.index);
    const int source = m_devices.routedSource(message.device, message.index);
    const std::string destName = m_devices.name(message.device, 1, message.index).value_or("");
    std::string text = "destination " + std::to_string(message.index);
    if (!destName.empty()) text += " (" + destName + ")";
    if (source == 0) return text + ": nothing routed";
    const std::string sourceName = m_devices.name(message.device, 0, source).value_or("");
    text += ": source " + std::to_string(source);
    if (!sourceName.empty()) text += " (" + sourceName + ")";
    return text;
}
