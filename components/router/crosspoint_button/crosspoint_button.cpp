#include "components/router/crosspoint_button/crosspoint_button.h"

#include <climits>
#include <utility>

#include "framework/event_text.h"
#include "framework/settings_text.h"
#include "platform/strings/orvo_config.h"
#include "protocol/orvo_keywords.h"

namespace {

constexpr const char* kPanel = "1";

// Router databases this button reads.
constexpr int kSourceNames = 0;
constexpr int kDestNames = 1;
constexpr int kStereoSourceNames = 2;
constexpr int kKeepLastSource = 3;
constexpr int kSourceTypes = 6;
constexpr int kDestTypes = 7;

// Lattice routers mark the left leg of a stereo pair by the first character of its type.
bool isStereoType(const orvo_string& type) {
    return !type.isEmpty() && orvo_string("1357L").find(type.left(1)) >= 0;
}

// The right leg of a pair. Indexes come from outside, so the last int has no leg after it
// rather than an overflow.
int rightLeg(int index) { return index < INT_MAX ? index + 1 : index; }

// A lock slot holding anything but "0" or blanks locks the destination.
bool isLockedSlot(const orvo_string& slot) {
    return !slot.stripWhiteSpace().isEmpty() && slot != "0";
}

orvo_string trueFalse(bool value) { return value ? "true" : "false"; }

}  // namespace

crosspoint_button::crosspoint_button(orvo_host* host, const char* data)
    : orvo_script_helper(host, data) {
    panelShow(kPanel, m_panel + ".orvo_ui");
}

void crosspoint_button::buttonCallback(buttonNotify* notify) {
    if (notify->panel() != kPanel) return;
    const orvo_string id = notify->id();
    if (id == "btnDest") {
        debug("crosspoint_button::buttonCallback btnDest Released");
        // The look changes only when the parent answers with select.
        announceSelected();
    } else if (id == "btnLock") {
        debug("crosspoint_button::buttonCallback btnLock Released");
        infoWrite(m_lockDevice, m_isLocked ? "0" : "1", m_destIndex, false);
    }
}

void crosspoint_button::revertiveCallback(revertiveNotify* notify) {
    const int device = notify->device();
    const int index = notify->index();
    debug("crosspoint_button::revertiveCallback dev='%1' index='%2' sInfo='%3' info=%4 type=%5",
          orvo_string(device), orvo_string(index), notify->sInfo(), orvo_string(notify->info()),
          m_routerType);
    if (device == m_routerDevice) {
        if (isLattice()) {
            if (index == m_destIndex) {
                m_tallySource = notify->info();
            } else if (index == rightLeg(m_destIndex)) {
                m_tallySourceRight = notify->info();
            }
            updateTallyMonoStereo();
        } else if (index == m_destIndex) {
            m_tallySource = notify->info();
            showTally(m_tallySource);
        }
    } else if (device == m_lockDevice && index == m_destIndex) {
        setLocked(isLockedSlot(notify->sInfo()));
    }
}

orvo_string crosspoint_button::parentCallback(parentNotify* notify) {
    debug("crosspoint_button::parentCallback command='%1' value='%2'", notify->command(),
          notify->value());
    static const std::pair<const char*, command_handler> kHandlers[] = {
        {"instance", &crosspoint_button::setInstance},
        {"dest_database", &crosspoint_button::setDestDatabase},
        {"dest_instance_database", &crosspoint_button::setDestInstanceDatabase},
        {"dest_index", &crosspoint_button::setDestIndex},
        {"default_source", &crosspoint_button::setDefaultSource},
        {"alias", &crosspoint_button::setAlias},
        {"panel", &crosspoint_button::changePanel},
        {"tally_database", &crosspoint_button::setTallyDatabase},
        {"initially_selected", &crosspoint_button::setInitiallySelected},
        {"start", &crosspoint_button::startCommand},
        {"select", &crosspoint_button::selectByIndex},
        {"select_with_instance", &crosspoint_button::selectWithInstance},
        {"deselect", &crosspoint_button::deselectCommand},
        {"take", &crosspoint_button::takeCommand},
        {"route_default", &crosspoint_button::routeDefault},
        {"undo", &crosspoint_button::undoCommand},
        {"set_lock", &crosspoint_button::setLock},
        {"disable", &crosspoint_button::disableCommand},
        {"enable", &crosspoint_button::enableCommand},
        {kParentReturn, &crosspoint_button::returnSettings},
        {kParentEvents, &crosspoint_button::listEvents},
        {kParentCommands, &crosspoint_button::listCommands},
    };
    const orvo_string command = notify->command();
    for (const auto& [name, handler] : kHandlers) {
        if (command == name) return (this->*handler)(*notify);
    }
    return "";
}

