#include "facility/devices/system_folder.h"

#include <algorithm>
#include <system_error>
#include <vector>

std::filesystem::path systemConfigFolderOf(const std::filesystem::path& systemFolder) {
    return systemFolder / "config" / "system";
}

std::filesystem::path facilityFile(const std::filesystem::path& systemFolder) {
    return systemConfigFolderOf(systemFolder) / "instances.xml";
}

bool holdsFacility(const std::filesystem::path& systemFolder) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(facilityFile(systemFolder), ignored);
}

result<std::string> onlySystemIn(const std::filesystem::path& root) {
    std::error_code failure;
    std::vector<std::string> systems;
    for (const auto& entry : std::filesystem::directory_iterator(root, failure)) {
        std::error_code ignored;
        if (entry.is_directory(ignored) && holdsFacility(entry.path())) {
            systems.push_back(entry.path().filename().string());
        }
    }
    if (failure) {
        return failed{"cannot read " + root.string() + ": " + failure.message()};
    }
    if (systems.empty()) {
        return failed{"no facility in " + root.string() + ": no folder in it holds " +
                      facilityFile("SYSTEM").string()};
    }
    if (systems.size() > 1) {
        // Listed in one order whatever the directory gives.
        std::sort(systems.begin(), systems.end());
        std::string names;
        for (const std::string& system : systems) names += (names.empty() ? "" : ", ") + system;
        return failed{root.string() + " holds " + std::to_string(systems.size()) + " systems (" +
                      names + "); name one with --system"};
    }
    return systems.front();
}
