// The real panel host at work: panel files read from a folder, component libraries loaded as
// orvo-host loads them, and the simulated facility of a configuration folder behind the device
// commands (the demo facility, or routers of a chosen size). Figures: commands per second (TP to
// a list box, RN), the XY panel filling its lists from a router of up to 4096 ports, and one take
// from the press to the destination button's tally: in process, through a Videohub, and from one
// host to another through a shared facility's broker.
#include "host/panel/panel_host.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "facility/devices/facility.h"
#include "facility/videohub/videohub_device.h"
#include "facility/videohub/videohub_simulator.h"
#include "host/panel/component_path.h"
#include "host/panel/operator_actions.h"
#include "host/panel/panel_root.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/host_clock.h"
#include "platform/win32/window_messages.h"
#include "protocol/command_text.h"
#include "protocol/host_command.h"
#include "shared_facility_rig.h"
#include "tcp_round_trip.h"
#include "testing/scoped_env.h"
#include "testing/test_folder.h"
#include "testing/test_system_folder.h"

namespace {

// Allocations made on this thread, the host's, through the operator new below: the components'
// and the host's alike, since both allocate through the program's operator new.
thread_local size_t t_allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
    ++t_allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++t_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// The pair of the operator new above, which takes its blocks from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace {

// demo/README.md: rtr_main is device 12, 4096 x 4096, with its lock infodriver rtr_main_lock.
constexpr int kDemoRouter = 12;

// The panel files of the components these benchmarks load, as their sources name files and
// controls, so that no command of theirs misses a control.
std::string xyMainPanel() {
    std::string controls;
    const auto add = [&](const std::string& id, const char* className) {
        controls += "<control id='" + id + "' class='" + className + "'/>";
    };
    for (const char* id : {"sources", "dests"}) add(id, "listbox");
    for (const char* id : {"Take", "sourceNo", "destNo", "takeSource", "takeDest", "lastSource",
                           "source_details", "dest_details", "lblNumpad", "pti"}) {
        add(id, "label");
    }
    for (const char* id : {"router_1", "router_2", "router_3", "btnTake", "btnUndo", "btnUnlock",
                           "btnToggleUnused", "renameSource", "renameDest", "dump", "sortSource",
                           "sortDest", "numpad_source", "numpad_dest", "numpad_clear"}) {
        add(id, "button");
    }
    for (int key = 0; key <= 9; ++key) add("numpad_" + std::to_string(key), "button");
    for (int key = 1; key <= 11; ++key) {
        add("sourceJump_" + std::to_string(key), "button");
        add("destJump_" + std::to_string(key), "button");
    }
    return "<panel>" + controls + "</panel>";
}

std::string xyPanel(const std::string& routerList) {
    return "<panel><control id='xy' class='component' library='matrixPanel'>"
           "<param name='router_list' value='" +
           routerList + "'/></control></panel>";
}

// The routing panel of docs/panel_files.md: two sources, two destination buttons, a take button.
constexpr const char* kRoutingPanel = R"(<panel width="660" height="200">
  <control id="src1" class="button" text="CAM 1" source="1"/>
  <control id="src2" class="button" text="CAM 2" source="2"/>
  <control id="dest1" class="component" library="crosspoint_button">
    <param name="instance" value="rtr_main"/>
    <param name="dest_index" value="1"/>
    <param name="tally_database" value="0"/>
  </control>
  <control id="dest2" class="component" library="crosspoint_button">
    <param name="instance" value="rtr_main"/>
    <param name="dest_index" value="2"/>
    <param name="tally_database" value="0"/>
  </control>
  <control id="take" class="component" library="take">
    <param name="instance" value="rtr_main"/>
    <param name="lock_instance" value="rtr_main_lock"/>
  </control>
  <wire from="src*" event="button" send="take" text="source={from.source}"/>
  <wire from="src*" event="button" send="src*" text="statesheet=source_deselected"/>
  <wire from="src*" event="button" send="{from}" text="statesheet=source_selected"/>
  <wire from="dest*" event="selected" mark="dest" send="take" text="dest={value}"/>
  <wire from="dest*" event="selected" send="{from}" text="select.{sub0}={value}"/>
  <wire from="dest*" event="selected" send="dest*" others="true" text="deselect"/>
  <wire from="take" event="take" send="@dest" text="take={value}"/>
  <wire from="take" event="undo" send="@dest" text="undo"/>
</panel>)";

