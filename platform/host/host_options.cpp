#include "platform/host/host_options.h"

#include <system_error>

const char* const kHostUsage =
    "usage: orvo-host --panels DIR --panel NAME [--config DIR [--system NAME]]\n"
    "                 [--components DIR[:DIR...]] [--headless]\n";

std::filesystem::path host_options::systemConfigFolder() const {
    if (config.empty()) return {};
    return std::filesystem::path(config) / system / "config" / "system";
}

std::optional<host_options> parseHostOptions(const std::vector<std::string_view>& args,
                                             std::string& error) {
    host_options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view name = args[i];
        if (name == "--headless") {
            options.headless = true;
            continue;
        }
        std::string* value = nullptr;
        if (name == "--panels") value = &options.panels;
        if (name == "--panel") value = &options.panel;
        if (name == "--config") value = &options.config;
        if (name == "--system") value = &options.system;
        if (name == "--components") value = &options.components;
        if (value == nullptr) {
            error = "unknown option " + std::string(name);
            return std::nullopt;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = std::string(name) + " needs a value";
            return std::nullopt;
        }
        *value = std::string(args[++i]);
    }
    if (options.panels.empty() || options.panel.empty()) {
        error = "--panels and --panel are needed";
        return std::nullopt;
    }
    if (!options.system.empty() && options.config.empty()) {
        error = "--system needs --config";
        return std::nullopt;
    }
    return options;
}

std::optional<std::string> onlySystemIn(const std::filesystem::path& root, std::string& error) {
    std::error_code failure;
    std::vector<std::string> systems;
    for (const auto& entry : std::filesystem::directory_iterator(root, failure)) {
        std::error_code ignored;
        if (entry.is_directory(ignored)) systems.push_back(entry.path().filename().string());
    }
    if (failure) {
        error = "cannot read " + root.string() + ": " + failure.message();
        return std::nullopt;
    }
    if (systems.size() != 1) {
        error = root.string() + " holds " + std::to_string(systems.size()) +
                " system folders; name one with --system";
        return std::nullopt;
    }
    return systems.front();
}
