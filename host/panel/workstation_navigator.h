// workstation_navigator.h: how a program outside the panel host moves this workstation's main
// view. Such a program asks the comms server to write "PX {panel}" into slot N of the workstation
// control infodriver (device 998), N being this workstation's number; the navigator hears that
// slot through the facility and has the host navigate as NA does.
#pragma once

#include <string>

#include "facility/devices/facility.h"

class panel_host;

class workstation_navigator final : public facility_listener {
public:
    // The infodriver whose slot N belongs to workstation N.
    static constexpr int kControlDevice = 998;

    // Listens to slot workstation of device 998 on devices; workstation 0 (none configured)
    // listens to nothing. devices and host must outlive the navigator. Host thread.
    workstation_navigator(facility& devices, panel_host& host, int workstation);
    ~workstation_navigator() override;
    workstation_navigator(const workstation_navigator&) = delete;
    workstation_navigator& operator=(const workstation_navigator&) = delete;

    // "PX {panel}" in the slot navigates after the current work ({panel} may leave off
    // ".orvo_ui"; a panel not below the panel root is refused with one debug line). Any other
    // text in the slot is left alone, with one debug line.
    void revertive(int device, int index, int info, const std::string& text) override;
    void databaseChanged(int, int, int, const std::string&) override {}

private:
    facility& m_devices;
    panel_host& m_host;
    int m_workstation;
};
