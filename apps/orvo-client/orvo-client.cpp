// orvo-client: a command-line client of the comms server, on qdClient. It reaches the server
// inside a panel host that serves the desktop bus at ORVO_DESKTOP.
//   orvo-client write DEVICE INDEX TEXT   writes TEXT into slot INDEX of DEVICE and waits until
//                                         the server has it (its revertive comes back)
//   orvo-client watch DEVICE FIRST LAST   prints the slots FIRST to LAST of DEVICE as they are
//                                         now and each change after, one line each, until
//                                         SIGINT or SIGTERM
//   orvo-client control DEVICE            attaches as the external controller of DEVICE's
//                                         infodriver, prints every command it holds and every
//                                         revertive, and lets every command through, until
//                                         SIGINT or SIGTERM
//   orvo-client history [DEVICE] [--json] prints the take history of the configuration (QD_ROOT
//                                         and QD_SYSTEM), newest first, one take a line, or
//                                         one JSON object a line
// Options, before the command: --timeout MS bounds every wait on the server or a driver (2000 ms
// by default): write ends within it, and each request of watch and control is answered within it
// or the command ends; --help prints the usage.
// Exit status: 0 done, 1 no server or driver, a request refused, unanswered or not confirmed, or
// the server or driver gone; 2 bad arguments.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/IqdClientCallback.h"
#include "client/IqdRemoteDriveCallback.h"
#include "client/qdClient.h"
#include "client/qdConfig.h"
#include "client/qdRemoteDrive.h"
#include "facility/history/take_history.h"
#include "host/web/take_history_json.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/desktop_bus_member.h"  // for setDesktopBusSendTimeout
#include "platform/win32/library_loading.h"
#include "platform/win32/path_mapping.h"
#include "platform/win32/window_messages.h"

namespace {

constexpr const char kUsage[] =
    "usage: orvo-client write DEVICE INDEX TEXT\n"
    "       orvo-client watch DEVICE FIRST LAST\n"
    "       orvo-client control DEVICE\n"
    "       orvo-client history [DEVICE] [--json]\n"
    "       orvo-client --help\n"
    "Option, before the command:\n"
    "  --timeout MS   how long any wait on the comms server or a driver may take (2000)\n"
    "The comms server is the one on the desktop bus named by ORVO_DESKTOP. history reads the\n"
    "take history of the configuration QD_ROOT and QD_SYSTEM name, newest first: one take a\n"
    "line (time, workstation, panel, device, destination, source before -> after, confirmed or\n"
    "unconfirmed), or with --json one JSON object a line.\n";

// How long a command waits on the other side by default. The server sends a write's revertive
// while it handles the write, so it is normally queued here before infoWrite returns.
constexpr auto kDefaultTimeout = std::chrono::milliseconds(2000);

std::atomic<bool> g_stop = false;

// The one limit of a command's waits: each request gets what is left of it as the desktop bus's
// send timeout, so a host that does not answer holds the command no longer than the limit.
class wait_limit final {
public:
    using clock = std::chrono::steady_clock;

    explicit wait_limit(std::chrono::milliseconds limit) : m_limit(limit) { restart(); }

    // The whole limit again, from now.
    void restart() {
        m_deadline = clock::now() + m_limit;
        bound();
    }
    // Gives the next request what is left.
    void bound() const { setDesktopBusSendTimeout(static_cast<int>(left().count())); }
    std::chrono::milliseconds left() const {
        return std::max(std::chrono::milliseconds(0),
                        std::chrono::ceil<std::chrono::milliseconds>(m_deadline - clock::now()));
    }
    bool passed() const { return clock::now() >= m_deadline; }
    // "within N ms", for the reason a wait failed.
    std::string within() const { return "within " + std::to_string(m_limit.count()) + " ms"; }

private:
    std::chrono::milliseconds m_limit;
    clock::time_point m_deadline;
};

void stopOnSignal(int) { g_stop = true; }

std::optional<int> positiveNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1) {
        return std::nullopt;
    }
    return value;
}

// One line whatever the text holds.
std::string oneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\\') {
            line += "\\\\";
        } else {
            line += c;
        }
    }
    return line;
}

// Wakes the loop below when a message arrives from another process; the waker runs on the bus
// reader's thread.
class message_wait final {
public:
    message_wait() {
        setWindowMessageWaker([this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_woken = true;
            m_wake.notify_one();
        });
    }
    ~message_wait() { setWindowMessageWaker({}); }
    message_wait(const message_wait&) = delete;
    message_wait& operator=(const message_wait&) = delete;

    // Handles every queued message, then waits for more, at most timeout.
    void pump(std::chrono::milliseconds timeout) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait_for(lock, timeout, [this] { return m_woken; });
        m_woken = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_woken = false;
};

