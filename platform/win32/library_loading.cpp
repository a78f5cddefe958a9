#include "platform/win32/library_loading.h"

#include <dlfcn.h>
#include <strings.h>  // for strcasecmp
#include <unistd.h>   // for access, readlink

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/debug_output.h"
#include "platform/win32/path_mapping.h"
#include "platform/win32/window_messages.h"  // for SetLastError

namespace {

// "x.dll" and "x" become "x.so"; any other extension stays.
std::string sharedObjectName(std::string_view name) {
    const std::size_t lastSeparator = name.find_last_of("/\\");
    const std::size_t fileStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < fileStart) return std::string(name) + ".so";
    if (strcasecmp(std::string(name.substr(dot)).c_str(), ".dll") == 0) {
        return std::string(name.substr(0, dot)) + ".so";
    }
    return std::string(name);
}

bool hasFolder(std::string_view name) {
    return name.find_first_of("/\\") != std::string_view::npos ||
           (name.size() >= 2 && name[1] == ':');
}

std::string programFolder() {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0) return {};
    path.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string& defaultSearchPath() {
    static auto* folders = new std::string;
    return *folders;
}

std::vector<std::string> candidates(const std::string& file) {
    std::vector<std::string> paths;
    if (const std::string beside = programFolder(); !beside.empty()) {
        paths.push_back(beside + "/" + file);
    }
    const char* searchPath = std::getenv("ORVO_LIBRARY_PATH");
    std::string_view rest(searchPath != nullptr ? searchPath : defaultSearchPath().c_str());
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (!folder.empty()) paths.push_back(std::string(folder) + "/" + file);
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return paths;
}

void* openLibrary(const std::string& path) {
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr && ::access(path.c_str(), F_OK) == 0) {
        // Only a file that is there but does not load is worth a line; a miss on the search path
        // is the normal case.
        const char* reason = ::dlerror();
        OutputDebugStringA(
            ("LoadLibraryA: " + path + ": " + (reason != nullptr ? reason : "")).c_str());
    }
    return library;
}

}  // namespace

void setDefaultLibraryPath(const char* folders) {
    defaultSearchPath() = folders != nullptr ? folders : "";
}

HMODULE LoadLibraryA(const char* name) {
    if (name == nullptr || *name == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string file = sharedObjectName(name);
    void* library = nullptr;
    if (hasFolder(name)) {
        library = openLibrary(mapWindowsPath(file));
    } else {
        for (const std::string& path : candidates(file)) {
            library = openLibrary(path);
            if (library != nullptr) break;
        }
    }
    if (library == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return static_cast<HMODULE>(library);
}

FARPROC GetProcAddress(HMODULE library, const char* name) {
    if (library == nullptr || name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto value = reinterpret_cast<uintptr_t>(name);
    const std::string symbol =
        value < 0x10000 ? "orvo_ordinal_" + std::to_string(value) : std::string(name);
    void* address = ::dlsym(library, symbol.c_str());
    if (address == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(address);
}

int FreeLibrary(HMODULE library) {
    if (library == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return ::dlclose(library) == 0 ? 1 : 0;
}
