// wire_template.h: the text a panel file's wire sends, with the parts of the event it is built
// from: {event} (the whole event text), {command}, {value}, {sub0} to {sub31}, {from} (the id of
// the control that sent it) and {from.NAME} (property NAME of that control). "{{" stands for a
// brace. A template is checked once, when its panel file is read.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "orvo/orvo_host_abi.h"
#include "platform/win32/result.h"

// What a wire's text is filled from: the event of one control.
struct wire_event {
    std::string_view from;         // the sending control's id
    std::string_view text;         // the event as sent ("take.5=12")
    const parsedMessage* message;  // text, decoded
    // Property NAME of the sending control; empty when it has none.
    std::function<std::string(std::string_view name)> senderProperty;
};

class wire_template final {
public:
    // Reads text; fails for a placeholder that is not closed or not one of the names above,
    // saying which.
    static result<wire_template> parse(std::string_view text);

    // The text with every placeholder filled from event.
    std::string expand(const wire_event& event) const;

private:
    enum class part_kind { literal, event, command, value, sub, from, fromProperty };
    struct part {
        part_kind kind;
        std::string text;  // literal text, or the property name
        int sub = 0;
    };

    std::vector<part> m_parts;
};
