// page.h: the summary of a group of workstations on one panel. Each workstation keeps its slot of
// a status infodriver filled while it is alive; the page shows the alarm style while any of its
// workstations has an empty slot and the ok style once all have text. The parent names the status
// infodriver (instance), adds the workstations one by one (add) and sets the caption (text).
// Events of the page's own controls and children go on to the parent.
#pragma once

#include <map>

#include "framework/orvo_script_helper.h"

class page final : public orvo_script_helper {
public:
    // Shows panel 1 ("page.orvo_ui").
    page(orvo_host* host, const char* data);

protected:
    // Passes the event to the parent as "{event}={value}".
    void buttonCallback(buttonNotify* notify) override;
    // Records the text of a watched slot and shows the summary; other slots are ignored.
    void revertiveCallback(revertiveNotify* notify) override;
    // instance={name}, add={workstation}, text={caption}; every text is answered with empty.
    orvo_string parentCallback(parentNotify* notify) override;
    // The page starts no timers.
    void timerCallback(int id) override;

private:
    enum class alarm_state { unknown, ok, alarm };

    void add(const orvo_string& value);
    void evaluate();

    orvo_string m_caption;
    int m_device = 0;
    std::map<int, orvo_string> m_slots;  // workstation number to its last slot text
    alarm_state m_alarmState = alarm_state::unknown;
};
