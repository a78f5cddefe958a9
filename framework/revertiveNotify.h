// revertiveNotify.h: the view a component gets of a slot or crosspoint change (dispatch code 1).
// Lives only for the callback; owns nothing.
#pragma once

#include "orvo/orvo_host_abi.h"
#include "platform/strings/orvo_string.h"

class revertiveNotify final {
public:
    explicit revertiveNotify(const orvo_revertive_record* record) : m_record(record) {}

    int device() const { return m_record->device; }
    int index() const { return m_record->index; }
    int info() const { return m_record->info; }
    orvo_string sInfo() const { return m_record->sInfo; }

private:
    const orvo_revertive_record* m_record;
};
