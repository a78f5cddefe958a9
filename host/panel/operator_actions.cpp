#include "host/panel/operator_actions.h"

#include <optional>

#include "facility/devices/facility.h"
#include "host/panel/button_control.h"
#include "host/panel/component_control.h"
#include "host/panel/keyboard_control.h"
#include "host/panel/list_control.h"
#include "host/panel/panel_host.h"
#include "platform/win32/result.h"

namespace {

action_result notLive(std::string_view path) {
    return failed{std::string(path) + " is disabled or hidden"};
}

}  // namespace

action_result operator_actions::press(std::string_view path, int64_t holdMs) {
    const action_result pressed = pressDown(path);
    if (!pressed.ok()) return pressed;
    if (holdMs > 0) m_host.advance(holdMs);
    // Let go only of a button still there and live: the press may have changed the panel, and
    // then there is nothing to let go of, which is no failure of the press.
    (void)pressUp(path);
    return std::string();
}

action_result operator_actions::pressDown(std::string_view path) { return buttonEvent(path, true); }

action_result operator_actions::pressUp(std::string_view path) { return buttonEvent(path, false); }

action_result operator_actions::buttonEvent(std::string_view path, bool isDown) {
    const result<panel_host::located> found = m_host.locate(path);
    if (!found.ok()) return failed{found.error()};
    const panel_host::located& where = found.value();
    const auto* button = dynamic_cast<const button_control*>(where.item);
    if (button == nullptr) return failed{std::string(path) + " is no button"};
    if (!m_host.isLive(where)) return notLive(path);
    if (isDown) {
        m_host.holdDown(path, where.owner);
        if (!button->reportsPressAndRelease()) return std::string();
    } else if (!m_host.letGo(path, where.owner)) {
        return std::string();
    }
    m_host.postEvent(where.owner, where.panelId, button->id(),
                     isDown ? button_control::kPressed : button_control::kReleased);
    m_host.settle();
    return std::string();
}

action_result operator_actions::pick(std::string_view path, int row) {
    const result<panel_host::located> found = m_host.locate(path);
    if (!found.ok()) return failed{found.error()};
    const panel_host::located& where = found.value();
    auto* list = dynamic_cast<list_control*>(where.item);
    if (list == nullptr) return failed{std::string(path) + " is no list box"};
    if (!m_host.isLive(where)) return notLive(path);
    std::optional<std::string> event = list->pick(row);
    if (!event) {
        return failed{"row " + std::to_string(row) + " is outside the " +
                      std::to_string(list->rows().size()) + " rows of " + std::string(path)};
    }
    m_host.postEvent(where.owner, where.panelId, list->id(), std::move(*event));
    m_host.settle();
    return std::string();
}

action_result operator_actions::type(std::string_view path, std::string_view text) {
    const result<panel_host::located> found = m_host.locate(path);
    if (!found.ok()) return failed{found.error()};
    const panel_host::located& where = found.value();
    auto* keyboard = dynamic_cast<keyboard_control*>(where.item);
    if (keyboard == nullptr) return failed{std::string(path) + " is no keyboard"};
    if (!m_host.isLive(where)) return notLive(path);
    result<std::string> event = keyboard->enter(text);
    if (!event.ok()) return failed{event.error()};
    m_host.postEvent(where.owner, where.panelId, keyboard->id(), std::move(event).value());
    m_host.settle();
    return std::string();
}

action_result operator_actions::get(std::string_view path, std::string_view property) {
    const result<panel_host::located> found = m_host.locate(path);
    if (!found.ok()) return failed{found.error()};
    const panel_host::located& where = found.value();
    const std::optional<std::string> answer =
        m_host.getText(where.owner, where.panelId, where.item->id(), std::string(property));
    m_host.settle();
    return answer.value_or(std::string(property) + "=");
}

action_result operator_actions::tell(std::string_view path, std::string_view text) {
    const result<panel_host::located> found = m_host.locate(path);
    if (!found.ok()) return failed{found.error()};
    const panel_host::located& where = found.value();
    const auto* place = dynamic_cast<const component_control*>(where.item);
    if (place == nullptr || place->child() == 0) {
        return failed{std::string(path) + " is no component"};
    }
    const std::optional<std::string> answer = m_host.parentText(place->child(), std::string(text));
    m_host.settle();
    return answer.value_or("");
}

action_result operator_actions::route(int device, int source, int destination) {
    const bool routed = m_devices.route(device, source, destination);
    m_host.settle();
    if (routed) return std::string();
    return failed{"device " + std::to_string(device) + " cannot route source " +
                  std::to_string(source) + " to destination " + std::to_string(destination)};
}

action_result operator_actions::slot(int device, int index, std::string_view text) {
    const bool written = m_devices.changeSlot(device, index, text);
    m_host.settle();
    if (written) return std::string();
    return failed{"device " + std::to_string(device) + " has no slot " + std::to_string(index)};
}
