// panel_root.h: the folder every panel file is read from. Names of panel files come from
// components (PS, PP, NIA, NA), from the command line and from panel files themselves, and the
// page's server serves images from it, so one rule decides them here: a name is a relative path
// that stays below the root, and what it names really lies below the root's real path once
// symbolic links are followed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The extension of a panel file, which names of panels may leave off.
inline constexpr char kPanelFileExtension[] = ".orvo_ui";

// True when name is a relative path that cannot leave the folder it is taken in: not empty, not
// absolute, no drive ("c:"), no ".." part, no NUL. Both '/' and '\' separate parts.
bool staysBelowRoot(std::string_view name);

class panel_root final {
public:
    explicit panel_root(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    const std::filesystem::path& folder() const { return m_folder; }

    // The real path (symbolic links followed) of what name names below the root; nullopt for a
    // name that would leave it (see staysBelowRoot) or whose real path is not below the root's
    // real path. A name of nothing yet there resolves to where it would be.
    std::optional<std::filesystem::path> resolve(std::string_view name) const;
    // True when name resolves and names a regular file there.
    bool exists(std::string_view name) const;
    // The panel file name names: name itself when it exists, else name with ".orvo_ui" added
    // (the extension may be left off); nullopt when neither is there.
    std::optional<std::string> panelFile(std::string_view name) const;

private:
    std::filesystem::path m_folder;
};
