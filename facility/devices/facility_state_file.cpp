#include "facility/devices/facility_state_file.h"

#include <system_error>
#include <utility>

#include "facility/devices/facility_state.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/replace_file.h"
#include "platform/win32/tick_count.h"
#include "platform/win32/whole_file.h"

facility_state_file::facility_state_file(facility& devices,
                                         const std::filesystem::path& systemFolder)
    : m_devices(devices),
      m_path(systemFolder / "data" / kFileName),
      m_writer([this] { runWriter(); }) {}

facility_state_file::~facility_state_file() {
    {
        const std::lock_guard<std::mutex> lock(m_waitingMutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_writer.join();
}

void facility_state_file::read() {
    std::string contents;
    const whole_file_read outcome = readWholeFile(m_path.string(), contents);
    if (outcome == whole_file_read::failed) {
        OutputDebugStringA(("facility_state_file: cannot read " + m_path.string()).c_str());
    }
    if (outcome == whole_file_read::read) {
        restoreFacilityState(m_devices, contents, m_path.string());
    }
    m_takenRevision = m_devices.stateRevision();
}

void facility_state_file::tick() {
    if (m_devices.stateRevision() == m_takenRevision) return;
    const std::uint32_t now = GetTickCount();
    // Unsigned, so the difference stays right across the tick's wrap.
    if (m_takenAt && now - *m_takenAt < kWriteIntervalMs) return;
    m_takenAt = now;
    m_takenRevision = m_devices.stateRevision();
    snapshot state = take();
    {
        const std::lock_guard<std::mutex> lock(m_waitingMutex);
        m_waiting = std::move(state);
    }
    m_wake.notify_one();
}

bool facility_state_file::flush() { return write(take()); }

facility_state_file::snapshot facility_state_file::take() {
    snapshot state;
    state.text = facilityStateText(m_devices);
    const std::lock_guard<std::mutex> lock(m_sequenceMutex);
    state.sequence = ++m_lastSequence;
    return state;
}

bool facility_state_file::write(const snapshot& state) {
    const std::lock_guard<std::mutex> lock(m_fileMutex);
    if (state.sequence <= m_writtenSequence) return true;
    std::error_code ignored;
    std::filesystem::create_directories(m_path.parent_path(), ignored);
    removeStrayTemporaries(m_path);
    if (!replaceFile(m_path, state.text)) {
        // Once until a write succeeds again, not at every change.
        if (!m_failing) {
            OutputDebugStringA(("facility_state_file: cannot write " + m_path.string()).c_str());
        }
        m_failing = true;
        return false;
    }
    m_failing = false;
    m_writtenSequence = state.sequence;
    return true;
}

void facility_state_file::runWriter() {
    std::unique_lock<std::mutex> lock(m_waitingMutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_waiting || m_stopping; });
        if (!m_waiting) return;
        const snapshot state = std::move(*m_waiting);
        m_waiting.reset();
        lock.unlock();
        write(state);
        lock.lock();
    }
}
