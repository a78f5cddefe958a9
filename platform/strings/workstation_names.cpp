#include "platform/strings/workstation_names.h"

#include <map>

#include "platform/strings/orvo_config.h"

namespace {

std::map<int, orvo_string>& table() {
    static std::map<int, orvo_string> names;
    return names;
}

}  // namespace

namespace workstation_names {

void loadWhenEmpty() {
    std::map<int, orvo_string>& names = table();
    if (!names.empty()) return;
    for (orvo_config entries("workstations"); entries.isChildValid(); entries.nextChild()) {
        const int number = entries.childAttr("id").toInt();
        const orvo_string name = entries.childAttr("name");
        // An entry without a usable number or name names nothing; the number is shown instead.
        // The first entry of a number wins, as the configuration reads entries in file order.
        if (number > 0 && !name.isEmpty()) names.emplace(number, name);
    }
}

std::optional<orvo_string> find(int number) {
    const std::map<int, orvo_string>& names = table();
    const auto found = names.find(number);
    if (found == names.end()) return std::nullopt;
    return found->second;
}

}  // namespace workstation_names
