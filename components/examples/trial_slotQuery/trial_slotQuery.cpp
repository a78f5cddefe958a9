#include "components/examples/trial_slotQuery/trial_slotQuery.h"

#include "client/qdClient.h"
#include "framework/settings_text.h"

namespace {

constexpr const char kPanel[] = "1";
constexpr int kRunTimer = 1;
constexpr int kProgressTimer = 2;
constexpr int kRunMs = 30000;
constexpr int kSettleMs = 1000;
constexpr int kProgressMs = 200;

}  // namespace

trial_slotQuery::trial_slotQuery(orvo_host* host, const char* data)
    : trial_slotTest(host, data, "trial_slotQuery.orvo_ui") {}

void trial_slotQuery::runRevertive(revertiveNotify* notify) {
    if (notify->device() != m_device) return;
    const int index = notify->index();
    if (index >= m_startSlot && index <= m_endSlot && m_seen.insert(index).second) {
        ++m_good;
    } else {
        ++m_unexpected;
        return;
    }
    if (static_cast<int>(m_seen.size()) == expectedCount()) {
        m_elapsedMs = orvo_dateTime::now().msecsSince(m_startTime);
        logLine(orvo_string("Got %1 good reveritives in %2ms").arg(m_good).arg(m_elapsedMs));
        timerStop(kRunTimer);
        timerStart(kRunTimer, kSettleMs);
    }
}

orvo_string trial_slotQuery::parentCallback(parentNotify* notify) {
    const orvo_string command = notify->command();
    const orvo_string value = notify->value();
    const auto show = [this](const char* control, const orvo_string& property,
                             const orvo_string& text) { textPut(property, text, kPanel, control); };
    if (command == "return") {
        if (value == "all") {
            return settings_text()
                .add("startSlot", m_startSlot)
                .add("endSlot", m_endSlot)
                .add("maxIndex", m_maxIndex)
                .add("shouldFail", m_shouldFail ? 1 : 0)
                .text();
        }
        if (value == "description") {
            return orvo_string("description=trial_slotQuery start=%1 end=%2")
                .arg(m_startSlot)
                .arg(m_endSlot);
        }
        return "";
    }
    if (command == "maxIndex") {
        m_maxIndex = value.toInt();
    } else if (command == "startSlot") {
        m_startSlot = clippedSetting("startSlot", value, 1, kMaxSlot);
        show("start", "text", orvo_string(m_startSlot));
    } else if (command == "endSlot") {
        m_endSlot = clippedSetting("endSlot", value, 1, kMaxSlot);
        show("end", "text", orvo_string(m_endSlot));
        show("progress", "left", "0");
        show("progress", "right", orvo_string(expectedCount()));
    } else if (command == "shouldFail") {
        m_shouldFail = value.toInt() != 0;
        show("shouldfail", "text", m_shouldFail ? "Yes" : "No");
    } else if (command == "go") {
        // Afresh, as the panel's go button starts it.
        stop();
        reset();
        start();
    } else {
        runCommand(command, value);
    }
    return "";
}

void trial_slotQuery::timerCallback(int id) {
    if (id == kProgressTimer) {
        textPut("value", orvo_string(m_good), kPanel, "progress");
        debug("value: %1", orvo_string(m_good));
        return;
    }
    if (id != kRunTimer) return;
    timerStop(kRunTimer);
    stop();
    if (static_cast<int>(m_seen.size()) == expectedCount()) {
        logLine(orvo_string("%1 good revertives received").arg(m_good));
        showSuccess(orvo_string("OK %1ms").arg(m_elapsedMs));
        return;
    }
    if (m_good == 0) logLine("*** Test FAIL *** - no expected revertives");
    if (m_good != expectedCount()) {
        logLine(
            orvo_string("*** Test FAIL *** - too few/many revertives (%1 received)").arg(m_good));
    }
    if (m_unexpected != 0) {
        logLine(orvo_string("*** Test FAIL *** - unexpected revertives (%1)").arg(m_unexpected));
    }
    showFailure();
}

void trial_slotQuery::start() {
    if (refusedWhileRunning() || refusedWithoutDevice()) return;
    m_running = true;
    textPut("text", "Running...", kPanel, "result");
    m_good = 0;
    m_unexpected = 0;
    {
        // Through the comms server too, so its clients see the slots as they are now.
        qdClient client(nullptr, "qdClient");
        if (!client.connect(kLinkModeInterface)) client.pollDevice(m_device);
    }
    infoRegister(m_device, 1, m_maxIndex, false);
    infoPoll(m_device, m_startSlot, m_endSlot);
    m_startTime = orvo_dateTime::now();
    timerStart(kRunTimer, kRunMs);
    timerStart(kProgressTimer, kProgressMs);
}

void trial_slotQuery::stop() {
    m_running = false;
    // Nothing was registered without a device.
    if (m_device != 0) infoUnregister(m_device);
    timerStop(kRunTimer);
    timerStop(kProgressTimer);
    clearResult("Interrupted");
}

void trial_slotQuery::reset() {
    stop();
    m_seen.clear();
    clearResult();
    textPut("value", "0", kPanel, "progress");
}

ORVO_EXPORT_COMPONENT(trial_slotQuery)
