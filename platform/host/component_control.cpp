#include "platform/host/component_control.h"

#include "platform/host/panel_file.h"

component_control::component_control(const control_description& description)
    : control(description, control_kind::component),
      m_library(description.library),
      m_folder(description.folder),
      m_parameters(description.parameters) {}

std::string component_control::parameter(std::string_view name) const {
    std::string value;
    for (const std::string& text : m_parameters) {
        const size_t equals = text.find('=');
        if (equals != std::string::npos && std::string_view(text).substr(0, equals) == name) {
            value = text.substr(equals + 1);
        }
    }
    return value;
}

std::vector<std::pair<std::string, std::string>> component_control::describe() const {
    std::vector<std::pair<std::string, std::string>> properties = control::describe();
    properties.emplace_back("library", m_library);
    return properties;
}
