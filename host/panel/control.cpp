#include "host/panel/control.h"

#include "host/panel/button_control.h"
#include "host/panel/component_control.h"
#include "host/panel/keyboard_control.h"
#include "host/panel/list_control.h"
#include "host/panel/panel_file.h"
#include "platform/win32/name_value.h"

namespace {

// Host thread only, like the controls that take from it.
uint64_t g_latestRevision = 0;

}  // namespace

control::control(const control_description& description, control_kind kind)
    : m_id(description.id),
      m_kind(kind),
      m_x(description.x),
      m_y(description.y),
      m_width(description.width),
      m_height(description.height),
      m_enabled(description.enabled),
      m_shown(description.shown),
      m_revision(nextRevision()) {
    for (const auto& [name, value] : description.properties) setProperty(name, value);
}

control::control(const control_description& description, std::string reason)
    : control(description, control_kind::error) {
    m_properties.clear();
    m_enabled = true;
    m_shown = true;
    setProperty("text", reason);
}

std::unique_ptr<control> control::create(const control_description& description) {
    const std::string_view name = description.className;
    // The generic control a component creates with CC is drawn and pressed as a button.
    if (name == "button" || name == "orvo_control") {
        return std::make_unique<button_control>(description);
    }
    if (name == "label") return std::make_unique<control>(description, control_kind::label);
    if (name == "listbox") return std::make_unique<list_control>(description);
    if (name == "keyboard") return std::make_unique<keyboard_control>(description);
    if (name == "progress") return std::make_unique<control>(description, control_kind::progress);
    if (name == "component") return std::make_unique<component_control>(description);
    return nullptr;
}

const char* control::className(control_kind kind) {
    switch (kind) {
        case control_kind::button:
            return "button";
        case control_kind::label:
            return "label";
        case control_kind::listbox:
            return "listbox";
        case control_kind::keyboard:
            return "keyboard";
        case control_kind::progress:
            return "progress";
        case control_kind::component:
            return "component";
        case control_kind::error:
            return "error";
    }
    return "error";
}

uint64_t control::nextRevision() { return ++g_latestRevision; }

uint64_t control::latestRevision() { return g_latestRevision; }

void control::setEnabled(bool enabled) {
    m_enabled = enabled;
    touch();
}

void control::setShown(bool shown) {
    m_shown = shown;
    touch();
}

std::optional<std::string> control::put(std::string_view text) {
    if (const std::optional<name_value> property = splitNameValue(text)) {
        setProperty(property->name, property->value);
    } else {
        setProperty("text", text);
    }
    return std::nullopt;
}

std::string control::get(std::string_view property) const {
    const auto found = m_properties.find(property);
    if (found != m_properties.end()) return found->second;
    if (property == "enabled") return m_enabled ? "true" : "false";
    if (property == "shown") return m_shown ? "true" : "false";
    return "";
}

std::vector<std::pair<std::string, std::string>> control::describe() const {
    return {m_properties.begin(), m_properties.end()};
}

void control::setProperty(std::string_view name, std::string_view value) {
    touch();
    const auto found = m_properties.find(name);
    if (found != m_properties.end()) {
        found->second = value;
    } else {
        m_properties.emplace(std::string(name), std::string(value));
    }
}
