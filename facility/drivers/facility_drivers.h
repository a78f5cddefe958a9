// facility_drivers.h: the driver of every device of a facility, as orvo-host runs them on its
// thread: a router driver window for each device with destinations, an infodriver window for
// every other one.
//
// A driver changes over the way the facility's status slots say. The status of the driver of
// instance NAME is the slot named by instance "status_NAME" (its device and its offset as the
// slot), a list such as "12T,14R": the entry of this workstation's number ending in T makes the
// driver transmit and receive, one ending in R receive only; a text without an entry for this
// workstation changes nothing. Without a status instance a driver transmits and receives.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "facility/devices/facility.h"
#include "facility/drivers/driver_window.h"

// The redundancy (1 receive only, 2 transmit and receive) that status text gives workstation;
// nothing when it has no entry for it with one of those roles.
std::optional<int> redundancyFromStatus(std::string_view text, int workstation);

class facility_drivers final : private facility_listener {
public:
    // Creates the windows on this thread; devices must outlive this. workstation is this
    // workstation's number, which the status slots name.
    facility_drivers(facility& devices, int workstation, driver_limits limits = {});
    // As above, for the workstation the configuration names (QD_WORKSTATION, as every client
    // reads it).
    explicit facility_drivers(facility& devices);
    // Every driver goes (each tells its clients).
    ~facility_drivers() override;
    facility_drivers(const facility_drivers&) = delete;
    facility_drivers& operator=(const facility_drivers&) = delete;

    // The driver of device; null when it has none.
    driver_window* find(int device) const;
    size_t size() const { return m_drivers.size(); }

private:
    struct status_watch {
        int device;
        int slot;
        driver_window* driver;
    };

    void revertive(int device, int index, int info, const std::string& text) override;
    void databaseChanged(int, int, int, const std::string&) override {}

    facility& m_devices;
    int m_workstation;
    std::vector<std::unique_ptr<driver_window>> m_drivers;
    std::vector<status_watch> m_watches;
};
