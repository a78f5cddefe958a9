// facility_state_file.h: keeps the devices' crosspoints and slots (locks included) across
// restarts of the host, as a real router keeps its crosspoints: the file "facility_state" in the
// data folder of the system folder ({QD_ROOT}\{QD_SYSTEM}\data, made when missing), in the form
// of facility_state.h. orvo-host reads it before the first component loads and, after each round
// of work, lets it write what changed.
//
// Writes are whole-file replacements (a temporary synced and renamed over, replace_file.h), at
// most one every kWriteIntervalMs: the first change after a quiet spell goes out at the next
// tick, later ones once the interval has passed. The host thread only takes the snapshot text;
// a writer thread of its own puts it on the disk, so a slow disk never holds the host.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "facility/devices/facility.h"

class facility_state_file final {
public:
    static constexpr const char* kFileName = "facility_state";
    // Short enough that a crash loses at most a quarter of a second of changes, long enough that a
    // burst of changes (a salvo, a panel's many slot writes) costs a few writes.
    static constexpr std::uint32_t kWriteIntervalMs = 250;

    // The state of devices (which must outlive this) in systemFolder/data/facility_state, a
    // mapped path. Starts the writer thread.
    facility_state_file(facility& devices, const std::filesystem::path& systemFolder);
    // Writes the snapshot handed over and not yet written, then stops the writer; takes no new
    // snapshot (flush does).
    ~facility_state_file();
    facility_state_file(const facility_state_file&) = delete;
    facility_state_file& operator=(const facility_state_file&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Reads the file into the devices (restoreFacilityState); a missing file changes nothing, an
    // unreadable one gives one debug line. What it restores counts as written. Host thread,
    // before the listeners that should hear the state as it was register.
    void read();
    // When the state changed since the last snapshot and kWriteIntervalMs have passed since it
    // (GetTickCount, which tests set), takes a snapshot and hands it to the writer. Host thread,
    // after each round of work.
    void tick();
    // Takes a snapshot now and writes it on the calling thread, returning once it is on the disk
    // or has failed (false). The host thread calls it at a clean stop; another thread may call it
    // only while the host thread is held in a call that leaves the facility alone, as when a hung
    // host is made to exit.
    bool flush();

private:
    struct snapshot {
        std::uint64_t sequence = 0;
        std::string text;
    };

    snapshot take();
    bool write(const snapshot& state);
    void runWriter();

    facility& m_devices;
    const std::filesystem::path m_path;
    // Host thread only.
    std::uint64_t m_takenRevision = 0;
    std::optional<std::uint32_t> m_takenAt;

    std::mutex m_sequenceMutex;
    std::uint64_t m_lastSequence = 0;

    // The writer's hand-over: the latest snapshot not yet written replaces an older one.
    std::mutex m_waitingMutex;
    std::condition_variable m_wake;
    std::optional<snapshot> m_waiting;
    bool m_stopping = false;

    // One write of the file at a time; an older snapshot never replaces a newer one.
    std::mutex m_fileMutex;
    std::uint64_t m_writtenSequence = 0;
    bool m_failing = false;

    std::thread m_writer;
};
