// Performs each line of the input through orvo-host's headless line interpreter
// (headless_session::perform), on a panel host showing a small fixed panel: plain controls of
// every class, wires between them, and the take button as a real child component, on a router
// and its lock infodriver. Each run starts from a fresh facility, clock and host, so runs do not
// depend on each other. Every line must answer as the session promises: nothing for a blank or
// comment line, else exactly one line ("ok", a value, or "error: ..."; "ok" or an error for
// every verb but get), and for dump a line per shown control and then "ok"; no answer holds a
// carriage return, and with log on every logged command is one line "> TEXT". With ORVO_FUZZ_TRACE
// set, each line, the commands it logged and its answer are written to standard error.
#include <stdlib.h>  // for setenv

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "facility/devices/facility.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_folder.h"
#include "host/core/component_library.h"
#include "host/panel/component_path.h"
#include "host/panel/headless_session.h"
#include "host/panel/panel_host.h"
#include "host/panel/panel_root.h"
#include "platform/win32/host_clock.h"

namespace {

// Longer inputs add little but time.
constexpr std::size_t kMaxLines = 128;

constexpr const char* kMainPanel =
    "<panel width=\"800\" height=\"400\">\n"
    "  <control id=\"src1\" class=\"button\" text=\"CAM|1\" source=\"1\"/>\n"
    "  <control id=\"src2\" class=\"button\" text=\"CAM|2\" source=\"2\" press_release=\"true\"/>\n"
    "  <control id=\"dest4\" class=\"button\" text=\"MON 4\" dest=\"4\"/>\n"
    "  <control id=\"off\" class=\"button\" enabled=\"false\"/>\n"
    "  <control id=\"hidden\" class=\"label\" shown=\"false\"/>\n"
    "  <control id=\"status\" class=\"label\" text=\"ready\"/>\n"
    "  <control id=\"list\" class=\"listbox\"/>\n"
    "  <control id=\"keys\" class=\"keyboard\" numpadValidation=\"Length\" minLength=\"1\"\n"
    "           maxLength=\"8\"/>\n"
    "  <control id=\"bar\" class=\"progress\" left=\"0\" right=\"100\"/>\n"
    "  <control id=\"take\" class=\"component\" library=\"take\">\n"
    "    <param name=\"instance\" value=\"rtr_main\"/>\n"
    "    <param name=\"lock_instance\" value=\"rtr_main_lock\"/>\n"
    "  </control>\n"
    "  <wire from=\"src*\" event=\"button\" send=\"take\" text=\"source={from.source}\"/>\n"
    "  <wire from=\"src*\" event=\"button\" send=\"list\" text=\"add={from.text}\"/>\n"
    "  <wire from=\"src*\" event=\"button\" send=\"src*\" others=\"true\" "
    "text=\"statesheet=off\"/>\n"
    "  <wire from=\"dest*\" event=\"button\" mark=\"dest\" send=\"take\" "
    "text=\"dest={from.dest}\"/>\n"
    "  <wire from=\"keys\" event=\"text\" send=\"status\" text=\"text={value}\"/>\n"
    "  <wire from=\"list\" event=\"selection\" send=\"status\" text=\"{event} {sub0}\"/>\n"
    "  <wire from=\"take\" send=\"status\" text=\"{command}.{sub0}={value}\"/>\n"
    "  <wire from=\"take\" event=\"take\" send=\"@dest\" text=\"take={value}\"/>\n"
    "</panel>\n";

constexpr const char* kTakePanel =
    "<panel width=\"180\" height=\"160\">\n"
    "  <control id=\"preset_source\" class=\"label\" text=\"Source|-\"/>\n"
    "  <control id=\"source\" class=\"label\" stylesheet=\"source_deselected\"/>\n"
    "  <control id=\"preset_dest\" class=\"label\" text=\"Dest|-\"/>\n"
    "  <control id=\"dest\" class=\"label\" stylesheet=\"dest_deselected\"/>\n"
    "  <control id=\"take\" class=\"button\" text=\"TAKE\" statesheet=\"take\"/>\n"
    "  <control id=\"undo\" class=\"button\" text=\"UNDO\" statesheet=\"undo\"/>\n"
    "</panel>\n";

// A router (8 sources, 4 destinations, named) and its lock infodriver, which has no databases.
struct fuzz_environment {
    scratch_folder folder;
    std::filesystem::path configFolder = folder.path() / "sys" / "config" / "system";
    // Held for the whole process: libFuzzer keeps the coverage counters of each module it saw,
    // so the module must stay where it was loaded while every run's host loads it again.
    component_library take{ORVO_TAKE};

