// orvo-host: the panel host program. It shows one panel file in its main view and runs the
// component libraries that panel names against the simulated facility of a configuration
// folder. Requests come as lines on standard input (the grammar of headless_session) and are
// answered on standard output. With --headless, host time is virtual: it moves only with wait
// and press holds, so a script runs at once. Without it, host time follows the real clock and
// timers fire as it passes.
#include <stdlib.h>  // for setenv

#include <algorithm>
#include <atomic>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/facility/facility.h"
#include "platform/host/component_path.h"
#include "platform/host/headless_session.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_options.h"
#include "platform/host/panel_host.h"
#include "platform/host/panel_root.h"
#include "platform/host/work_queue.h"

#ifndef ORVO_DEFAULT_COMPONENTS
#define ORVO_DEFAULT_COMPONENTS ""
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

void runHeadless(headless_session& session) {
    std::string line;
    while (std::getline(std::cin, line)) writeLine(session.perform(line));
}

// Lines are read on a thread of their own and handed to the host thread, which meanwhile runs
// the timers as real time passes. Lines wait in a queue of their own, taken one at a time when
// the host is idle, so a line's answer (a wait included) comes before the next line runs.
void runInteractive(panel_host& host, host_clock& clock, headless_session& session) {
    work_queue lines;
    std::atomic<bool> ended = false;
    std::thread reader([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
            lines.post([&session, line] { writeLine(session.perform(line)); });
            host.queue().post([] {});  // wakes the host thread
        }
        lines.post([&ended] { ended = true; });
        host.queue().post([] {});
    });
    while (!ended) {
        host.settle();
        host.runDueTimers();
        if (lines.run(1) > 0) continue;
        int64_t sleepMs = kIdleMs;
        if (const std::optional<int64_t> due = host.nextTimerDue()) {
            sleepMs = std::clamp<int64_t>(*due - clock.now(), 0, kIdleMs);
        }
        host.queue().waitFor(std::chrono::milliseconds(sleepMs));
    }
    reader.join();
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
    panel_host host(devices, clock, panel_root(options->panels),
                    component_path::parse(componentPathText(*options)));
    headless_session session(host, devices, writeLine);
    if (!host.showMainPanel(options->panel)) {
        std::cerr << "orvo-host: cannot show panel " << options->panel
                  << " (ORVO_DEBUG=stderr says why)\n";
        return 1;
    }
    host.settle();
    if (options->headless) {
        runHeadless(session);
    } else {
        runInteractive(host, clock, session);
    }
    host.close();
    return 0;
}
