// trial_slotTest.h: what the slot test components share: the instance they test, the device it
// resolves to, whether a run is going on and when it started, and the result display of control
// "result" on panel 1 with the log= and result= events their runner reads. Each test derives
// from it and adds its own run.
#pragma once

#include "client/qdCheck.h"
#include "framework/datetime/orvo_dateTime.h"
#include "framework/orvo_script_helper.h"

class trial_slotTest : public orvo_script_helper {
public:
    // Shows panelFile in panel 1.
    trial_slotTest(orvo_host* host, const char* data, const orvo_string& panelFile);

protected:
    // The highest slot of a device: it holds as many slots as its largest database.
    static constexpr int kMaxSlot = kMaxDatabaseSize;
    // The longest text one slot carries to the comms server's clients.
    static constexpr int kMaxSlotText = static_cast<int>(qdCheck::kDefaultMaxStringLength) - 1;

    // The number value gives setting name, kept within lowest to highest: one outside is clipped
    // to the nearer end with the log line "<name> <number> clipped to <end>". Parent texts come
    // from the panel file, so the bound keeps a run's counts and memory within what a device holds.
    int clippedSetting(const char* name, const orvo_string& value, int lowest, int highest);
    // HN "log={text}".
    void logLine(const orvo_string& text);
    // HN "result=ok" and the result shown as text on dark green.
    void showSuccess(const orvo_string& text);
    // HN "result=fail" and FAIL shown on red.
    void showFailure();
    // The result display without text or colours (text, when given, is shown).
    void clearResult(const orvo_string& text = "");
    // Stores the instance and resolves its device; 0 when the host does not know it.
    void takeInstance(const orvo_string& instance);

    // The panel's own go button (panel 1, "go") stops, resets and starts the test afresh.
    void buttonCallback(buttonNotify* notify) override;
    // A notification outside a run fails the test with the log line "revertive received when
    // test not running"; one during a run goes to runRevertive.
    void revertiveCallback(revertiveNotify* notify) final;
    // The runner's commands every test takes alike: instance (resets, then takes the instance),
    // go (starts), stop and reset; any other command is ignored.
    void runCommand(const orvo_string& command, const orvo_string& value);
    // True, with the log line "Already running", while a run is going on.
    bool refusedWhileRunning();
    // True, with the log line "No instance set" and the failure shown, while no device is known.
    bool refusedWithoutDevice();

    // Each test's own run.
    virtual void runRevertive(revertiveNotify* notify) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void reset() = 0;

    orvo_string m_instance;
    int m_device = 0;
    bool m_running = false;
    orvo_dateTime m_startTime;
};
