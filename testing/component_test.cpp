#include "testing/component_test.h"

#include <utility>

component_test::component_test(std::string libraryPath, std::string data)
    : m_libraryPath(std::move(libraryPath)), m_data(std::move(data)) {}

component_test::~component_test() { unload(); }

void component_test::load() {
    unload();
    m_component = std::make_unique<loaded_component>(m_libraryPath, &host, m_data);
}

void component_test::unload() { m_component.reset(); }

loaded_component& component_test::component() {
    if (!m_component) {
        ADD_FAILURE() << "the component is not loaded";
        load();
    }
    return *m_component;
}

std::string component_test::parent(const std::string& text) {
    return component().parent(text.c_str()).value_or("<null>");
}

void component_test::press(const std::string& panel, const std::string& id,
                           const std::string& event) {
    component().button(panel, id, event);
}

void component_test::revertive(int device, int index, int info, const std::string& sInfo) {
    component().revertive(device, index, info, sInfo);
}

void component_test::database(int device, int databaseNumber, int index, const std::string& sInfo) {
    component().database(device, databaseNumber, index, sInfo);
}

void component_test::timer(int id) { component().timer(id); }

void component_test::extra(intptr_t value) { component().extra(value); }

texts component_test::sent() {
    texts commands = host.commands();
    host.clearCommands();
    return commands;
}
