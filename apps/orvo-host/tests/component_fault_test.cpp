#include <signal.h>  // for kill, SIGTERM

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/core/component_watchdog.h"
#include "testing/child_process.h"
#include "testing/scoped_env.h"
#include "testing/test_folder.h"

namespace {

using namespace std::string_literals;

constexpr char kComponent[] = "component orvo_host_faulty_component (faulty), callback ";

// orvo-host served without input on a panel that holds the faulty component with one parameter,
// as control "faulty"; calls stuck for 200 ms are named.
class ComponentFault : public ::testing::Test {
protected:
    child_process start(const std::string& parameter, const std::string& value) {
        folder.write("panels/main.orvo_ui",
                     "<panel width=\"100\" height=\"100\">\n"
                     "  <control id=\"faulty\" class=\"component\" "
                     "library=\"orvo_host_faulty_component\" x=\"0\" y=\"0\" w=\"90\" h=\"90\">\n"
                     "    <param name=\"" +
                         parameter + "\" value=\"" + value +
                         "\"/>\n"
                         "  </control>\n"
                         "</panel>\n");
        return child_process({ORVO_HOST_PROGRAM, "--panels", (folder.path() / "panels").string(),
                              "--panel", "main.orvo_ui", "--components", kComponentFolder,
                              "--no-input", "--no-vek", "--listen", "127.0.0.1:0", "--stuck-limit",
                              "200"});
    }

    // Reads what host prints until it prints a line that starts with start, and gives that line;
    // empty when it ends or falls silent first.
    static std::string lineStartingWith(child_process& host, const std::string& start) {
        for (std::string line = host.readLine(); !line.empty(); line = host.readLine()) {
            if (line.starts_with(start)) return line;
        }
        return "";
    }

    // Its exit status; -1 when it has not ended ten seconds after its output did (a guard against
    // a hang, not a measure of speed).
    static int waitForEnd(child_process& host) {
        while (!host.readLine().empty()) {
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!host.exitStatus() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return host.exitStatus().value_or(-1);
    }

    const std::string kComponentFolder =
        std::filesystem::path(ORVO_HOST_FAULTY_COMPONENT).parent_path().string();
    test_folder folder;
    // Where the component's configuration would be; the facility is empty.
    scoped_env root{"QD_ROOT", folder.path().string()};
};

struct fatal_case {
    const char* what;
    const char* parameter;
    const char* value;
    const char* atLoad;  // ORVO_FAULT_AT_LOAD; null: not set
    const char* line;
    int status;
};

TEST_F(ComponentFault, AFatalSignalNamesTheComponentAndTheCallback) {
    const std::string parentText = kComponent + "dispatch code 3 (parent text)"s;
    const fatal_case cases[] = {
        {"null write", "fault", "null", nullptr, "SIGSEGV", 128 + SIGSEGV},
        {"abort", "fault", "abort", nullptr, "SIGABRT", 128 + SIGABRT},
        {"stack overflow", "fault", "overflow", nullptr, "SIGSEGV", 128 + SIGSEGV},
        {"in a timer", "later", "null", nullptr, "SIGSEGV", 128 + SIGSEGV},
        {"while loading", "fault", "none", "null", "SIGSEGV", 128 + SIGSEGV},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<scoped_env> atLoad;
        if (c.atLoad != nullptr) atLoad.emplace("ORVO_FAULT_AT_LOAD", c.atLoad);
        child_process host = start(c.parameter, c.value);
        const std::string callback = c.atLoad != nullptr ? kComponent + "load"s
                                     : c.parameter == "later"s
                                         ? kComponent + "dispatch code 4 (timer)"s
                                         : parentText;
        EXPECT_EQ(lineStartingWith(host, "orvo-host: fatal signal"),
                  "orvo-host: fatal signal "s + c.line + " in " + callback);
        EXPECT_EQ(waitForEnd(host), c.status);
    }
}

// A throw out of a component's callback stops at the host's side of the ABI: one debug line names
// the component and the callback, and the host goes on serving until it is stopped, deleting the
// component as usual.
TEST_F(ComponentFault, AThrowFromAComponentIsNamedAndTheHostGoesOn) {
    const std::pair<const char*, const char*> cases[] = {
        {"fault", "dispatch code 3 (parent text)"},
        {"later", "dispatch code 4 (timer)"},
    };
    scoped_env debug{"ORVO_DEBUG", "stderr"};
    for (const auto& [parameter, callback] : cases) {
        SCOPED_TRACE(callback);
        child_process host = start(parameter, "throw");
        EXPECT_EQ(lineStartingWith(host, "component_call:"),
                  "component_call: "s + kComponent + callback + " threw: faulty_component");
        ::kill(host.pid(), SIGTERM);
        EXPECT_EQ(waitForEnd(host), 0);
    }
}

// A call that never returns is named once it has run for the limit; a stop then ends the host at
// once: in a timer, where the served host's waiter takes the signal, and while the panel is being
// made, before anything listens for a stop, where the signal waits pending.
TEST_F(ComponentFault, AStopEndsAHostStuckInAComponentCall) {
    const std::pair<const char*, const char*> cases[] = {
        {"later", "dispatch code 4 (timer)"},
        {"fault", "dispatch code 3 (parent text)"},
    };
    for (const auto& [parameter, callback] : cases) {
        SCOPED_TRACE(callback);
        child_process host = start(parameter, "loop");
        const std::string stuck = "orvo-host: "s + kComponent + callback;
        EXPECT_EQ(lineStartingWith(host, stuck), stuck + " has not returned for 200 ms");
        ::kill(host.pid(), SIGTERM);
        EXPECT_EQ(lineStartingWith(host, "orvo-host: stopping"),
                  "orvo-host: stopping at once, without deleting the components: "s + kComponent +
                      callback + " has not returned");
        EXPECT_EQ(waitForEnd(host), component_watchdog::kForcedExitStatus);
    }
}

}  // namespace
