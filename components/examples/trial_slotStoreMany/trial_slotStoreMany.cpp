#include "components/examples/trial_slotStoreMany/trial_slotStoreMany.h"

#include <cstdlib>

#include "framework/settings_text.h"

namespace {

constexpr const char kPanel[] = "1";
constexpr int kTimer = 1;
constexpr int kRunMs = 30000;
constexpr int kSettleMs = 1000;

// A printable character from space to '~', never a quote or a percent sign: those two are
// replaced, so a text can neither end a quoted value nor read as a marker.
char randomCharacter() {
    const int k = std::rand() % 95;
    if (k == 5) return '&';
    if (k == 7) return '(';
    return static_cast<char>(32 + k);
}

}  // namespace

trial_slotStoreMany::trial_slotStoreMany(orvo_host* host, const char* data)
    : trial_slotTest(host, data, "trial_slotStoreMany.orvo_ui") {}

void trial_slotStoreMany::runRevertive(revertiveNotify* notify) {
    if (notify->device() != m_device) return;
    const auto expected = m_expected.find(notify->index());
    if (expected == m_expected.end()) {
        ++m_unexpected;
        return;
    }
    const orvo_string text = expected->second;
    m_expected.erase(expected);
    if (notify->sInfo() == text) {
        ++m_good;
    } else {
        ++m_bad;
        logLine(orvo_string("Expected \"%1\", but got \"%2\"").arg(text).arg(notify->sInfo()));
    }
    if (m_expected.empty()) {
        m_elapsedMs = orvo_dateTime::now().msecsSince(m_startTime);
        logLine(orvo_string("Got %1 good reveritives in %2ms").arg(m_good).arg(m_elapsedMs));
        // Waits a little longer for notifications that should not come.
        timerStop(kTimer);
        timerStart(kTimer, kSettleMs);
    }
}

orvo_string trial_slotStoreMany::parentCallback(parentNotify* notify) {
    const orvo_string command = notify->command();
    const orvo_string value = notify->value();
    const auto show = [this](const char* control, const orvo_string& text) {
        textPut("text", text, kPanel, control);
    };
    if (command == "return") {
        if (value == "all") {
            return settings_text()
                .add("maxIndex", m_maxIndex)
                .add("messageSize", m_messageSize)
                .add("startSlot", m_startSlot)
                .add("endSlot", m_endSlot)
                .add("shouldFail", m_shouldFail ? 1 : 0)
                .text();
        }
        if (value == "description") {
            return orvo_string("description=trial_slotStoreMany start=%1 end=%2 size%3")
                .arg(m_startSlot)
                .arg(m_endSlot)
                .arg(m_messageSize);
        }
        return "";
    }
    if (command == "maxIndex") {
        m_maxIndex = value.toInt();
    } else if (command == "messageSize") {
        m_messageSize = clippedSetting("messageSize", value, 0, kMaxSlotText);
        show("size", orvo_string(m_messageSize));
    } else if (command == "startSlot") {
        m_startSlot = clippedSetting("startSlot", value, 1, kMaxSlot);
        show("start", orvo_string(m_startSlot));
    } else if (command == "endSlot") {
        m_endSlot = clippedSetting("endSlot", value, 1, kMaxSlot);
        show("end", orvo_string(m_endSlot));
    } else if (command == "shouldFail") {
        m_shouldFail = value.toInt() != 0;
        show("shouldfail", m_shouldFail ? "Yes" : "No");
    } else {
        runCommand(command, value);
    }
    return "";
}

void trial_slotStoreMany::timerCallback(int id) {
    if (id != kTimer) return;
    timerStop(kTimer);
    stop();
    const int expectedCount = m_endSlot - m_startSlot + 1;
    if (m_good == expectedCount && m_bad == 0 && m_unexpected == 0) {
        logLine(orvo_string("%1 good revertives received").arg(m_good));
        showSuccess(orvo_string("OK %1ms").arg(m_elapsedMs));
        return;
    }
    if (m_good == 0) logLine("*** Test FAIL *** - no expected revertives");
    if (m_good != expectedCount) {
        logLine(
            orvo_string("*** Test FAIL *** - too few/many revertives (%1 received)").arg(m_good));
    }
    if (m_bad != 0) logLine(orvo_string("*** Test FAIL *** - bad revertives (%1)").arg(m_bad));
    if (m_unexpected != 0) {
        logLine(orvo_string("*** Test FAIL *** - unexpected revertives (%1)").arg(m_unexpected));
    }
    showFailure();
}

void trial_slotStoreMany::start() {
    if (refusedWhileRunning() || refusedWithoutDevice()) return;
    m_running = true;
    textPut("text", "Running...", kPanel, "result");
    m_good = 0;
    m_bad = 0;
    m_unexpected = 0;
    m_expected.clear();
    infoRegister(m_device, 1, m_maxIndex, false);
    m_startTime = orvo_dateTime::now();
    for (int slot = m_startSlot; slot <= m_endSlot; ++slot) {
        orvo_string message;
        for (int i = 0; i < m_messageSize; ++i) message += randomCharacter();
        m_written[slot] = message;
    }
    for (const auto& [slot, message] : m_written) {
        infoWrite(m_device, message, slot, false);
        m_expected[slot] = message;
    }
    m_written.clear();
    timerStart(kTimer, kRunMs);
}

void trial_slotStoreMany::stop() {
    m_running = false;
    // Nothing was registered without a device.
    if (m_device != 0) infoUnregister(m_device);
    timerStop(kTimer);
}

void trial_slotStoreMany::reset() {
    stop();
    clearResult();
}

ORVO_EXPORT_COMPONENT(trial_slotStoreMany)
