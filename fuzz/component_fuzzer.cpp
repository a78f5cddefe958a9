// Loads one of the component libraries, chosen by the input, on a host whose answers come from
// the input, and drives it as a panel host does: parent texts, button events, revertives,
// database changes, timers and raw values. Every text the host hands out must be released exactly
// once, and AS, which the component sends when it is deleted, must be the last command.
//
// Input: lines. The first is "<component> [<data>]" (crosspoint_button, take, ...; data is the
// panel folder). Each further line is one step:
//   P <text>                        parent text; its answer is released with code 5
//   B <panel> <id> [<event>]        button event ("B 1 btnDest button=released")
//   R <device> <index> <info> [<sInfo>]      revertive
//   D <device> <database> <index> [<sInfo>]  database change
//   T [<id>]                        fires that timer, or every one, if the component started it
//   X <number>                      raw value
//   C <code>                        dispatch with a null record and any code
//   A <verb> <text>                 next answer to verb: a text for SD, RN, TG, XI and CC, a
//                                   number for the rest; each is given once, and the last one
//                                   again until another is queued
//   N <verb>                        next answer to verb is null (0)
//   F <name> <text>                 writes text ("\n" for a line end) to that file of the system
//                                   folder; every file is put back after the run
//   Z                               (among the first A, N and F steps) creates the component with
//                                   a null host, as the framework allows
// With ORVO_FUZZ_TRACE set, every command the component sends is written to standard error.
#include <stdlib.h>  // for setenv

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_folder.h"
#include "host/core/command_interpreter.h"
#include "host/core/component_instance.h"
#include "host/core/component_library.h"
#include "orvo/orvo_host_abi.h"
#include "platform/win32/debug_output.h"

