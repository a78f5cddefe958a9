// trialRunner.h: runs the test components on a panel one after the other: every child control
// whose id begins with "test_" is reset, started in panel order with go, and heard through its
// log= and result= events. Keeps a run log ("trialRunner", one file) and shows each test's log
// lines in list "log".
#pragma once

#include <deque>
#include <memory>

#include "framework/disklog/orvo_disklog.h"
#include "framework/orvo_script_helper.h"

class trialRunner final : public orvo_script_helper {
public:
    // Opens the run log and writes its start banner; shows no panel.
    trialRunner(orvo_host* host, const char* data);
    // Writes the shutdown banner and closes the log.
    ~trialRunner() override;

protected:
    // go, reset and stop of panel 1, and the log and result events of the tests.
    void buttonCallback(buttonNotify* notify) override;
    void revertiveCallback(revertiveNotify* notify) override;
    // panel (the file of the tests) and return=all.
    orvo_string parentCallback(parentNotify* notify) override;
    // Stops the timer that fired.
    void timerCallback(int id) override;

private:
    void resetAll();
    void startNext();

    std::deque<orvo_string> m_queue;
    std::unique_ptr<orvo_disklog> m_log;
    orvo_string m_panelName;
    orvo_string m_currentTest;
    bool m_running = false;
};
