// device_state.h: where the crosspoints and slots of one device live. The facility checks every
// number against the device's sizes, applies each change through this interface and then tells
// its listeners, so a device whose state lives elsewhere (a real router over TCP, a facility
// shared over a broker) takes the place of a simulated one behind it without the rest knowing.
#pragma once

#include <functional>
#include <string>

class device_state {
public:
    virtual ~device_state() = default;

    // The source on destination (1 to the device's destinations); 0 when none.
    virtual int routedSource(int destination) const = 0;
    virtual void route(int destination, int source) = 0;
    // The text of slot index (1 to the device's slots); null when never written.
    virtual const std::string* slot(int index) const = 0;
    virtual void changeSlot(int index, std::string text) = 0;
    // Calls onRoute for each destination that carries a source, then onSlot for each written
    // slot, each in index order.
    virtual void visit(
        const std::function<void(int destination, int source)>& onRoute,
        const std::function<void(int index, const std::string& text)>& onSlot) const = 0;
};
