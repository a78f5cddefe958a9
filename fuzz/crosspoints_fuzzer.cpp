// Reads the input as the crosspoints file of a router (device 12, 16 sources and 4 destinations):
// the routing it starts from.
//
// Checked: nothing crashes or overflows; every line that is not blank or a comment is applied or
// refused, never both; a crosspoint stays clear unless a rule routed it, and only to a source the
// router has.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "facility/devices/facility_state.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_folder.h"

namespace {

const scratch_folder& folder() {
    static const scratch_folder* created = [] {
        auto* made = new scratch_folder;
        made->write("instances.xml",
                    "<instances><instance id='rtr' type='router' device='12'/>"
                    "</instances>");
        made->write("dev_012.ini", "[Database]\nDatabaseSize_0=16\nDatabaseSize_1=4\n");
        return made;
    }();
    return *created;
}

// The lines that say something: not blank, not a comment.
int ruleCount(std::string_view text) {
    int count = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!line.empty() && line.front() != '#') ++count;
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = inputText(data, size);
    const auto devices = std::make_unique<facility>(folder().path().string());
    const facility_state_lines read = applyCrosspoints(*devices, 12, input, "input");
    fuzzCheck(read.applied + read.refused == ruleCount(input),
              "a rule was neither applied nor refused");
    for (int destination = 1; destination <= 4; ++destination) {
        const int source = devices->routedSource(12, destination);
        fuzzCheck(source >= 0 && source <= 16, "a crosspoint holds a source the router lacks");
        fuzzCheck(read.applied > 0 || source == 0, "a crosspoint changed without a rule");
    }
    return 0;
}
