// component_path.h: where the panel host finds component libraries: an ordered list of folders,
// searched for <deliverable>.so. Written as folders joined by ':' on the command line
// (--components) and in ORVO_COMPONENTS.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

class component_path final {
public:
    component_path() = default;
    explicit component_path(std::vector<std::filesystem::path> folders)
        : m_folders(std::move(folders)) {}
    // Folders joined by ':'; empty parts are skipped.
    static component_path parse(std::string_view text);

    const std::vector<std::filesystem::path>& folders() const { return m_folders; }

    // The library of deliverable in the first folder that holds one; nullopt when none does or
    // the name is not a deliverable name (isDeliverableName), so no name can reach outside the
    // folders.
    std::optional<std::filesystem::path> find(std::string_view deliverable) const;

private:
    std::vector<std::filesystem::path> m_folders;
};
