// remoteDrive.h: the external-control example, the user of qdRemoteDrive. It attaches to the
// driver of the infodriver its parent names (instance) as that driver's controller and shows on
// its panel what the driver tells it: its revertives and the writes other stations send, each
// of which it lets through. Its buttons read a slot ("get") and write one ("set").
#pragma once

#include <memory>
#include <string>

#include "client/IqdRemoteDriveCallback.h"
#include "client/qdRemoteDrive.h"
#include "framework/orvo_script_helper.h"

class remoteDrive final : public orvo_script_helper, public IqdRemoteDriveCallback {
public:
    // Shows panel 1 ("remoteDrive.orvo_ui"); nothing is attached before an instance arrives.
    remoteDrive(orvo_host* host, const char* data);
    // Lets go of the driver before the host is told the component goes.
    ~remoteDrive() override;

protected:
    // "get" reads the slot named by control "slot" into "value"; "set" writes the text of
    // "setValue" into that slot. Both do nothing before the controller exists.
    void buttonCallback(buttonNotify* notify) override;
    // Nothing is registered with the host.
    void revertiveCallback(revertiveNotify* notify) override;
    // instance (a new one attaches afresh); every query answers empty.
    orvo_string parentCallback(parentNotify* notify) override;
    // No timers are started.
    void timerCallback(int id) override;

    void controlConnected(int device) override;
    void controlDisconnected(int device) override;
    void driverRevertive(int device, int index, int value, const std::string& text) override;
    // Shown, then let through to the driver.
    bool commandReceived(int device, int index, int numericText, const std::string& text,
                         int workstation) override;

private:
    orvo_string m_instance;
    int m_device = 0;
    std::unique_ptr<qdRemoteDrive> m_controller;
};
