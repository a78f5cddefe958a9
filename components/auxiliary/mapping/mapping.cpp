#include "components/auxiliary/mapping/mapping.h"

#include <span>

#include "framework/settings_text.h"
#include "protocol/orvo_keywords.h"

namespace {

constexpr int kLoadTimer = 1;
constexpr const char* kPanelExtension = ".orvo_ui";
// Audio editors map onto the shared lattice router, whatever their own instance.
constexpr const char* kAudioRouterInstance = "rtr_lattice_shared";

struct instance_text {
    const char* property;
    const char* control;
    bool audioRouter;  // carries kAudioRouterInstance instead of the editor's instance
};

constexpr instance_text kAudioInstances[] = {
    {"instance", "grid", true},
    {"instance", "list", true},
    {"instance", "database_details", true},
    {"instance.map", "grid", false},
    {"instance.map", "page", false},
    {"instance", "pagepage", false},
    {"instance", "page", false},
    {"instance.map", "pagepage", false},
    {"instance", "cloneapply", false},
};

constexpr instance_text kInstances[] = {
    {"instance", "grid", false},       {"instance.map", "grid", false},
    {"instance", "page", false},       {"instance.map", "page", false},
    {"instance", "pagepage", false},   {"instance.map", "pagepage", false},
    {"instance", "list", false},       {"instance", "database_details", false},
    {"instance", "cloneapply", false},
};

}  // namespace

mapping::mapping(orvo_host* host, const char* data) : orvo_script_helper(host, data) {}

orvo_string mapping::parentCallback(parentNotify* notify) {
    const orvo_string name = notify->command();
    if (name == "instance") {
        m_instance = notify->value();
        timerStart(kLoadTimer, 1);
    } else if (name == "panel") {
        m_panelName = notify->value().lower().replace(kPanelExtension, "");
        timerStart(kLoadTimer, 1);
    } else if (name == kParentReturn) {
        return settings_text().add("panel", m_panelName).text();
    }
    return "";
}

void mapping::timerCallback(int id) {
    timerStop(id);
    load();
}

void mapping::load() {
    panelRemove("1");
    panelShow("1", m_panelName + kPanelExtension);
    panelShown("1");
    controlDisable("1", "save");
    controlDisable("1", "cancel");
    sendInstances(m_panelName.left(5).lower() == "audio");
    textPut("button.1", "released", "1", "pagepage");
    textPut("button.1", "released", "1", "page");
    textPut("statesheet", "enum_selected", "1", "sources");
    textPut("statesheet", "enum_deselected", "1", "destinations");
}

void mapping::sendInstances(bool audioPanel) {
    for (const instance_text& text :
         audioPanel ? std::span(kAudioInstances) : std::span(kInstances)) {
        textPut(text.property, text.audioRouter ? orvo_string(kAudioRouterInstance) : m_instance,
                "1", text.control);
    }
}

void mapping::buttonCallback(buttonNotify* notify) {
    const orvo_string panel = notify->panel();
    if (panel == "1") editorEvent(notify->id(), notify->command(), notify->value());
    if (panel == "2") keyboardEvent(notify->id());
}

void mapping::revertiveCallback(revertiveNotify*) {}

void mapping::editorEvent(const orvo_string& control, const orvo_string& event,
                          const orvo_string& value) {
    if (control == "list") {
        textPut(event, value, "1", "grid");
        textPut(event, value, "1", "database_details");
    } else if (control == "grid") {
        gridPressed(value);
    } else if (control == "save") {
        finishEdit("save");
    } else if (control == "cancel") {
        finishEdit("cancel");
    } else if (control == "page" || control == "pagepage") {
        selectorEvent(control, event, value);
    } else if (control == "rename") {
        openRename(rename_target::page);
    } else if (control == "renamegroups") {
        openRename(rename_target::group);
    } else if (control == "cloneapply" && event == "paste") {
        replayPaste(value);
    }
}

void mapping::gridPressed(const orvo_string& value) {
    // A paste presses the grid itself; only the operator's presses move on to the next item.
    if (value == "released" && !m_pasting) textPut("selected", "next", "1", "list");
    textPut("dirty", "1", "page");
    textPut("dirty", "1", "pagepage");
    enableSaveAndCancel();
}

// The page selector (page) and the group selector (pagepage) report the same three events.
void mapping::selectorEvent(const orvo_string& control, const orvo_string& event,
                            const orvo_string& value) {
    const bool isPage = control == "page";
    if (event == "index") {
        if (isPage) {
            textPut("page", value, "1", "grid");
            textPut("index", value, "1", "cloneapply");
        } else {
            textPut("page", value, "1", "page");
            textPut("button.1", "released", "1", "page");
        }
    } else if (event == "dirty") {
        enableSaveAndCancel();
    } else if (event == "name") {
        (isPage ? m_pageName : m_groupName) = value;
    }
}

void mapping::finishEdit(const char* verb) {
    controlDisable("1", "save");
    controlDisable("1", "cancel");
    controlEnable("1", "renamegroups");
    controlEnable("1", "rename");
    textPut(verb, "1", "grid");
    textPut(verb, "1", "page");
    textPut(verb, "1", "pagepage");
    textPut("selected", "none", "1", "list");
}

void mapping::openRename(rename_target target) {
    const bool isPage = target == rename_target::page;
    panelPopup("2", "keyboard.orvo_ui", 0, 0, "");
    textPut("text", isPage ? m_pageName : m_groupName, "2", "keyboard");
    m_renameTarget = target;
    textPut("dirty", "1", isPage ? "pagepage" : "page");
    textPut("text", isPage ? "Rename Page" : "Rename Group", "2", "rename");
}

void mapping::keyboardEvent(const orvo_string& control) {
    if (control == "keyboard") {
        orvo_string text;
        textGet("text", "2", "keyboard", text);
        if (m_renameTarget == rename_target::page) {
            textPut("rename", text, "1", "page");
            controlDisable("1", "renamegroups");
        } else if (m_renameTarget == rename_target::group) {
            textPut("rename", text, "1", "pagepage");
            controlDisable("1", "rename");
        }
    } else {
        textPut("cancel", "1", "pagepage");
        textPut("cancel", "1", "page");
        controlEnable("1", "renamegroups");
        controlEnable("1", "rename");
    }
    panelRemove("2");
}

void mapping::enableSaveAndCancel() {
    controlEnable("1", "save");
    controlEnable("1", "cancel");
}

void mapping::replayPaste(const orvo_string& pasted) {
    const orvo_stringlist entries(pasted, ',');
    m_pasting = true;
    for (int i = 0; i < entries.count(); ++i) {
        textPut(orvo_string("button.%1").arg(i), "released", "1", "grid");
        textPut("index", entries[i], "1", "grid");
    }
    m_pasting = false;
}

ORVO_EXPORT_COMPONENT(mapping)
