#include "components/auxiliary/clone_apply/clone_apply.h"

#include <climits>

#include "framework/event_text.h"
#include "framework/settings_text.h"
#include "protocol/orvo_keywords.h"

namespace {

constexpr int kCheckTimer = 1;

}  // namespace

clone_apply::clone_apply(orvo_host* host, const char* data) : orvo_script_helper(host, data) {
    panelShow("1", "clone_apply.orvo_ui");
    controlDisable("1", "paste");
}

orvo_string clone_apply::parentCallback(parentNotify* notify) {
    const orvo_string name = notify->command();
    const orvo_string value = notify->value();
    if (name == kParentReturn) {
        return settings_text()
            .add("Mapping_DB_Number", m_mappingDatabase)
            .add("Mapping_DB_Offset", m_mappingOffset)
            .text();
    }
    if (name == "Mapping_DB_Number") {
        changeSetting(m_mappingDatabase, value.toInt());
    } else if (name == "Mapping_DB_Offset") {
        changeSetting(m_mappingOffset, value.toInt());
    } else if (name == "index") {
        m_index = value.toInt();
    } else if (name == "instance" && value != m_instance) {
        m_instance = value;
        resolveInstance(m_instance, &m_device, nullptr);
        timerStart(kCheckTimer, 1);
    }
    return "";
}

void clone_apply::changeSetting(int& setting, int value) {
    if (value == setting) return;
    setting = value;
    timerStart(kCheckTimer, 1);
}

void clone_apply::timerCallback(int id) {
    if (id != kCheckTimer) return;
    timerStop(kCheckTimer);
    if (m_device != 0 && m_mappingOffset != -1 && m_mappingDatabase != -1) {
        controlEnable("1", "copy");
    } else {
        controlDisable("1", "copy");
    }
}

void clone_apply::buttonCallback(buttonNotify* notify) {
    if (notify->panel() != "1") return;
    const orvo_string control = notify->id();
    if (control == "copy") copy();
    if (control == "paste") pagePaste();
}

void clone_apply::revertiveCallback(revertiveNotify*) {}

void clone_apply::copy() {
    if (m_index == -1) {
        controlDisable("1", "paste");
        return;
    }
    m_copyPageIndex = m_index;
    textPut("statesheet", "enum_selected", "1", "copy");
    textPut("text", orvo_string("Copied|Page %1").arg(m_copyPageIndex), "1", "copy");
    controlEnable("1", "paste");
}

void clone_apply::pagePaste() {
    if (m_copyPageIndex == -1) return;
    debug("clone_apply::pagePaste() iDevice:%1  iMapDB:%2 iMapOffset:%3 + m_copyPageIndex:%4",
          orvo_string(m_device), orvo_string(m_mappingDatabase), orvo_string(m_mappingOffset),
          orvo_string(m_copyPageIndex));
    orvo_string mapping;
    // Both numbers come from the parent; an entry beyond the int range does not exist.
    const long long entry = static_cast<long long>(m_mappingOffset) + m_copyPageIndex;
    if (entry >= INT_MIN && entry <= INT_MAX) {
        routerName(m_device, m_mappingDatabase, static_cast<int>(entry), mapping);
    }
    debug("clone_apply::pagePaste() Mapping:%1", mapping);
    textPut("text", "Copy", "1", "copy");
    textPut("statesheet", "enum_deselected", "1", "copy");
    controlDisable("1", "paste");
    hostNotify(event_text("paste").setValue(mapping).text());
}

ORVO_EXPORT_COMPONENT(clone_apply)
