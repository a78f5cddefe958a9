// unitState.h: the device status display. It watches one infodriver slot that lists the
// workstations running a device's driver and their roles ("12T,14R"), and shows them by name on
// its panel: "Running on: ..." on a calm background when exactly one workstation transmits,
// "Driver Error ..." on an alarm background otherwise, "Wait..." while the driver starts.
// The parent names the device with the parameter instance.
#pragma once

#include "framework/orvo_script_helper.h"

class unitState final : public orvo_script_helper {
public:
    // Shows panel 1 ("unitState.orvo_ui"), resolves the instance "unitState" into the device, and
    // reads the workstation names when this library has none yet.
    unitState(orvo_host* host, const char* data);

protected:
    // The panel has nothing to press.
    void buttonCallback(buttonNotify* notify) override;
    // Shows the watched slot's text; other slots and devices are ignored.
    void revertiveCallback(revertiveNotify* notify) override;
    // instance={name} watches that instance's slot; every text is answered with empty.
    orvo_string parentCallback(parentNotify* notify) override;
    // Stops the timer that fired.
    void timerCallback(int id) override;

private:
    void watch(const orvo_string& instance);
    void showStatus(const orvo_string& text, const orvo_string& styleSheet);

    orvo_string m_instance;
    int m_device = 0;
    int m_slot = 0;
};
