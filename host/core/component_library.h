// component_library.h: one component library loaded the way a panel host loads it, with dlopen,
// and its one export load_orvo_client_script. The library stays loaded while the object lives;
// every component created from it must be deleted first.
#pragma once

#include <string>

#include "orvo/orvo_host_abi.h"

class component_library final {
public:
    // Loads path and finds the factory; on failure isLoaded() is false and error() says why.
    explicit component_library(const std::string& path);
    ~component_library();
    component_library(const component_library&) = delete;
    component_library& operator=(const component_library&) = delete;

    bool isLoaded() const { return m_factory != nullptr; }
    const std::string& error() const { return m_error; }

    // Creates one component; null when the library is not loaded or the component declined.
    // The caller owns the result and deletes it before this library goes.
    orvo_client_callback* create(orvo_host* host, const std::string& data) const;

private:
    void* m_handle = nullptr;
    load_orvo_client_script_fn m_factory = nullptr;
    std::string m_error;
};
