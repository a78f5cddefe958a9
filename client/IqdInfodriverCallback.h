// IqdInfodriverCallback.h: what a qdInfodriver tells its user. A component derives from it
// (beside orvo_script_helper), overrides what it needs and passes itself to its qdInfodriver.
#pragma once

#include <string>

// Every operation runs on the window thread from the infodriver's window procedure and has an
// empty default. slotChanged and networkRequest run from the queue's drain, never inside the
// driver's sending call; the others run inside connect, disconnect or the driver's message. A
// callback may read and write slots through its qdInfodriver; it must not destroy it while it is
// being called, and must not throw.
class IqdInfodriverCallback {
public:
    virtual ~IqdInfodriverCallback() = default;

    // The driver reported a slot's new text.
    virtual void slotChanged(int /*device*/, int /*index*/, const std::string& /*text*/) {}
    // An NS text for this device and workstation passed its checks.
    virtual void networkRequest(int /*fromWorkstation*/, int /*device*/,
                                const std::string& /*text*/, const std::string& /*replyWindow*/,
                                const std::string& /*value*/) {}
    // state: 0 none reported, 1 receive only, 2 transmit and receive.
    virtual void redundancyChanged(int /*device*/, int /*state*/) {}
    // A connect attached to the driver.
    virtual void driverConnected(int /*device*/) {}
    // disconnect ran with a live attachment, or the driver said it is going.
    virtual void driverDisconnected(int /*device*/) {}
};
