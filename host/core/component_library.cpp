#include "host/core/component_library.h"

#include <dlfcn.h>

component_library::component_library(const std::string& path) {
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        m_error = dlerror();
        return;
    }
    void* factory = dlsym(m_handle, "load_orvo_client_script");
    if (factory == nullptr) {
        m_error = path + " has no load_orvo_client_script";
        return;
    }
    m_factory = reinterpret_cast<load_orvo_client_script_fn>(factory);
}

component_library::~component_library() {
    if (m_handle != nullptr) dlclose(m_handle);
}

orvo_client_callback* component_library::create(orvo_host* host, const std::string& data) const {
    return m_factory == nullptr ? nullptr : m_factory(host, data.c_str());
}
