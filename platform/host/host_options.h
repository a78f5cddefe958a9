// host_options.h: orvo-host's command line.
//   orvo-host --panels DIR --panel NAME [--config DIR [--system NAME]] [--components DIR[:DIR]]
//             [--headless]
// --config is the QD_ROOT folder; the system is --system, or the only folder inside it. Without
// --config the components read QD_ROOT and QD_SYSTEM as the environment gives them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct host_options {
    std::string panels;
    std::string panel;
    std::string config;
    std::string system;
    std::string components;
    bool headless = false;

    // The system's configuration folder, {config}/{system}/config/system (where instances.xml
    // and the device ini files are); empty without a config folder.
    std::filesystem::path systemConfigFolder() const;
};

// Reads the arguments after the program name; nullopt, with error saying why, for an unknown or
// incomplete option or a missing --panels or --panel. The system is not looked up here.
std::optional<host_options> parseHostOptions(const std::vector<std::string_view>& args,
                                             std::string& error);

// The only folder inside root, for a configuration folder given without --system; nullopt, with
// error, when there is none or more than one.
std::optional<std::string> onlySystemIn(const std::filesystem::path& root, std::string& error);

// How orvo-host is called, for its usage message.
extern const char* const kHostUsage;
