// system_folder.h: where a configuration folder keeps its systems' facilities, for every program
// that reads one (orvo-host, orvo-facility): a system folder {config}/{system} holds its
// facility's instances in config/system/instances.xml, and a configuration folder given without
// a system names the only one inside it that holds a facility.
#pragma once

#include <filesystem>
#include <string>

#include "platform/win32/result.h"

// A system folder's configuration folder, {system}/config/system (instances.xml, the device ini
// files, simulation.xml).
std::filesystem::path systemConfigFolderOf(const std::filesystem::path& systemFolder);

// Where a system folder keeps its facility's instances: {system}/config/system/instances.xml.
std::filesystem::path facilityFile(const std::filesystem::path& systemFolder);
// True when that file is there: a system folder without it has no devices to show.
bool holdsFacility(const std::filesystem::path& systemFolder);

// The only folder inside root that holds a facility, for a configuration folder given without
// --system; fails when there is none or more than one (those are named).
result<std::string> onlySystemIn(const std::filesystem::path& root);
