// autoTemplate.h: the redundancy follower (class followAuto), the example user of qdInfodriver.
// It attaches to the infodriver of instance "followAuto": slot 1 switches following on ("1") and
// off ("0"), and the driver's redundancy says whether this station is the active one (TxRx).
// While it is active and on, a new source on an odd destination N of router "myRouter" is
// copied on: source + 1 (0 stays 0) is routed to destination N + 1.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "client/IqdInfodriverCallback.h"
#include "client/qdInfodriver.h"
#include "framework/orvo_script_helper.h"

class followAuto final : public orvo_script_helper, public IqdInfodriverCallback {
public:
    // Shows panel 1 ("p1.orvo_ui"), attaches the infodriver, reads slot 1 and registers the
    // router's destinations. A missing instance or an empty router is only shown on "info".
    followAuto(orvo_host* host, const char* data);
    // Detaches the infodriver before the host is told the component goes.
    ~followAuto() override;

protected:
    // The panel has no buttons of its own.
    void buttonCallback(buttonNotify* notify) override;
    // A destination of the router changed: shown, remembered, and perhaps followed.
    void revertiveCallback(revertiveNotify* notify) override;
    // No parameters; every query answers empty.
    orvo_string parentCallback(parentNotify* notify) override;
    // No timers are started.
    void timerCallback(int id) override;

    void driverConnected(int device) override;
    void driverDisconnected(int device) override;
    void redundancyChanged(int device, int state) override;
    // Slot 1 switches following; the slot is written back as "1" or "0".
    void slotChanged(int device, int index, const std::string& text) override;

private:
    void showInfo(const orvo_string& text);

    std::unique_ptr<qdInfodriver> m_infodriver;
    int m_followDevice = 0;
    int m_routerDevice = 0;
    int m_routerSize = 0;
    bool m_active = false;
    bool m_enabled = false;
    std::map<int, int> m_lastSource;  // destination -> the source it last reported
};
