// buttonNotify.h: the view a component gets of one button event (dispatch code 2): which control
// on which panel, and the event decoded as command.sub.sub=value. For a child component's control
// the event is the text the child sent with HN. Lives only for the callback; owns nothing.
#pragma once

#include "orvo/orvo_host_abi.h"
#include "platform/strings/orvo_string.h"

class buttonNotify final {
public:
    explicit buttonNotify(const orvo_button_record* record) : m_record(record) {}

    orvo_string panel() const { return m_record->panel; }
    orvo_string id() const { return m_record->id; }
    orvo_string command() const { return m_record->message ? m_record->message->command : ""; }
    // Sub-field n counted from 0; empty when there is none.
    orvo_string sub(int n) const {
        const parsedMessage* message = m_record->message;
        return message && n >= 0 && n < message->subCount ? message->subs[n] : "";
    }
    orvo_string value() const { return m_record->message ? m_record->message->value : ""; }

private:
    const orvo_button_record* m_record;
};
