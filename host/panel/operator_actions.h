// operator_actions.h: what an operator does to the panels and the facility, the one set of
// actions both front ends (the headless session and the page) call, so that each answers the
// same way with the same failure texts. Controls are named by their path in the panel tree
// (panel_host.h); route and slot change the facility at the device itself, as if made at the
// router or the driver. Each action settles the host before it returns. Host thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/win32/result.h"

class facility;
class panel_host;

// The answer to an operator action: the value (empty for actions that give none), or why it
// could not be done.
using action_result = result<std::string>;

class operator_actions final {
public:
    // host and devices must outlive the actions.
    operator_actions(panel_host& host, facility& devices) : m_host(host), m_devices(devices) {}

    // A click on a button (held for holdMs of host time in between press and release).
    action_result press(std::string_view path, int64_t holdMs = 0);
    // The two halves of a click, for a front end that sees the operator press and let go apart:
    // pressDown gives button=pressed to a button that reports press and release and nothing to
    // others; pressUp gives button=released to the button pressDown went down on, and nothing
    // when none went down there (or it belonged to a component since deleted). Both fail, giving
    // nothing, for a path that is no button or a button that is disabled or hidden.
    action_result pressDown(std::string_view path);
    action_result pressUp(std::string_view path);
    // The operator picks row (from 0) of a list box.
    action_result pick(std::string_view path, int row);
    // The operator enters text on a keyboard control.
    action_result type(std::string_view path, std::string_view text);
    // "property=value" of a control; a child component answers "return=<property>" itself.
    action_result get(std::string_view path, std::string_view property);
    // What a parent does with TP on a child component's control: text goes to the component at
    // path as a parent text; answers the component's reply (empty when it gave none).
    action_result tell(std::string_view path, std::string_view text);

    // The router makes the crosspoint itself; its revertives go out.
    action_result route(int device, int source, int destination);
    // The infodriver's slot changes itself; its revertives go out.
    action_result slot(int device, int index, std::string_view text);

private:
    action_result buttonEvent(std::string_view path, bool isDown);

    panel_host& m_host;
    facility& m_devices;
};
