// viewerTrack.h: the monitor-follow button. An operator position has a monitor destination on a
// router or audio packager; while following is on, a source the parent panel selects is routed
// to that monitor destination, and a selected destination is tracked so that whatever reaches it
// also reaches the monitor. A lock device can lock the monitor destination, which stops
// following. The devices and the monitor destination come from the configuration (instances and
// ops_positions) by instance name and by the workstation's operator position. A long press opens
// a status popup listing the component's state.
#pragma once

#include "framework/orvo_script_helper.h"
#include "platform/strings/orvo_string.h"

class viewerTrack final : public orvo_script_helper {
public:
    // Shows panel 1 ("default.orvo_ui") in its not-valid state.
    viewerTrack(orvo_host* host, const char* data);

protected:
    // Panel 1 "button": a press starts the long-press timer, a release toggles following. Panel 2
    // "close" closes the status popup.
    void buttonCallback(buttonNotify* notify) override;
    // Crosspoints or slots of the router device (followed and monitor destination) and the lock
    // slot of the monitor destination.
    void revertiveCallback(revertiveNotify* notify) override;
    // Parameters instance, source, dest, label, status and return; only return has an answer.
    orvo_string parentCallback(parentNotify* notify) override;
    // Timer 2 is the long press and opens the status popup; any other timer is stopped.
    void timerCallback(int id) override;

private:
    // How the router instance is driven: crosspoint commands or packager slot commands.
    enum class device_kind { packager, router };
    // What the parent selected last.
    enum class selection_kind { source, destination };

    void retarget(const orvo_string& instance);
    void setInstance(const orvo_string& instance);
    void setInstanceType(const orvo_string& type);
    void setPosition(const orvo_string& position);
    bool registerDevice();

    void selectSource(int source);
    void selectDest(int dest);
    // True when a selection may be acted on now.
    bool canFollow(int selected) const;
    void routeSource();
    void followDest();
    void showLed(const char* align, const char* colour, bool isOn);
    void setFollowing(bool isOn);
    void updateLabel();
    void setLabel(const orvo_string& value);
    orvo_string settings();

    void routerRevertive(revertiveNotify* notify);
    void lockRevertive(const orvo_string& slotText);
    void showStatus();

    orvo_string m_scriptInstance;
    orvo_string m_routerInstance;
    orvo_string m_instanceType;
    orvo_string m_lockInstance;
    bool m_isFollowing = false;
    selection_kind m_selection = selection_kind::source;
    bool m_isComposite = false;
    int m_routerDevice = 0;
    int m_monitorDest = 0;
    int m_selectedSource = -1;
    int m_selectedDest = -1;
    int m_lockDevice = 0;
    int m_monitoredSource = -1;
    orvo_string m_monitoredSourceName;
    bool m_isLocked = false;
    device_kind m_deviceKind = device_kind::packager;
    bool m_isValid = false;
    bool m_isLabel = true;
    bool m_isStatusEnabled = true;
};
