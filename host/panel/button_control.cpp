#include "host/panel/button_control.h"

#include "host/panel/panel_file.h"

button_control::button_control(const control_description& description)
    : control(description, control_kind::button),
      m_reportsPressAndRelease(description.reportsPressAndRelease) {}
