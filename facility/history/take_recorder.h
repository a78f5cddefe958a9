// take_recorder.h: what puts a facility's takes into its take history. It is the facility's take
// observer in the process that owns the devices: each take becomes a record (confirmed at once
// when the facility applied it), and an owner's report of a route confirms the newest take of
// that destination waiting for that source. Every record it writes or changes is handed to
// changed, so the page can show it as it happens.
//
// Single-threaded: the facility's thread calls everything.
#pragma once

#include <functional>

#include "facility/devices/facility.h"
#include "facility/history/take_history.h"

class take_recorder final : public take_observer {
public:
    using change_handler = std::function<void(const take_record&)>;

    // Observes every take of devices into history; both must outlive it.
    take_recorder(facility& devices, take_history& history);
    ~take_recorder() override;
    take_recorder(const take_recorder&) = delete;
    take_recorder& operator=(const take_recorder&) = delete;

    // Called with each record written or confirmed, on the facility's thread; it must not throw.
    void onChange(change_handler changed) { m_changed = std::move(changed); }

    void taken(const route_origin& origin, int device, int destination, int sourceBefore,
               int source, bool applied) override;
    void routeReported(int device, int destination, int source) override;

private:
    facility& m_devices;
    take_history& m_history;
    change_handler m_changed;
};
