// recording_remote_drive_callback.h: an IqdRemoteDriveCallback for the driver controller's tests,
// which writes every call as one line and answers each command as swallow says.
#pragma once

#include <string>
#include <vector>

#include "client/IqdRemoteDriveCallback.h"

class recording_remote_drive_callback final : public IqdRemoteDriveCallback {
public:
    void controlConnected(int device) override;
    void controlDisconnected(int device) override;
    void driverRevertive(int device, int index, int value, const std::string& text) override;
    bool commandReceived(int device, int index, int numericText, const std::string& text,
                         int workstation) override;
    void redundancyChanged(int device, int state) override;

    std::vector<std::string> calls;
    bool swallow = false;  // commandReceived's answer: true keeps the command from the driver
};
