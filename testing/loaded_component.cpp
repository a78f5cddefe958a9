#include "testing/loaded_component.h"

#include <gtest/gtest.h>

loaded_component::loaded_component(const std::string& libraryPath, orvo_host* host,
                                   const std::string& data)
    : m_library(libraryPath), m_instance(m_library, libraryPath, "test") {
    if (!m_library.isLoaded()) {
        ADD_FAILURE() << "cannot load " << libraryPath << ": " << m_library.error();
        return;
    }
    m_instance.create(host, data);
}

void loaded_component::destroy() { m_instance.destroy(); }

bool loaded_component::isThere() const {
    if (m_instance.isCreated()) return true;
    ADD_FAILURE() << "dispatch to a component that does not exist";
    return false;
}

char* loaded_component::dispatch(void* data, int code) {
    return isThere() ? m_instance.dispatch(data, code) : nullptr;
}

std::optional<std::string> loaded_component::parent(const char* text) {
    return isThere() ? m_instance.parentText(text) : std::nullopt;
}

void loaded_component::button(const std::string& panel, const std::string& id,
                              const std::string& event) {
    if (isThere()) m_instance.button(panel, id, event);
}

void loaded_component::revertive(int device, int index, int info, const std::string& sInfo) {
    if (isThere()) m_instance.revertive(device, index, info, sInfo);
}

void loaded_component::database(int device, int databaseNumber, int index,
                                const std::string& sInfo) {
    if (isThere()) m_instance.database(device, databaseNumber, index, sInfo);
}

void loaded_component::timer(int id) {
    if (isThere()) m_instance.timer(id);
}

void loaded_component::extra(intptr_t value) {
    if (isThere()) m_instance.extra(value);
}
