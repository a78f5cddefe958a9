// simulated_devices.h: the two device states the facility simulates. An infodriver holds text
// slots; a router holds them too (a router driver reports its routes as slots as well) and a
// crosspoint per destination, every one on no source until routed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "facility/devices/device_state.h"

class simulated_infodriver : public device_state {
public:
    const std::string* slot(int index) const override;
    void changeSlot(int index, std::string text) override;
    // Without destinations: the facility never routes one.
    int routedSource(int destination) const override;
    void route(int destination, int source) override;
    void visit(
        const std::function<void(int destination, int source)>& onRoute,
        const std::function<void(int index, const std::string& text)>& onSlot) const override;

private:
    std::map<int, std::string> m_slots;
};

class simulated_router final : public simulated_infodriver {
public:
    explicit simulated_router(int destinationCount);

    int routedSource(int destination) const override;
    void route(int destination, int source) override;
    void visit(
        const std::function<void(int destination, int source)>& onRoute,
        const std::function<void(int index, const std::string& text)>& onSlot) const override;

private:
    std::vector<int> m_routes;  // index = destination; entry 0 unused
};
