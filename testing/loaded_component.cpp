#include "testing/loaded_component.h"

#include <gtest/gtest.h>

loaded_component::loaded_component(const std::string& libraryPath, orvo_host* host,
                                   const std::string& data)
    : m_library(libraryPath) {
    if (!m_library.isLoaded()) {
        ADD_FAILURE() << "cannot load " << libraryPath << ": " << m_library.error();
        return;
    }
    m_component = m_library.create(host, data);
}

loaded_component::~loaded_component() { destroy(); }

void loaded_component::destroy() {
    delete m_component;
    m_component = nullptr;
}

char* loaded_component::dispatch(void* data, int code) {
    if (m_component == nullptr) {
        ADD_FAILURE() << "dispatch to a component that does not exist";
        return nullptr;
    }
    return m_component->dispatch(data, code);
}

std::optional<std::string> loaded_component::parent(const char* text) {
    char* answer = dispatch(const_cast<char*>(text), kDispatchParentText);
    if (answer == nullptr) return std::nullopt;
    std::string copy(answer);
    dispatch(answer, kDispatchRelease);
    return copy;
}

void loaded_component::button(const std::string& panel, const std::string& id,
                              const std::string& event) {
    parsedMessage message(event.c_str());
    orvo_button_record record{{nullptr, nullptr}, panel.c_str(), id.c_str(), &message};
    dispatch(&record, kDispatchButton);
}

void loaded_component::revertive(int device, int index, int info, const std::string& sInfo) {
    orvo_revertive_record record{device, 0, index, info, sInfo.c_str()};
    dispatch(&record, kDispatchRevertive);
}

void loaded_component::database(int device, int databaseNumber, int index,
                                const std::string& sInfo) {
    orvo_database_record record{device, databaseNumber, index, 0, sInfo.c_str()};
    dispatch(&record, kDispatchDatabase);
}

void loaded_component::timer(int id) {
    dispatch(reinterpret_cast<void*>(static_cast<intptr_t>(id)), kDispatchTimer);
}

void loaded_component::extra(intptr_t value) {
    dispatch(reinterpret_cast<void*>(value), kDispatchExtra);
}
