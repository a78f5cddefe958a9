// clone_apply.h: copy and paste of page mappings, a child control of the mapping editor. Copy
// remembers the page being edited; paste reads that page's entry from the mapping database of the
// instance's device (page i at index offset + i) and hands it to the parent as event paste,
// which replays it into the grid.
#pragma once

#include "framework/orvo_script_helper.h"

class clone_apply final : public orvo_script_helper {
public:
    // Shows panel 1 with paste disabled until something is copied.
    clone_apply(orvo_host* host, const char* data);

protected:
    // copy and paste on panel 1.
    void buttonCallback(buttonNotify* notify) override;
    // Nothing is registered, so nothing arrives.
    void revertiveCallback(revertiveNotify* notify) override;
    // instance, index, Mapping_DB_Number, Mapping_DB_Offset and return.
    orvo_string parentCallback(parentNotify* notify) override;
    // Timer 1 enables copy once the device and the mapping database are known.
    void timerCallback(int id) override;

private:
    // Stores value into setting when it differs and asks the timer to check the copy button.
    void changeSetting(int& setting, int value);
    void copy();
    void pagePaste();

    int m_mappingDatabase = 8;
    int m_mappingOffset = 0;
    int m_index = -1;
    int m_copyPageIndex = -1;  // -1: nothing copied
    int m_device = 0;
    orvo_string m_instance;
};
