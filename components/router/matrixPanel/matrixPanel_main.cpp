// Panel 1 of the XY panel: numpad, take, undo, lock, unused ports, picks from the lists and the
// revertives of the selected destination; and the dump popup.
#include "components/router/matrixPanel/matrixPanel.h"

namespace {

constexpr int kMaxNumpadValue = 4096;

// The item of a list sorted by number starts with the index in four digits and a blank.
constexpr int kNumberPrefixLength = 5;

}  // namespace

void matrixPanel::mainPanelButton(buttonNotify* notify) {
    orvo_string name, rest;
    notify->id().split('_', name, rest);
    const bool isSelection = notify->command() == "selection";
    if (name == "router") {
        chooseRouter(rest.toInt());
    } else if (name == "numpad") {
        numpadKey(rest);
    } else if (name == "sourceJump") {
        jump(port_side::source, notify->id());
    } else if (name == "destJump") {
        jump(port_side::dest, notify->id());
    } else if (name == "dests") {
        // Filling the list can echo selections back; they are not picks.
        if (isSelection && !m_buildingDests) destPicked(notify->value());
    } else if (name == "sources") {
        if (isSelection) sourcePicked(notify->value());
    } else if (name == "btnTake") {
        take();
    } else if (name == "btnUndo") {
        undo();
    } else if (name == "btnUnlock") {
        toggleLock();
    } else if (name == "renameSource") {
        openRename(port_side::source);
    } else if (name == "renameDest") {
        openRename(port_side::dest);
    } else if (name == "dump") {
        openDump();
    } else if (name == "btnToggleUnused") {
        toggleUnused();
    } else if (name == "sortSource") {
        toggleSort(port_side::source);
    } else if (name == "sortDest") {
        toggleSort(port_side::dest);
    }
}

void matrixPanel::numpadKey(const orvo_string& key) {
    if (key == "source") {
        numpadSelect(port_side::source);
    } else if (key == "dest") {
        numpadSelect(port_side::dest);
    } else if (key == "clear") {
        m_numpadValue = 0;
        textPut("text", "", "1", "lblNumpad");
    } else {
        // The digit is appended to the decimal text, as a typed number grows.
        m_numpadValue = (orvo_string(m_numpadValue) + orvo_string(key.toInt())).toInt();
        if (m_numpadValue > kMaxNumpadValue) m_numpadValue = 0;
        textPut("text", orvo_string(m_numpadValue), "1", "lblNumpad");
    }
}

void matrixPanel::take() {
    if (m_selectedSource == 0 || m_selectedDest == 0) return;
    m_undoSource = m_currentSource;
    m_undoDevice = m_routerDevice;
    m_undoDest = m_selectedDest;
    routerCrosspoint(m_routerDevice, m_selectedSource, m_selectedDest, "", false);
    if (m_selectedSource != m_undoSource) controlShow("1", "btnUndo");
}

void matrixPanel::undo() {
    // Back onto the destination of the take, even when another one has been picked since.
    if (m_undoSource != 0) routerCrosspoint(m_undoDevice, m_undoSource, m_undoDest, "", false);
    controlHide("1", "btnUndo");
    m_undoSource = 0;
}

void matrixPanel::toggleLock() {
    infoWrite(m_lockDevice, m_isLocked ? "0" : "1", m_selectedDest, false);
}

void matrixPanel::toggleUnused() {
    textPut("text", m_showUnused ? "Show|Unused Ports" : "Hide|Unused Ports", "1",
            "btnToggleUnused");
    m_showUnused = !m_showUnused;
    for (const char* control : {"renameSource", "renameDest", "btnUnlock"}) {
        controlDisable("1", control);
    }
    fillSourceList(list_selection::reset);
    fillDestList(list_selection::reset);
}

void matrixPanel::sourcePicked(orvo_string item) {
    controlHide("1", "btnUndo");
    if (m_sourceAlpha) {
        m_selectedSource = routerIndex(m_routerDevice, 0, item);
    } else {
        m_selectedSource = item.left(4).toInt();
        item = item.mid(kNumberPrefixLength);
    }
    textPut("text", item, "1", "takeSource");
    showSource(m_selectedSource);
}

