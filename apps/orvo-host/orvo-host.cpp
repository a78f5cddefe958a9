// orvo-host: the panel host program. It shows one panel file in its main view and runs the
// component libraries that panel names against the simulated facility of a configuration
// folder. Requests come as lines on standard input (the grammar of headless_session) and are
// answered on standard output; between lines the host goes on handling window messages, so
// programs on its desktop bus are answered while it waits for the next. With --headless, host
// time is virtual: it moves only with wait and press holds, so a script runs at once, and the
// end of input ends the host. Without it, host time follows the real clock and timers fire as it
// passes, and the host serves its page (host/web) until SIGINT or SIGTERM: the end of its
// input ends only the reading, so a host started without a terminal goes on serving. The program
// sits above every layer, so it links the page too.
#include <poll.h>     // for poll
#include <pthread.h>  // for pthread_sigmask, pthread_kill
#include <signal.h>   // for sigwait
#include <stdlib.h>   // for setenv
#include <unistd.h>   // for read

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "apps/orvo-host/host_options.h"
#include "client/qdConfig.h"
#include "facility/comms_server/vek_server.h"
#include "facility/devices/facility.h"
#include "facility/devices/facility_state_file.h"
#include "facility/devices/system_folder.h"
#include "facility/drivers/facility_drivers.h"
#include "facility/history/take_history.h"
#include "facility/history/take_recorder.h"
#include "facility/link_service/network_link_service.h"
#include "facility/shared/broker_credentials.h"
#include "facility/shared/facility_viewer.h"
#include "facility/shared/mqtt_client.h"
#include "facility/shared/shared_messages.h"
#include "facility/simulation/facility_simulation.h"
#include "facility/videohub/videohub_device.h"
#include "facility/videohub/videohub_server.h"
#include "host/core/component_call.h"
#include "host/core/component_watchdog.h"
#include "host/panel/component_path.h"
#include "host/panel/headless_session.h"
#include "host/panel/panel_host.h"
#include "host/panel/panel_root.h"
#include "host/panel/workstation_navigator.h"
#include "host/web/password_file.h"
#include "host/web/web_front_end.h"
#include "host/web/web_request.h"
#include "platform/strings/workstation_names.h"
#include "platform/win32/desktop_bus_server.h"
#include "platform/win32/host_clock.h"
#include "platform/win32/library_loading.h"
#include "platform/win32/window_messages.h"
#include "platform/win32/work_queue.h"

#ifndef ORVO_DEFAULT_COMPONENTS
#define ORVO_DEFAULT_COMPONENTS ""
#endif
#ifndef ORVO_DEFAULT_WEB
#define ORVO_DEFAULT_WEB ""
#endif

