#include "components/status/page/page.h"

#include <algorithm>

#include "framework/event_text.h"

page::page(orvo_host* host, const char* data) : orvo_script_helper(host, data) {
    panelShow("1", "page.orvo_ui");
}

void page::buttonCallback(buttonNotify* notify) {
    hostNotify(event_text(notify->command()).setValue(notify->value()).text());
}

void page::revertiveCallback(revertiveNotify* notify) {
    const auto slot = m_slots.find(notify->index());
    if (slot == m_slots.end()) return;
    slot->second = notify->sInfo();
    if (slot->second.isEmpty() && m_alarmState != alarm_state::alarm) {
        m_alarmState = alarm_state::alarm;
        textPut("stylesheet", "enum_alarm", "1", "1");
        textPut("text", m_caption, "1", "1");
        return;
    }
    evaluate();
}

orvo_string page::parentCallback(parentNotify* notify) {
    const orvo_string command = notify->command();
    if (command == "instance") {
        resolveInstance(notify->value(), &m_device, nullptr);
    } else if (command == "add") {
        add(notify->value());
    } else if (command == "text") {
        textPut("text", notify->value(), "1", "1");
        m_caption = notify->value();
    }
    return "";
}

void page::timerCallback(int) {}

void page::add(const orvo_string& value) {
    const int workstation = value.toInt();
    // Workstations count from 1; a negative number is as unusable as 0.
    if (workstation < 1) {
        debug("page: invalid workstation number passed to stationWatch/page script");
        return;
    }
    m_slots.emplace(workstation, "");
    infoRegister(m_device, workstation, workstation, true);
    infoPoll(m_device, workstation, workstation);
}

void page::evaluate() {
    const bool anyDown = std::any_of(m_slots.begin(), m_slots.end(),
                                     [](const auto& slot) { return slot.second.isEmpty(); });
    if (anyDown) {
        if (m_alarmState == alarm_state::alarm) return;
        m_alarmState = alarm_state::alarm;
        textPut("stylesheet", "enum_alarm", "1", "1");
    } else if (m_alarmState != alarm_state::ok) {
        m_alarmState = alarm_state::ok;
        textPut("stylesheet", "enum_ok", "1", "1");
    }
}

ORVO_EXPORT_COMPONENT(page)