namespace {

struct component_entry {
    const char* name;
    const char* path;
};

constexpr component_entry kComponents[] = {
    {"crosspoint_button", ORVO_CROSSPOINT_BUTTON},
    {"take", ORVO_TAKE},
    {"matrixPanel", ORVO_MATRIXPANEL},
    {"pathStrip", ORVO_PATHSTRIP},
    {"matrixRoster", ORVO_MATRIXROSTER},
    {"usage_probe", ORVO_USAGE_PROBE},
    {"mapping", ORVO_MAPPING},
    {"clone_apply", ORVO_CLONE_APPLY},
    {"viewerTrack", ORVO_VIEWERTRACK},
    {"sound_roster", ORVO_SOUND_ROSTER},
    {"sound_guard", ORVO_SOUND_GUARD},
    {"unitState", ORVO_UNITSTATE},
    {"stationWatch", ORVO_STATIONWATCH},
    {"page", ORVO_PAGE},
    {"meshHealth", ORVO_MESHHEALTH},
    {"vekLimits", ORVO_VEKLIMITS},
    {"defect_rig", ORVO_DEFECT_RIG},
    {"autoTemplate", ORVO_AUTOTEMPLATE},
    {"remoteDrive", ORVO_REMOTEDRIVE},
    {"trialRunner", ORVO_TRIALRUNNER},
    {"trial_slotStore", ORVO_TRIAL_SLOTSTORE},
    {"trial_slotStoreMany", ORVO_TRIAL_SLOTSTOREMANY},
    {"trial_slotQuery", ORVO_TRIAL_SLOTQUERY},
    {"dynamicForm", ORVO_DYNAMICFORM},
    {"showcaseLink", ORVO_SHOWCASELINK},
};
constexpr std::size_t kComponentCount = std::size(kComponents);

// Longer inputs add little but time.
constexpr std::size_t kMaxSteps = 256;

constexpr std::string_view kConfigFolder = "sys/config/system/";

// The chain demo's table, beside the system folder: chain 5 in full, chain 6 without keys.
constexpr std::string_view kChainTable =
    "[5]\nDestA=3\nDestB=4\nfirstDeviceA=rtr_main\nsecondDeviceA=rtr_lattice\n"
    "firstDeviceB=rtr_nexus\nsecondDeviceB=it's\ntwoByOne=rtr_main\n[6]\n[05]\nDestA=9\n";

// The system folder every run starts from: configuration sets the components read, and the
// name databases of device 12 (databases 0 to 9, eight entries each).
std::map<std::string, std::string> defaultFiles() {
    std::map<std::string, std::string> files = {
        {"instances.xml",
         "<instances>\n"
         "  <instance id=\"rtr_main\" type=\"router\" alt_id=\"MAIN\" device=\"12\" "
         "offset=\"0\"/>\n"
         "  <instance id=\"rtr_main_lock\" type=\"infodriver\" device=\"40\" offset=\"0\"/>\n"
         "  <instance id=\"rtr_lattice\" type=\"lattice\" alt_id=\"LAT\" device=\"13\"/>\n"
         "  <instance id=\"rtr_nexus\" type=\"router_nexus\" alt_id=\"NEX\" device=\"14\"/>\n"
         "  <instance id=\"mon_composite\" composite=\"yes\">\n"
         "    <member id=\"router\" instance=\"rtr_main\"/>\n"
         "    <member id=\"lock\" instance=\"rtr_main_lock\"/>\n"
         "  </instance>\n"
         "</instances>\n"},
        {"object_settings.xml",
         "<object_settings>\n"
         "  <object id=\"PathStrip\">\n"
         "    <setting id=\"Index_001\" value=\"12,13\"/>\n"
         "    <setting id=\"Index_002\" value=\"13,12,14\"/>\n"
         "  </object>\n"
         "  <object id=\"matrixPanel_Rename_Options_rtr_main,rtr_lattice\">\n"
         "    <setting id=\"editSourceSoftName\" value=\"true\"/>\n"
         "    <setting id=\"editHardware/Details\" value=\"details\"/>\n"
         "  </object>\n"
         "  <object id=\"rtr_main\"><setting id=\"5\" value=\"rtr_main\"/></object>\n"
         "</object_settings>\n"},
        {"workstation_settings.xml",
         "<workstation_settings>\n"
         "  <workstation id=\"3\"><setting id=\"ops_position\" value=\"pos1\"/></workstation>\n"
         "</workstation_settings>\n"},
        {"ops_positions.xml",
         "<ops_positions>\n"
         "  <position id=\"pos1\">\n"
         "    <monitor id=\"mon_dest_1\" instance=\"rtr_main\" dest_index=\"5\"/>\n"
         "    <monitor id=\"mon_dest_2\" instance=\"mon_composite\" dest_index=\"6\"/>\n"
         "  </position>\n"
         "</ops_positions>\n"},
        // Read once per library and kept: inputs may not change it, or runs would differ.
        {"workstations.xml",
         "<workstations>\n"
         "  <workstation id=\"1\" name=\"ALPHA\"/>\n"
         "  <workstation id=\"3\" name=\"GAMMA\"/>\n"
         "  <workstation id=\"12\" name=\"DESK, 12\"/>\n"
         "</workstations>\n"},
    };
    for (const int device : {12, 13, 14}) {
        const std::string number = std::to_string(device);
        std::string ini = "[Database]\n";
        for (int database = 0; database <= 9; ++database) {
            const std::string db = std::to_string(database);
            ini += "DatabaseSize_" + db + "=8\n";
            std::string names = "[Database_" + db + "]\n";
            for (int index = 1; index <= 8; ++index) {
                names += "000" + std::to_string(index) + "=";
                // Database 7 holds audio types and 9 legs; the others hold names.
                names += database == 7   ? std::to_string(index % 4) + " type"
                         : database == 9 ? std::string(index % 2 == 0 ? "L" : "R")
                                         : "D" + db + " PORT " + std::to_string(index);
                names += "\n";
            }
            files["dev_0" + number + ".db000" + db] = names;
        }
        files["dev_0" + number + ".ini"] = ini;
    }
    return files;
}

bool isSystemFileName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    if (name == "workstations.xml") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '.' || c == '-';
    });
}

struct fuzz_environment {
    scratch_folder folder;
    std::map<std::string, std::string> files = defaultFiles();
    std::vector<std::unique_ptr<component_library>> libraries;

    fuzz_environment() {
        for (const auto& [name, contents] : files) {
            folder.write(std::string(kConfigFolder) + name, contents);
        }
        const std::string root = folder.path().string();
        setenv("QD_ROOT", root.c_str(), 1);
        setenv("QD_SYSTEM", "sys", 1);
        setenv("QD_WORKSTATION", "3", 1);
        setenv("ORVO_DRIVES", (root + "/drives").c_str(), 1);
        setenv("WINDIR", (root + "/windows").c_str(), 1);
        // The chain table is read when showcaseLink's library is loaded, once, like the
        // workstation names: inputs do not change it.
        folder.write("sys/config/showcaseLink.ini", kChainTable);
        // Loaded once and never unloaded: libFuzzer keeps the coverage counters of each module.
        for (const component_entry& entry : kComponents) {
            libraries.push_back(std::make_unique<component_library>(entry.path));
            if (!libraries.back()->isLoaded()) {
                fuzzFailure("cannot load " + std::string(entry.path) + ": " +
                            libraries.back()->error());
            }
        }
    }

