#include "components/router/take/take.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "framework/event_text.h"
#include "framework/settings_text.h"
#include "protocol/orvo_keywords.h"

namespace {

constexpr const char* kPanel = "1";

// The number the text starts with, by C atoi rules (0 when there is none). The text comes from a
// device slot, so a number beyond int is clamped rather than left undefined.
int leadingInt(const orvo_string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// "Dest|7", or "Dest|-" while nothing is preset.
orvo_string presetNumber(const char* caption, int number) {
    return orvo_string(caption) + "|" + (number < 1 ? orvo_string("-") : orvo_string(number));
}

}  // namespace

take::take(orvo_host* host, const char* data) : orvo_script_helper(host, data) {
    panelShow(kPanel, "p1.orvo_ui");
    panelShown(kPanel);
    controlDisable(kPanel, "take");
    controlDisable(kPanel, "undo");
}

void take::buttonCallback(buttonNotify* notify) {
    const orvo_string id = notify->id();
    if (id == "take") {
        hostNotify(event_text("take").addSub(m_dest).setValue(m_source).text());
        m_undoAvailable = true;
    } else if (id == "undo") {
        hostNotify(event_text("undo").setValue(m_dest).text());
        m_undoAvailable = false;
    } else {
        return;
    }
    updateButtons();
}

void take::revertiveCallback(revertiveNotify* notify) {
    // Without a lock instance no slot is watched, so nothing may block the take.
    if (m_lockDevice == 0 || notify->device() != m_lockDevice || notify->index() != m_dest) return;
    m_locked = leadingInt(notify->sInfo());
    updateButtons();
}

orvo_string take::parentCallback(parentNotify* notify) {
    const orvo_string command = notify->command();
    const orvo_string value = notify->value();
    if (command == "instance") {
        m_instance = value;
        resolveInstance(m_instance, &m_routerDevice, nullptr);
    } else if (command == "lock_instance") {
        m_lockInstance = value;
        resolveInstance(m_lockInstance, &m_lockDevice, nullptr);
    } else if (command == "dest") {
        presetDest(value.toInt());
    } else if (command == "source") {
        presetSource(value.toInt());
    } else if (command == kParentReturn) {
        return settings_text().add("lock_instance", m_lockInstance).text();
    } else if (command == kParentEvents) {
        return "take\nundo";
    } else if (command == kParentCommands) {
        return "dest=<dest index>\nsource=<source index>";
    }
    return "";
}

void take::timerCallback(int) {}

void take::presetDest(int dest) {
    m_dest = dest;
    if (m_lockDevice != 0 && m_dest > 0) {
        // Only this destination's slot: the lock of the previous one no longer matters.
        infoRegister(m_lockDevice, m_dest, m_dest, false);
        infoPoll(m_lockDevice, m_dest, m_dest);
    }
    showName(1, m_dest, "dest");
    textPut("text", presetNumber("Dest", m_dest), kPanel, "preset_dest");
    m_undoAvailable = false;
    updateButtons();
}

void take::presetSource(int source) {
    m_source = source;
    showName(0, m_source, "source");
    textPut("text", presetNumber("Source", m_source), kPanel, "preset_source");
    updateButtons();
}

void take::showName(int database, int index, const orvo_string& label) {
    orvo_string name;
    routerName(m_routerDevice, database, index, name);
    if (name == "---") {
        textPut("text", "", kPanel, label);
        textPut("stylesheet", label + "_deselected", kPanel, label);
        return;
    }
    textPut("text", name.replace('|', ' '), kPanel, label);
    textPut("stylesheet", label + "_selected", kPanel, label);
}

void take::updateButtons() {
    if (m_source < 1 || m_dest < 1 || m_locked != 0) {
        controlDisable(kPanel, "take");
        controlDisable(kPanel, "undo");
        return;
    }
    controlEnable(kPanel, "take");
    if (m_undoAvailable) {
        controlEnable(kPanel, "undo");
    } else {
        controlDisable(kPanel, "undo");
    }
}

ORVO_EXPORT_COMPONENT(take)
