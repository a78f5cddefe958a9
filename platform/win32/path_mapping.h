// path_mapping.h: where a Windows-form path lives on this file system. Code builds paths as the
// system describes them ("c:\orvo_config.ini", "%s\%s\config\system\dev_%03d.ini") and every file
// access maps them here, so that one rule decides where files are.
#pragma once

#include <string>
#include <string_view>

// Maps a Windows-form path onto the file system: a drive prefix "x:\" (or "x:/") becomes
// "$ORVO_DRIVES/x/" with the drive letter in lower case (ORVO_DRIVES defaults to
// "${XDG_DATA_HOME:-~/.local/share}/orvo/drives"), every backslash becomes "/", a path that
// already starts with "/" stays absolute, and names keep their case. An empty path stays empty.
std::string mapWindowsPath(std::string_view windowsPath);

// The Windows directory in Windows form: $WINDIR when it is set and not empty, else "c:\windows".
// Map it with mapWindowsPath before opening anything below it.
std::string windowsDirectory();