void crosspoint_button::databaseCallback(databaseNotify* notify) {
    if (notify->device() != m_routerDevice) return;
    const int database = notify->database();
    const int index = notify->index();
    if (database == kSourceNames || database == kStereoSourceNames) {
        if (isLattice()) {
            if (index == m_tallySource || index == rightLeg(m_tallySource)) {
                updateTallyMonoStereo();
            }
        } else if (index == m_tallySource) {
            showTally(index);
        }
    } else if (database == kDestNames && index == m_destIndex) {
        showDestName();
        announceInstance();
    }
}

void crosspoint_button::timerCallback(int id) {
    if (id == 1) {
        timerStop(1);
        announceSelected();
    } else if (id == 2) {
        timerStop(2);
        hostNotify(event_text("dest_index").setValue(m_destIndex).text());
        announceInstance();
    }
}

orvo_string crosspoint_button::setInstance(const parentNotify& notify) {
    m_instance = notify.value();
    debug("crosspoint_button::parentCallback instance=%1", m_instance);
    return "";
}

orvo_string crosspoint_button::setDestDatabase(const parentNotify& notify) {
    m_destDatabase = notify.value().toInt();
    debug("crosspoint_button::parentCallback dest_database=%1", orvo_string(m_destDatabase));
    return "";
}

orvo_string crosspoint_button::setDestInstanceDatabase(const parentNotify& notify) {
    m_destInstanceDatabase = notify.value().toInt();
    debug("crosspoint_button::parentCallback dest_instance_database=%1",
          orvo_string(m_destInstanceDatabase));
    return "";
}

orvo_string crosspoint_button::setDestIndex(const parentNotify& notify) {
    m_destIndex = notify.value().toInt();
    debug("crosspoint_button::parentCallback dest_index=%1", orvo_string(m_destIndex));
    timerStart(2, 100);
    return "";
}

orvo_string crosspoint_button::setDefaultSource(const parentNotify& notify) {
    m_defaultSource = notify.value().toInt();
    debug("crosspoint_button::parentCallback source_index=%1", orvo_string(m_defaultSource));
    return "";
}

orvo_string crosspoint_button::setAlias(const parentNotify& notify) {
    m_alias = notify.value();
    debug("crosspoint_button::parentCallback alias=%1", m_alias);
    return "";
}

orvo_string crosspoint_button::changePanel(const parentNotify& notify) {
    m_panel = notify.value().isEmpty() ? orvo_string("default") : notify.value();
    panelDestroy(kPanel);
    panelShow(kPanel, m_panel + ".orvo_ui");
    debug("crosspoint_button::parentCallback panel=%1", m_panel);
    // The new panel shows where the button points; the router device itself stays as it was.
    int device = 0;
    resolveInstance(m_instance, &device, nullptr);
    orvo_string name;
    routerName(device, kDestNames, m_destIndex, name);
    textPut("text", name + "|Dest " + orvo_string(m_destIndex) + "|On " + m_instance, kPanel,
            "btnDest");
    return "";
}

orvo_string crosspoint_button::setTallyDatabase(const parentNotify& notify) {
    m_tallyDatabases = notify.value();
    debug("crosspoint_button::parentCallback tally_database=%1", m_tallyDatabases);
    start();
    return "";
}