    // Puts back the files a run wrote.
    void restore(const std::set<std::string>& written) const {
        for (const std::string& name : written) {
            const auto original = files.find(name);
            if (original == files.end()) {
                folder.remove(std::string(kConfigFolder) + name);
            } else {
                folder.write(std::string(kConfigFolder) + name, original->second);
            }
        }
    }
};

fuzz_environment* environment = nullptr;

bool isTextVerb(const std::string& verb) {
    return verb == "SD" || verb == "RN" || verb == "TG" || verb == "XI" || verb == "CC";
}

int toInt(std::string_view text) {
    const long long value = std::strtoll(std::string(text).c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

class fuzz_host final : public command_interpreter {
public:
    // A null answer is nullopt.
    void queueAnswer(const std::string& verb, std::optional<std::string> answer) {
        m_answers[verb].push_back(std::move(answer));
    }

    bool isTimerRunning(int id) const { return m_timers.count(id) != 0; }
    std::vector<int> runningTimers() const { return {m_timers.begin(), m_timers.end()}; }

    bool sawStop() const { return m_sawStop; }

protected:
    host_answer perform(const host_command& command) override {
        const std::string verb(command.verb());
        if (verb == "ET") {
            if (command.args().size() >= 2 && command.intArg(1) != 0) {
                m_timers.insert(command.intArg(0));
            } else {
                m_timers.erase(command.intArg(0));
            }
        }
        std::deque<std::optional<std::string>>& queued = m_answers[verb];
        if (!queued.empty()) {
            m_lastAnswers[verb] = queued.front();
            queued.pop_front();
        }
        const auto last = m_lastAnswers.find(verb);
        if (last == m_lastAnswers.end()) {
            const bool isPanelVerb = verb == "PS" || verb == "PP" || verb == "PR" || verb == "PD";
            return isPanelVerb ? host_answer::success(true) : host_answer::none();
        }
        const std::optional<std::string>& answer = last->second;
        if (!answer) return host_answer::none();
        if (isTextVerb(verb)) return host_answer::textAnswer(*answer);
        return host_answer::integer(std::strtoll(answer->c_str(), nullptr, 10));
    }

    void received(std::string_view text) override {
        if (m_trace) std::fprintf(stderr, "host: %s\n", printable(text).c_str());
        if (m_sawStop) fuzzFailure("a command after AS: \"" + printable(text) + "\"");
        const std::optional<host_command> command = parseHostCommand(text);
        if (command && command->verb() == "AS") m_sawStop = true;
    }

    void badRelease(const char* text) override {
        fuzzFailure("a text released twice or never handed out: " +
                    std::to_string(reinterpret_cast<std::uintptr_t>(text)));
    }

private:
    std::map<std::string, std::deque<std::optional<std::string>>> m_answers;
    // The answer each verb last gave, given again until the next one queued.
    std::map<std::string, std::optional<std::string>> m_lastAnswers;
    std::set<int> m_timers;
    bool m_sawStop = false;
    // ORVO_FUZZ_TRACE set: every command goes to standard error, to read what an input does.
    bool m_trace = std::getenv("ORVO_FUZZ_TRACE") != nullptr;
};

// The first word of text and the rest after one blank.
std::pair<std::string_view, std::string_view> firstWord(std::string_view text) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return {text, {}};
    return {text.substr(0, blank), text.substr(blank + 1)};
}

std::string withLineEnds(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            result += '\n';
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

// One run's steps against its host and, once created, its component.
class fuzz_run final {
public:
    explicit fuzz_run(fuzz_host& host) : m_host(host) {}
    ~fuzz_run() { environment->restore(m_written); }
    fuzz_run(const fuzz_run&) = delete;
    fuzz_run& operator=(const fuzz_run&) = delete;

    void setComponent(component_instance* component) { m_component = component; }
    bool isWithoutHost() const { return m_withoutHost; }

    // Answers, files and the null host; true when line was one of them.
    bool prepare(char op, std::string_view rest) {
        if (op == 'Z') {
            m_withoutHost = true;
            return true;
        }
        if (op == 'A' || op == 'N') {
            const auto [verb, answer] = firstWord(rest);
            m_host.queueAnswer(std::string(verb),
                               op == 'A' ? std::optional<std::string>(answer) : std::nullopt);
            return true;
        }
        if (op == 'F') {
            const auto [name, text] = firstWord(rest);
            if (isSystemFileName(name)) {
                environment->folder.write(std::string(kConfigFolder) + std::string(name),
                                          withLineEnds(text));
                m_written.insert(std::string(name));
            }
            return true;
        }
        return false;
    }

    // Any step, once the component exists.
    void step(char op, std::string_view rest) {
        if (prepare(op, rest)) return;
        switch (op) {
            case 'P':
                parent(std::string(rest));
                break;
            case 'B': {
                const auto [panel, afterPanel] = firstWord(rest);
                const auto [id, event] = firstWord(afterPanel);
                button(std::string(panel), std::string(id), std::string(event));
                break;
            }
            case 'R':
            case 'D':
                record(op, rest);
                break;
            case 'T':
                timer(rest);
                break;
            case 'X':
                m_component->extra(toInt(rest));
                break;
            case 'C':
                // Null records and unknown codes: dispatch must turn them away, not follow them.
                m_component->dispatch(nullptr, toInt(rest));
                break;
            default:
                break;
        }
    }

private:
    // The answer is copied whole, so the sanitizer sees an answer that is not a text of its own.
    void parent(const std::string& text) { m_component->parentText(text.c_str()); }

    void button(const std::string& panel, const std::string& id, const std::string& event) {
        m_component->button(panel, id, event);
    }

    void record(char op, std::string_view rest) {
        int numbers[3] = {0, 0, 0};
        for (int& number : numbers) {
            const auto [word, after] = firstWord(rest);
            number = toInt(word);
            rest = after;
        }
        const std::string text(rest);
        if (op == 'R') {
            m_component->revertive(numbers[0], numbers[1], numbers[2], text);
        } else {
            m_component->database(numbers[0], numbers[1], numbers[2], text);
        }
    }

    // Only timers the component started fire, as on a real host.
    void timer(std::string_view rest) {
        const std::vector<int> ids =
            rest.empty() ? m_host.runningTimers() : std::vector<int>{toInt(rest)};
        for (const int id : ids) {
            if (!m_host.isTimerRunning(id)) continue;
            m_component->timer(id);
        }
    }

    fuzz_host& m_host;
    component_instance* m_component = nullptr;
    std::set<std::string> m_written;
    bool m_withoutHost = false;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The instance stops a throw out of the component with one debug line, as the panel host
    // does; here that line is a fault of the component's barrier.
    setDebugOutputHandler([](std::string_view text) {
        if (text.starts_with("component_call: ")) fuzzFailure(std::string(text));
        writeDebugOutputSink(text);
    });
    environment = new fuzz_environment;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = inputText(data, size);
    const std::size_t firstEnd = input.find('\n');
    const auto [name, componentData] = firstWord(input.substr(0, firstEnd));
    input.remove_prefix(firstEnd == std::string_view::npos ? input.size() : firstEnd + 1);
    std::size_t chosen = kComponentCount;
    for (std::size_t i = 0; i < kComponentCount; ++i) {
        if (name == kComponents[i].name) chosen = i;
    }
    if (chosen == kComponentCount) return 0;

    std::vector<std::string_view> steps;
    while (!input.empty() && steps.size() < kMaxSteps) {
        const std::size_t end = input.find('\n');
        steps.push_back(input.substr(0, end));
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    }
    const auto opOf = [](std::string_view line) { return line.empty() ? '\0' : line.front(); };
    const auto restOf = [](std::string_view line) {
        return line.substr(std::min<std::size_t>(2, line.size()));
    };

    fuzz_host host;
    fuzz_run script(host);
    // Answers, files and Z before the first other step are there for the constructor.
    std::size_t next = 0;
    while (next < steps.size() && script.prepare(opOf(steps[next]), restOf(steps[next]))) {
        ++next;
    }
    component_instance component(*environment->libraries[chosen], kComponents[chosen].name, "fuzz");
    if (!component.create(script.isWithoutHost() ? nullptr : &host, std::string(componentData))) {
        fuzzCheck(host.outstandingTexts() == 0, "a component that was not created kept a text");
        return 0;
    }
    script.setComponent(&component);
    for (; next < steps.size(); ++next) script.step(opOf(steps[next]), restOf(steps[next]));
    component.destroy();
    fuzzCheck(host.sawStop() || script.isWithoutHost(),
              "the component sent no AS when it was deleted");
    if (host.outstandingTexts() != 0) {
        fuzzFailure(std::to_string(host.outstandingTexts()) + " text answer(s) never released");
    }
    return 0;
}
