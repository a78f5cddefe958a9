// machine_names.h: the names and addresses by which other machines, or this one, reach a server
// listening on an address here, so the page's server can answer to them in its Host rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// For a loopback address nothing beyond it; for another address the machine's host name (as
// gethostname gives it, and without its domain); for a wildcard (0.0.0.0, ::) also every address
// of the machine's interfaces (getifaddrs) and the loopback names. Lower case, each once.
std::vector<std::string> machineNames(std::string_view listenAddress);
