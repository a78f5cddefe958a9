// qdConfig.h: where the configuration directory is, which workstation this machine is, and the
// keys of ini files in that directory. Every client library, program and component that needs the
// system's configuration asks here. Paths are built in Windows form ("d:\r\s\config\vek.ini") and
// mapped by platform/win32 at every file access; the functions read the environment and the files
// afresh at each call. Main thread only, like the rest of the client libraries.
#pragma once

#include <map>
#include <string>
#include <vector>

// The configuration directory, without a trailing backslash: QD_ROOT\QD_SYSTEM\config when both
// are set and not empty; else ConfigPath of section Config in c:\orvo_config.ini when that names
// one; else the Windows directory ($WINDIR, or c:\windows when WINDIR is unset or empty, so that
// files are never looked for at the top of a disk).
std::string configDirectory();

// True when c:\orvo_config.ini names a configuration directory and the environment does not.
bool useMachineIni();

// configDirectory() + "\" + fileName; fileName may itself hold folders ("config\system\x.ini").
std::string configFilePath(const std::string& fileName);

// The integer of key in section of the configuration file fileName (defaultValue when the file,
// section or key is missing; 0 for a value without a number). With writeDefault, a result equal
// to defaultValue is written back as the key's value (also when the key already held it).
int readConfigInt(const std::string& fileName, const std::string& section, const std::string& key,
                  int defaultValue, bool writeDefault);

// This machine's workstation number; the first non-zero answer wins: QD_WORKSTATION (only with
// QD_ROOT and QD_SYSTEM set, and then even when 0 or empty), Network/Workstation of
// config\system\orvo_system.ini (same condition), of vek.ini, then System/Workstation of
// deskbase.ini. 0 when none gives one.
unsigned workstationNumber();

// Appends the name of every section header of the configuration file fileName to sections, in
// file order, duplicates kept; nothing for a missing file.
void listSections(const std::string& fileName, std::vector<std::string>& sections);

// One section of one configuration file, read once at construction; later changes to the file
// are not seen. Keys are matched without case, the first one in byte order winning; nothing is
// trimmed and there is no comment syntax ("a = 5" has the key "a ").
class qdConfig {
public:
    // Reads section of configFilePath(fileName); a missing file gives an empty section.
    qdConfig(const std::string& fileName, const std::string& section);
    virtual ~qdConfig();

    // atoi of the key's value; defaultValue when there is none, written into the file first
    // when writeDefault is set (the cache keeps its old contents).
    int getInt(const std::string& key, int defaultValue, bool writeDefault);
    // The key's value; defaultValue for an empty key or when there is none, written into the
    // file first when writeDefault is set and the key is not empty.
    std::string getString(const std::string& key, const std::string& defaultValue,
                          bool writeDefault);

    const std::string& path() const { return m_path; }
    const std::string& section() const { return m_section; }

private:
    const std::string* find(const std::string& key) const;

    std::map<std::string, std::string> m_entries;
    std::string m_path;
    std::string m_section;
};
