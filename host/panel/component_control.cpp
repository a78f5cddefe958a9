#include "host/panel/component_control.h"

#include "host/panel/panel_file.h"
#include "platform/win32/name_value.h"

component_control::component_control(const control_description& description)
    : control(description, control_kind::component),
      m_library(description.library),
      m_folder(description.folder),
      m_parameters(description.parameters) {}

std::string component_control::parameter(std::string_view name) const {
    std::string value;
    for (const std::string& text : m_parameters) {
        const std::optional<name_value> parameter = splitNameValue(text);
        if (parameter && parameter->name == name) value = parameter->value;
    }
    return value;
}

std::vector<std::pair<std::string, std::string>> component_control::describe() const {
    std::vector<std::pair<std::string, std::string>> properties = control::describe();
    properties.emplace_back("library", m_library);
    return properties;
}
