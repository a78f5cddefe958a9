// meshHealth.h: the network status display. It asks the network link service of one workstation
// for its state with an NS request over its own comms-server client, and shows the answers on its
// panel: the addresses, the peer, the port, the alternative and an overall status in a colour
// style. The parent names the link device (instance), the workstation and a display name.
#pragma once

#include <memory>

#include "client/IqdClientCallback.h"
#include "client/qdClient.h"
#include "components/examples/example_template/example_template.h"

class meshHealth final : public example_template, public IqdClientCallback {
public:
    // Shows panel 1 ("meshHealth.orvo_ui") and attaches its client to the comms server in mode 2;
    // without a server the requests go nowhere and only the name line is shown.
    meshHealth(orvo_host* host, const char* data);
    // Deletes the client, which detaches it.
    ~meshHealth() override;

protected:
    // Buttons 1 to 3 of panel 1 write into control 4.
    void buttonCallback(buttonNotify* notify) override;
    // Nothing arrives from the host.
    void revertiveCallback(revertiveNotify* notify) override;
    // instance, name and workstation, and the queries return, _events and _commands.
    orvo_string parentCallback(parentNotify* notify) override;
    // Stops the timer that fired.
    void timerCallback(int id) override;

    // An answer of the link service: shown when it is about the watched workstation.
    void networkString(int workstation, int device, const std::string& text, int value) override;

private:
    void showText(const orvo_string& control, const orvo_string& text);

    orvo_string m_name;
    int m_workstation = 0;
    orvo_string m_instance;
    int m_device = 0;
    std::unique_ptr<qdClient> m_client;
};
