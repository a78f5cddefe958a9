#include "components/status/unitState/unitState.h"

#include "platform/strings/orvo_stringlist.h"
#include "platform/strings/workstation_names.h"

namespace {

struct workstation_role {
    orvo_string shown;
    bool isTransmitting = false;
};

// The role letter ends the entry.
workstation_role roleOf(const orvo_string& entry) {
    if (entry.endsWith("T")) return {"TX", true};
    if (entry.endsWith("R")) return {"rx"};
    if (entry.endsWith("B")) return {"Broken!"};
    return {};
}

orvo_string nameOf(int workstation) {
    return workstation_names::find(workstation).value_or("workstation" + orvo_string(workstation));
}

}  // namespace

unitState::unitState(orvo_host* host, const char* data) : orvo_script_helper(host, data) {
    panelShow("1", "unitState.orvo_ui");
    resolveInstance("unitState", &m_device, nullptr);
    workstation_names::loadWhenEmpty();
}

void unitState::buttonCallback(buttonNotify*) {}

void unitState::revertiveCallback(revertiveNotify* notify) {
    // Slot 0 does not exist, so without a resolved slot nothing is watched.
    if (m_slot == 0 || notify->device() != m_device || notify->index() != m_slot) return;
    const orvo_string text = notify->sInfo();
    if (text.startsWith("starting")) {
        showStatus("Wait...", "background_discrete");
        return;
    }
    orvo_string shown;
    int transmitters = 0;
    for (const orvo_string& entry : orvo_stringlist(text, ',')) {
        if (entry.isEmpty()) continue;
        const workstation_role role = roleOf(entry);
        if (role.isTransmitting) ++transmitters;
        // Joined here rather than with the list: a configured name may itself hold a comma.
        if (!shown.isEmpty()) shown += ", ";
        shown += nameOf(entry.firstInt()) + " (" + role.shown + ")";
    }
    if (transmitters == 1) {
        showStatus("Running on: " + shown, "background_discrete");
    } else {
        showStatus("Driver Error " + shown, "enum_alarm");
    }
}

orvo_string unitState::parentCallback(parentNotify* notify) {
    if (notify->command() == "instance") watch(notify->value());
    return "";
}

void unitState::timerCallback(int id) { timerStop(id); }

void unitState::watch(const orvo_string& instance) {
    if (instance == m_instance) return;
    m_instance = instance;
    if (m_device != 0) infoUnregister(m_device);
    m_slot = 0;
    resolveInstance(m_instance, &m_device, &m_slot);
    if (m_device == 0 || m_slot == 0) return;
    infoRegister(m_device, m_slot, m_slot, false);
    infoPoll(m_device, m_slot, m_slot);
}

void unitState::showStatus(const orvo_string& text, const orvo_string& styleSheet) {
    textPut("text", text, "1", "1");
    textPut("stylesheet", styleSheet, "1", "1");
}

ORVO_EXPORT_COMPONENT(unitState)
