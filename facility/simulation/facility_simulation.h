// facility_simulation.h: what keeps a served facility alive the way its drivers would: a driver
// that rewrites its status slots, a workstation that reports in and now and then goes quiet.
// Read from simulation.xml in the system folder:
//   <simulation>
//     <slot device="41" index="1" every_ms="2000" values="1|2|3|4|5|6|7|8|||"/>
//   </simulation>
// Each slot is written its values in turn, one every every_ms, starting at once; an empty value
// empties the slot (a workstation that has gone down). Headless runs keep the facility still,
// so a script decides every change.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/result.h"

struct simulated_slot {
    int device = 0;
    int index = 0;
    int everyMs = 0;
    std::vector<std::string> values;
};

// Reads file; a missing file gives no slots and no error. A file that is not XML, has another
// root, or a slot without a device, an index, an interval of at least 10 ms or values is
// refused whole.
result<std::vector<simulated_slot>> readFacilitySimulation(const std::filesystem::path& file);
