#include "components/auxiliary/viewerTrack/viewerTrack.h"

#include "framework/settings_text.h"
#include "platform/strings/orvo_config.h"
#include "platform/strings/orvo_stringlist.h"
#include "protocol/orvo_keywords.h"

namespace {

const char* yesNo(bool isYes) { return isYes ? "YES" : "NO"; }

const char* enableText(bool isEnabled) { return isEnabled ? "enable" : "disable"; }

// A packager's router instance "packager_x_router" pairs with "packager_x_lock"; any other
// instance pairs with its name followed by "_lock".
orvo_string derivedLockInstance(const orvo_string& instance) {
    const orvo_string routerEnding = "_router";
    if (instance.startsWith("packager_") && instance.endsWith(routerEnding)) {
        return instance.left(instance.length() - routerEnding.length()) + "_lock";
    }
    return instance + "_lock";
}

orvo_string instanceAttr(const orvo_string& address, const orvo_string& instance,
                         const char* name) {
    return orvo_config(address.arg(instance)).attr(name);
}

}  // namespace

viewerTrack::viewerTrack(orvo_host* host, const char* data) : orvo_script_helper(host, data) {
    panelShow("1", "default.orvo_ui");
    textPut("statesheet", "mon_notvalid", "1", "button");
}

orvo_string viewerTrack::parentCallback(parentNotify* notify) {
    const orvo_string name = notify->command();
    const orvo_string value = notify->value();
    debug("viewerTrack::parentCallback command <%1> value <%2>", name, value);
    if (name == "instance") {
        retarget(value);
    } else if (name == "source") {
        selectSource(value.toInt());
    } else if (name == "dest") {
        selectDest(value.toInt());
    } else if (name == "label") {
        setLabel(value);
    } else if (name == "status") {
        m_isStatusEnabled = value == "enable";
    } else if (name == kParentReturn) {
        return settings();
    }
    return orvo_string();
}

void viewerTrack::retarget(const orvo_string& instance) {
    if (m_routerDevice != 0) routerUnregister(m_routerDevice);
    if (m_lockDevice != 0) infoUnregister(m_lockDevice);
    m_monitorDest = 0;
    m_routerDevice = 0;
    m_lockDevice = 0;
    m_isValid = false;
    setInstance(instance);
    setPosition(getWorkstationSetting("ops_position"));
    registerDevice();
}

void viewerTrack::setInstance(const orvo_string& instance) {
    m_scriptInstance = instance;
    if (instanceAttr("instances.%1", instance, "composite") == "yes") {
        m_isComposite = true;
        m_routerInstance = instanceAttr("instances.%1.router", instance, "instance");
        m_lockInstance = instanceAttr("instances.%1.lock", instance, "instance");
        debug("viewerTrack::setInstance: We are Composite Instance Router <%1> and Lock <%2>",
              m_routerInstance, m_lockInstance);
    } else {
        m_isComposite = false;
        m_routerInstance = instance;
        m_lockInstance = derivedLockInstance(instance);
        debug("viewerTrack::setInstance: We are NON-Composite Instance Router <%1> and Lock <%2>",
              m_routerInstance, m_lockInstance);
    }
    setInstanceType(instanceAttr("instances.%1", m_routerInstance, "type"));
    debug("viewerTrack::setInstance: We are a <%1>", m_instanceType);
    resolveInstance(m_routerInstance, &m_routerDevice, nullptr);
    resolveInstance(m_lockInstance, &m_lockDevice, nullptr);
}

void viewerTrack::setInstanceType(const orvo_string& type) {
    if (type == "PackagerAuto") {
        m_instanceType = type;
        m_deviceKind = device_kind::packager;
        m_isValid = true;
    } else if (type == "Router") {
        m_instanceType = type;
        m_deviceKind = device_kind::router;
        m_isValid = true;
    } else {
        // The device kind keeps its last value; only the status popup shows the type is unknown.
        m_instanceType = "misnomer";
        m_isValid = false;
    }
}

void viewerTrack::setPosition(const orvo_string& position) {
    debug("viewerTrack::setPosition(): looking for settings for position <%1>", position);
    for (orvo_config entries("ops_positions." + position); entries.isChildValid();
         entries.nextChild()) {
        const orvo_string id = entries.childAttr("id");
        const int destIndex = entries.childAttr("dest_index").toInt();
        if (!id.startsWith("mon_dest") || entries.childAttr("instance") != m_routerInstance ||
            destIndex < 1) {
            continue;
        }
        m_monitorDest = destIndex;  // the last matching entry wins
        debug("viewerTrack::setPosition(): found id <%1> for instance <%2> with dest_index <%3>",
              id, m_routerInstance, orvo_string(destIndex));
    }
}

