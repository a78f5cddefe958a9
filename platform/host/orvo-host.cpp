// orvo-host: the panel host program. It shows one panel file in its main view and runs the
// component libraries that panel names against the simulated facility of a configuration
// folder. Requests come as lines on standard input (the grammar of headless_session) and are
// answered on standard output. With --headless, host time is virtual: it moves only with wait
// and press holds, so a script runs at once. Without it, host time follows the real clock and
// timers fire as it passes, and the host serves its page (platform/web) until the end of its
// input, SIGINT or SIGTERM. The program sits above every layer, so it links the page too.
#include <poll.h>     // for poll
#include <pthread.h>  // for pthread_sigmask, pthread_kill
#include <signal.h>   // for sigwait
#include <stdlib.h>   // for setenv
#include <unistd.h>   // for read

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/drivers/facility_drivers.h"
#include "platform/facility/facility.h"
#include "platform/host/component_path.h"
#include "platform/host/facility_simulation.h"
#include "platform/host/headless_session.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_options.h"
#include "platform/host/panel_host.h"
#include "platform/host/panel_root.h"
#include "platform/host/work_queue.h"
#include "platform/web/web_front_end.h"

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

void runHeadless(headless_session& session) {
    std::string line;
    while (std::getline(std::cin, line)) writeLine(session.perform(line));
}

// Lines are read on a thread of their own and handed to the host thread, which meanwhile runs
// the timers as real time passes. Lines wait in a queue of their own, taken one at a time when
// the host is idle, so a line's answer (a wait included) comes before the next line runs.
// After each round the page gets what changed. Ends at the end of input (unless readsInput is
// false), or when ended is set on the host thread.
void runInteractive(panel_host& host, host_clock& clock, headless_session& session,
                    web_front_end& page, bool readsInput, std::atomic<bool>& ended) {
    work_queue lines;
    std::atomic<bool> stopReading = false;
    std::thread reader;
    if (readsInput) {
        reader = std::thread([&] {
            readLines(stopReading, [&](const std::string& line) {
                lines.post([&session, line] { writeLine(session.perform(line)); });
                host.queue().post([] {});  // wakes the host thread
            });
            lines.post([&ended] { ended = true; });
            host.queue().post([] {});
        });
    }
    while (!ended) {
        host.settle();
        host.runDueTimers();
        page.publish();
        if (lines.run(1) > 0) continue;
        int64_t sleepMs = kIdleMs;
        if (const std::optional<int64_t> due = host.nextTimerDue()) {
            sleepMs = std::clamp<int64_t>(*due - clock.now(), 0, kIdleMs);
        }
        host.queue().waitFor(std::chrono::milliseconds(sleepMs));
    }
    stopReading = true;
    if (reader.joinable()) reader.join();
}

// Serves the page until the end of input or a stop signal, which the host thread hears through
// its queue, so a stop never cuts into a component's call.
int runServed(panel_host& host, facility& devices, host_clock& clock, headless_session& session,
              const host_options& options) {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    // Blocked before any thread starts, so only the waiter below ever takes them.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);

    web_server::settings settings;
    settings.address = options.listenAddress;
    settings.port = options.listenPort;
    settings.pageFolder = options.web.empty() ? ORVO_DEFAULT_WEB : options.web;
    settings.stylesheet = options.stylesheet;
    settings.panelRoot = options.panels;
    web_front_end page(host, devices, std::move(settings));
    std::string error;
    if (!page.start(error)) {
        std::cerr << "orvo-host: " << error << '\n';
        return 1;
    }
    if (options.listenAddress.rfind("127.", 0) != 0 && options.listenAddress != "::1") {
        std::cerr << "orvo-host: " << options.listenAddress
                  << " is not a loopback address: anyone who can reach it can open the page and "
                     "press its buttons\n";
    }
    writeLine("orvo-host: open " + page.address());

    std::atomic<bool> ended = false;
    std::atomic<bool> stopping = false;
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stops, &signal);
        if (!stopping) host.queue().post([&ended] { ended = true; });
    });
    runInteractive(host, clock, session, page, !options.noInput, ended);
    stopping = true;
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string error;
    std::optional<host_options> options = parseHostOptions(args, error);
    if (!options) {
        std::cerr << "orvo-host: " << error << '\n' << kHostUsage;
        return 2;
    }
    if (!options->config.empty()) {
        if (options->system.empty()) {
            const std::optional<std::string> system = onlySystemIn(options->config, error);
            if (!system) {
                std::cerr << "orvo-host: " << error << '\n';
                return 2;
            }
            options->system = *system;
        }
        // The components find their configuration through these, as on a real workstation.
        setenv("QD_ROOT", options->config.c_str(), 1);
        setenv("QD_SYSTEM", options->system.c_str(), 1);
    }

    host_clock clock(
        options->headless ? host_clock::kind::virtual_time : host_clock::kind::real_time,
        options->headless);
    facility devices(options->systemConfigFolder().string());
    // The driver of every device, on this thread; it goes after the components, which detach.
    const facility_drivers drivers(devices);
    panel_host host(devices, clock, panel_root(options->panels),
                    component_path::parse(componentPathText(*options)));
    headless_session session(host, devices, writeLine);
    if (!host.showMainPanel(options->panel)) {
        std::cerr << "orvo-host: cannot show panel " << options->panel
                  << " (ORVO_DEBUG=stderr says why)\n";
        return 1;
    }
    host.settle();
    int status = 0;
    if (options->headless) {
        runHeadless(session);
    } else {
        // Served, the facility's drivers and workstations keep their status slots alive.
        facility_simulation simulation =
            readFacilitySimulation(options->systemConfigFolder() / "simulation.xml");
        if (!simulation.error.empty()) {
            std::cerr << "orvo-host: no simulation: " << simulation.error << "\n";
        }
        host.simulate(std::move(simulation.slots));
        status = runServed(host, devices, clock, session, *options);
    }
    const size_t components = host.componentCount();
    host.close();
    if (!options->headless && status == 0) {
        std::cerr << "orvo-host: stopped; " << components - host.componentCount() << " of "
                  << components << " components deleted\n";
    }
    return status;
}
