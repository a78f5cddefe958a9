// vekLimits.h: shows the comms server's limits once: the highest device, slot and source numbers,
// the number of databases and the text limit, asked while it is created over a client of its own
// that detaches again at once. Without a server it says so.
#pragma once

#include "components/examples/example_template/example_template.h"

class vekLimits final : public example_template {
public:
    // Shows panel 1 ("vekLimits.orvo_ui") and fills it; the values are not refreshed later.
    vekLimits(orvo_host* host, const char* data);

protected:
    // Buttons 1 to 3 of panel 1 write into control 4.
    void buttonCallback(buttonNotify* notify) override;
    // Nothing arrives from the host.
    void revertiveCallback(revertiveNotify* notify) override;
    // myParam and instance, and the queries return, _events and _commands.
    orvo_string parentCallback(parentNotify* notify) override;
    // Stops the timer that fired.
    void timerCallback(int id) override;
};