bool viewerTrack::registerDevice() {
    if (m_lockDevice != 0 && m_monitorDest != 0) {
        infoRegister(m_lockDevice, m_monitorDest, m_monitorDest, false);
        debug("viewerTrack::registerDevice: registering dev %1 for lock device <%2>",
              orvo_string(m_lockDevice), m_lockInstance);
        infoPoll(m_lockDevice, m_monitorDest, m_monitorDest);
    }
    if (m_routerDevice == 0 || m_monitorDest == 0) {
        textPut("statesheet", "mon_notvalid", "1", "button");
        return false;
    }
    textPut("statesheet", "mon_notfollowing", "1", "button");
    if (m_deviceKind == device_kind::router) {
        debug("viewerTrack::registerDevice: registering dev %1 for router <%2>",
              orvo_string(m_routerDevice), m_routerInstance);
        routerRegister(m_routerDevice, m_monitorDest, m_monitorDest, false);
        // A router's crosspoint is polled as a router destination, so the label shows the
        // monitored source from the start.
        routerPoll(m_routerDevice, m_monitorDest, m_monitorDest);
    } else {
        debug("viewerTrack::registerDevice: registering dev %1 for packager <%2>",
              orvo_string(m_routerDevice), m_routerInstance);
        infoRegister(m_routerDevice, m_monitorDest, m_monitorDest, false);
        infoPoll(m_routerDevice, m_monitorDest, m_monitorDest);
    }
    return true;
}

bool viewerTrack::canFollow(int selected) const {
    return m_isFollowing && m_routerDevice != 0 && selected > 0 && m_monitorDest > 0 && !m_isLocked;
}

void viewerTrack::selectSource(int source) {
    m_selection = selection_kind::source;
    m_selectedSource = source;
    if (canFollow(m_selectedSource)) {
        routeSource();
    } else {
        textPut("led", "false", "1", "button");
    }
}

void viewerTrack::selectDest(int dest) {
    m_selection = selection_kind::destination;
    m_selectedDest = dest;
    if (canFollow(m_selectedDest)) {
        followDest();
    } else {
        textPut("led", "false", "1", "button");
    }
}

void viewerTrack::routeSource() {
    if (m_deviceKind == device_kind::router) {
        routerRegister(m_routerDevice, m_monitorDest, m_monitorDest, false);
        routerCrosspoint(m_routerDevice, m_selectedSource, m_monitorDest, "", false);
    } else {
        infoRegister(m_routerDevice, m_monitorDest, m_monitorDest, false);
        infoWrite(m_routerDevice, orvo_string("index=%1").arg(m_selectedSource), m_monitorDest,
                  false);
    }
    showLed("bottomleft", "yellow", m_selectedSource > 0);
}

void viewerTrack::followDest() {
    // Registering the monitor destination alone first drops the destination followed before.
    if (m_deviceKind == device_kind::router) {
        routerRegister(m_routerDevice, m_monitorDest, m_monitorDest, false);
        routerRegister(m_routerDevice, m_selectedDest, m_selectedDest, true);
        routerPoll(m_routerDevice, m_selectedDest, m_selectedDest);
    } else {
        infoRegister(m_routerDevice, m_monitorDest, m_monitorDest, false);
        infoRegister(m_routerDevice, m_selectedDest, m_selectedDest, true);
        infoPoll(m_routerDevice, m_selectedDest, m_selectedDest);
    }
    showLed("bottomright", "green", m_selectedDest > 0);
}

void viewerTrack::showLed(const char* align, const char* colour, bool isOn) {
    textPut("led.align", align, "1", "button");
    textPut("colour.led", colour, "1", "button");
    textPut("led", isOn ? "true" : "false", "1", "button");
}

void viewerTrack::setFollowing(bool isOn) {
    m_isFollowing = isOn;
    textPut("statesheet", isOn ? "mon_following" : "mon_notfollowing", "1", "button");
    if (!m_isFollowing || m_routerDevice == 0 || m_monitorDest < 1) {
        textPut("led", "false", "1", "button");
    } else if (!m_isLocked) {
        if (m_selection == selection_kind::destination) {
            if (m_selectedDest > 0) followDest();
        } else if (m_selectedSource > 0) {
            routeSource();
        }
    }
    updateLabel();
}

void viewerTrack::updateLabel() {
    textPut("text", m_isFollowing ? m_monitoredSourceName : orvo_string(), "1", "label");
}

void viewerTrack::setLabel(const orvo_string& value) {
    debug("viewerTrack::parentCallback: label value is %1", value);
    m_isLabel = value == "enable";
    if (!m_isLabel) controlHide("1", "label");
}

