// event_text.h: builds the text of one event a component sends its parent with HN,
// "command.sub.sub=value", the form the parent reads back as command, subs and value. Every
// component builds its events here instead of joining the parts itself, so the form lives here.
#pragma once

#include "platform/strings/orvo_string.h"

class event_text final {
public:
    // Starts the event with command, taken as it is.
    explicit event_text(const orvo_string& command) : m_head(command) {}

    // Appends ".<sub>", taken as it is: a '.' or '=' inside it would be read back as a separator,
    // so a sub that comes from outside splits where it holds one.
    event_text& addSub(const orvo_string& sub);
    event_text& addSub(int sub);  // in decimal

    // Sets the value that follows '='; a later call replaces it. Taken as it is: the reader takes
    // everything after the first '=' as the value, so it may hold '=', '.' or "%1".
    event_text& setValue(const orvo_string& value);
    event_text& setValue(int value);  // in decimal

    // The event text; without a value it has no '='.
    orvo_string text() const;

private:
    orvo_string m_head;  // command and subs
    orvo_string m_value;
    bool m_hasValue = false;
};
