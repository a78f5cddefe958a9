#include "facility/history/take_recorder.h"

#include <optional>

take_recorder::take_recorder(facility& devices, take_history& history)
    : m_devices(devices), m_history(history) {
    m_devices.setTakeObserver(this);
}

take_recorder::~take_recorder() { m_devices.setTakeObserver(nullptr); }

void take_recorder::taken(const route_origin& origin, int device, int destination, int sourceBefore,
                          int source, bool applied) {
    take_record take;
    take.workstation = origin.workstation;
    take.panel = origin.panel;
    take.device = device;
    take.destination = destination;
    take.sourceBefore = sourceBefore;
    take.sourceAfter = source;
    take.confirmed = applied;
    const std::optional<take_record> written = m_history.append(std::move(take));
    if (written && m_changed) m_changed(*written);
}

void take_recorder::routeReported(int device, int destination, int source) {
    const std::optional<take_record> confirmed = m_history.confirm(device, destination, source);
    if (confirmed && m_changed) m_changed(*confirmed);
}
