// mapping.h: the coordinator of a mapping editor panel. The panel's child components (the grid of
// mapping buttons, the list of items, the details view, the page and group selectors and the copy
// and paste helper) keep the mapping data; this component passes their events on to each other,
// enables save and cancel while there are changes, renames pages and groups through a keyboard
// popup, and replays a pasted page into the grid.
#pragma once

#include "framework/orvo_script_helper.h"

class mapping final : public orvo_script_helper {
public:
    // Shows nothing until instance or panel arrives.
    mapping(orvo_host* host, const char* data);

protected:
    // Events of the editor's children and buttons (panel 1) and of the keyboard popup (panel 2).
    void buttonCallback(buttonNotify* notify) override;
    // Nothing is registered, so nothing arrives.
    void revertiveCallback(revertiveNotify* notify) override;
    // instance, panel and return.
    orvo_string parentCallback(parentNotify* notify) override;
    // Any timer that fires reloads the editor panel.
    void timerCallback(int id) override;

private:
    enum class rename_target { none, page, group };

    void load();
    void sendInstances(bool audioPanel);
    void editorEvent(const orvo_string& control, const orvo_string& event,
                     const orvo_string& value);
    void keyboardEvent(const orvo_string& control);
    void gridPressed(const orvo_string& value);
    void selectorEvent(const orvo_string& control, const orvo_string& event,
                       const orvo_string& value);
    // Ends the edit on every child with verb ("save" or "cancel").
    void finishEdit(const char* verb);
    void openRename(rename_target target);
    void enableSaveAndCancel();
    // Presses grid button i with entry i of the pasted mapping, for every entry.
    void replayPaste(const orvo_string& pasted);

    orvo_string m_instance;
    orvo_string m_panelName = "default";  // lower case, without the panel file extension
    orvo_string m_pageName;
    orvo_string m_groupName;
    rename_target m_renameTarget = rename_target::none;
    bool m_pasting = false;
};
