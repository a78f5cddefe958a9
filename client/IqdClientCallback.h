// IqdClientCallback.h: what a qdClient tells its user. A component or program derives from it
// (beside orvo_script_helper), overrides what it needs and passes itself to its qdClient.
#pragma once

#include <string>

#include "platform/win32/window_messages.h"

// Every operation runs on the window thread from the client's window procedure, never inside a
// request call, and has an empty default. A callback may send requests through its client; it
// must not destroy the client while the client is calling it, and must not throw.
class IqdClientCallback {
public:
    virtual ~IqdClientCallback() = default;

    // A connect succeeded.
    virtual void connected() {}
    // disconnect ran with a live attachment, or the server said it is going (VEKM_SERVER_GONE).
    virtual void disconnected() {}
    // An IR text passed its checks.
    virtual void infoRevertive(int /*device*/, int /*index*/, const std::string& /*text*/) {}
    // An RR text passed its checks.
    virtual void routerRevertive(int /*device*/, int /*index*/, int /*value*/) {}
    // A GR text passed its checks.
    virtual void stateRevertive(int /*device*/, int /*index*/, bool /*state*/) {}
    // A DC text passed its checks.
    virtual void databaseChanged(int /*device*/, int /*index*/, int /*database*/) {}
    // VEKM_NETWORK_EVENT with NA (kind 2), NI (1) or NB (5).
    virtual void networkEvent(int /*workstation*/, int /*device*/, int /*kind*/) {}
    // An NS text for this client passed its checks.
    virtual void networkString(int /*workstation*/, int /*device*/, const std::string& /*text*/,
                               int /*value*/) {}
    // Never called; kept so the slots keep their order.
    virtual void reservedNotify(int, int) {}
    // VEKM_NOTIFY.
    virtual void serverNotify(WPARAM /*wParam*/, LPARAM /*lParam*/) {}
    // VEKM_NOTIFY_TEXT.
    virtual void serverText(const std::string& /*text*/) {}
};
