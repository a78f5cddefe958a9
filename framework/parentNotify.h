// parentNotify.h: the view a component gets of a text its parent sent (dispatch code 3), decoded
// as command.sub.sub=value. Lives only for the callback; owns nothing.
#pragma once

#include "orvo/orvo_host_abi.h"
#include "platform/strings/orvo_string.h"

class parentNotify final {
public:
    explicit parentNotify(const parsedMessage* message) : m_message(message) {}

    orvo_string command() const { return m_message->command; }
    // Sub-field n counted from 0; empty when there is none.
    orvo_string sub(int n) const {
        return n >= 0 && n < m_message->subCount ? m_message->subs[n] : "";
    }
    orvo_string value() const { return m_message->value; }

private:
    const parsedMessage* m_message;
};
