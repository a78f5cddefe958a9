// databaseNotify.h: the view a component gets of a database entry change (dispatch code 6); sInfo
// is the entry's new text. Lives only for the callback; owns nothing.
#pragma once

#include "orvo/orvo_host_abi.h"
#include "platform/strings/orvo_string.h"

class databaseNotify final {
public:
    explicit databaseNotify(const orvo_database_record* record) : m_record(record) {}

    int device() const { return m_record->device; }
    int database() const { return m_record->database; }
    int index() const { return m_record->index; }
    orvo_string sInfo() const { return m_record->sInfo; }

private:
    const orvo_database_record* m_record;
};
