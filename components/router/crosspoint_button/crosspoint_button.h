// crosspoint_button.h: the destination button of a router panel. It stands for one destination:
// shows its name (or an alias) and, under it, the tally (the name of the source routed to it),
// lets the operator select it and lock or unlock it, and makes the crosspoint when its parent
// panel passes on a take with a source number. On lattice routers a stereo destination or source
// is a pair of legs, n and n + 1. Many such buttons share one parent panel, which wires their
// "selected" events to "select" commands and a take button's events to "take" and "undo".
#pragma once

#include "framework/orvo_script_helper.h"

class crosspoint_button final : public orvo_script_helper {
public:
    // Shows panel 1 (default.orvo_ui); nothing is resolved until the parent sends start or
    // tally_database.
    crosspoint_button(orvo_host* host, const char* data);

protected:
    // Presses of btnDest (announce the selection) and btnLock (toggle the lock slot) on panel 1.
    void buttonCallback(buttonNotify* notify) override;
    // Crosspoint changes of the destination (the tally) and its lock slot; others are ignored.
    void revertiveCallback(revertiveNotify* notify) override;
    // The parameter and command vocabulary listed by _commands, plus return and _events;
    // unknown commands answer empty.
    orvo_string parentCallback(parentNotify* notify) override;
    // Renames of the destination or of the tally source on the router.
    void databaseCallback(databaseNotify* notify) override;
    // Timer 1 announces the initial selection, timer 2 the destination; both fire once.
    void timerCallback(int id) override;

private:
    using command_handler = orvo_string (crosspoint_button::*)(const parentNotify& notify);

    // Parent commands, one each; the answer goes back to the parent.
    orvo_string setInstance(const parentNotify& notify);
    orvo_string setDestDatabase(const parentNotify& notify);
    orvo_string setDestInstanceDatabase(const parentNotify& notify);
    orvo_string setDestIndex(const parentNotify& notify);
    orvo_string setDefaultSource(const parentNotify& notify);
    orvo_string setAlias(const parentNotify& notify);
    orvo_string changePanel(const parentNotify& notify);
    orvo_string setTallyDatabase(const parentNotify& notify);
    orvo_string setInitiallySelected(const parentNotify& notify);
    orvo_string startCommand(const parentNotify& notify);
    orvo_string selectByIndex(const parentNotify& notify);
    orvo_string selectWithInstance(const parentNotify& notify);
    orvo_string deselectCommand(const parentNotify& notify);
    orvo_string takeCommand(const parentNotify& notify);
    orvo_string routeDefault(const parentNotify& notify);
    orvo_string undoCommand(const parentNotify& notify);
    orvo_string setLock(const parentNotify& notify);
    orvo_string disableCommand(const parentNotify& notify);
    orvo_string enableCommand(const parentNotify& notify);
    orvo_string returnSettings(const parentNotify& notify);
    orvo_string listEvents(const parentNotify& notify);
    orvo_string listCommands(const parentNotify& notify);

    // Resolves the devices, shows the name, registers for the destination (both legs when it
    // is stereo) and its lock slot, and reads the keep-last-source setting.
    void start();
    void registerDestination();
    void detectLockButton();
    void registerLock();
    void readKeepLastSource();

    void select();
    void deselect();
    void route(int source);
    void routeStereo(int source);
    void crosspoint(int source, int destination);

    void showDestName();
    void announceInstance();
    void announceSelected();
    void showTally(int source);
    void updateTallyMonoStereo();
    void setLocked(bool isLocked);

    // Entry index of database on the router; empty when the host has none.
    orvo_string routerEntry(int database, int index);
    orvo_string tallyText(int source);
    bool isLattice() const;

    orvo_string m_alias;
    bool m_hasLockButton = false;
    bool m_isLocked = false;
    bool m_isStereo = false;
    bool m_keepLastSource = false;
    bool m_isEnabled = true;
    bool m_initiallySelected = false;
    bool m_isSelected = false;
    orvo_string m_instance;
    orvo_string m_panel = "default";
    int m_destIndex = 0;
    int m_lockDevice = 0;
    int m_routerDevice = 0;
    int m_defaultSource = 0;
    orvo_string m_tallyDatabases = "0";
    int m_destDatabase = 1;
    int m_destInstanceDatabase = 7;
    int m_tallySource = 0;
    int m_tallySourceRight = 0;
    int m_undoSource = 0;
    int m_undoSourceRight = 0;
    orvo_string m_selectedStatesheet = "dest_selected";
    orvo_string m_deselectedStatesheet = "dest_deselected";
    orvo_string m_routerType;
    orvo_string m_destinationType;
};
