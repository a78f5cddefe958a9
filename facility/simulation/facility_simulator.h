// facility_simulator.h: runs a facility_simulation on host time. Each simulated slot is written its
// values in turn, the first when it is added, then one every everyMs; the simulator keeps the
// timers that pace them, and the panel host fires them in time order with its components' timers.
// Host thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "facility/simulation/facility_simulation.h"
#include "platform/win32/timer_table.h"

class facility;

class facility_simulator final {
public:
    // devices must outlive the simulator.
    explicit facility_simulator(facility& devices) : m_devices(devices) {}

    // Writes each slot with values its first value now and keeps writing it from then on.
    void add(std::vector<simulated_slot> slots, int64_t now);

    // When the next write is due, in host time; nullopt without slots.
    std::optional<int64_t> nextDue() const { return m_timers.nextDue(); }
    // Makes the earliest write due at or before upTo, as timer_table::takeDue takes it; false
    // when none is due.
    bool writeDue(int64_t upTo, bool catchUp);

private:
    void writeNext(size_t slot);

    facility& m_devices;
    // The slots, with the index of the value each writes next; a slot's timer id is its place.
    std::vector<std::pair<simulated_slot, size_t>> m_slots;
    // Every timer has the one owner, the simulation.
    timer_table m_timers;
};
