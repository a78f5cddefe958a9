// trial_slotStore.h: a slot test for a test runner: writes a token unique to this component into
// slot 1 of its instance's information device and passes when exactly one notification with that
// token, and nothing else of the device, arrives within a second.
#pragma once

#include "components/examples/trial_slotTest/trial_slotTest.h"

class trial_slotStore final : public trial_slotTest {
public:
    // Shows panel 1 ("trial_slotStore.orvo_ui").
    trial_slotStore(orvo_host* host, const char* data);

protected:
    // Its panel has no go button: only the runner starts it.
    void buttonCallback(buttonNotify* notify) override;
    // Counts the notifications of a run.
    void runRevertive(revertiveNotify* notify) override;
    // instance, go, stop, reset and return (all, description).
    orvo_string parentCallback(parentNotify* notify) override;
    // Timer 1 ends the run and shows its result.
    void timerCallback(int id) override;

    void start() override;
    void stop() override;
    void reset() override;

private:
    orvo_string m_token;
    int m_good = 0;
    int m_unexpected = 0;
};
