// Reads the input as the bytes a hub sent the client device of a fixed facility (a router on
// device 12 with 4 sources and 3 destinations, its lock infodriver rtr_lock on device 13), every
// block handed to the device as its connection hands it on.
//
// Checked: nothing crashes; whatever the hub said, every crosspoint carries a source the router
// has, every lock slot reads "0" or "1", and a label never holds a control byte.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "facility/devices/facility.h"
#include "facility/videohub/videohub_device.h"
#include "facility/videohub/videohub_reader.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_folder.h"

namespace {

facility& devices() {
    static facility* created = [] {
        static const scratch_folder folder;
        folder.write("instances.xml",
                     "<instances><instance id='rtr' type='videohub' host='127.0.0.1' device='12'/>"
                     "<instance id='rtr_lock' type='infodriver' device='13'/></instances>");
        folder.write("dev_012.ini", "[Database]\nDatabaseSize_0=4\nDatabaseSize_1=3\n");
        folder.write("dev_013.ini", "[Database]\n");
        return new facility(folder.path().string());
    }();
    return *created;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    facility& router = devices();
    videohub_device device(router, 12, 13, "127.0.0.1", 9990);
    videohub_reader reader;
    for (const videohub_block& block : reader.read(inputText(data, size))) device.take(block);
    for (int destination = 1; destination <= 3; ++destination) {
        const int source = router.routedSource(12, destination);
        fuzzCheck(source >= 0 && source <= 4, "a crosspoint on a source the router has not");
        const std::string lock = router.slot(13, destination);
        fuzzCheck(lock.empty() || lock == "0" || lock == "1", "a lock slot of another text");
    }
    for (int database = 0; database <= 1; ++database) {
        for (int index = 1; index <= router.databaseSize(12, database); ++index) {
            for (const char c : router.name(12, database, index).value_or("")) {
                fuzzCheck(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f,
                          "a label with a control byte");
            }
        }
    }
    return 0;
}
