#include "components/examples/trial_slotStore/trial_slotStore.h"

#include <cstdint>
#include <string>

namespace {

constexpr int kSlot = 1;
constexpr int kTimer = 1;
constexpr int kWaitMs = 1000;

}  // namespace

trial_slotStore::trial_slotStore(orvo_host* host, const char* data)
    : trial_slotTest(host, data, "trial_slotStore.orvo_ui"),
      // The object's address: no two live components share it, so each knows its own echo.
      m_token(std::to_string(reinterpret_cast<uintptr_t>(this))) {}

void trial_slotStore::runRevertive(revertiveNotify* notify) {
    if (notify->device() != m_device || notify->index() != kSlot) {
        ++m_unexpected;
        return;
    }
    if (notify->sInfo() == m_token) {
        if (++m_good == 1) {
            logLine(orvo_string("time taken was %1ms")
                        .arg(orvo_dateTime::now().msecsSince(m_startTime)));
        }
        return;
    }
    ++m_unexpected;
    logLine(orvo_string("Unexpected revertive: %1 %2 %3")
                .arg(notify->device())
                .arg(notify->index())
                .arg(notify->sInfo()));
}

void trial_slotStore::buttonCallback(buttonNotify*) {}

orvo_string trial_slotStore::parentCallback(parentNotify* notify) {
    const orvo_string command = notify->command();
    const orvo_string value = notify->value();
    if (command == "return") {
        if (value == "description") return "description=trial_slotStore test";
        return "";
    }
    runCommand(command, value);
    return "";
}

void trial_slotStore::timerCallback(int id) {
    if (id != kTimer) return;
    timerStop(kTimer);
    stop();
    if (m_good == 1 && m_unexpected == 0) {
        showSuccess("OK");
        return;
    }
    if (m_good == 0) logLine("*** Test FAIL *** - no expected revertives");
    if (m_good > 1) logLine("*** Test FAIL *** - too many revertives");
    if (m_unexpected > 0) logLine("*** Test FAIL *** - unexpected revertives");
    showFailure();
}

void trial_slotStore::start() {
    if (refusedWithoutDevice()) return;
    m_running = true;
    m_good = 0;
    m_unexpected = 0;
    infoRegister(m_device, kSlot, 4096, false);
    m_startTime = orvo_dateTime::now();
    infoWrite(m_device, m_token, kSlot, false);
    timerStart(kTimer, kWaitMs);
}

void trial_slotStore::stop() {
    m_running = false;
    // Nothing was registered without a device.
    if (m_device != 0) infoUnregister(m_device);
    timerStop(kTimer);
}

void trial_slotStore::reset() {
    stop();
    clearResult();
}

ORVO_EXPORT_COMPONENT(trial_slotStore)
