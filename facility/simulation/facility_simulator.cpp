#include "facility/simulation/facility_simulator.h"

#include "facility/devices/facility.h"

namespace {

constexpr uint64_t kOwner = 0;

}  // namespace

void facility_simulator::add(std::vector<simulated_slot> slots, int64_t now) {
    for (simulated_slot& slot : slots) {
        if (slot.values.empty()) continue;
        const size_t id = m_slots.size();
        m_slots.emplace_back(std::move(slot), 0);
        writeNext(id);
        m_timers.start(kOwner, static_cast<int>(id), m_slots.back().first.everyMs, now);
    }
}

bool facility_simulator::writeDue(int64_t upTo, bool catchUp) {
    const std::optional<timer_table::due_timer> due = m_timers.takeDue(upTo, catchUp);
    if (!due) return false;
    writeNext(static_cast<size_t>(due->id));
    return true;
}

void facility_simulator::writeNext(size_t slot) {
    auto& [simulated, next] = m_slots.at(slot);
    m_devices.changeSlot(simulated.device, simulated.index, simulated.values[next]);
    next = (next + 1) % simulated.values.size();
}
