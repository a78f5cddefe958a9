// workstation_names.h: the names of the facility's workstations, as the configuration set
// "workstations" gives them (children with the attributes id and name). The status components
// unitState and stationWatch show them in place of workstation numbers, and the panel host's page
// names its workstation; each links this code statically and so keeps its own table, shared by
// every instance in its module.
#pragma once

#include <optional>

#include "platform/strings/orvo_string.h"

namespace workstation_names {

// Fills the table from the configuration when it is still empty. A missing set leaves it empty,
// so the next instance reads it again. Host thread only, like every component call.
void loadWhenEmpty();

// The configured name of workstation number; nullopt when the table has none.
std::optional<orvo_string> find(int number);

}  // namespace workstation_names