void matrixPanel::showSource(int source) {
    if (source == 0) {
        textPut("text", "", "1", "sourceNo");
        textPut("source", "0", "1", "pti");
        textPut("text", "", "1", "source_details");
        controlDisable("1", "renameSource");
        return;
    }
    textPut("text", orvo_string(source), "1", "sourceNo");
    textPut("source", orvo_string(source), "1", "pti");
    textPut("text", details(4, 2, source), "1", "source_details");
    controlEnable("1", "renameSource");
}

void matrixPanel::destPicked(orvo_string item) {
    if (!m_destAlpha) item = item.mid(kNumberPrefixLength);
    textPut("text", item, "1", "takeDest");
    m_selectedDest = routerIndex(m_routerDevice, 1, item);
    textPut("text", orvo_string(m_selectedDest), "1", "destNo");
    textPut("text", "", "1", "lastSource");
    m_currentSource = 0;

    debug("matrixPanel::buttonCallback() polling for device=%1 slot=%2",
          orvo_string(m_routerDevice), orvo_string(m_selectedDest));
    routerRegister(m_routerDevice, m_selectedDest, m_selectedDest, false);
    routerPoll(m_routerDevice, m_selectedDest, m_selectedDest);

    textPut("statesheet", "dest_unlocked", "1", "btnUnlock");
    m_isLocked = false;
    if (m_lockDevice != 0) {
        infoRegister(m_lockDevice, m_selectedDest, m_selectedDest, false);
        infoPoll(m_lockDevice, m_selectedDest, m_selectedDest);
    }
    for (const char* control : {"renameDest", "btnUnlock"}) {
        if (m_selectedDest != 0) {
            controlEnable("1", control);
        } else {
            controlDisable("1", control);
        }
    }
    textPut("text", details(5, 3, m_selectedDest), "1", "dest_details");
}

void matrixPanel::routerRevertive(revertiveNotify* notify) {
    textPut("text", oneLine(notify->sInfo()), "1", "lastSource");
    m_currentSource = notify->info();
    if (m_currentSource != 0) {
        highlight(port_side::source, m_currentSource);
    } else {
        textPut("selected", "none", "1", "sources");
    }
    showSource(m_currentSource);
}

void matrixPanel::logRevertive(revertiveNotify* notify) {
    debug("matrixPanel::revertiveCallback device=%1 index=%2 info=%3 sInfo=%4",
          orvo_string(notify->device()), orvo_string(notify->index()), orvo_string(notify->info()),
          notify->sInfo());
}

void matrixPanel::lockRevertive(revertiveNotify* notify) {
    // A lock change is logged twice, once here and once on arrival.
    logRevertive(notify);
    // Only "1" locks; any other slot text counts as unlocked.
    m_isLocked = notify->sInfo() == "1";
    textPut("statesheet", m_isLocked ? "dest_locked" : "dest_unlocked", "1", "btnUnlock");
    for (const char* control : {"btnTake", "btnUndo"}) {
        if (m_isLocked) {
            controlDisable("1", control);
        } else {
            controlEnable("1", control);
        }
    }
}

void matrixPanel::openDump() {
    panelPopup("2", "popup_dump.orvo_ui", 0, 0, "");
    textPut("clear", "", "2", "list_dump");
    addDumpLine("workstation", orvo_string(getWorkstation()));
    addDumpLine("current_router device_id", orvo_string(m_routerDevice));
    orvo_string name;
    textGet("text", "1", "takeSource", name);
    addDumpLine("Current Source", name);
    addDumpLine("current_source index", orvo_string(m_selectedSource));
    textGet("text", "1", "takeDest", name);
    addDumpLine("Current Dest", name);
    addDumpLine("current_dest index", orvo_string(m_selectedDest));
}

void matrixPanel::addDumpLine(const orvo_string& key, const orvo_string& value) {
    textPut("add", key + " = \"" + value + "\"", "2", "list_dump");
}
