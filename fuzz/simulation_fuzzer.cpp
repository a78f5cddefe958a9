// Feeds the facility simulation's reader (readFacilitySimulation) a simulation.xml made of the
// input's bytes. Whatever the bytes, it answers: a refused file says why and keeps no slot; a
// file it keeps gives slots that each name a device and an index, fire no faster than every
// 10 ms and have at least one value, so a served host never spins on them.
#include <cstddef>
#include <cstdint>

#include "facility/simulation/facility_simulation.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_folder.h"

namespace {

const scratch_folder& folder() {
    static const scratch_folder* created = new scratch_folder;
    return *created;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const result<std::vector<simulated_slot>> read =
        readFacilitySimulation(folder().write("simulation.xml", inputText(data, size)));
    if (!read.ok()) {
        fuzzCheck(!read.error().empty(), "a refused file gave no reason");
        return 0;
    }
    for (const simulated_slot& slot : read.value()) {
        fuzzCheck(slot.device >= 1 && slot.index >= 1, "a slot names no device or index");
        fuzzCheck(slot.everyMs >= 10, "a slot fires faster than every 10 ms");
        fuzzCheck(!slot.values.empty(), "a slot has no value to write");
    }
    return 0;
}
