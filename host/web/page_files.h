// page_files.h: the page's own files (index.html, its script and styles), read once from their
// folder when the server starts, so that a request can only ever name one of them: nothing on
// disk is looked up by a name a request carries.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/win32/result.h"

class page_files final {
public:
    struct file {
        std::string contentType;
        std::string body;
    };

    // The largest file read; a larger one is left out with one debug line.
    static constexpr size_t kMaxFileBytes = 4 << 20;

    // Reads every regular file directly in folder whose name is letters, digits, '.', '_' and
    // '-' (not starting with '.'). Fails when the folder cannot be read or holds no index.html.
    result<void> load(const std::filesystem::path& folder);

    // The file called name; null when there is none.
    const file* find(std::string_view name) const;
    std::set<std::string, std::less<>> names() const;

    // The Content-Type for a file name, by its extension.
    static std::string contentType(std::string_view name);

private:
    std::map<std::string, file, std::less<>> m_files;
};