constexpr const char* kDestButtonPanel = R"(<panel width="120" height="90">
  <control id="btnDest" class="button" statesheet="dest_deselected"/>
  <control id="lblTally" class="label"/>
</panel>)";

constexpr const char* kTakePanel = R"(<panel>
  <control id="take" class="button"/>
  <control id="undo" class="button"/>
  <control id="dest" class="label"/>
  <control id="source" class="label"/>
  <control id="preset_dest" class="label"/>
  <control id="preset_source" class="label"/>
</panel>)";

constexpr const char* kBenchComponentPanel = "<panel><control id='list' class='listbox'/></panel>";

constexpr const char* kListPanel =
    "<panel><control id='bench' class='component' library='orvo_host_bench_component'>"
    "<param name='instance' value='rtr_main'/></control></panel>";

component_path benchComponents() {
    std::vector<std::filesystem::path> folders;
    for (const char* library :
         {ORVO_MATRIXPANEL, ORVO_TAKE, ORVO_CROSSPOINT_BUTTON, ORVO_HOST_BENCH_COMPONENT}) {
        folders.push_back(std::filesystem::path(library).parent_path());
    }
    return component_path(std::move(folders));
}

// Panel files of every component here, in a folder of their own that is the panel root.
struct panel_folder {
    panel_folder() {
        folder.write("matrixPanel/main.orvo_ui", xyMainPanel());
        folder.write("crosspoint_button/default.orvo_ui", kDestButtonPanel);
        folder.write("take/p1.orvo_ui", kTakePanel);
        folder.write("orvo_host_bench_component/list.orvo_ui", kBenchComponentPanel);
        folder.write("list.orvo_ui", kListPanel);
        folder.write("routing.orvo_ui", kRoutingPanel);
        folder.write("xy_demo.orvo_ui", xyPanel("rtr_main"));
    }
    void write(const std::string& name, const std::string& xml) const { folder.write(name, xml); }

    test_folder folder;
};

// A panel host on the facility of system folder systemFolder (QD_ROOT and QD_SYSTEM must name it
// while it lives), with a virtual clock, as orvo-host --headless runs.
class running_host final {
public:
    running_host(const std::filesystem::path& systemFolder, const panel_folder& panels)
        : m_devices(systemFolder.string()),
          m_host(m_devices, m_clock, panel_root(panels.folder.path()), benchComponents()) {}

    // Shows the panel and lets the components' start timers run. Returns the panel host's
    // debug lines meanwhile (a refused file, a control a component names and the file lacks):
    // empty when everything loaded.
    std::vector<std::string> show(const std::string& name) {
        debug_capture capture;
        std::vector<std::string> problems;
        if (!m_host.showMainPanel(name)) problems.push_back("cannot show " + name);
        m_host.advance(200);
        for (const std::string& line : capture.lines()) {
            if (line.starts_with("panel_host::")) problems.push_back(line);
        }
        return problems;
    }

    panel_host& host() { return m_host; }
    operator_actions& actions() { return m_actions; }
    facility& devices() { return m_devices; }

private:
    facility m_devices;
    host_clock m_clock{host_clock::kind::virtual_time};
    panel_host m_host;
    operator_actions m_actions{m_host, m_devices};
};

// The demo facility, as QD_ROOT=demo/config QD_SYSTEM=demo names it.
struct demo_facility {
    scoped_env root{"QD_ROOT", ORVO_DEMO_CONFIG};
    scoped_env system{"QD_SYSTEM", "demo"};
    panel_folder panels;
    running_host running{std::filesystem::path(ORVO_DEMO_CONFIG) / "demo/config/system", panels};
};

// Stops the benchmark when setting up found a problem; true when it may go on.
bool loaded(benchmark::State& state, const std::vector<std::string>& problems) {
    if (problems.empty()) return true;
    state.SkipWithError(problems.front().c_str());
    return false;
}

bool answered(benchmark::State& state, const action_result& answer, const std::string& expected) {
    const std::string& got = answer.ok() ? answer.value() : answer.error();
    if (answer.ok() && got == expected) return true;
    state.SkipWithError(("expected \"" + expected + "\", got \"" + got + "\"").c_str());
    return false;
}

constexpr int kBurst = 4096;

