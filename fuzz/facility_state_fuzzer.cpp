// Reads the input as the devices' state file of a fixed facility (a router on device 12 with 16
// sources and 4 destinations, its lock infodriver on device 13 with 65536 slots) and writes the
// state back out.
//
// Checked: nothing crashes; every line of the input is applied or refused, never both; the text
// written afterwards reads into a fresh facility without a refused line and gives the same text
// again, so whatever a file holds, what the host writes next survives the next restart byte for
// byte; a crosspoint the input did not route stays clear.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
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
                    "<instance id='rtr_lock' type='infodriver' device='13'/></instances>");
        made->write("dev_012.ini", "[Database]\nDatabaseSize_0=16\nDatabaseSize_1=4\n");
        made->write("dev_013.ini", "[Database]\n");
        return made;
    }();
    return *created;
}

std::unique_ptr<facility> freshDevices() {
    return std::make_unique<facility>(folder().path().string());
}

int lineCount(std::string_view text) {
    int count = 0;
    while (!text.empty()) {
        ++count;
        const std::size_t end = text.find('\n');
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = inputText(data, size);
    const std::unique_ptr<facility> devices = freshDevices();
    const facility_state_lines read = restoreFacilityState(*devices, input, "input");
    fuzzCheck(read.applied + read.refused == lineCount(input),
              "a line was neither applied nor refused");
    if (input.find("route ") == std::string_view::npos) {
        for (int destination = 1; destination <= 4; ++destination) {
            fuzzCheck(devices->routedSource(12, destination) == 0,
                      "a crosspoint changed without a route line");
        }
    }

    const std::string written = facilityStateText(*devices);
    const std::unique_ptr<facility> restarted = freshDevices();
    const facility_state_lines reread = restoreFacilityState(*restarted, written, "written");
    if (reread.refused != 0) {
        fuzzFailure("a line the writer wrote is refused: " + printable(written));
    }
    if (facilityStateText(*restarted) != written) {
        fuzzFailure("the state written does not read back as itself: " + printable(written));
    }
    return 0;
}
