// matrixPanel.h: the XY routing panel, a whole router control panel in one component. The operator
// chooses one of up to three routers (parameter router_list), picks a source and a destination
// from two lists (by click, numpad or alphabetical jump keys), takes, undoes and locks the
// crosspoint, and sees what is routed now. Sources and destinations are renamed in a dialog
// (panel 4) or from a keyboard popup (panel 3); a dump popup (panel 2) shows the selection.
//
// Router databases: 0/1 source/destination button names, 2/3 soft names, 4/5 hardware names or
// details. Names starting with "N_U_" are unused ports, listed only on request.
#pragma once

#include "framework/orvo_script_helper.h"
#include "platform/strings/orvo_string.h"
#include "platform/strings/orvo_stringlist.h"

class matrixPanel final : public orvo_script_helper {
public:
    // Shows panel 1 (main.orvo_ui) with the undo button hidden; nothing is loaded until the
    // parent sends router_list.
    matrixPanel(orvo_host* host, const char* data);

protected:
    // Events of panel 1, of the dump popup (panel 2), the keyboard popup (panel 3) and the rename
    // dialog (panel 4); events of other panels are ignored.
    void buttonCallback(buttonNotify* notify) override;
    // Crosspoint of the selected destination, or its lock slot.
    void revertiveCallback(revertiveNotify* notify) override;
    // router_list, instance and return; anything else answers empty.
    orvo_string parentCallback(parentNotify* notify) override;
    // Does nothing: the panel starts no timers.
    void timerCallback(int id) override;
    // A button-name change of the chosen router rebuilds that list, keeping its selection.
    void databaseCallback(databaseNotify* notify) override;

private:
    enum class port_side { source, dest };
    enum class list_selection { reset, keep };
    // The third rename field, from the option editHardware/Details.
    enum class third_field_mode { hardwareName = 0, details = 1, hidden = 2 };
    // The field the rename keyboard edits; the numbers mirror the databases where they can.
    enum class edit_field {
        none = -1,
        sourceButtonName = 0,
        destButtonName = 1,
        softName = 2,
        sourceThirdField = 4,
        destThirdField = 5,
    };

    // Routers (matrixPanel.cpp).
    void setupRouterButtons();
    void chooseRouter(int number);
    void loadRouter(int position);

    // Panel 1 and the dump popup (matrixPanel_main.cpp).
    void mainPanelButton(buttonNotify* notify);
    void numpadKey(const orvo_string& key);
    void take();
    void undo();
    void toggleLock();
    void toggleUnused();
    void sourcePicked(orvo_string item);
    void destPicked(orvo_string item);
    void showSource(int source);
    void logRevertive(revertiveNotify* notify);
    void routerRevertive(revertiveNotify* notify);
    void lockRevertive(revertiveNotify* notify);
    void openDump();
    void addDumpLine(const orvo_string& key, const orvo_string& value);

    // Lists and their selection (matrixPanel_lists.cpp).
    void fillSourceList(list_selection selection);
    void fillDestList(list_selection selection);
    // Adds one item per port of database to list; unused ports only while they are shown.
    void addPorts(const orvo_string& list, int database, bool isAlpha);
    // Selects index in the side's list: by its name when sorted by name, else by its number.
    void highlight(port_side side, int index);
    void numpadSelect(port_side side);
    // Tries each letter of the jump key's text until the list selects an entry.
    void jump(port_side side, const orvo_string& control);
    void toggleSort(port_side side);
    // Entry index of database of the router device; empty when it has none.
    orvo_string portName(int database, int index);
    // "hardware - soft" of one port, as the details lines show it.
    orvo_string details(int hardwareDatabase, int softDatabase, int index);
    // A name with its line breaks ('|') as blanks, for one-line captions.
    static orvo_string oneLine(orvo_string name);

    // Rename dialog and keyboard popup (matrixPanel_rename.cpp).
    void readRenameOptions();
    void renameDialogButton(buttonNotify* notify);
    void keyboardPopupButton(buttonNotify* notify);
    void openRename(port_side side);
    void showThirdField(const orvo_string& stored);
    void chooseField(const orvo_string& button);
    void typed();
    void saveRename(const orvo_string& panel);
    void backToMain(const orvo_string& panel);
    int renameIndex() const;
    port_side renameSide() const;
    void writeIfChanged(int database, const orvo_string& stored, const orvo_string& edited);

    bool& alphaOf(port_side side) {
        return side == port_side::source ? m_sourceAlpha : m_destAlpha;
    }

    orvo_string m_routerList;
    orvo_stringlist m_routers;
    int m_selectedDest = 0;
    int m_selectedSource = 0;
    int m_routerDevice = 0;
    int m_lockDevice = 0;
    bool m_buildingDests = false;
    int m_currentSource = 0;
    int m_undoSource = 0;
    // Where the last take went, so an undo goes back there even after another pick.
    int m_undoDevice = 0;
    int m_undoDest = 0;
    int m_currentRouterButton = -1;
    int m_numpadValue = 0;
    bool m_showUnused = false;
    bool m_isLocked = false;
    bool m_sourceAlpha = false;
    bool m_destAlpha = false;

    bool m_renameTargetIsDest = false;
    bool m_softNamesEditable = false;
    third_field_mode m_thirdFieldMode = third_field_mode::hardwareName;
    edit_field m_editField = edit_field::none;
};
