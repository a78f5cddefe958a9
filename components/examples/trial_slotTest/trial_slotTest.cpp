#include "components/examples/trial_slotTest/trial_slotTest.h"

#include "framework/event_text.h"

namespace {

constexpr const char kPanel[] = "1";
constexpr const char kResult[] = "result";

}  // namespace

trial_slotTest::trial_slotTest(orvo_host* host, const char* data, const orvo_string& panelFile)
    : orvo_script_helper(host, data) {
    panelShow(kPanel, panelFile);
}

int trial_slotTest::clippedSetting(const char* name, const orvo_string& value, int lowest,
                                   int highest) {
    const int number = value.toInt();
    const int clipped = number < lowest ? lowest : number > highest ? highest : number;
    if (clipped != number) {
        logLine(orvo_string("%1 %2 clipped to %3").arg(name).arg(number).arg(clipped));
    }
    return clipped;
}

void trial_slotTest::logLine(const orvo_string& text) {
    hostNotify(event_text("log").setValue(text).text());
}

void trial_slotTest::showSuccess(const orvo_string& text) {
    hostNotify(event_text("result").setValue("ok").text());
    textPut("text", text, kPanel, kResult);
    textPut("colour.background", "darkgreen", kPanel, kResult);
    textPut("colour.text", "white", kPanel, kResult);
}

void trial_slotTest::showFailure() {
    hostNotify(event_text("result").setValue("fail").text());
    textPut("text", "FAIL", kPanel, kResult);
    textPut("colour.background", "red", kPanel, kResult);
    textPut("colour.text", "white", kPanel, kResult);
}

void trial_slotTest::clearResult(const orvo_string& text) {
    textPut("text", text, kPanel, kResult);
    textPut("colour.background", "", kPanel, kResult);
    textPut("colour.text", "", kPanel, kResult);
}

void trial_slotTest::buttonCallback(buttonNotify* notify) {
    if (notify->panel() == kPanel && notify->id() == "go") {
        stop();
        reset();
        start();
    }
}

void trial_slotTest::revertiveCallback(revertiveNotify* notify) {
    if (!m_running) {
        logLine("revertive received when test not running");
        showFailure();
        return;
    }
    runRevertive(notify);
}

void trial_slotTest::runCommand(const orvo_string& command, const orvo_string& value) {
    if (command == "instance") {
        reset();
        takeInstance(value);
    } else if (command == "go") {
        start();
    } else if (command == "stop") {
        stop();
    } else if (command == "reset") {
        reset();
    }
}

bool trial_slotTest::refusedWhileRunning() {
    if (!m_running) return false;
    logLine("Already running");
    return true;
}

bool trial_slotTest::refusedWithoutDevice() {
    if (m_device != 0) return false;
    logLine("No instance set");
    showFailure();
    return true;
}

void trial_slotTest::takeInstance(const orvo_string& instance) {
    m_instance = instance;
    if (!resolveInstance(instance, &m_device, nullptr)) m_device = 0;
}