orvo_string viewerTrack::settings() {
    debug(m_isLabel ? "viewerTrack::parentCallback: m_isLabel is TRUE"
                    : "viewerTrack::parentCallback: m_isLabel is FALSE");
    return settings_text()
        .add("label", enableText(m_isLabel))
        .add("status", enableText(m_isStatusEnabled))
        .text();
}

void viewerTrack::buttonCallback(buttonNotify* notify) {
    const orvo_string panel = notify->panel();
    const orvo_string id = notify->id();
    const orvo_string value = notify->value();
    debug("viewerTrack::buttonCallback panel <%1> id <%2> command <%3> value <%4>", panel, id,
          notify->command(), value);
    if (panel == "1" && id == "button") {
        if (value == "pressed") {
            if (m_isStatusEnabled) timerStart(2, 1000);
        } else if (value == "released") {
            timerStop(2);
            if (!m_isLocked && m_monitorDest != 0) setFollowing(!m_isFollowing);
        }
    } else if (panel == "2" && id == "close") {
        panelDestroy("2");
    }
}

void viewerTrack::revertiveCallback(revertiveNotify* notify) {
    const int device = notify->device();
    debug("viewerTrack::revertiveCallback device %1 index %2 info %3 text <%4>",
          orvo_string(device), orvo_string(notify->index()), orvo_string(notify->info()),
          notify->sInfo());
    if (device == 0) return;
    if (device == m_routerDevice) {
        routerRevertive(notify);
    } else if (device == m_lockDevice) {
        lockRevertive(notify->sInfo());
    }
}

void viewerTrack::routerRevertive(revertiveNotify* notify) {
    const int index = notify->index();
    const bool isRouter = m_deviceKind == device_kind::router;
    if (m_isFollowing && m_selection == selection_kind::destination && index == m_selectedDest &&
        index != m_monitorDest && !m_isLocked) {
        if (isRouter) {
            routerCrosspoint(m_routerDevice, notify->info(), m_monitorDest, "", false);
        } else {
            infoWrite(m_routerDevice, notify->sInfo(), m_monitorDest, false);
        }
    }
    if (index != m_monitorDest) return;
    m_monitoredSource = isRouter ? notify->info() : notify->sInfo().firstInt();
    orvo_string name;
    routerName(m_routerDevice, 0, m_monitoredSource, name);
    m_monitoredSourceName = name.replace('|', ' ');
    updateLabel();
}

void viewerTrack::lockRevertive(const orvo_string& slotText) {
    if (slotText.toInt() != 0) {
        textPut("pixmap", "/images/icon_lock.png", "1", "button");
        m_isLocked = true;
        setFollowing(false);
    } else {
        textPut("pixmap", "", "1", "button");
        m_isLocked = false;
    }
}

void viewerTrack::timerCallback(int id) {
    timerStop(id);
    if (id == 2) showStatus();
}

void viewerTrack::showStatus() {
    panelPopup("2", "status.orvo_ui", 0, 0, "");
    const bool isRouter = m_deviceKind == device_kind::router;
    orvo_stringlist rows;
    rows << orvo_string("Composite instance;%1").arg(yesNo(m_isComposite))
         << orvo_string("Script instance;%1").arg(m_scriptInstance)
         << orvo_string("Derived instance;%1").arg(m_routerInstance)
         << orvo_string("Instance type;%1").arg(m_instanceType)
         << orvo_string("Valid;%1").arg(yesNo(m_isValid))
         << orvo_string("Instance device;%1").arg(isRouter ? "ROUTER" : "PACKAGER")
         << orvo_string("Instance dev id;%1").arg(m_routerDevice)
         << orvo_string("Instance mon dest;%1").arg(m_monitorDest)
         << orvo_string("Derived lock instance;%1").arg(m_lockInstance)
         << orvo_string("Lock instance dev id;%1").arg(m_lockDevice)
         << orvo_string("Locked;%1").arg(yesNo(m_isLocked))
         << orvo_string("Following;%1").arg(yesNo(m_isFollowing))
         << orvo_string("Monitoring;%1")
                .arg(m_selection == selection_kind::destination ? "DEST" : "SCE")
         << orvo_string("Selected source;%1").arg(m_selectedSource)
         << orvo_string("Selected dest;%1").arg(m_selectedDest)
         << orvo_string("Monitored source;%1").arg(m_monitoredSource);
    for (const orvo_string& row : rows) textPut("add", row, "2", "status");
}

ORVO_EXPORT_COMPONENT(viewerTrack)
