// take.h: the take button of a router panel, the operator's take and undo pair. The parent panel
// presets a destination and a source; the button shows their names and numbers, allows a take
// only when both are set and the destination's lock slot is clear, and reports a take or an undo
// to the parent as events ("take.<dest>=<source>", "undo=<dest>"). It routes nothing itself:
// the parent decides what the events do, usually passing them on to destination buttons.
#pragma once

#include "framework/orvo_script_helper.h"

class take final : public orvo_script_helper {
public:
    // Shows panel 1 (p1.orvo_ui) with take and undo disabled until both presets arrive.
    take(orvo_host* host, const char* data);

protected:
    // Presses of the take and undo controls; any other control is ignored.
    void buttonCallback(buttonNotify* notify) override;
    // The lock slot of the preset destination on the lock device; everything else is ignored.
    void revertiveCallback(revertiveNotify* notify) override;
    // Parameters instance, lock_instance, dest and source, and the queries return, _events and
    // _commands; unknown commands answer empty.
    orvo_string parentCallback(parentNotify* notify) override;
    // The take button starts no timer; the base class ignores database changes.
    void timerCallback(int id) override;

private:
    void presetDest(int dest);
    void presetSource(int source);
    // Shows the name of entry index of database on label (dest or source), styled
    // <label>_selected; the name "---" leaves the label empty and styled <label>_deselected.
    void showName(int database, int index, const orvo_string& label);
    // Enables take only when armed, and undo only when a reported take can still be undone.
    void updateButtons();

    int m_routerDevice = 0;
    int m_lockDevice = 0;
    int m_source = -1;
    int m_dest = -1;
    int m_locked = 0;
    orvo_string m_instance;
    orvo_string m_lockInstance;
    bool m_undoAvailable = false;
};
