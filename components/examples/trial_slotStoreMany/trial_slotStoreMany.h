// trial_slotStoreMany.h: a slot test for a test runner: writes random texts into a range of
// slots of its instance's information device and passes when every slot's notification brings
// back its own text, once, and nothing else arrives.
#pragma once

#include <map>

#include "components/examples/trial_slotTest/trial_slotTest.h"

class trial_slotStoreMany final : public trial_slotTest {
public:
    // Shows panel 1 ("trial_slotStoreMany.orvo_ui").
    trial_slotStoreMany(orvo_host* host, const char* data);

protected:
    // Checks each notification of a run against the text written.
    void runRevertive(revertiveNotify* notify) override;
    // The settings (maxIndex, messageSize, startSlot, endSlot, shouldFail), instance, go, stop,
    // reset and return (all, description).
    orvo_string parentCallback(parentNotify* notify) override;
    // Timer 1 ends the run and shows its result.
    void timerCallback(int id) override;

    void start() override;
    void stop() override;
    void reset() override;

private:
    std::map<int, orvo_string> m_written;
    std::map<int, orvo_string> m_expected;
    int m_elapsedMs = 0;
    int m_maxIndex = 4096;
    int m_messageSize = 0;
    int m_startSlot = 0;
    int m_endSlot = 0;
    bool m_shouldFail = false;
    int m_good = 0;
    int m_bad = 0;
    int m_unexpected = 0;
};