orvo_string crosspoint_button::setInitiallySelected(const parentNotify& notify) {
    m_initiallySelected = notify.value().lower() == "true";
    if (m_initiallySelected) timerStart(1, 50);
    return "";
}

orvo_string crosspoint_button::startCommand(const parentNotify&) {
    start();
    return "";
}

orvo_string crosspoint_button::selectByIndex(const parentNotify& notify) {
    debug("crosspoint_button::parentCallback select");
    const orvo_string instance = notify.sub(0);
    if (!instance.isEmpty() && instance != m_instance) {
        deselect();
        return "0";
    }
    if (notify.value().toInt() == m_destIndex) {
        select();
    } else {
        deselect();
    }
    return "";
}

orvo_string crosspoint_button::selectWithInstance(const parentNotify& notify) {
    debug("crosspoint_button::parentCallback select");
    const orvo_stringlist target(notify.value(), ',');
    if (target[1].toInt() == m_destIndex && target[0] == m_instance) {
        select();
    } else {
        deselect();
    }
    return "";
}

orvo_string crosspoint_button::deselectCommand(const parentNotify&) {
    debug("crosspoint_button::parentCallback deselect");
    textPut("statesheet", m_deselectedStatesheet, kPanel, "btnDest");
    // Like the other deselecting paths, so a later take or undo is ignored.
    m_isSelected = false;
    return "";
}

orvo_string crosspoint_button::takeCommand(const parentNotify& notify) {
    if (!m_isSelected) return "";
    const orvo_string instance = notify.sub(0);
    if (!instance.isEmpty() && instance != m_instance) return "";
    const int source = notify.value().toInt();
    debug("crosspoint_button::parentCallback route_source index='%1' mode='%2'",
          orvo_string(source), "NORMAL");
    route(source);
    return "";
}

orvo_string crosspoint_button::routeDefault(const parentNotify&) {
    debug("crosspoint_button::parentCallback route_default index='%1' mode='%2'",
          orvo_string(m_defaultSource), "NORMAL");
    route(m_defaultSource);
    return "";
}

orvo_string crosspoint_button::undoCommand(const parentNotify&) {
    // Undo is allowed while locked: it puts back what the operator had before the take.
    if (!m_isSelected) return "";
    if (m_undoSource != 0) crosspoint(m_undoSource, m_destIndex);
    if (m_isStereo && m_undoSourceRight != 0) {
        crosspoint(m_undoSourceRight, rightLeg(m_destIndex));
    }
    return "";
}

orvo_string crosspoint_button::setLock(const parentNotify& notify) {
    infoWrite(m_lockDevice, notify.value().toInt() == 1 ? "1" : "0", m_destIndex, false);
    return "";
}

orvo_string crosspoint_button::disableCommand(const parentNotify&) {
    if (m_isEnabled) {
        m_isEnabled = false;
        controlDisable(kPanel, "btnDest");
        controlDisable(kPanel, "btnLock");
    }
    return "";
}

orvo_string crosspoint_button::enableCommand(const parentNotify&) {
    if (!m_isEnabled) {
        m_isEnabled = true;
        controlEnable(kPanel, "btnDest");
        controlEnable(kPanel, "btnLock");
    }
    return "";
}

orvo_string crosspoint_button::returnSettings(const parentNotify& notify) {
    const orvo_string which = notify.value();
    if (which == "getSettings") {
        const settings_text target =
            settings_text(',').add("instance", m_instance).add("dest_index", m_destIndex);
        return settings_text().add("getSettings", target.text()).text();
    }
    if (which != kParentReturnAll) return "";
    return settings_text()
        .add("dest_index", m_destIndex)
        .add("dest_database", m_destDatabase)
        .add("dest_instance_database", m_destInstanceDatabase)
        .add("panel", m_panel)
        .add("default_source", m_defaultSource)
        .add("alias", m_alias)
        .add("tally_database", m_tallyDatabases)
        .add("initially_selected", trueFalse(m_initiallySelected))
        .terminatedText();
}

