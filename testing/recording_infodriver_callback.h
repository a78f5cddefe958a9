// recording_infodriver_callback.h: an IqdInfodriverCallback for the infodriver client's tests,
// which writes every call as one line, so a test asserts exactly what its client heard.
#pragma once

#include <string>
#include <vector>

#include "client/IqdInfodriverCallback.h"

class recording_infodriver_callback final : public IqdInfodriverCallback {
public:
    void slotChanged(int device, int index, const std::string& text) override;
    void networkRequest(int fromWorkstation, int device, const std::string& text,
                        const std::string& replyWindow, const std::string& value) override;
    void redundancyChanged(int device, int state) override;
    void driverConnected(int device) override;
    void driverDisconnected(int device) override;

    std::vector<std::string> calls;
};
