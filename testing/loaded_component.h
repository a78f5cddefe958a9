// loaded_component.h: a component under test, loaded from its built library and driven as a panel
// host drives it: parent texts, button events, revertives, database changes, timer ticks and raw
// values go in through the component_instance a panel host drives it with; the component is
// deleted when the object goes (or on destroy).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/core/component_instance.h"
#include "host/core/component_library.h"
#include "orvo/orvo_host_abi.h"

class loaded_component final {
public:
    // Loads libraryPath and creates the component with host (may be null) and data. A library
    // that does not load fails the test; isCreated() tells whether the factory gave an object.
    loaded_component(const std::string& libraryPath, orvo_host* host, const std::string& data = "");
    loaded_component(const loaded_component&) = delete;
    loaded_component& operator=(const loaded_component&) = delete;

    bool isCreated() const { return m_instance.isCreated(); }

    // Code 3: sends text (null allowed) and returns the answer, released at once with code 5;
    // nullopt when the component answered null.
    std::optional<std::string> parent(const char* text);
    // Code 2: an event of control id on panel, given as its text ("selection.3=0007 CAM").
    void button(const std::string& panel, const std::string& id, const std::string& event);
    // Code 1.
    void revertive(int device, int index, int info, const std::string& sInfo);
    // Code 6.
    void database(int device, int database, int index, const std::string& sInfo);
    // Code 4.
    void timer(int id);
    // Code 7.
    void extra(intptr_t value);
    // Any code with any data, for codes the helpers above do not cover.
    char* dispatch(void* data, int code);

    // Deletes the component now (its destructor sends AS).
    void destroy();

private:
    // Fails the test when there is no component to call.
    bool isThere() const;

    component_library m_library;
    component_instance m_instance;
};
