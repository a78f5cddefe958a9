// Feeds qdConfig's own section reader and section lister a configuration file. Input: a section
// name, a zero byte, a key, a zero byte, then the file's bytes, written as
// QD_ROOT\QD_SYSTEM\config\ f.ini. Every section the lister reports comes from a line starting with
// "[", and a key the section reader found reads back the same through any case of its name.
#include <stdlib.h>  // for setenv

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/qdConfig.h"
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
    const auto fields = inputFields(inputText(data, size), 3);
    if (fields.size() < 3) return 0;
    const std::string section(fields[0]);
    const std::string key(fields[1]);
    const std::string_view contents = fields[2];
    folder().write("sys/config/f.ini", contents);

    std::vector<std::string> sections;
    listSections("f.ini", sections);
    const auto headers =
        static_cast<std::size_t>(std::count(contents.begin(), contents.end(), '['));
    fuzzCheck(sections.size() <= headers, "more sections than header lines");

    qdConfig config("f.ini", section);
    const std::string value = config.getString(key, "\x01missing", false);
    if (value != "\x01missing") {
        std::string upper = key;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        fuzzCheck(config.getString(upper, "", false) == value,
                  "a key found in one case reads differently in another");
    }
    config.getInt(key, 0, false);
    return 0;
}
