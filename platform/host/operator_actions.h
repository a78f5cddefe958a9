// operator_actions.h: what an operator does to the panels and the facility, the one set of
// actions both front ends (the headless session and the page) call, so that each answers the
// same way with the same failure texts. The actions on controls go through the panel host by
// control path; route and slot change the facility at the device itself, as if made at the
// router or the driver. Each settles the host before it returns. Host thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/host/panel_host.h"

class facility;

class operator_actions final {
public:
    // host and devices must outlive the actions.
    operator_actions(panel_host& host, facility& devices) : m_host(host), m_devices(devices) {}

    // By control path, as panel_host describes them.
    action_result press(std::string_view path, int64_t holdMs = 0) {
        return m_host.press(path, holdMs);
    }
    action_result pressDown(std::string_view path) { return m_host.pressDown(path); }
    action_result pressUp(std::string_view path) { return m_host.pressUp(path); }
    action_result pick(std::string_view path, int row) { return m_host.pick(path, row); }
    action_result type(std::string_view path, std::string_view text) {
        return m_host.type(path, text);
    }
    action_result get(std::string_view path, std::string_view property) {
        return m_host.get(path, property);
    }

    // The router makes the crosspoint itself; its revertives go out.
    action_result route(int device, int source, int destination);
    // The infodriver's slot changes itself; its revertives go out.
    action_result slot(int device, int index, std::string_view text);

private:
    panel_host& m_host;
    facility& m_devices;
};
