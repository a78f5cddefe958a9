#include "facility/drivers/facility_drivers.h"

#include <cctype>
#include <charconv>
#include <set>

#include "client/qdConfig.h"
#include "protocol/driver_messages.h"

namespace {

// The first run of digits of an entry, as a number; nothing when it has none.
std::optional<int> firstNumber(std::string_view entry) {
    const size_t start = entry.find_first_of("0123456789");
    if (start == std::string_view::npos) return std::nullopt;
    int value = 0;
    const auto [rest, error] =
        std::from_chars(entry.data() + start, entry.data() + entry.size(), value);
    if (error != std::errc()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<int> redundancyFromStatus(std::string_view text, int workstation) {
    while (!text.empty()) {
        const size_t comma = text.find(',');
        std::string_view entry = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.back()))) {
            entry.remove_suffix(1);
        }
        if (entry.empty() || firstNumber(entry) != workstation) continue;
        if (entry.back() == 'T') return static_cast<int>(kRedundancyTxRx);
        if (entry.back() == 'R') return static_cast<int>(kRedundancyRxOnly);
    }
    return std::nullopt;
}

facility_drivers::facility_drivers(facility& devices, int workstation, driver_limits limits)
    : m_devices(devices), m_workstation(workstation) {
    std::set<int> started;
    for (const instance_entry& entry : devices.instances()) {
        if (entry.device <= 0 || !started.insert(entry.device).second) continue;
        const driver_kind kind =
            devices.isRouter(entry.device) ? driver_kind::router : driver_kind::infodriver;
        m_drivers.push_back(
            std::make_unique<driver_window>(devices, kind, entry.device, workstation, limits));
    }
    // Any instance of a device may name its status.
    for (const instance_entry& entry : devices.instances()) {
        driver_window* driver = find(entry.device);
        if (driver == nullptr) continue;
        const std::optional<slot_address> status = driverStatusSlot(devices, entry.name);
        if (!status) continue;
        m_watches.push_back({status->device, status->index, driver});
        devices.registerInfo(this, status->device, status->index, status->index, true);
        if (const std::optional<int> state =
                redundancyFromStatus(devices.slot(status->device, status->index), workstation)) {
            driver->setRedundancy(*state);
        }
    }
}

facility_drivers::facility_drivers(facility& devices)
    : facility_drivers(devices, static_cast<int>(workstationNumber())) {}

facility_drivers::~facility_drivers() { m_devices.removeListener(this); }

driver_window* facility_drivers::find(int device) const {
    for (const auto& driver : m_drivers) {
        if (driver->device() == device) return driver.get();
    }
    return nullptr;
}

void facility_drivers::revertive(int device, int index, int, const std::string& text) {
    const std::optional<int> state = redundancyFromStatus(text, m_workstation);
    if (!state) return;
    for (const status_watch& watch : m_watches) {
        if (watch.device == device && watch.slot == index) watch.driver->setRedundancy(*state);
    }
}