class client_callback final : public IqdClientCallback {
public:
    explicit client_callback(bool printing) : m_printing(printing) {}

    void disconnected() override { m_serverGone = true; }
    void infoRevertive(int device, int index, const std::string& text) override {
        if (device == m_device && index == m_index) m_heard = true;
        if (m_printing) std::printf("slot %d %d %s\n", device, index, oneLine(text).c_str());
        std::fflush(stdout);
    }
    void routerRevertive(int device, int index, int value) override {
        if (m_printing) std::printf("route %d %d %d\n", device, index, value);
        std::fflush(stdout);
    }
    void databaseChanged(int device, int index, int database) override {
        if (m_printing) std::printf("name %d %d %d\n", device, index, database);
        std::fflush(stdout);
    }

    // The slot whose revertive heard() tells of. A text with a quote reads back cut at the
    // quote, so only the slot is compared.
    void expect(int device, int index) {
        m_device = device;
        m_index = index;
    }
    bool heard() const { return m_heard; }
    // Told so by the server, or its window has gone: a server killed, or its desktop bus with
    // it, tells nothing.
    bool serverGone(const qdClient& client) const {
        return m_serverGone || !IsWindow(client.serverWindow());
    }

private:
    bool m_printing;
    bool m_serverGone = false;
    int m_device = 0;
    int m_index = 0;
    bool m_heard = false;
};

// The client's own complaints (its error lines) are kept, to be shown when a request fails.
class debug_lines final {
public:
    debug_lines()
        : m_previous(setDebugOutputHandler([this](std::string_view text) {
              m_lines.emplace_back(text);
              writeDebugOutputSink(text);
          })) {}
    ~debug_lines() { setDebugOutputHandler(std::move(m_previous)); }
    debug_lines(const debug_lines&) = delete;
    debug_lines& operator=(const debug_lines&) = delete;

    // Writes "orvo-client: what" and each line kept since the last call.
    void fail(const std::string& what) {
        std::fprintf(stderr, "orvo-client: %s\n", what.c_str());
        for (std::string& line : m_lines) {
            while (!line.empty() && line.back() == '\n') line.pop_back();
            if (line.rfind("qdClient: ", 0) == 0 && line.find("VEK handle") != std::string::npos)
                continue;
            if (line.rfind("qdRemoteDrive: Handle for ", 0) == 0) continue;
            if (line.rfind("qdclient message window", 0) == 0 || line.rfind("++ ", 0) == 0)
                continue;
            std::fprintf(stderr, "  %s\n", line.c_str());
        }
        m_lines.clear();
    }
    // Writes "orvo-client: what" alone: the reason says all there is (the bus's own line on the
    // wait would tell the limit a second time).
    void failAlone(const std::string& what) {
        m_lines.clear();
        fail(what);
    }
    void clear() { m_lines.clear(); }

private:
    std::vector<std::string> m_lines;
    debug_output_handler m_previous;
};

constexpr const char kNoServer[] =
    "no comms server found: start the panel host with --desktop (./orvo demo does) and give "
    "this program the same ORVO_DESKTOP";

// Attaches to the server within the limit; false, with the reason written, when it cannot.
bool attach(qdClient& client, debug_lines& debug, const wait_limit& limit) {
    if (!client.connect(kLinkModeInterface)) {
        debug.clear();
        return true;
    }
    if (limit.passed()) {
        debug.failAlone("the comms server did not answer " + limit.within());
    } else {
        debug.fail(kNoServer);
    }
    return false;
}

// The request's device and slots against the limits the server gave when the client attached;
// the limit broken, named once, when one is.
std::optional<std::string> beyondLimits(const qdClient& client, int device, int last) {
    if (static_cast<unsigned>(device) > client.maxDevices()) {
        return "device " + std::to_string(device) + " is beyond the comms server's limit of " +
               std::to_string(client.maxDevices()) + " devices";
    }
    if (static_cast<unsigned>(last) > client.maxSlots()) {
        return "slot " + std::to_string(last) + " is beyond the comms server's limit of " +
               std::to_string(client.maxSlots()) + " slots";
    }
    return std::nullopt;
}

// Writes why a request the server answered 0 failed: the server gone, the limit passed, or the
// server's refusal, whose reason is refusal.
void failUnanswered(debug_lines& debug, const client_callback& callback, const qdClient& client,
                    const wait_limit& limit, const std::string& refusal) {
    if (callback.serverGone(client)) {
        debug.fail("the comms server went away");
    } else if (limit.passed()) {
        debug.failAlone("the comms server did not answer " + limit.within());
    } else {
        debug.fail(refusal);
    }
}

