// dynamicForm.h: a panel whose controls are built at run time from a JSON layout (form_layout)
// held in one slot of the infodriver "myInfodriver", the slot of this workstation's number. Its
// two buttons write one of two fixed layouts there; every revertive of that slot takes the panel
// down, shows it afresh and creates the controls the text lists, so every panel showing the slot
// follows whoever wrote it last.
#pragma once

#include "framework/orvo_script_helper.h"

class dynamicForm final : public orvo_script_helper {
public:
    // Shows panel 1 ("dynamicForm"), resolves "myInfodriver" (device 0 when it is unknown) and
    // registers for this workstation's slot of it.
    dynamicForm(orvo_host* host, const char* data);

protected:
    // layout_1 and layout_2 of panel 1 write their layout into the slot; nothing else.
    void buttonCallback(buttonNotify* notify) override;
    // Rebuilds panel 1 from the slot text: created controls, skipped elements and a text that is
    // no JSON each give their debug line.
    void revertiveCallback(revertiveNotify* notify) override;
    // No parameters: every text, the queries included, answers empty.
    orvo_string parentCallback(parentNotify* notify) override;
    // Stops the timer that fired.
    void timerCallback(int id) override;

private:
    void showPanel();

    int m_layoutDevice = 0;
};
