// stationWatch.h: the status of one workstation. A live workstation keeps rewriting its slot of a
// status infodriver (slot number = workstation number); an empty slot means it is down. The panel
// shows the workstation's number and name, Ok or Alarm, and how long ago the slot last changed,
// refreshed every 10 seconds and in the warning colour past 70 seconds. The parent sets the
// parameters workstation and instance (the status infodriver).
#pragma once

#include <cstdint>

#include "framework/orvo_script_helper.h"

class stationWatch final : public orvo_script_helper {
public:
    // Shows panel 1 ("p1.orvo_ui") and reads the workstation names when this library has none.
    stationWatch(orvo_host* host, const char* data);

protected:
    // The panel has nothing to press.
    void buttonCallback(buttonNotify* notify) override;
    // Shows the reported slot text as Ok (text) or Alarm (empty); any slot counts.
    void revertiveCallback(revertiveNotify* notify) override;
    // workstation={n} and instance={name} set the watched slot; return answers "workstation={n}";
    // other texts are answered with empty.
    orvo_string parentCallback(parentNotify* notify) override;
    // Refreshes the age of the last change and polls the slot again.
    void timerCallback(int id) override;

private:
    enum class alarm_state { unknown, ok, alarm };

    void resetDisplay();
    void apply();
    void showOk(const orvo_string& text);
    void showAlarm();
    static orvo_string ageText(int age);
    int ageSeconds() const;

    int m_workstation = 0;
    int m_device = 0;
    orvo_string m_instance;
    orvo_string m_lastText = "start condition";
    uint32_t m_lastChange = 0;  // GetTickCount of the last change; 0 while it never changed
    alarm_state m_alarmState = alarm_state::unknown;
};
