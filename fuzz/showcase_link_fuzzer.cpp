// Reads the chain table of the chain demo from a showcaseLink.ini made of the input's bytes,
// written to QD_ROOT\QD_SYSTEM\config. Every chain number a section header gives that is not 0
// is in the table under that number, and no number without a header is.
#include <stdlib.h>  // for setenv

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "client/qdConfig.h"
#include "components/examples/showcaseLinkSetup/showcaseLinkSetup.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_folder.h"

namespace {

const scratch_folder& folder() {
    static const scratch_folder* created = [] {
        auto* made = new scratch_folder;
        setenv("QD_ROOT", made->path().c_str(), 1);
        setenv("QD_SYSTEM", "sys", 1);
        return made;
    }();
    return *created;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    folder().write("sys/config/showcaseLink.ini", inputText(data, size));
    const showcaseLinkSetup table;

    std::vector<std::string> sections;
    listSections("showcaseLink.ini", sections);
    std::set<int> ids;
    for (const std::string& name : sections) {
        const int id = static_cast<int>(std::strtoul(name.c_str(), nullptr, 10));
        if (id == 0) continue;
        ids.insert(id);
        const showcaseLinkItem item = table.getChainById(id);
        fuzzCheck(item.isValid() && item.id == id, "a numbered section is missing from the table");
    }
    fuzzCheck(!table.getChainById(0).isValid(), "chain 0 is in the table");
    for (const int probe : {1, 5, 7, -1}) {
        if (ids.count(probe) == 0) {
            fuzzCheck(!table.getChainById(probe).isValid(), "a chain without a section");
        }
    }
    // A copy holds the same table.
    const showcaseLinkSetup copy = table;
    for (const int id : ids) {
        fuzzCheck(copy.getChainById(id).destA == table.getChainById(id).destA,
                  "a copy of the table differs");
    }
    return 0;
}
