// trial_slotQuery.h: a slot test for a test runner: asks the comms server to poll its instance's
// information device, polls a range of its slots, and passes when every slot of the range has
// answered, showing the progress meanwhile.
#pragma once

#include <set>

#include "components/examples/trial_slotTest/trial_slotTest.h"

class trial_slotQuery final : public trial_slotTest {
public:
    // Shows panel 1 ("trial_slotQuery.orvo_ui").
    trial_slotQuery(orvo_host* host, const char* data);

protected:
    // Marks each slot of the range that answers.
    void runRevertive(revertiveNotify* notify) override;
    // The settings (startSlot, endSlot, maxIndex, shouldFail), instance, go, stop, reset and
    // return (all, description).
    orvo_string parentCallback(parentNotify* notify) override;
    // Timer 1 ends the run and shows its result; timer 2 shows the progress.
    void timerCallback(int id) override;

    void start() override;
    void stop() override;
    void reset() override;

private:
    int expectedCount() const { return m_endSlot - m_startSlot + 1; }

    int m_elapsedMs = 0;
    int m_maxIndex = 4096;
    int m_startSlot = 0;
    int m_endSlot = 0;
    bool m_shouldFail = false;
    std::set<int> m_seen;
    int m_good = 0;
    int m_unexpected = 0;
};