// Registers first to last of device, within what is left of limit; false, said, when the request
// is refused or the server has no such device.
bool registerSlots(qdClient& client, debug_lines& debug, const client_callback& callback,
                   const wait_limit& limit, int device, int first, int last) {
    limit.bound();
    if (client.registerRange(device, first, last, true)) {
        debug.fail("the request was refused");
        return false;
    }
    if (client.lastAnswer() == 0) {
        failUnanswered(debug, callback, client, limit, "no device " + std::to_string(device));
        return false;
    }
    return true;
}

int write(std::chrono::milliseconds timeout, int device, int index, const std::string& text) {
    debug_lines debug;
    message_wait wait;
    client_callback callback(false);
    const wait_limit limit(timeout);
    qdClient client(&callback, "qdClient");
    if (!attach(client, debug, limit)) return 1;
    if (const std::optional<std::string> beyond = beyondLimits(client, device, index)) {
        debug.fail(*beyond);
        return 1;
    }
    // Registered first, so that the slot's revertive tells that the server made the write; the
    // server refuses the registration of a device it does not have.
    callback.expect(device, index);
    if (!registerSlots(client, debug, callback, limit, device, index, index)) return 1;
    limit.bound();
    if (client.infoWrite(device, index, text, false, 0)) {
        debug.fail("the request was refused");
        return 1;
    }
    if (client.lastAnswer() == 0) {
        failUnanswered(
            debug, callback, client, limit,
            "device " + std::to_string(device) + " has no slot " + std::to_string(index));
        return 1;
    }
    while (!callback.heard() && !callback.serverGone(client) && !limit.passed()) {
        wait.pump(std::min(std::chrono::milliseconds(50), limit.left()));
    }
    const bool confirmed = callback.heard();
    // Read before detaching, which calls disconnected too.
    const bool serverGone = callback.serverGone(client);
    if (!serverGone) {
        limit.bound();
        client.unregisterAll();
        client.disconnect();
    }
    if (!confirmed) {
        debug.fail(serverGone ? "the comms server went away"
                              : "the comms server did not confirm the write of slot " +
                                    std::to_string(index) + " of device " + std::to_string(device) +
                                    " " + limit.within());
        return 1;
    }
    return 0;
}

int watch(std::chrono::milliseconds timeout, int device, int first, int last) {
    debug_lines debug;
    message_wait wait;
    client_callback callback(true);
    wait_limit limit(timeout);
    qdClient client(&callback, "qdClient");
    if (!attach(client, debug, limit)) return 1;
    if (const std::optional<std::string> beyond = beyondLimits(client, device, last)) {
        debug.fail(*beyond);
        return 1;
    }
    if (!registerSlots(client, debug, callback, limit, device, first, last)) return 1;
    limit.bound();
    if (client.pollDevice(device)) {
        debug.fail("the request was refused");
        return 1;
    }
    if (limit.passed()) {
        debug.failAlone("the comms server did not answer " + limit.within());
        return 1;
    }
    while (!g_stop && !callback.serverGone(client)) wait.pump(std::chrono::milliseconds(100));
    if (callback.serverGone(client)) {
        debug.fail("the comms server went away");
        return 1;
    }
    limit.restart();
    client.unregisterAll();
    client.disconnect();
    return 0;
}

// The controller's view of the driver: each command and revertive is printed as it comes, and
// every command goes on to the driver.
class control_callback final : public IqdRemoteDriveCallback {
public:
    void controlConnected(int) override { m_attached = true; }
    void controlDisconnected(int) override { m_attached = false; }
    void driverRevertive(int device, int index, int, const std::string& text) override {
        std::printf("slot %d %d %s\n", device, index, oneLine(text).c_str());
        std::fflush(stdout);
    }
    bool commandReceived(int device, int index, int, const std::string& text,
                         int workstation) override {
        std::printf("command %d %d %s %d\n", device, index, oneLine(text).c_str(), workstation);
        std::fflush(stdout);
        return false;
    }

    bool attached() const { return m_attached; }

private:
    bool m_attached = false;
};

int control(std::chrono::milliseconds timeout, int device) {
    debug_lines debug;
    message_wait wait;
    control_callback callback;
    wait_limit limit(timeout);
    qdRemoteDrive controller(&callback, "qdRemoteDrive");
    if (controller.connect('I', device, kLinkModeInterface, 0)) {
        if (limit.passed()) {
            debug.failAlone("no driver of device " + std::to_string(device) + " answered " +
                            limit.within());
            return 1;
        }
        debug.fail("no driver of device " + std::to_string(device) +
                   " took this controller: none is on the desktop bus named by ORVO_DESKTOP "
                   "(start the panel host with --desktop, as ./orvo demo does), or another "
                   "controller holds it");
        return 1;
    }
    debug.clear();
    // A driver killed, or its desktop bus with it, tells nothing: its window goes.
    const auto isAttached = [&] {
        return callback.attached() && IsWindow(controller.driverWindow());
    };
    while (!g_stop && isAttached()) wait.pump(std::chrono::milliseconds(100));
    if (!isAttached()) {
        debug.fail("the driver of device " + std::to_string(device) + " went away");
        return 1;
    }
    limit.restart();
    controller.disconnect();
    return 0;
}

