#include "platform/host/button_control.h"

#include "platform/host/panel_file.h"

button_control::button_control(const control_description& description)
    : control(description, control_kind::button),
      m_reportsPressAndRelease(description.reportsPressAndRelease) {}
