// web_front_end.h: the panel host's page, on the host's side. It runs the page's server
// (web_server), turns what a page sends into the host's operator actions (the same ones the
// headless mode performs: a click gives one button=released, a press_release button its press
// and release) and the facility's own changes, and sends every page the picture of the panels
// (panel_view), the debug output of the components, on request every command text, and to a
// page showing its history pane the take history (take_history_json.h) as it grows.
//
// A page that connects gets which workstation this is, the list of panel files, the devices and
// the whole picture, then
// every update, and a "sync" message whenever a device goes out of sync or all are back; pages
// showing the same host stay in step. A page that goes away lets go of the
// buttons it held down. What answers a page's message goes out in the round that performed it;
// changes of the host's own (a revertive, a timer, a command line) go out at most once every
// kPublishIntervalMs, since a page paints no faster, so however fast they come each page gets
// one update a frame with all of them. The debug output goes only to the pages that show it.
//
// Threads: constructed, started, served and destroyed on the host thread. The server's thread
// only files what a page sends in that page's inbox and wakes the host; the host thread only
// queues texts for the server to write, so neither ever waits on the other or on a socket.
//
// What a page sends is performed by serve, on the host thread's own loop and never inside
// another action, so a burst of messages cannot nest. Each round takes at most
// kMessagesPerRound from every page, then sends the answers: a page that floods delays another
// page's message by at most one round. A page's inbox is bounded; while it is full the server
// stops reading that page's socket, so its messages wait in the socket rather than here.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "facility/history/take_history.h"
#include "host/panel/operator_actions.h"
#include "host/web/panel_view.h"
#include "host/web/web_message.h"
#include "host/web/web_server.h"

class facility;
class host_clock;
class panel_host;
class work_queue;

// Which workstation the host is, as the page's header shows it.
struct workstation_identity {
    // 0 when none is set.
    unsigned number = 0;
    // Its name in the configuration's workstations; empty when it has none.
    std::string name;
};

class web_front_end final {
public:
    // The most debug lines kept for a page that connects later, and the longest line sent.
    static constexpr size_t kDebugBacklog = 500;
    static constexpr size_t kMaxDebugLineBytes = 2000;
    // Debug lines waiting for the next publish; older ones are dropped first.
    static constexpr size_t kMaxPendingDebugLines = 2000;
    // Command texts sent in one publish; more are counted, not sent.
    static constexpr size_t kMaxCommandLines = 20000;
    // A page's inbox: the server stops reading its socket once this many messages, or this
    // many bytes, wait for the host.
    static constexpr size_t kMaxWaitingMessages = 64;
    static constexpr size_t kMaxWaitingBytes = 128 << 10;
    // What one round of serve takes from each page's inbox.
    static constexpr size_t kMessagesPerRound = 8;
    // Panel files the gallery lists at most, those in folders below the panel root included.
    static constexpr size_t kMaxGalleryFiles = 1000;
    // The least host time between two publishes of changes no page asked for: about a frame.
    static constexpr int64_t kPublishIntervalMs = 16;
    // The newest takes a page opening its history pane is sent; newer ones follow as they come.
    static constexpr int kHistoryTakes = 200;

    // host, devices and clock (the host's) must outlive the front end. settings.panelRoot is the
    // host's panel root.
    web_front_end(panel_host& host, facility& devices, const host_clock& clock,
                  web_server::settings settings, workstation_identity workstation = {});
    // Stops the server, then takes back its debug handler and command observer.
    ~web_front_end();
    web_front_end(const web_front_end&) = delete;
    web_front_end& operator=(const web_front_end&) = delete;

    // Starts serving and shows the components' debug output on the pages (it still goes to
    // the ORVO_DEBUG sink too). Fails, saying why, when the server cannot start.
    result<void> start();
    uint16_t port() const { return m_server.port(); }
    // This run's token, which the page carries.
    const std::string& token() const { return m_server.token(); }
    // The page's address: http://127.0.0.1:PORT/, or for a wildcard the machine's name.
    std::string address() const;

    // Host thread, from its loop (never inside an action), after the host has settled: performs
    // one round of what the pages sent (at most kMessagesPerRound of each page's, in the order
    // each page sent them), then publishes: at once after a round that performed anything, else
    // once kPublishIntervalMs have passed since the last publish. When more is waiting it wakes
    // the host's queue, so the loop comes round again without sleeping.
    void serve();
    // Host thread: the host time by which serve should run again to publish what it held back
    // for its frame; nullopt when nothing is held back.
    std::optional<int64_t> nextPublishDue() const;
    // Host thread: sends what changed since the last call to every page (panel updates, answers
    // to their messages, then command texts and debug lines).
    void publish();
    // How many messages of client wait in its inbox (any thread; for tests).
    size_t waiting(uint64_t client) const;

    // The take history the pages' history pane shows (null: none is kept here); it must outlive
    // the front end. Host thread.
    void setTakeHistory(const take_history* history) { m_history = history; }
    // A take recorded or confirmed: sent to every page showing the history pane. Host thread.
    void takeRecorded(const take_record& take);

    // Performs one message of client as it arrives from the server (host thread; public for
    // tests, which call it without a server). Answers go out with the next publish.
    void perform(uint64_t client, const std::string& text);

private:
    struct client_state {
        bool wantsCommands = false;
        // Until the page says it hides the debug pane.
        bool wantsDebug = true;
        // It has just shown the pane: the next publish sends it the recent lines.
        bool wantsDebugBacklog = false;
        bool wantsHistory = false;
        // Paths of press_release buttons gone down and not yet let go.
        std::set<std::string> held;
        std::vector<std::string> answers;
    };
    struct debug_buffer;
    struct inbox;
    struct gallery_entry {
        std::string file;
        bool ok;
        std::string description;
    };

    static web_server::handlers serverHandlers(work_queue& queue, std::shared_ptr<inbox> pages);
    void welcome(uint64_t client);
    void farewell(uint64_t client);
    void resync(uint64_t client);
    void perform(client_state& state, const web_message& message);
    void answer(client_state& state, const web_message& message, bool ok, const std::string& text);
    void updateCommandObserver();
    void sendTo(uint64_t client, std::string text);
    // To every page, or to those whose flag wanted is set.
    void sendToAll(const std::string& text, bool client_state::*wanted = nullptr);
    std::string hello() const;
    std::string gallery() const;
    std::string query(const web_message& message) const;
    std::string historyMessage(const std::vector<take_record>& takes, bool all) const;

    panel_host& m_host;
    facility& m_devices;
    const host_clock& m_clock;
    operator_actions m_actions;
    std::filesystem::path m_panelRoot;
    std::string m_listenAddress;
    workstation_identity m_workstation;
    panel_view m_view;
    std::shared_ptr<inbox> m_inbox;
    web_server m_server;
    std::map<uint64_t, client_state> m_clients;
    std::shared_ptr<debug_buffer> m_debug;
    bool m_debugInstalled = false;
    uint64_t m_observer = 0;
    std::vector<std::string> m_commands;
    size_t m_commandsDropped = 0;
    // Host time of the last publish, whether a serve held one back since, and host time of the
    // last round that performed what a page sent.
    int64_t m_publishedAt = 0;
    bool m_publishHeld = false;
    int64_t m_performedAt = std::numeric_limits<int64_t>::min() / 2;
    // The panel files as the gallery lists them, read once between publishes however often
    // pages ask.
    mutable std::optional<std::vector<gallery_entry>> m_galleryEntries;
    // What the pages were last told of the facility's resyncing(): the header says "resyncing".
    bool m_resyncing = false;
    const take_history* m_history = nullptr;
};
