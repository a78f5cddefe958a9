#include "host/panel/panel_root.h"

#include <string>
#include <system_error>

namespace {

template <class Visit>
void forEachPart(std::string_view name, Visit visit) {
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find_first_of("/\\", start), name.size());
        visit(name.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

bool staysBelowRoot(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    if (name.find('\0') != std::string_view::npos) return false;
    // A drive prefix would be mapped onto a drive folder elsewhere.
    if (name.size() >= 2 && name[1] == ':') return false;
    bool stays = true;
    forEachPart(name, [&](std::string_view part) {
        if (part == "..") stays = false;
    });
    return stays;
}

std::optional<std::filesystem::path> panel_root::resolve(std::string_view name) const {
    if (!staysBelowRoot(name)) return std::nullopt;
    std::filesystem::path path = m_folder;
    forEachPart(name, [&](std::string_view part) {
        if (!part.empty() && part != ".") path /= std::string(part);
    });
    // The name alone cannot tell: a link below the root may point anywhere.
    std::error_code failure;
    const std::filesystem::path realRoot = std::filesystem::weakly_canonical(m_folder, failure);
    if (failure) return std::nullopt;
    std::filesystem::path real = std::filesystem::weakly_canonical(path, failure);
    if (failure) return std::nullopt;
    const std::filesystem::path below = real.lexically_relative(realRoot);
    if (below.empty() || *below.begin() == "..") return std::nullopt;
    return real;
}

bool panel_root::exists(std::string_view name) const {
    const std::optional<std::filesystem::path> path = resolve(name);
    std::error_code ignored;
    return path && std::filesystem::is_regular_file(*path, ignored);
}

std::optional<std::string> panel_root::panelFile(std::string_view name) const {
    if (exists(name)) return std::string(name);
    const std::string withExtension = std::string(name) + kPanelFileExtension;
    if (!name.ends_with(kPanelFileExtension) && exists(withExtension)) return withExtension;
    return std::nullopt;
}
