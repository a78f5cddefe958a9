// component_instance.h: one component created from a loaded library and owned until it is
// deleted, driven through the calls a host makes into it: its creation, the five data-carrying
// dispatch codes (revertive, button event, parent text with the release of its answer, timer,
// database change), raw values, and its destructor. Every call is marked with component_call, so a
// crash or a hang names the component, and every call but the destructor is guarded, so a throw
// out of the component stops here with one debug line. The panel host, the test support and the
// component fuzzer all drive components through it. Host thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/core/component_library.h"
#include "orvo/orvo_host_abi.h"

class component_instance final {
public:
    // library must outlive the instance; libraryName and path name the component in the lines of
    // component_call. Nothing is created until create().
    component_instance(const component_library& library, std::string libraryName, std::string path);
    // Deletes the component when there is one.
    ~component_instance() { destroy(); }
    component_instance(const component_instance&) = delete;
    component_instance& operator=(const component_instance&) = delete;

    // Calls the library's factory with host (may be null) and data; false when no component came
    // of it (the library is not loaded, the component declined or threw). Once only.
    bool create(orvo_host* host, const std::string& data);
    bool isCreated() const { return m_component != nullptr; }
    // Calls into the component that have not returned yet, its creation and destructor included:
    // the component may call back into the host, which must not delete it meanwhile.
    int callsInFlight() const { return m_callsInFlight; }

    // Code 3: sends a copy of text (null is sent as null) and returns the answer, released at
    // once with code 5; nullopt when the component answered null or is not there.
    std::optional<std::string> parentText(const char* text);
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
    // Any code with any data; null when the component is not there.
    char* dispatch(void* data, int code);

    // Deletes the component now (its destructor sends AS); nothing when there is none.
    void destroy();

private:
    const component_library& m_library;
    std::string m_libraryName;
    std::string m_path;
    std::unique_ptr<orvo_client_callback> m_component;
    int m_callsInFlight = 0;
};
