// device_ini.h: the name of a device's ini file, "dev_NNN.ini" in a configuration folder. It gives
// a device's database sizes and data files; the framework's getDatabaseSize reads it in the system
// folder (orvo_config::systemFolder) and the audio listbox's name databases in their own
// configuration folder, both through this one rule.
#pragma once

#include "platform/strings/orvo_string.h"

// "<folder>\dev_NNN.ini" in Windows form, the device number with at least three digits as
// "%03d" writes it: 7 gives dev_007.ini, 1234 dev_1234.ini, -7 dev_-07.ini. The folder is taken
// as given, an empty one included.
orvo_string deviceIniPath(const orvo_string& folder, long long device);
