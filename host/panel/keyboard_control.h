// keyboard_control.h: an on-screen keyboard. Components set numpadValidation, minLength,
// maxLength, text and setFocus; the operator enters a text, which becomes its property text and
// gives the event "text=<entry>". With numpadValidation "Length" an entry must be minLength to
// maxLength characters long (either bound may be missing). Host thread only.
#pragma once

#include <string>
#include <string_view>

#include "host/panel/control.h"
#include "platform/win32/result.h"

class keyboard_control final : public control {
public:
    explicit keyboard_control(const control_description& description);

    // Takes entry as the operator's text and returns the event it gives; fails, saying why, when
    // the validation refuses it (the text is then unchanged).
    result<std::string> enter(std::string_view entry);
};