orvo_string crosspoint_button::listEvents(const parentNotify&) {
    orvo_stringlist events;
    events << "selected.<instance>=<dest_index>"
           << "dest_index=<dest_index>"
           << "instance=<instance>";
    return events.toString('\n');
}

orvo_string crosspoint_button::listCommands(const parentNotify&) {
    orvo_stringlist commands;
    commands << "disable"
             << "enable"
             << "take=<source_index>"
             << "select.<instance>=<dest_index>"
             << "undo";
    return commands.toString('\n');
}

void crosspoint_button::start() {
    resolveInstance(m_instance, &m_routerDevice, nullptr);
    showDestName();
    m_routerType = orvo_config(orvo_string("instances.%1").arg(m_instance)).attr("type");
    registerDestination();
    detectLockButton();
    registerLock();
    readKeepLastSource();
}

void crosspoint_button::registerDestination() {
    if (isLattice()) {
        m_destinationType = routerEntry(kDestTypes, m_destIndex);
        debug("crosspoint_button::start dest '%1' is a Lattice dest of type '%2'",
              orvo_string(m_destIndex), m_destinationType);
        if (isStereoType(m_destinationType)) {
            m_isStereo = true;
            routerRegister(m_routerDevice, m_destIndex, rightLeg(m_destIndex), false);
            routerPoll(m_routerDevice, m_destIndex, rightLeg(m_destIndex));
            return;
        }
    }
    routerRegister(m_routerDevice, m_destIndex, m_destIndex, false);
    routerPoll(m_routerDevice, m_destIndex, m_destIndex);
}

void crosspoint_button::detectLockButton() {
    orvo_string lockText;
    textGet("text", kPanel, "btnLock", lockText);
    if (lockText.isEmpty()) return;
    m_hasLockButton = true;
    debug("crosspoint_button::start dest %1 has lock button", orvo_string(m_destIndex));
}

void crosspoint_button::registerLock() {
    resolveInstance(m_instance + "_lock", &m_lockDevice, nullptr);
    if (m_lockDevice <= 0) return;
    infoRegister(m_lockDevice, m_destIndex, m_destIndex, false);
    infoPoll(m_lockDevice, m_destIndex, m_destIndex);
}

void crosspoint_button::readKeepLastSource() {
    const orvo_string keepInstance = getObjectSetting(m_instance, orvo_string(m_destIndex));
    if (!keepInstance.isEmpty()) {
        int device = 0;
        resolveInstance(keepInstance, &device, nullptr);
        if (device >= 1 && device <= 999) m_keepLastSource = true;
    }
    debug("crosspoint_button::start dest=%1 KeepLastSourceInstance=%2 KeepFlag=%3",
          orvo_string(m_destIndex), keepInstance, trueFalse(m_keepLastSource));
}

void crosspoint_button::select() {
    if (m_isSelected) return;
    textPut("statesheet", m_selectedStatesheet, kPanel, "btnDest");
    m_isSelected = true;
    hostNotify(event_text("locked").setValue(m_isLocked ? 1 : 0).text());
}

void crosspoint_button::deselect() {
    if (!m_isSelected) return;
    textPut("statesheet", m_deselectedStatesheet, kPanel, "btnDest");
    m_isSelected = false;
}

void crosspoint_button::route(int source) {
    if (source < 1 || m_isLocked) return;
    m_undoSource = m_tallySource;
    if (m_isStereo) m_undoSourceRight = m_tallySourceRight;
    if (m_keepLastSource) {
        routerModify(m_routerDevice, kKeepLastSource, m_destIndex, orvo_string(source), false);
    }
    if (m_isStereo) {
        routeStereo(source);
    } else {
        crosspoint(source, m_destIndex);
    }
}

