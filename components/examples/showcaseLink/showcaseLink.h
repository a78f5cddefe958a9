// showcaseLink.h: the chain demo panel. Given a chain number, it configures the seven child
// controls of its panel from that chain of the process's chain table (showcaseLinkSetup, read
// from showcaseLink.ini): the four device instances, the two destinations and the two-by-one
// control. A chain that is not in the table disables the seven controls.
#pragma once

#include "framework/orvo_script_helper.h"

class showcaseLinkSetup;

class showcaseLink final : public orvo_script_helper {
public:
    // Takes the process's chain table and shows panel 1 ("showcaseLink.orvo_ui").
    showcaseLink(orvo_host* host, const char* data);

protected:
    // Nothing on the panel reports to it.
    void buttonCallback(buttonNotify* notify) override;
    // Nothing is registered.
    void revertiveCallback(revertiveNotify* notify) override;
    // chainId applies that chain; return, _events and _commands answer; anything else is empty.
    orvo_string parentCallback(parentNotify* notify) override;
    // No timer is started.
    void timerCallback(int id) override;

private:
    void applyChain();

    int m_chainId = 0;
    showcaseLinkSetup* m_setup = nullptr;  // not owned; null when the library could not make it
};
