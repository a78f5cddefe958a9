#include "facility/devices/simulated_devices.h"

#include <cassert>
#include <utility>

const std::string* simulated_infodriver::slot(int index) const {
    const auto found = m_slots.find(index);
    return found == m_slots.end() ? nullptr : &found->second;
}

void simulated_infodriver::changeSlot(int index, std::string text) {
    m_slots.insert_or_assign(index, std::move(text));
}

int simulated_infodriver::routedSource(int) const { return 0; }

void simulated_infodriver::route(int, int) { assert(!"an infodriver has no destinations"); }

void simulated_infodriver::visit(
    const std::function<void(int destination, int source)>&,
    const std::function<void(int index, const std::string& text)>& onSlot) const {
    for (const auto& [index, text] : m_slots) onSlot(index, text);
}

simulated_router::simulated_router(int destinationCount)
    : m_routes(static_cast<std::size_t>(destinationCount) + 1, 0) {}

int simulated_router::routedSource(int destination) const {
    return m_routes.at(static_cast<std::size_t>(destination));
}

void simulated_router::route(int destination, int source) {
    m_routes.at(static_cast<std::size_t>(destination)) = source;
}

void simulated_router::visit(
    const std::function<void(int destination, int source)>& onRoute,
    const std::function<void(int index, const std::string& text)>& onSlot) const {
    for (std::size_t destination = 1; destination < m_routes.size(); ++destination) {
        if (m_routes[destination] != 0)
            onRoute(static_cast<int>(destination), m_routes[destination]);
    }
    simulated_infodriver::visit(onRoute, onSlot);
}
