// scoped_env.h: sets or unsets one environment variable for the life of the object and puts the
// previous state back afterwards, so tests of QD_ROOT, ORVO_DRIVES and the like stay independent.
#pragma once

#include <stdlib.h>  // for setenv, unsetenv

#include <optional>
#include <string>

class scoped_env final {
public:
    // value null unsets the variable.
    scoped_env(std::string name, const char* value) : m_name(std::move(name)) {
        if (const char* old = getenv(m_name.c_str())) m_previous = old;
        if (value != nullptr) {
            setenv(m_name.c_str(), value, 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }
    scoped_env(std::string name, const std::string& value)
        : scoped_env(std::move(name), value.c_str()) {}
    ~scoped_env() {
        if (m_previous) {
            setenv(m_name.c_str(), m_previous->c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};