    fuzz_environment() {
        const std::string system = "sys/config/system/";
        folder.write(system + "instances.xml",
                     "<instances>\n"
                     "  <instance id=\"rtr_main\" type=\"router\" device=\"12\" offset=\"0\"/>\n"
                     "  <instance id=\"rtr_main_lock\" type=\"infodriver\" device=\"14\"/>\n"
                     "</instances>\n");
        folder.write(system + "dev_012.ini", "[Database]\nDatabaseSize_0=8\nDatabaseSize_1=4\n");
        folder.write(system + "dev_012.db0000",
                     "[Database_0]\n0001=CAM 1\n0002=CAM 2\n0003=VT 1\n0008=LAST\n");
        folder.write(system + "dev_012.db0001", "[Database_1]\n0001=MON 1\n0004=REC 1\n");
        folder.write(system + "dev_014.ini", "[Database]\n");
        folder.write("panels/main.orvo_ui", kMainPanel);
        folder.write("panels/take/p1.orvo_ui", kTakePanel);
        const std::string root = folder.path().string();
        setenv("QD_ROOT", root.c_str(), 1);
        setenv("QD_SYSTEM", "sys", 1);
        setenv("ORVO_DRIVES", (root + "/drives").c_str(), 1);
        setenv("WINDIR", (root + "/windows").c_str(), 1);
        if (!take.isLoaded()) {
            fuzzFailure("cannot load " + std::string(ORVO_TAKE) + ": " + take.error());
        }
    }
};

fuzz_environment* environment = nullptr;

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (true) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool isBlankOrComment(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t start = line.find_first_not_of(" \t");
    return start == std::string_view::npos || line[start] == '#';
}

std::string_view verbOf(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t");
    const std::size_t end = line.find_first_of(" \t\r", start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

void checkAnswer(std::string_view line, const std::string& answer, const panel_host& host) {
    const std::string what = "\"" + printable(line) + "\" answers \"" + printable(answer) + "\"";
    if (isBlankOrComment(line)) {
        if (!answer.empty()) fuzzFailure("a blank or comment line answers: " + what);
        return;
    }
    if (answer.empty()) fuzzFailure("a line answers nothing: " + what);
    if (answer.find('\r') != std::string::npos) fuzzFailure("an answer holds a CR: " + what);
    const std::string_view verb = verbOf(line);
    if (verb == "dump" && answer.ends_with("ok") && !answer.starts_with("error: ")) {
        const std::vector<std::string_view> lines = linesOf(answer);
        if (lines.back() != "ok" || lines.size() != headless_session::dump(host).size() + 1) {
            fuzzFailure("a dump is not a line per shown control and ok: " + what);
        }
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].empty() || lines[i] == "ok") fuzzFailure("a dump line is empty: " + what);
        }
        return;
    }
    if (answer.find('\n') != std::string::npos) fuzzFailure("an answer of two lines: " + what);
    if (verb != "get" && answer != "ok" && !answer.starts_with("error: ")) {
        fuzzFailure("an answer other than ok or an error: " + what);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    environment = new fuzz_environment;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string_view> lines = linesOf(inputText(data, size));
    if (lines.size() > kMaxLines) lines.resize(kMaxLines);

    facility devices(environment->configFolder.string());
    host_clock clock(host_clock::kind::virtual_time);
    panel_host host(devices, clock, panel_root(environment->folder.path() / "panels"),
                    component_path({std::filesystem::path(ORVO_TAKE).parent_path()}));
    fuzzCheck(host.showMainPanel("main.orvo_ui"), "the fixed panel is not shown");
    fuzzCheck(host.componentCount() == 1, "the take button is not created");
    std::vector<std::string> logged;
    // ORVO_FUZZ_TRACE set: each line, what it logged and its answer go to standard error.
    static const bool trace = std::getenv("ORVO_FUZZ_TRACE") != nullptr;
    {
        headless_session session(host, devices,
                                 [&logged](const std::string& text) { logged.push_back(text); });
        for (const std::string_view line : lines) {
            logged.clear();
            const std::string answer = session.perform(line);
            if (trace) {
                std::fprintf(stderr, "%s\n", printable(line).c_str());
                for (const std::string& text : logged) std::fprintf(stderr, "%s\n", text.c_str());
                std::fprintf(stderr, "%s\n", answer.c_str());
            }
            checkAnswer(line, answer, host);
            for (const std::string& text : logged) {
                if (!text.starts_with("> ") || text.find_first_of("\r\n") != std::string::npos) {
                    fuzzFailure("a logged command is not one line \"> TEXT\": \"" +
                                printable(text) + "\"");
                }
            }
        }
    }
    host.close();
    return 0;
}
