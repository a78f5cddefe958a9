// databaseMgr.h: the audio listbox's cache of name databases. It finds the system's
// configuration folder once and keeps one database per (device, database), read from disk the
// first time it is asked for and afterwards changed only in memory, so a list of 65536 ports is
// built without asking the host for a single name.
#pragma once

#include <map>
#include <utility>

#include "platform/namedb/database.h"
#include "platform/strings/orvo_string.h"

class databaseMgr final {
public:
    // Finds the configuration folder: {QD_ROOT}\{QD_SYSTEM}\config\system when both are set and
    // not empty, else ConfigPath in section Config of c:\orvo_config.ini, else the Windows
    // directory. Reads no database yet.
    databaseMgr();

    // The folder in Windows form.
    const orvo_string& configDirectory() const { return m_configDirectory; }

    // The database, created and read from its files on first use; owned by the manager and
    // valid while it lives.
    database& getDatabase(unsigned device, unsigned number);

    // The database's getName, getIndex, updateName and writeName (database.h).
    const orvo_string& getName(unsigned device, unsigned number, unsigned index);
    unsigned getIndex(unsigned device, unsigned number, const orvo_string& name);
    void updateName(unsigned device, unsigned number, unsigned index, const orvo_string& name);
    bool writeName(unsigned device, unsigned number, unsigned index, const orvo_string& name);

private:
    orvo_string m_configDirectory;
    std::map<std::pair<unsigned, unsigned>, database> m_databases;
};
