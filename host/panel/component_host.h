// component_host.h: the host object one component is created with. Every command text the
// component sends arrives here, so the panel host knows who sent it; the facility's revertives
// and database changes for the component's registrations arrive here too and are handed on to be
// delivered after the current call. Host thread only.
#pragma once

#include <cstdint>
#include <string>

#include "facility/devices/facility.h"
#include "host/core/command_interpreter.h"

class panel_host;

class component_host final : public command_interpreter, public facility_listener {
public:
    component_host(panel_host& host, uint64_t serial) : m_host(host), m_serial(serial) {}
    ~component_host() override = default;

    uint64_t serial() const { return m_serial; }

    // facility_listener: queued for the component, never delivered inside the facility's call.
    void revertive(int device, int index, int info, const std::string& text) override;
    void databaseChanged(int device, int database, int index, const std::string& text) override;

protected:
    host_answer perform(const host_command& command) override;
    void received(std::string_view text) override;
    void badRelease(const char* text) override;

private:
    panel_host& m_host;
    uint64_t m_serial;
};