void crosspoint_button::routeStereo(int source) {
    const orvo_string sourceType = routerEntry(kSourceTypes, source);
    debug("crosspoint_button::routeStereo srce '%1' is of type '%2'", orvo_string(source),
          sourceType);
    crosspoint(source, m_destIndex);
    // A mono source feeds both legs; a stereo source feeds each leg from its own.
    crosspoint(isStereoType(sourceType) ? rightLeg(source) : source, rightLeg(m_destIndex));
}

void crosspoint_button::crosspoint(int source, int destination) {
    routerCrosspoint(m_routerDevice, source, destination, "", false);
}

void crosspoint_button::showDestName() {
    const orvo_string name = routerEntry(m_destDatabase, m_destIndex);
    textPut("text", m_alias.isEmpty() ? name : m_alias, kPanel, "btnDest");
}

void crosspoint_button::announceInstance() {
    hostNotify(
        event_text("instance").setValue(routerEntry(m_destInstanceDatabase, m_destIndex)).text());
}

void crosspoint_button::announceSelected() {
    hostNotify(event_text("selected").addSub(m_instance).setValue(m_destIndex).text());
}

void crosspoint_button::showTally(int source) {
    textPut("text", tallyText(source), kPanel, "lblTally");
}

void crosspoint_button::updateTallyMonoStereo() {
    const orvo_string sourceType = routerEntry(kSourceTypes, m_tallySource);
    if (!m_isStereo) {
        orvo_string name = routerEntry(kStereoSourceNames, m_tallySource);
        textPut("text", name.replace('|', ' '), kPanel, "lblTally");
        textPut("statesheet",
                sourceType.startsWith("M") ? "tally_audio_normal" : "tally_audio_mixed", kPanel,
                "lblTally");
        return;
    }
    debug("crosspoint_button::updateTallyMonoStereo srce '%1' is of type '%2'",
          orvo_string(m_tallySource), sourceType);
    orvo_string tally;
    if (isStereoType(sourceType) && m_tallySourceRight == rightLeg(m_tallySource)) {
        tally = routerEntry(kSourceNames, m_tallySource);
    } else if (m_tallySourceRight == m_tallySource) {
        tally = routerEntry(kStereoSourceNames, m_tallySource);
        if (!sourceType.startsWith("M")) tally = tally + "|" + tally;
    } else {
        tally = routerEntry(kStereoSourceNames, m_tallySource) + "|" +
                routerEntry(kStereoSourceNames, m_tallySourceRight);
    }
    textPut("text", tally, kPanel, "lblTally");
}

void crosspoint_button::setLocked(bool isLocked) {
    m_isLocked = isLocked;
    debug(isLocked ? "crosspoint_button::revertiveCallback dest %1 is locked"
                   : "crosspoint_button::revertiveCallback dest %1 is unlocked",
          orvo_string(m_destIndex));
    if (m_hasLockButton) {
        textPut("statesheet", isLocked ? "dest_locked" : "dest_unlocked", kPanel, "btnLock");
    } else if (isLocked) {
        textPut("led", "true", kPanel, "btnDest");
        textPut("colour.led", "red", kPanel, "btnDest");
    } else {
        textPut("led", "false", kPanel, "btnDest");
    }
    if (m_isSelected) hostNotify(event_text("locked").setValue(isLocked ? 1 : 0).text());
}

orvo_string crosspoint_button::routerEntry(int database, int index) {
    orvo_string name;
    routerName(m_routerDevice, database, index, name);
    return name;
}

orvo_string crosspoint_button::tallyText(int source) {
    const orvo_stringlist databases(m_tallyDatabases, ',');
    orvo_string tally;
    for (int i = 0; i < databases.count(); ++i) {
        orvo_string name = routerEntry(databases[i].toInt(), source);
        if (i > 0) tally += " - ";
        tally += name.replace('|', ' ');
    }
    return tally;
}

bool crosspoint_button::isLattice() const { return m_routerType == "lattice"; }

ORVO_EXPORT_COMPONENT(crosspoint_button)
