#include "client/qdConfig.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/win32/name_value.h"
#include "platform/win32/path_mapping.h"
#include "platform/win32/private_profile.h"
#include "platform/win32/whole_file.h"

namespace {

constexpr const char* kMachineIni = "c:\\orvo_config.ini";
constexpr std::size_t kSectionLineLength = 32767;
constexpr std::size_t kListLineLength = 1023;

const char* nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

bool environmentMode() { return nonEmptyEnv("QD_ROOT") != nullptr && nonEmptyEnv("QD_SYSTEM"); }

std::string machineConfigPath(std::uint32_t bufferSize) {
    char value[260];
    GetPrivateProfileString("Config", "ConfigPath", "", value, bufferSize, kMachineIni);
    return value;
}

// What the C library's atoi gives, without its undefined behaviour for numbers out of range.
int toInt(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The lines of a text file as reading with a buffer of maxLength characters gives them: a line
// longer than that comes in pieces, and each line is cut at its first newline, carriage return
// or zero byte.
template <typename Visit>
void forEachLine(const std::string& windowsPath, std::size_t maxLength, Visit visit) {
    std::string contents;
    if (readWholeFile(mapWindowsPath(windowsPath), contents) != whole_file_read::read) return;
    std::string_view rest = contents;
    while (!rest.empty()) {
        std::size_t length = rest.find('\n');
        length = length == std::string_view::npos ? rest.size() : length + 1;
        if (length > maxLength) length = maxLength;
        std::string_view line = rest.substr(0, length);
        rest.remove_prefix(length);
        line = line.substr(0, line.find_first_of(std::string_view("\n\r\0", 3)));
        visit(line);
    }
}

}  // namespace

std::string configDirectory() {
    if (environmentMode()) {
        return std::string(std::getenv("QD_ROOT")) + "\\" + std::getenv("QD_SYSTEM") + "\\config";
    }
    if (useMachineIni()) return machineConfigPath(260);
    return windowsDirectory();
}

bool useMachineIni() {
    if (environmentMode()) return false;
    return !machineConfigPath(256).empty();
}

std::string configFilePath(const std::string& fileName) {
    return configDirectory() + "\\" + fileName;
}

int readConfigInt(const std::string& fileName, const std::string& section, const std::string& key,
                  int defaultValue, bool writeDefault) {
    const std::string path = configFilePath(fileName);
    const int result = static_cast<int>(
        GetPrivateProfileInt(section.c_str(), key.c_str(), defaultValue, path.c_str()));
    if (writeDefault && result == defaultValue) {
        WritePrivateProfileString(section.c_str(), key.c_str(),
                                  std::to_string(defaultValue).c_str(), path.c_str());
    }
    return result;
}

unsigned workstationNumber() {
    if (environmentMode()) {
        if (const char* overridden = std::getenv("QD_WORKSTATION")) {
            return static_cast<unsigned>(toInt(overridden));
        }
        if (const int number = readConfigInt("config\\system\\orvo_system.ini", "Network",
                                             "Workstation", 0, false)) {
            return static_cast<unsigned>(number);
        }
    }
    if (const int number = readConfigInt("vek.ini", "Network", "Workstation", 0, false)) {
        return static_cast<unsigned>(number);
    }
    return static_cast<unsigned>(readConfigInt("deskbase.ini", "System", "Workstation", 0, false));
}

void listSections(const std::string& fileName, std::vector<std::string>& sections) {
    forEachLine(configFilePath(fileName), kListLineLength, [&](std::string_view line) {
        if (line.empty() || line.front() != '[') return;
        const std::size_t close = line.find(']');
        if (close == std::string_view::npos) return;
        sections.emplace_back(line.substr(1, close - 1));
    });
}

qdConfig::qdConfig(const std::string& fileName, const std::string& section)
    : m_path(configFilePath(fileName)), m_section(section) {
    const std::string header = lowerCase("[" + section + "]");
    bool inside = false;
    forEachLine(m_path, kSectionLineLength, [&](std::string_view line) {
        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close != std::string_view::npos) line = line.substr(0, close + 1);
            inside = lowerCase(line) == header;
            return;
        }
        if (!inside) return;
        const std::optional<name_value> entry = splitNameValue(line);
        if (!entry) return;
        // try_emplace keeps the first occurrence of a key.
        m_entries.try_emplace(std::string(entry->name), std::string(entry->value));
    });
}

qdConfig::~qdConfig() = default;

const std::string* qdConfig::find(const std::string& key) const {
    const std::string wanted = lowerCase(key);
    for (const auto& [entryKey, value] : m_entries) {
        if (lowerCase(entryKey) == wanted) return &value;
    }
    return nullptr;
}

int qdConfig::getInt(const std::string& key, int defaultValue, bool writeDefault) {
    if (const std::string* value = find(key)) return toInt(value->c_str());
    if (writeDefault) {
        WritePrivateProfileString(m_section.c_str(), key.c_str(),
                                  std::to_string(defaultValue).c_str(), m_path.c_str());
    }
    return defaultValue;
}

std::string qdConfig::getString(const std::string& key, const std::string& defaultValue,
                                bool writeDefault) {
    if (key.empty()) return defaultValue;
    if (const std::string* value = find(key)) return *value;
    if (writeDefault) {
        WritePrivateProfileString(m_section.c_str(), key.c_str(), defaultValue.c_str(),
                                  m_path.c_str());
    }
    return defaultValue;
}
