// example_template.h: what the example components share: three test buttons on panel 1 that
// write into its control 4, and the one free parameter myParam with the standard queries. A
// component derives from it instead of orvo_script_helper and calls the two handlers from its
// own callbacks.
#pragma once

#include "framework/orvo_script_helper.h"

class example_template : public orvo_script_helper {
protected:
    using orvo_script_helper::orvo_script_helper;

    // Buttons 1, 2 and 3 of panel 1 write "you pressed|control N" into control 4; any other
    // event does nothing.
    void templateButton(buttonNotify* notify);
    // instance (stored when it differs), myParam, return with all or myParam, _events and
    // _commands; every other text answers empty.
    orvo_string templateParameter(parentNotify* notify);

    const orvo_string& instance() const { return m_instance; }
    const orvo_string& myParam() const { return m_myParam; }

private:
    orvo_string m_myParam;
    orvo_string m_instance;
};