// TP 'add=...' '1' 'list' from a component to a list box on its panel, a burst of 4096 rows (the
// list emptied first) per parent text.
void hostListAdd(benchmark::State& state) {
    demo_facility demo;
    if (!loaded(state, demo.running.show("list.orvo_ui"))) return;
    const std::string expected = "count=" + std::to_string(kBurst);
    const std::string request = "add=" + std::to_string(kBurst);
    for (auto _ : state) {
        if (!answered(state, demo.running.actions().tell("bench", request), expected)) return;
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(hostListAdd)->Unit(benchmark::kMicrosecond);

// RN through the host to the facility: names of rtr_main's sources, 4096 per parent text.
void hostRouterName(benchmark::State& state) {
    demo_facility demo;
    if (!loaded(state, demo.running.show("list.orvo_ui"))) return;
    const std::string expected = "count=" + std::to_string(kBurst);
    const std::string request = "names=" + std::to_string(kBurst);
    for (auto _ : state) {
        if (!answered(state, demo.running.actions().tell("bench", request), expected)) return;
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(hostRouterName)->Unit(benchmark::kMicrosecond);

// One recorded command text as the framework's builder makes it: its words, each quoted or not.
struct built_words {
    std::string verb;
    std::vector<std::pair<std::string, bool>> args;
};

built_words wordsOf(const std::string& text) {
    built_words words;
    const std::optional<host_command> command = parseHostCommand(text);
    if (!command) return words;
    words.verb = command->verb();
    size_t at = text.find(' ');
    for (const std::string_view arg : command->args()) {
        at = text.find_first_not_of(' ', at);
        const bool quoted = text[at] == '\'';
        words.args.emplace_back(arg, quoted);
        at = quoted ? text.find("' ", at + 1 + arg.size()) : text.find(' ', at);
        if (at == std::string::npos)
            at = text.size();
        else if (quoted)
            ++at;
    }
    return words;
}

// The floor of a load's commands: each text built with the framework's command_text, as a
// component builds it, tokenized by the host's parser and recorded in a log, nothing performed.
// Seconds per load, the best of rounds.
double commandFloor(const std::vector<std::string>& texts, int rounds) {
    std::vector<built_words> commands;
    commands.reserve(texts.size());
    for (const std::string& text : texts) commands.push_back(wordsOf(text));
    std::vector<std::string> log;
    log.reserve(texts.size());
    double best = 0;
    for (int round = 0; round < rounds; ++round) {
        log.clear();
        const auto start = std::chrono::steady_clock::now();
        for (const built_words& words : commands) {
            command_text built(words.verb);
            for (const auto& [arg, quoted] : words.args) {
                if (quoted) {
                    built.addQuoted(arg);
                } else {
                    built.addWord(arg);
                }
            }
            const std::optional<host_command> command = parseHostCommand(built.text());
            benchmark::DoNotOptimize(command);
            log.push_back(built.text());
        }
        benchmark::ClobberMemory();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (round == 0 || seconds < best) best = seconds;
    }
    // Built as they were sent.
    for (size_t i = 0; i < texts.size(); ++i) {
        if (log[i] != texts[i]) return 0;
    }
    return best;
}

// Choosing the router again refills both lists: a name read and a row added per used port.
// Counters: the commands of one load, the allocations each costs, the floor of those commands
// and the load's time as a multiple of it.
void chooseRouterLoop(benchmark::State& state, running_host& running) {
    const action_result before = running.actions().get("xy/sources", "count");
    if (!before.ok()) {
        state.SkipWithError(before.error().c_str());
        return;
    }
    double best = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const action_result pressed = running.actions().press("xy/router_1");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (best == 0 || seconds < best) best = seconds;
        if (!pressed.ok()) {
            state.SkipWithError(pressed.error().c_str());
            return;
        }
    }
    // The lists hold the same rows after every load.
    if (!answered(state, running.actions().get("xy/sources", "count"), before.value())) return;
    state.counters["sources"] = std::stod(before.value().substr(before.value().find('=') + 1));
    // The commands of one load, recorded apart so the recording costs the timed loads nothing,
    // and the allocations of one load without the recording.
    std::vector<std::string> texts;
    const uint64_t observer = running.host().addCommandObserver(
        [&texts](const std::string& text) { texts.push_back(text); });
    const bool recorded = running.actions().press("xy/router_1").ok();
    running.host().removeCommandObserver(observer);
    const size_t allocationsBefore = t_allocations;
    const bool counted = running.actions().press("xy/router_1").ok();
    if (!recorded || !counted) {
        state.SkipWithError("the router button refused a press");
        return;
    }
    const size_t allocations = t_allocations - allocationsBefore;
    const double commands = static_cast<double>(texts.size());
    state.counters["commands"] = commands;
    state.counters["allocs_per_command"] = static_cast<double>(allocations) / commands;
    // Best against best, so that a pause of the machine in either does not move the ratio.
    const double floor = commandFloor(texts, 20);
    if (floor == 0) {
        state.SkipWithError("the floor does not build the texts the load sent");
        return;
    }
    state.counters["best_ms"] = best * 1e3;
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["floor_ratio"] = best / floor;
}

// The XY panel on the demo facility's rtr_main, 4096 x 4096.
void hostXyDemoRouter(benchmark::State& state) {
    demo_facility demo;
    if (!loaded(state, demo.running.show("xy_demo.orvo_ui"))) return;
    chooseRouterLoop(state, demo.running);
}
BENCHMARK(hostXyDemoRouter)->Unit(benchmark::kMillisecond);

// The whole XY panel load on the demo facility: its panel file read, the component created,
// handed router_list=rtr_main, and both lists filled.
void hostXyDemoShow(benchmark::State& state) {
    demo_facility demo;
    if (!loaded(state, demo.running.show("xy_demo.orvo_ui"))) return;
    panel_host& host = demo.running.host();
    operator_actions& actions = demo.running.actions();
    const action_result before = actions.get("xy/sources", "count");
    if (!before.ok()) {
        state.SkipWithError(before.error().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        host.close();
        state.ResumeTiming();
        if (!host.showMainPanel("xy_demo.orvo_ui")) {
            state.SkipWithError("cannot show xy_demo.orvo_ui");
            return;
        }
        host.settle();
    }
    answered(state, actions.get("xy/sources", "count"), before.value());
}
BENCHMARK(hostXyDemoShow)->Unit(benchmark::kMillisecond);

// Value in decimal, zeros in front up to width digits, as the device files name things.
std::string padded(int value, size_t width) {
    const std::string digits = std::to_string(value);
    return std::string(width - std::min(width, digits.size()), '0') + digits;
}

// A router of ports x ports in a system folder of its own, named as the demo names its ports:
// every 16th port unused, the rest with button, soft and hardware names.
void writeRouter(const test_system_folder& system, int device, int ports) {
    const std::string file = "dev_" + padded(device, 3);
    std::string ini = "[Database]\n";
    for (int database = 0; database <= 5; ++database) {
        ini += "DatabaseSize_" + std::to_string(database) + "=" + std::to_string(ports) + "\n";
        const std::string side = database % 2 == 0 ? "IN" : "OUT";
        std::string names = "[Database_" + std::to_string(database) + "]\n";
        for (int index = 1; index <= ports; ++index) {
            const std::string key = padded(index, 4);
            const bool unused = index % 16 == 0;
            names += key + "=" + (unused ? "N_U_" + side + "_" + key : "PORT " + side + " " + key) +
                     "\n";
        }
        system.write(file + ".db" + padded(database, 4), names);
    }
    system.write(file + ".ini", ini);
}

constexpr int kSizedRouters[] = {1024, 2048, 4096, 16384};

struct sized_routers {
    sized_routers() {
        std::string instances = "<instances>";
        int device = 61;
        for (const int ports : kSizedRouters) {
            const std::string name = "rtr_" + std::to_string(ports);
            instances += "<instance id='" + name + "' type='Router' alt_id='R" +
                         std::to_string(ports) + "' device='" + std::to_string(device) +
                         "' offset='0'/>";
            writeRouter(system, device, ports);
            panels.write("xy_" + std::to_string(ports) + ".orvo_ui", xyPanel(name));
            ++device;
        }
        system.write("instances.xml", instances + "</instances>");
    }

    test_system_folder system;
    panel_folder panels;
};

// The XY panel on routers of 1024 to 16384 ports: the load must grow linearly.
void hostXyRouterPorts(benchmark::State& state) {
    const int ports = static_cast<int>(state.range(0));
    sized_routers routers;
    running_host running(routers.system.root() / "sys/config/system", routers.panels);
    if (!loaded(state, running.show("xy_" + std::to_string(ports) + ".orvo_ui"))) return;
    chooseRouterLoop(state, running);
    state.SetComplexityN(ports);
}
BENCHMARK(hostXyRouterPorts)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Arg(16384)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The routing panel with destination 1 selected, ready for takes.
bool readyToTake(benchmark::State& state, running_host& running) {
    if (!loaded(state, running.show("routing.orvo_ui"))) return false;
    for (const char* path : {"src1", "dest1/btnDest"}) {
        const action_result pressed = running.actions().press(path);
        if (!pressed.ok()) {
            state.SkipWithError(pressed.error().c_str());
            return false;
        }
    }
    return true;
}

std::string tallyOf(running_host& running, int source) {
    return "text=" + running.devices().name(kDemoRouter, 0, source).value_or("");
}

// From the take press to the tally: take's event, the wire to the selected destination button,
// its RC, the router's revertive and the tally's TP. The source alternates (pressed untimed),
// so every take changes the crosspoint.
void hostTakeToTally(benchmark::State& state) {
    demo_facility demo;
    if (!readyToTake(state, demo.running)) return;
    operator_actions& actions = demo.running.actions();
    const std::string tallies[] = {tallyOf(demo.running, 1), tallyOf(demo.running, 2)};
    int source = 1;
    for (auto _ : state) {
        source = 3 - source;
        const action_result picked = actions.press(source == 1 ? "src1" : "src2");
        const auto start = std::chrono::steady_clock::now();
        const action_result taken = actions.press("take/take");
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!picked.ok() || !taken.ok()) {
            state.SkipWithError((picked.ok() ? taken : picked).error().c_str());
            return;
        }
        if (!answered(state, actions.get("dest1/lblTally", "text"), tallies[source - 1])) return;
    }
}
BENCHMARK(hostTakeToTally)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The counters of takes that went over a network, beside their floor measured in the same run:
// the network's own round trip (counter roundTripName) plus the in-process take; ratio is the
// mean take over that floor.
void reportAgainstFloor(benchmark::State& state, double takenSeconds, const char* roundTripName,
                        double roundTripMicros, double inProcessMicros) {
    state.counters[roundTripName] = roundTripMicros;
    state.counters["in_process_take_us"] = inProcessMicros;
    state.counters["floor_us"] = roundTripMicros + inProcessMicros;
    if (state.iterations() > 0) {
        const double takeMicros = takenSeconds * 1e6 / static_cast<double>(state.iterations());
        state.counters["ratio"] = takeMicros / (roundTripMicros + inProcessMicros);
    }
}

// Times the takes of a benchmark on from's routing panel, source 1 and 2 in turn onto its first
// destination, each until to's tally shows it (waitUntil runs what must run meanwhile until done
// holds or it gives up); the seconds they took in all, or negative, the benchmark stopped with
// failure, once one did not reach it.
double timeTakesAcross(benchmark::State& state, running_host& from, running_host& to,
                       const std::function<bool(const std::function<bool()>&)>& waitUntil,
                       const char* failure) {
    operator_actions& actions = from.actions();
    const std::string tallies[] = {tallyOf(to, 1), tallyOf(to, 2)};
    int source = 1;
    double takenSeconds = 0;
    for (auto _ : state) {
        source = 3 - source;
        const action_result picked = actions.press(source == 1 ? "src1" : "src2");
        const auto start = std::chrono::steady_clock::now();
        const action_result taken = actions.press("take/take");
        const bool shown = waitUntil([&] {
            const action_result tally = to.actions().get("dest1/lblTally", "text");
            return tally.ok() && tally.value() == tallies[source - 1];
        });
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        takenSeconds += seconds;
        state.SetIterationTime(seconds);
        if (!picked.ok() || !taken.ok() || !shown) {
            state.SkipWithError(failure);
            return -1;
        }
    }
    return takenSeconds;
}

// The mean of 200 takes on the demo's routing panel in process, in microseconds (the floor's
// share of the take itself); negative, the benchmark stopped, when a take did not take.
double inProcessTakeMicros(benchmark::State& state) {
    demo_facility plain;
    if (!readyToTake(state, plain.running)) return -1;
    constexpr int kTakes = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < kTakes; ++n) {
        const bool picked = plain.running.actions().press(n % 2 == 0 ? "src2" : "src1").ok();
        if (!picked || !plain.running.actions().press("take/take").ok()) {
            state.SkipWithError("the take did not take in process");
            return -1;
        }
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
               .count() /
           kTakes;
}

// The same take with rtr_main's owner a simulated hub of 288 x 288 on loopback (the take goes
// out as a routing block, the tally follows the hub's update), beside the floor measured in the
// same run: a raw TCP round trip plus the in-process take. ratio is the take over that floor.
// The round trip is taken before and after the takes and averaged: on a shared machine one
// sample of it alone swings by half.
void hostTakeToTallyThroughVideohub(benchmark::State& state) {
    const double inProcessMicros = inProcessTakeMicros(state);
    if (inProcessMicros < 0) return;
    const double tcpBeforeMicros = tcpRoundTripMicros(2000);
    videohub_simulator_settings settings;
    settings.model.inputs = 288;
    settings.model.outputs = 288;
    videohub_simulator hub(settings);
    const result<uint16_t> port = hub.listen("127.0.0.1", 0);
    if (!port.ok() || tcpBeforeMicros < 0) {
        state.SkipWithError("no loopback here");
        return;
    }
    demo_facility demo;
    videohub_device router(demo.running.devices(), kDemoRouter, 14, "127.0.0.1", port.value());
    router.start();
    const auto pumpUntil = [&](const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        MSG message;
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
            demo.running.host().settle();
        }
        return done();
    };
    if (!pumpUntil([&] { return demo.running.devices().inSync(kDemoRouter); })) {
        state.SkipWithError("the hub's dump did not come");
        return;
    }
    if (!readyToTake(state, demo.running)) return;
    const double takenSeconds = timeTakesAcross(state, demo.running, demo.running, pumpUntil,
                                                "the take did not reach the tally");
    if (takenSeconds < 0) return;
    const double tcpAfterMicros = tcpRoundTripMicros(2000);
    const double tcpMicros =
        tcpAfterMicros < 0 ? tcpBeforeMicros : (tcpBeforeMicros + tcpAfterMicros) / 2;
    reportAgainstFloor(state, takenSeconds, "tcp_round_trip_us", tcpMicros, inProcessMicros);
}
BENCHMARK(hostTakeToTallyThroughVideohub)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The take on host 1 to the tally on host 2 of a shared facility: two panel hosts in this process,
// each the viewer of the demo's devices over its own connection to a real mosquitto, and their
// owner on a third; the take goes to the owner as a command and the tally on host 2 follows the
// crosspoint the owner publishes. Beside the floor measured in the same run: the broker's own
// round trip (a publish to a subscriber that publishes it back) plus the in-process take. ratio
// is the take over that floor.
void hostTakeToTallyThroughBroker(benchmark::State& state) {
    const double inProcessMicros = inProcessTakeMicros(state);
    if (inProcessMicros < 0) return;
    const test_folder folder;
    const test_broker broker(folder.path(), 2);
    const double brokerMicros = brokerRoundTripMicros(broker, 1000);
    if (brokerMicros < 0) {
        state.SkipWithError("no round trip through the broker");
        return;
    }
    rig_owner owner(broker,
                    (std::filesystem::path(ORVO_DEMO_CONFIG) / "demo/config/system").string());
    demo_facility one;
    demo_facility two;
    rig_viewer viewerOne(broker, one.running.devices(), 1);
    rig_viewer viewerTwo(broker, two.running.devices(), 2);
    const auto pump = [&] {
        owner.pump();
        viewerOne.pump();
        viewerTwo.pump();
        one.running.host().settle();
        two.running.host().settle();
    };
    if (!owner.start() || !viewerOne.start() || !viewerTwo.start() ||
        !pumpUntil(pump, [&] { return !viewerOne.resyncing() && !viewerTwo.resyncing(); })) {
        state.SkipWithError("the viewers did not come into sync");
        return;
    }
    // The names published at the connect come after the crosspoints; the takes wait for them.
    settle([&] { return owner.pump() + viewerOne.pump() + viewerTwo.pump(); });
    if (!readyToTake(state, one.running) || !readyToTake(state, two.running)) return;
    const double takenSeconds = timeTakesAcross(
        state, one.running, two.running,
        [&](const std::function<bool()>& done) { return pumpUntil(pump, done); },
        "the take did not reach host 2's tally");
    if (takenSeconds < 0) return;
    reportAgainstFloor(state, takenSeconds, "broker_round_trip_us", brokerMicros, inProcessMicros);
}
BENCHMARK(hostTakeToTallyThroughBroker)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One whole routing cycle as the operator does it: a source, the destination, take, to the tally.
void hostRoutingCycle(benchmark::State& state) {
    demo_facility demo;
    if (!readyToTake(state, demo.running)) return;
    operator_actions& actions = demo.running.actions();
    int source = 1;
    for (auto _ : state) {
        source = 3 - source;
        for (const char* path : {source == 1 ? "src1" : "src2", "dest1/btnDest", "take/take"}) {
            const action_result pressed = actions.press(path);
            if (!pressed.ok()) {
                state.SkipWithError(pressed.error().c_str());
                return;
            }
        }
    }
    answered(state, actions.get("dest1/lblTally", "text"), tallyOf(demo.running, source));
}
BENCHMARK(hostRoutingCycle)->Unit(benchmark::kMicrosecond);

}  // namespace
