#include "host/panel/workstation_navigator.h"

#include "host/panel/panel_host.h"
#include "platform/win32/debug_output.h"
#include "protocol/host_command.h"

namespace {

constexpr const char kVerbPanelExchange[] = "PX";

}  // namespace

workstation_navigator::workstation_navigator(facility& devices, panel_host& host, int workstation)
    : m_devices(devices), m_host(host), m_workstation(workstation) {
    if (m_workstation > 0) {
        m_devices.registerInfo(this, kControlDevice, m_workstation, m_workstation, false);
    }
}

workstation_navigator::~workstation_navigator() { m_devices.removeListener(this); }

void workstation_navigator::revertive(int device, int index, int, const std::string& text) {
    if (device != kControlDevice || index != m_workstation || text.empty()) return;
    const std::optional<host_command> command = parseHostCommand(text);
    if (!command || command->verb() != kVerbPanelExchange || command->arg(0).empty()) {
        OutputDebugStringA(("workstation_navigator: not a navigation: \"" + text + "\"").c_str());
        return;
    }
    m_host.navigate(std::string(command->arg(0)));
}
