#include "host/panel/component_path.h"

#include <string>
#include <system_error>

#include "host/panel/panel_file.h"

component_path component_path::parse(std::string_view text) {
    std::vector<std::filesystem::path> folders;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(':', start), text.size());
        if (end > start) folders.emplace_back(std::string(text.substr(start, end - start)));
        start = end + 1;
    }
    return component_path(std::move(folders));
}

std::optional<std::filesystem::path> component_path::find(std::string_view deliverable) const {
    if (!isDeliverableName(deliverable)) return std::nullopt;
    const std::string file = std::string(deliverable) + ".so";
    for (const std::filesystem::path& folder : m_folders) {
        std::error_code ignored;
        const std::filesystem::path candidate = folder / file;
        if (std::filesystem::is_regular_file(candidate, ignored)) return candidate;
    }
    return std::nullopt;
}
