// button_control.h: a button. Its properties (text with '|' as a line break, statesheet,
// stylesheet, led, led.align, colour.*, pixmap, pixmapalign, style) are stored as given. A click
// gives the event "button=released"; a button whose panel file marks it press_release gives
// "button=pressed" when pressed and "button=released" when let go. Host thread only.
#pragma once

#include "host/panel/control.h"

class button_control final : public control {
public:
    static constexpr const char* kPressed = "button=pressed";
    static constexpr const char* kReleased = "button=released";

    explicit button_control(const control_description& description);

    bool reportsPressAndRelease() const { return m_reportsPressAndRelease; }

private:
    bool m_reportsPressAndRelease;
};