// "2027-01-03T12:41:01.235Z": UTC, to the millisecond.
std::string utcText(std::int64_t timeMs) {
    const std::time_t seconds = static_cast<std::time_t>(timeMs / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(timeMs % 1000));
    return text;
}

int history(std::optional<int> device, bool json) {
    // The system folder holds the configuration directory qdConfig names; only the environment,
    // or c:\orvo_config.ini, names one (the Windows directory is no system).
    const char* root = getenv("QD_ROOT");
    const char* system = getenv("QD_SYSTEM");
    if (!useMachineIni() &&
        (root == nullptr || *root == '\0' || system == nullptr || *system == '\0')) {
        std::fprintf(stderr,
                     "orvo-client: history needs the configuration: set QD_ROOT and QD_SYSTEM "
                     "(the folders orvo-host --config and --system name)\n");
        return 1;
    }
    const std::filesystem::path systemFolder =
        std::filesystem::path(mapWindowsPath(configDirectory())).parent_path();
    const result<std::unique_ptr<take_history>> opened =
        take_history::openToRead(takeHistoryFile(systemFolder));
    if (!opened.ok()) {
        std::fprintf(stderr, "orvo-client: %s\n", opened.error().c_str());
        return 1;
    }
    take_query query;
    query.device = device;
    for (const take_record& take : opened.value()->records(query)) {
        if (json) {
            json_writer out;
            writeTakeRecord(out, take);
            std::printf("%s\n", out.text().c_str());
        } else {
            std::printf("%s workstation %d panel %s device %d destination %d source %d -> %d %s\n",
                        utcText(take.timeMs).c_str(), take.workstation,
                        take.panel.empty() ? "-" : oneLine(take.panel).c_str(), take.device,
                        take.destination, take.sourceBefore, take.sourceAfter,
                        take.confirmed ? "confirmed" : "unconfirmed");
        }
    }
    return 0;
}

void stopOnSignals() {
    struct sigaction stop {};
    stop.sa_handler = stopOnSignal;
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
}

int usage(const std::string& why) {
    std::fprintf(stderr, "orvo-client: %s\n%s", why.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    setDefaultLibraryPath(ORVO_LOCATOR_FOLDER);  // portalSwap, orvoif32, drvLocator
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::chrono::milliseconds timeout = kDefaultTimeout;
    // Options come before the command, so a text to write may begin with a dash.
    while (!args.empty() && args[0].rfind('-', 0) == 0) {
        const std::string option(args[0]);
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (option != "--timeout") return usage("unknown option " + option);
        const std::optional<int> value =
            args.size() > 1 ? positiveNumber(args[1]) : std::optional<int>();
        if (!value) return usage("--timeout takes a number of milliseconds from 1");
        timeout = std::chrono::milliseconds(*value);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) return usage("a command is needed");
    const std::string_view command = args[0];
    if (command == "history") {
        std::optional<int> device;
        bool json = false;
        for (std::size_t n = 1; n < args.size(); ++n) {
            if (args[n] == "--json") {
                json = true;
            } else if (!device && positiveNumber(args[n])) {
                device = positiveNumber(args[n]);
            } else {
                return usage("history takes a DEVICE number from 1 and --json, each at most once");
            }
        }
        return history(device, json);
    }
    if (command != "write" && command != "watch" && command != "control") {
        return usage("unknown command " + std::string(command));
    }
    if (command == "control") {
        if (args.size() != 2) return usage("control takes one argument");
        const std::optional<int> device = positiveNumber(args[1]);
        if (!device) return usage("DEVICE is a number from 1");
        stopOnSignals();
        return control(timeout, *device);
    }
    if (args.size() != 4) return usage(std::string(command) + " takes three arguments");
    const std::optional<int> device = positiveNumber(args[1]);
    const std::optional<int> second = positiveNumber(args[2]);
    if (!device || !second) return usage("DEVICE and INDEX or FIRST are numbers from 1");
    if (command == "write") return write(timeout, *device, *second, std::string(args[3]));

    const std::optional<int> last = positiveNumber(args[3]);
    if (!last || *last < *second) return usage("LAST is a number from FIRST on");
    stopOnSignals();
    return watch(timeout, *device, *second, *last);
}
