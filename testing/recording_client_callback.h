// recording_client_callback.h: an IqdClientCallback for the tests of qdClient and of the comms
// server, which writes every call as one line, so a test asserts exactly what its client heard.
#pragma once

#include <string>
#include <vector>

#include "client/IqdClientCallback.h"

class recording_client_callback final : public IqdClientCallback {
public:
    void connected() override;
    void disconnected() override;
    void infoRevertive(int device, int index, const std::string& text) override;
    void routerRevertive(int device, int index, int value) override;
    void stateRevertive(int device, int index, bool state) override;
    void databaseChanged(int device, int index, int database) override;
    void networkEvent(int workstation, int device, int kind) override;
    void networkString(int workstation, int device, const std::string& text, int value) override;
    void serverNotify(WPARAM wParam, LPARAM lParam) override;
    void serverText(const std::string& text) override;

    // The lines heard since the last call.
    std::vector<std::string> take();

    std::vector<std::string> calls;
};
