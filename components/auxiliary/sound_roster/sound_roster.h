// sound_roster.h: the audio listbox. It lists the audio ports of one device, sorted by index or by
// name, from three of the device's name databases (port names, areas and audio legs) read from
// disk through databaseMgr; only ports whose leg is usable are listed, unused ports on request.
// Selecting a port lights its leg's lamp and tells the parent panel the port's leg ("audioType")
// and index; parking clears the selection.
#pragma once

#include "components/auxiliary/sound_roster/databaseMgr.h"
#include "framework/orvo_script_helper.h"
#include "platform/strings/orvo_string.h"
#include "platform/strings/orvo_stringlist.h"

class sound_roster final : public orvo_script_helper {
public:
    // Shows panel 1; the list is loaded once the parameters have arrived (timer 1).
    sound_roster(orvo_host* host, const char* data);

protected:
    // Panel 1: list selection, park and sort. Other controls are ignored.
    void buttonCallback(buttonNotify* notify) override;
    // Nothing to do: the device is registered for, but its slots are not shown.
    void revertiveCallback(revertiveNotify* notify) override;
    // Parameters, "selected" and the return, _events and _commands queries.
    orvo_string parentCallback(parentNotify* notify) override;
    // Timer 1 loads the list.
    void timerCallback(int id) override;
    // A changed name of one of the four databases in use updates the cache.
    void databaseCallback(databaseNotify* notify) override;

private:
    int* databaseParameter(const orvo_string& parameter);
    bool* switchParameter(const orvo_string& parameter);
    orvo_string settings() const;
    void setInstance(const orvo_string& value);
    void setSilenceIndex(const orvo_string& value);
    void moveSelection(const orvo_string& value);

    void load();
    void selectJumpArea(int area);
    void loadNames(bool keepSelection);
    orvo_string silenceRow() const;
    void addRows(int first, int last);
    // The row of a port in m_row: an unused port's row (area not null) shows its area.
    const orvo_string& portRow(int index, const orvo_string& portName, const orvo_string* area);
    void selectListRow();

    void listSelection(const orvo_string& row);
    int alphaRowIndex(const orvo_string& row);
    orvo_string showLegs(int index);
    void greyLamps();
    void park();
    void toggleSort();

    // The cached name of index in database of the device; "---" or "!!!" below index 1.
    const orvo_string& name(int database, int index);
    // The cached database of the device, read on first use.
    const database& cachedDatabase(int number);

    databaseMgr m_databases;
    orvo_string m_instance;
    int m_device = 0;
    int m_dbIndex = 0;
    int m_dbIndexNames = 0;
    int m_dbIndexAreas = 0;
    int m_dbAudioLeg = 0;
    orvo_string m_selectedNamespace;
    orvo_stringlist m_useableLegs;
    bool m_showUnusedPorts = false;
    bool m_alphaSorted = false;
    orvo_string m_silenceIndex;
    orvo_string m_silenceName;
    int m_selectedIndex = 0;
    orvo_stringlist m_indexRanges;
    int m_currentJumpArea = 0;
    orvo_string m_row;  // the row being listed, reused so that rows cost no allocation
};
