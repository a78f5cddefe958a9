#include "components/status/stationWatch/stationWatch.h"

#include "framework/settings_text.h"
#include "platform/strings/workstation_names.h"
#include "platform/win32/tick_count.h"
#include "protocol/orvo_keywords.h"

namespace {

constexpr int kRefreshTimer = 1;
constexpr int kRefreshMs = 10000;
constexpr int kWarningAgeSeconds = 70;

}  // namespace

stationWatch::stationWatch(orvo_host* host, const char* data) : orvo_script_helper(host, data) {
    panelShow("1", "p1.orvo_ui");
    panelShown("1");
    workstation_names::loadWhenEmpty();
}

void stationWatch::buttonCallback(buttonNotify*) {}

void stationWatch::revertiveCallback(revertiveNotify* notify) {
    const orvo_string text = notify->sInfo();
    if (text == "starting") {
        textPut("text", "Wait...", "1", "1");
        return;
    }
    if (text.isEmpty()) {
        showAlarm();
    } else {
        showOk(text);
    }
}

orvo_string stationWatch::parentCallback(parentNotify* notify) {
    const orvo_string command = notify->command();
    if (command == "workstation") {
        m_workstation = notify->value().toInt();
        apply();
    } else if (command == "instance") {
        m_instance = notify->value();
        apply();
    } else if (command == kParentReturn) {
        return settings_text().add("workstation", m_workstation).text();
    }
    return "";
}

void stationWatch::timerCallback(int) {
    if (m_lastChange != 0) {
        // One reading of the clock, so the text and its colour tell the same age.
        const int age = ageSeconds();
        textPut("text", ageText(age), "1", "lastUpdated");
        const bool isLate = age > kWarningAgeSeconds;
        textPut("stylesheet", isLate ? "enum_warning" : "background_discrete", "1", "lastUpdated");
    } else {
        textPut("text", "Never", "1", "lastUpdated");
    }
    infoPoll(m_device, m_workstation, m_workstation);
}

void stationWatch::resetDisplay() {
    textPut("text", "", "1", "lastUpdated");
    textPut("text", "", "1", "name");
    textPut("stylesheet", "default", "1", "1");
    textPut("text", "", "1", "1");
    textPut("stylesheet", "background_discrete", "1", "lastUpdated");
    m_alarmState = alarm_state::unknown;
}

void stationWatch::apply() {
    resetDisplay();
    textPut("text", orvo_string(m_workstation), "1", "number");
    // Workstations count from 1; a negative number is as unusable as 0.
    if (m_instance.isEmpty() || m_workstation < 1) return;
    textPut("text",
            workstation_names::find(m_workstation)
                .value_or(orvo_string("Workstation %1").arg(m_workstation)),
            "1", "name");
    resolveInstance(m_instance, &m_device, nullptr);
    if (m_device == 0) {
        textPut("text", "No workstation|status infodriver", "1", "name");
        return;
    }
    infoRegister(m_device, m_workstation, m_workstation, false);
    infoPoll(m_device, m_workstation, m_workstation);
}

void stationWatch::showOk(const orvo_string& text) {
    if (text != m_lastText) m_lastChange = GetTickCount();
    m_lastText = text;
    if (m_alarmState != alarm_state::ok) {
        textPut("stylesheet", "enum_ok", "1", "1");
        textPut("text", "Ok", "1", "1");
        textPut("text", ageText(ageSeconds()), "1", "lastUpdated");
    }
    m_alarmState = alarm_state::ok;
    timerStart(kRefreshTimer, kRefreshMs);
}

void stationWatch::showAlarm() {
    if (m_alarmState != alarm_state::alarm) {
        textPut("stylesheet", "enum_alarm", "1", "1");
        textPut("text", "Alarm", "1", "1");
    }
    m_alarmState = alarm_state::alarm;
    textPut("text", "", "1", "lastUpdated");
    textPut("stylesheet", "background_discrete", "1", "lastUpdated");
    m_lastChange = 0;
    m_lastText = "";
    timerStop(kRefreshTimer);
}

orvo_string stationWatch::ageText(int age) {
    return orvo_string("Last updated < %1 seconds ago").arg(age);
}

int stationWatch::ageSeconds() const {
    // Unsigned, so the age stays right across the tick's wrap at 2^32.
    const uint32_t sinceChange = GetTickCount() - m_lastChange;
    return static_cast<int>((sinceChange + kRefreshMs) / 1000);
}

ORVO_EXPORT_COMPONENT(stationWatch)
