#include "platform/host/operator_actions.h"

#include <string>

#include "platform/facility/facility.h"

action_result operator_actions::route(int device, int source, int destination) {
    const bool routed = m_devices.route(device, source, destination);
    m_host.settle();
    if (routed) return action_result::success();
    return action_result::failure("device " + std::to_string(device) + " cannot route source " +
                                  std::to_string(source) + " to destination " +
                                  std::to_string(destination));
}

action_result operator_actions::slot(int device, int index, std::string_view text) {
    const bool written = m_devices.changeSlot(device, index, text);
    m_host.settle();
    if (written) return action_result::success();
    return action_result::failure("device " + std::to_string(device) + " has no slot " +
                                  std::to_string(index));
}
