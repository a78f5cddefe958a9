// defect_rig.h: a test panel that reproduces a fault report about long slot texts. It hosts an
// infodriver (device 4002) and writes slots 250 to 260 with texts of as many characters, so the
// infodriver link's behaviour at and beyond its text limit can be watched: slots 250 to 255 are
// written, the longer texts are refused with one debug line each.
#pragma once

#include <memory>

#include "client/qdInfodriver.h"
#include "components/examples/example_template/example_template.h"

class defect_rig final : public example_template {
public:
    // Shows panel 1 ("defect_rig.orvo_ui"), attaches the infodriver and writes the eleven slots.
    defect_rig(orvo_host* host, const char* data);
    // Deletes the infodriver, which detaches it.
    ~defect_rig() override;

protected:
    // Buttons 1 to 3 of panel 1 write into control 4.
    void buttonCallback(buttonNotify* notify) override;
    // Nothing is registered.
    void revertiveCallback(revertiveNotify* notify) override;
    // myParam and instance, and the queries return, _events and _commands.
    orvo_string parentCallback(parentNotify* notify) override;
    // Stops the timer that fired.
    void timerCallback(int id) override;

private:
    std::unique_ptr<qdInfodriver> m_infodriver;
};
