#include "components/router/matrixPanel/matrixPanel.h"

#include "framework/settings_text.h"
#include "platform/strings/orvo_config.h"
#include "protocol/orvo_keywords.h"

namespace {

constexpr int kRouterButtons = 3;
// Registered until a real destination is picked.
constexpr int kIdleDestination = 4096;

orvo_string routerButton(int number) { return orvo_string("router_%1").arg(number); }

orvo_string instanceAttr(const orvo_string& instance, const orvo_string& name) {
    return orvo_config("instances." + instance).attr(name);
}

}  // namespace

matrixPanel::matrixPanel(orvo_host* host, const char* data) : orvo_script_helper(host, data) {
    panelShow("1", "main.orvo_ui");
    controlHide("1", "btnUndo");
}

orvo_string matrixPanel::parentCallback(parentNotify* notify) {
    const orvo_string command = notify->command();
    const orvo_string value = notify->value();
    if (command == "instance") {
        const int position = value.toInt();
        // A position outside the list (or before any list) is only logged, never loaded.
        if (position < 0 || position >= m_routers.count()) {
            debug("matrixPanel::parentCallback instance=%1 is not a position in the router list",
                  value);
            return "";
        }
        loadRouter(position);
    } else if (command == "router_list") {
        if (value.isEmpty()) return "";
        m_routerList = value;
        setupRouterButtons();
        readRenameOptions();
    } else if (command == kParentReturn && value == kParentReturnAll) {
        return settings_text().add("router_list", m_routerList).terminatedText();
    }
    return "";
}

void matrixPanel::buttonCallback(buttonNotify* notify) {
    const orvo_string panel = notify->panel();
    if (panel == "1") {
        mainPanelButton(notify);
    } else if (panel == "2") {
        if (notify->id() == "close") panelRemove("2");
    } else if (panel == "3") {
        keyboardPopupButton(notify);
    } else if (panel == "4") {
        renameDialogButton(notify);
    }
}

void matrixPanel::revertiveCallback(revertiveNotify* notify) {
    logRevertive(notify);
    // The index is not examined: only the selected destination is registered.
    if (notify->device() == m_routerDevice) {
        routerRevertive(notify);
    } else if (notify->device() == m_lockDevice) {
        lockRevertive(notify);
    }
}

void matrixPanel::timerCallback(int) {}

void matrixPanel::databaseCallback(databaseNotify* notify) {
    if (notify->device() != m_routerDevice) return;
    if (notify->database() == 0) {
        fillSourceList(list_selection::keep);
    } else if (notify->database() == 1) {
        fillDestList(list_selection::keep);
    }
}

void matrixPanel::setupRouterButtons() {
    m_routers.fromString(m_routerList, ',');
    for (int number = 1; number <= kRouterButtons; ++number) {
        if (number <= m_routers.count()) {
            textPut("text", instanceAttr(m_routers[number - 1], "alt_id"), "1",
                    routerButton(number));
            controlEnable("1", routerButton(number));
        } else {
            controlDisable("1", routerButton(number));
        }
    }
    chooseRouter(1);
}

void matrixPanel::chooseRouter(int number) {
    if (number < 1 || number > m_routers.count()) return;
    if (m_currentRouterButton > 0) {
        textPut("statesheet", "enum_deselected", "1", routerButton(m_currentRouterButton));
    }
    textPut("statesheet", "enum_selected", "1", routerButton(number));
    m_currentRouterButton = number;
    textPut("text", "Take", "1", "Take");
    loadRouter(number - 1);
}

void matrixPanel::loadRouter(int position) {
    const orvo_string instance = m_routers[position];
    if (instanceAttr(instance, "type") == "router_nexus") {
        controlShow("1", "btnToggleUnused");
        textPut("text", "Show|Unused Ports", "1", "btnToggleUnused");
    }
    m_showUnused = false;

    int device = 0;
    resolveInstance(instance, &device, nullptr);
    if (m_routerDevice > 0) routerUnregister(m_routerDevice);
    m_routerDevice = device;
    m_selectedDest = 0;
    m_selectedSource = 0;

    textPut("text", "", "1", "sourceNo");
    textPut("source", "0", "1", "pti");
    for (const char* control : {"destNo", "takeSource", "takeDest", "lastSource"}) {
        textPut("text", "", "1", control);
    }
    for (const char* control : {"renameSource", "renameDest", "btnUnlock"}) {
        controlDisable("1", control);
    }
    fillSourceList(list_selection::reset);
    fillDestList(list_selection::reset);
    routerRegister(m_routerDevice, kIdleDestination, kIdleDestination, false);
    resolveInstance(instance + "_lock", &m_lockDevice, nullptr);
}

ORVO_EXPORT_COMPONENT(matrixPanel)
