#include "platform/win32/path_mapping.h"

#include <pwd.h>     // for getpwuid_r
#include <unistd.h>  // for geteuid, sysconf

#include <cstdlib>
#include <vector>

namespace {

// The environment value, or nothing when the variable is unset or empty (the shell's ":-").
const char* nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

std::string homeDirectory() {
    if (const char* home = nonEmptyEnv("HOME")) return home;
    // Services started without a login environment still have a passwd entry.
    long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (bufferSize <= 0) bufferSize = 16384;
    std::vector<char> buffer(static_cast<std::size_t>(bufferSize));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

std::string drivesRoot() {
    std::string root;
    if (const char* drives = nonEmptyEnv("ORVO_DRIVES")) {
        root = drives;
    } else if (const char* dataHome = nonEmptyEnv("XDG_DATA_HOME")) {
        root = std::string(dataHome) + "/orvo/drives";
    } else {
        root = homeDirectory() + "/.local/share/orvo/drives";
    }
    // "x/" is appended next; a root given with a trailing slash must not double it.
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool hasDrivePrefix(std::string_view path) {
    return path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

}  // namespace

std::string mapWindowsPath(std::string_view windowsPath) {
    std::string mapped;
    if (hasDrivePrefix(windowsPath)) {
        const char drive = static_cast<char>(windowsPath[0] | 0x20);  // ASCII lower case
        mapped = drivesRoot();
        if (mapped != "/") mapped += '/';
        mapped += drive;
        mapped += '/';
        windowsPath.remove_prefix(3);
    }
    mapped.reserve(mapped.size() + windowsPath.size());
    for (const char c : windowsPath) mapped += c == '\\' ? '/' : c;
    return mapped;
}

std::string windowsDirectory() {
    if (const char* windir = nonEmptyEnv("WINDIR")) return windir;
    return "c:\\windows";
}
