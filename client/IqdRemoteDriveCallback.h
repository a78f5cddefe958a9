// IqdRemoteDriveCallback.h: what a qdRemoteDrive tells its user, the external controller of one
// driver. A component derives from it (beside orvo_script_helper) and passes itself to its
// qdRemoteDrive.
#pragma once

#include <string>

// Every operation runs on the window thread. driverRevertive and commandReceived run from the
// queue's drain, never inside the driver's sending call; the others inside connect, disconnect
// or the driver's message. A callback may read slots and send texts through its qdRemoteDrive;
// it must not destroy it while it is being called, and must not throw.
class IqdRemoteDriveCallback {
public:
    virtual ~IqdRemoteDriveCallback() = default;

    // A connect attached as the driver's controller.
    virtual void controlConnected(int /*device*/) {}
    // disconnect ran with a live attachment, or the driver went away.
    virtual void controlDisconnected(int /*device*/) {}
    // A slot change (index, 0, text) or a crosspoint (destination, source, empty text).
    virtual void driverRevertive(int /*device*/, int /*index*/, int /*value*/,
                                 const std::string& /*text*/) {}
    // Another station's write, held by the driver: IW {device} '{text}' {index} {workstation}.
    // Return false to let it through to the driver unchanged, true to swallow it.
    virtual bool commandReceived(int /*device*/, int /*index*/, int /*numericText*/,
                                 const std::string& /*text*/, int /*workstation*/) {
        return true;
    }
    // state: 0 none reported, 1 receive only, 2 transmit and receive.
    virtual void redundancyChanged(int /*device*/, int /*state*/) {}
};
