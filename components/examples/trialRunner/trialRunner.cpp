#include "components/examples/trialRunner/trialRunner.h"

#include "framework/settings_text.h"

namespace {

constexpr const char kPanel[] = "1";

}  // namespace

trialRunner::trialRunner(orvo_host* host, const char* data)
    : orvo_script_helper(host, data),
      m_log(std::make_unique<orvo_disklog>("trialRunner", orvo_disklog::kModeSingle)) {
    m_log->write("/*******************\\");
    m_log->write("| Trial Runner Started |");
    m_log->write("\\*******************/");
}

trialRunner::~trialRunner() {
    m_log->write("/--------------------\\");
    m_log->write("| Trial Runner Shutdown |");
    m_log->write("\\--------------------/");
    m_log.reset();
}

void trialRunner::buttonCallback(buttonNotify* notify) {
    const orvo_string id = notify->id();
    if (notify->panel() == kPanel && id == "go") {
        m_running = true;
        orvo_string name;
        textGet("text", kPanel, "testName", name);
        m_log->write(("Running test: " + name.str()).c_str());
        startNext();
        return;
    }
    if (notify->panel() == kPanel && id == "reset") {
        m_log->write("Reset");
        resetAll();
        return;
    }
    if (notify->panel() == kPanel && id == "stop") {
        m_log->write("Stop");
        m_running = false;
        return;
    }
    const orvo_string command = notify->command();
    const orvo_string value = notify->value();
    if (command == "result") {
        m_log->write(("\tResult:" + id.str()).c_str(), value.c_str());
        if (m_running) startNext();
    } else if (command == "log") {
        m_log->write(("\t" + id.str()).c_str(), value.c_str());
        textPut("add", id + " " + value, kPanel, "log");
    }
}

void trialRunner::revertiveCallback(revertiveNotify*) {}

orvo_string trialRunner::parentCallback(parentNotify* notify) {
    const orvo_string command = notify->command();
    const orvo_string value = notify->value();
    if (command == "return") {
        if (value == "all") return settings_text().add("panel", m_panelName).text();
        return "";
    }
    if (command == "panel") {
        m_panelName = value;
        panelDestroy(kPanel);
        panelShow(kPanel, m_panelName);
        resetAll();
    }
    return "";
}

void trialRunner::timerCallback(int id) { timerStop(id); }

void trialRunner::resetAll() {
    // Before the first run there is no test to stop.
    if (!m_currentTest.isEmpty()) textPut("stop", kPanel, m_currentTest);
    m_queue.clear();
    for (const orvo_string& id : matchControlIds(kPanel, "test_")) {
        m_queue.push_back(id);
        textPut("reset", kPanel, id);
    }
}

void trialRunner::startNext() {
    if (m_queue.empty()) return;
    m_currentTest = m_queue.front();
    m_queue.pop_front();
    orvo_string description;
    textGet("description", kPanel, m_currentTest, description);
    m_log->write("Starting test", m_currentTest.c_str(), description.c_str());
    textPut("go", kPanel, m_currentTest);
}

ORVO_EXPORT_COMPONENT(trialRunner)
