#include "components/auxiliary/sound_roster/databaseMgr.h"

#include <string>

#include "platform/strings/orvo_config.h"
#include "platform/win32/path_mapping.h"
#include "platform/win32/private_profile.h"

namespace {

constexpr unsigned kMaxPathLength = 260;

orvo_string findConfigDirectory() {
    const orvo_string systemFolder = orvo_config::systemFolder();
    if (!systemFolder.isEmpty()) return systemFolder;
    const std::string windows = windowsDirectory();
    char configPath[kMaxPathLength];
    GetPrivateProfileString("Config", "ConfigPath", windows.c_str(), configPath, sizeof configPath,
                            "c:\\orvo_config.ini");
    // An empty setting is no folder: it would put the device files at the top of the disk.
    return configPath[0] == '\0' ? orvo_string(windows) : orvo_string(configPath);
}

}  // namespace

databaseMgr::databaseMgr() : m_configDirectory(findConfigDirectory()) {}

database& databaseMgr::getDatabase(unsigned device, unsigned number) {
    // Reads the files only when the entry is new.
    return m_databases.try_emplace(std::pair(device, number), device, number, m_configDirectory)
        .first->second;
}

const orvo_string& databaseMgr::getName(unsigned device, unsigned number, unsigned index) {
    return getDatabase(device, number).getName(index);
}

unsigned databaseMgr::getIndex(unsigned device, unsigned number, const orvo_string& name) {
    return getDatabase(device, number).getIndex(name);
}

void databaseMgr::updateName(unsigned device, unsigned number, unsigned index,
                             const orvo_string& name) {
    getDatabase(device, number).updateName(index, name);
}

bool databaseMgr::writeName(unsigned device, unsigned number, unsigned index,
                            const orvo_string& name) {
    return getDatabase(device, number).writeName(index, name);
}