namespace {

// The longest the host thread sleeps while idle, so a timer started meanwhile is never late by
// more than this.
constexpr int64_t kIdleMs = 50;

void writeLine(const std::string& text) {
    if (!text.empty()) std::cout << text << '\n' << std::flush;
}

std::string componentPathText(const host_options& options) {
    if (!options.components.empty()) return options.components;
    if (const char* fromEnvironment = getenv("ORVO_COMPONENTS")) return fromEnvironment;
    return ORVO_DEFAULT_COMPONENTS;
}

// Reads standard input line by line (a last line without its line end too) until its end, or
// until stop is set, which it looks at every kPollMs: a stopped host does not wait for a line.
void readLines(const std::atomic<bool>& stop,
               const std::function<void(const std::string&)>& onLine) {
    constexpr int kPollMs = 100;
    std::string pending;
    char buffer[4096];
    while (!stop) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, kPollMs);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            onLine(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
    if (!pending.empty() && !stop) onLine(pending);
}

// Handles the window messages queued for the host thread (the comms server's, and those of the
// clients that components keep), then the work they caused. Bounded, so that a window that posts
// to itself forever cannot hold the host; the rest waits for the next round.
void pumpWindowMessages(panel_host& host) {
    constexpr int kMessagesPerRound = 10000;
    MSG message;
    for (int handled = 0;
         handled < kMessagesPerRound && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
         ++handled) {
        if (message.message == WM_QUIT) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    host.settle();
}

// SIGINT and SIGTERM, blocked on this thread and so on every thread started after it: only the
// waiter of runServed ever takes them. Called before any thread starts.
sigset_t blockStopSignals() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    return stops;
}

// Lines are read on a thread of their own and handed to the host thread, which meanwhile handles
// window messages and, served (page not null), runs the timers as real time passes and serves the
// page. Lines wait in a queue of their own, taken one at a time when the host is idle, so a
// line's answer (a wait included) comes before the next line runs. afterRound runs after each
// round. Ends when ended is set on the host thread; the end of input sets it when endsWithInput.
void runRounds(panel_host& host, host_clock& clock, headless_session& session, web_front_end* page,
               bool readsInput, bool endsWithInput, std::atomic<bool>& ended,
               const std::function<void()>& afterRound) {
    work_queue lines;
    std::atomic<bool> stopReading = false;
    std::thread reader;
    if (readsInput) {
        reader = std::thread([&] {
            readLines(stopReading, [&](const std::string& line) {
                lines.post([&session, line] { writeLine(session.perform(line)); });
                host.queue().post([] {});  // wakes the host thread
            });
            if (!endsWithInput) return;
            lines.post([&ended] { ended = true; });
            host.queue().post([] {});
        });
    }
    while (!ended) {
        pumpWindowMessages(host);
        if (page != nullptr) {
            host.runDueTimers();
            page->serve();
        }
        afterRound();
        if (lines.run(1) > 0) continue;
        int64_t sleepMs = kIdleMs;
        if (page != nullptr) {
            // Awake for the next timer, and for the changes the page holds back for their frame.
            std::optional<int64_t> due = host.nextTimerDue();
            if (const std::optional<int64_t> publish = page->nextPublishDue()) {
                due = due ? std::min(*due, *publish) : *publish;
            }
            if (due) sleepMs = std::clamp<int64_t>(*due - clock.now(), 0, kIdleMs);
        }
        host.queue().waitFor(std::chrono::milliseconds(sleepMs));
    }
    stopReading = true;
    if (reader.joinable()) reader.join();
}

// The name the configuration's workstations give number, as the status components read them;
// empty for none.
std::string workstationName(unsigned number) {
    workstation_names::loadWhenEmpty();
    const std::optional<orvo_string> name = workstation_names::find(static_cast<int>(number));
    return name ? name->c_str() : std::string();
}

// Serves the page until a stop signal, which the host thread hears through
// its queue, so a stop never cuts into a component's call; the watchdog hears of it too, and ends
// the host at once when a component call keeps the host thread from hearing it.
int runServed(panel_host& host, facility& devices, host_clock& clock, headless_session& session,
              const host_options& options, component_watchdog& watchdog,
              const std::function<void()>& afterRound, const take_history* history,
              take_recorder* recorder) {
    const sigset_t stops = blockStopSignals();

    web_server::settings settings;
    if (!options.passwordFile.empty()) {
        result<std::string> password = readPasswordFile(options.passwordFile);
        if (!password.ok()) {
            std::cerr << "orvo-host: " << password.error() << '\n';
            return 2;
        }
        settings.password = std::move(password).value();
    } else if (!isLoopbackAddress(options.listenAddress)) {
        std::cerr << "orvo-host: " << options.listenAddress
                  << " is not a loopback address: anyone who can reach it could press the "
                     "page's buttons, so it needs --password-file FILE, whose first line is the "
                     "password the page asks for\n";
        return 2;
    }
    settings.allowedHosts = options.allowHosts;
    settings.address = options.listenAddress;
    settings.port = options.listenPort;
    settings.pageFolder = options.web.empty() ? ORVO_DEFAULT_WEB : options.web;
    settings.stylesheet = options.stylesheet;
    settings.panelRoot = options.panels;
    const unsigned number = workstationNumber();
    web_front_end page(host, devices, clock, std::move(settings),
                       {number, workstationName(number)});
    // The history pane: this host's takes as they are recorded.
    page.setTakeHistory(history);
    if (recorder != nullptr) {
        recorder->onChange([&page](const take_record& take) { page.takeRecorded(take); });
    }
    struct forget_page {
        take_recorder* recorder;
        ~forget_page() {
            if (recorder != nullptr) recorder->onChange({});
        }
    } forget{recorder};
    if (const result<void> started = page.start(); !started.ok()) {
        std::cerr << "orvo-host: " << started.error() << '\n';
        return 1;
    }
    writeLine("orvo-host: open " + page.address());

    std::atomic<bool> ended = false;
    std::atomic<bool> stopping = false;
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stops, &signal);
        if (stopping) return;
        watchdog.requestStop();
        host.queue().post([&ended] { ended = true; });
    });
    runRounds(host, clock, session, &page, !options.noInput, false, ended, afterRound);
    stopping = true;
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The components' clients find the comms server and the drivers through the locators.
    setDefaultLibraryPath(ORVO_LOCATOR_FOLDER);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    result<host_options> parsed = parseHostOptions(args);
    if (!parsed.ok()) {
        std::cerr << "orvo-host: " << parsed.error() << '\n' << kHostUsage;
        return 2;
    }
    host_options options = std::move(parsed).value();
    if (options.help) {
        std::cout << kHostUsage;
        return 0;
    }
    if (!options.config.empty()) {
        if (options.system.empty()) {
            result<std::string> system = onlySystemIn(options.config);
            if (!system.ok()) {
                std::cerr << "orvo-host: " << system.error() << '\n';
                return 2;
            }
            options.system = std::move(system).value();
        }
        // Refused here, not shown as a panel of blank buttons.
        if (!holdsFacility(options.systemFolder())) {
            std::cerr << "orvo-host: no facility in " << options.systemFolder().string() << ": "
                      << facilityFile(options.systemFolder()).string() << " is missing\n";
            return 2;
        }
        // The components find their configuration through these, as on a real workstation.
        setenv("QD_ROOT", options.config.c_str(), 1);
        setenv("QD_SYSTEM", options.system.c_str(), 1);
    }
    // Before the first component loads: the components, qdConfig and the page read it there.
    if (options.workstation) {
        setenv("QD_WORKSTATION", std::to_string(*options.workstation).c_str(), 1);
    }
    const char* desktopEnvironment = getenv("ORVO_DESKTOP");
    const std::string desktopSocket = desktopEnvironment != nullptr ? desktopEnvironment : "";
    if (options.desktop && desktopSocket.empty()) {
        std::cerr << "orvo-host: --desktop serves the desktop bus at ORVO_DESKTOP, which is not "
                     "set\n";
        return 2;
    }
    // A shared facility: its address and the account are checked before anything starts.
    std::optional<facility_address> shared;
    std::optional<broker_credentials> account;
    if (!options.facility.empty()) {
        result<facility_address> address = parseFacilityAddress(options.facility);
        if (!address.ok()) {
            std::cerr << "orvo-host: " << address.error() << '\n';
            return 2;
        }
        shared = std::move(address).value();
        if (!options.brokerCredentials.empty()) {
            result<broker_credentials> read = readBrokerCredentials(options.brokerCredentials);
            if (!read.ok()) {
                std::cerr << "orvo-host: " << read.error() << '\n';
                return 2;
            }
            account = std::move(read).value();
        }
    }
    // A name that stays below the panel root but finds no file is a mistyped name, said plainly;
    // one that leaves the root is refused when the panel is shown, with the reason.
    if (const panel_root panels(options.panels);
        !panels.panelFile(options.panel) && panels.resolve(options.panel)) {
        std::cerr << "orvo-host: no such panel file: "
                  << (std::filesystem::path(options.panels) / options.panel).string() << '\n';
        return 2;
    }

    // The desktop bus's thread must not take the stop signals that the served host waits for.
    sigset_t stops;
    sigemptyset(&stops);
    if (!options.headless) stops = blockStopSignals();
    component_call::writeLineOnFatalSignal();
    facility devices(options.systemConfigFolder().string());
    // The crosspoints, slots and locks the devices had when the host last stopped, there before
    // the drivers and the first component look; every round writes what changed.
    std::optional<facility_state_file> state;
    // A viewer's devices are the owner's, who keeps their state.
    if (!options.config.empty() && !shared) {
        state.emplace(devices, options.systemFolder());
        state->read();
    }
    // Who routed what: kept by the process that owns the devices, so not by a viewer.
    std::unique_ptr<take_history> history;
    std::optional<take_recorder> recorder;
    if (!options.config.empty() && !shared) {
        history = keepTakeHistory(options.systemFolder(), "orvo-host");
        if (history) recorder.emplace(devices, *history);
    } else if (!options.config.empty()) {
        // A viewer's pane reads what the owner recorded, where the two share the configuration
        // folder; elsewhere it has no history to show.
        result<std::unique_ptr<take_history>> owners =
            take_history::openToRead(takeHistoryFile(options.systemFolder()));
        if (owners.ok()) history = std::move(owners).value();
    }
    // From before the first component loads until after the last is deleted. A host stopped while
    // a component call is stuck still leaves the devices' state on the disk; the stuck call is a
    // component's own, which leaves the facility alone.
    component_watchdog watchdog(options.stuckLimit, stops, [&state] {
        if (state) state->flush();
    });
    // Served before the first window call, at which this process joins ORVO_DESKTOP too.
    desktop_bus_server desktop;
    if (options.desktop) {
        if (const result<void> started = desktop.start(desktopSocket); !started.ok()) {
            std::cerr << "orvo-host: " << started.error() << '\n';
            return 1;
        }
    }

    host_clock clock(
        options.headless ? host_clock::kind::virtual_time : host_clock::kind::real_time,
        options.headless);
    const std::function<void()> keepState = [&state] {
        if (state) state->tick();
    };
    // A viewer links every device before the drivers and the components look at them; the
    // broker's messages reach it through the host thread's queue, headless too between lines.
    std::optional<facility_viewer> viewer;
    std::optional<mqtt_client> broker;
    work_queue* hostQueue = nullptr;
    if (shared) {
        const std::string hostName = "ws" + std::to_string(workstationNumber());
        viewer.emplace(devices, shared->name, hostName, static_cast<int>(workstationNumber()),
                       [&broker](const std::string& topic, const std::string& payload,
                                 bool retain) { broker->publish(topic, payload, 1, retain); });
        shared_topic online;
        online.kind = topic_kind::host_online;
        online.facility = shared->name;
        online.host = hostName;
        mqtt_client::settings settings;
        settings.host = shared->host;
        settings.port = shared->port;
        settings.clientId = "orvo-host-" + shared->name + "-" + hostName;
        settings.account = std::move(account);
        if (options.brokerKeepAlive) settings.keepAliveSeconds = *options.brokerKeepAlive;
        settings.livenessTopic = topicText(online);
        const int workstation = static_cast<int>(workstationNumber());
        settings.birthPayload = livenessPayload({true, 0, workstation});
        settings.willPayload = livenessPayload({false, 0, workstation});
        broker.emplace(
            std::move(settings),
            [&viewer, &hostQueue](mqtt_client::message received) {
                hostQueue->post(
                    [&viewer, received] { viewer->handle(received.topic, received.payload); });
            },
            [&viewer, &hostQueue](bool connected, const std::string& refused) {
                if (!refused.empty())
                    std::cerr << "orvo-host: the broker refused: " << refused << '\n';
                hostQueue->post([&viewer, connected] { viewer->connectionChanged(connected); });
            });
        for (std::string& pattern : viewer->subscriptions()) broker->subscribe(std::move(pattern));
    }
    // The driver of every device, on this thread; it goes after the components, which detach.
    const facility_drivers drivers(devices);
    // The comms server of this workstation, on the host thread, there before any component that
    // attaches to it in its constructor; the bus reader wakes the thread when a message arrives
    // from another process. Its limits live in vek.ini of the configuration directory.
    std::optional<vek_server> server;
    if (options.vek) {
        server.emplace(devices, options.config.empty() ? vek_limits{}
                                                       : readVekLimits(configFilePath("vek.ini")));
    }
    // The workstations' link services answer the status displays' requests through the comms
    // server, so they attach to it before the first component asks.
    std::optional<network_link_service> linkService;
    if (server) linkService.emplace();
    // Said once the comms server is there, so a program started on this line finds it.
    if (options.desktop) {
        std::cerr << "orvo-host: serving the desktop bus at " << desktopSocket << "\n";
    }
    // The routers whose owner is a real Videohub (type "videohub" in instances.xml) connect to
    // it; a viewer's are its owner's to connect.
    std::vector<std::unique_ptr<videohub_device>> hubRouters;
    if (!shared) hubRouters = startVideohubDevices(devices);
    // Each router shown as a Videohub answers on the host thread, there before the first panel.
    if (const result<void> routers = exposesRouters(devices, options.videohubs); !routers.ok()) {
        std::cerr << "orvo-host: " << routers.error() << '\n';
        return 2;
    }
    result<std::vector<std::unique_ptr<videohub_server>>> served =
        serveVideohubs(devices, options.videohubs,
                       [](const std::string& line) { std::cerr << "orvo-host: " << line << '\n'; });
    if (!served.ok()) {
        std::cerr << "orvo-host: " << served.error() << '\n';
        return 1;
    }
    std::vector<std::unique_ptr<videohub_server>> videohubs = std::move(served).value();
    panel_host host(devices, clock, panel_root(options.panels),
                    component_path::parse(componentPathText(options)));
    host.setWorkstation(static_cast<int>(workstationNumber()));
    headless_session session(host, devices, writeLine);
    if (broker) {
        hostQueue = &host.queue();
        if (const result<void> started = broker->start(); !started.ok()) {
            std::cerr << "orvo-host: " << started.error() << '\n';
            return 1;
        }
    }
    // A program outside the host moves the main view through the comms server (PX).
    workstation_navigator navigator(devices, host, static_cast<int>(workstationNumber()));
    if (!host.showMainPanel(options.panel)) {
        std::cerr << "orvo-host: cannot show panel " << options.panel
                  << " (ORVO_DEBUG=stderr says why)\n";
        return 1;
    }
    host.settle();
    setWindowMessageWaker([&host] { host.queue().post([] {}); });
    int status = 0;
    if (options.headless) {
        std::atomic<bool> ended = false;
        runRounds(host, clock, session, nullptr, true, true, ended, keepState);
    } else {
        // Served, the facility's drivers and workstations keep their status slots alive; a
        // shared facility's owner runs that.
        result<std::vector<simulated_slot>> simulation =
            shared ? result<std::vector<simulated_slot>>(std::vector<simulated_slot>())
                   : readFacilitySimulation(options.systemConfigFolder() / "simulation.xml");
        if (!simulation.ok()) {
            std::cerr << "orvo-host: no simulation: " << simulation.error() << "\n";
        }
        host.simulate(simulation.ok() ? std::move(simulation).value()
                                      : std::vector<simulated_slot>());
        status = runServed(host, devices, clock, session, options, watchdog, keepState,
                           history.get(), recorder ? &*recorder : nullptr);
    }
    const size_t components = host.componentCount();
    host.close();
    linkService.reset();
    server.reset();
    // Before the queue it posts to goes with the host.
    broker.reset();
    videohubs.clear();
    hubRouters.clear();
    setWindowMessageWaker({});
    // What the last rounds changed, and what the components did as they went.
    if (state) state->flush();
    if (!options.headless && status == 0) {
        std::cerr << "orvo-host: stopped; " << components - host.componentCount() << " of "
                  << components << " components deleted\n";
    }
    return status;
}
