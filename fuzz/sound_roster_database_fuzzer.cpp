// Feeds the name-database reader (platform/namedb's database, which the audio listbox and the
// facility read names with) a device ini and a data file, and one rename. Input: device, database
// number, index and name, each ended by a zero byte, then the ini's text, a zero byte and the data
// file's bytes. Every name it hands out must be found again by getIndex; a rename that answers true
// must read back, from a fresh read of the files, at its index with every other entry as before;
// one that answers false changes neither the file nor memory.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_folder.h"
#include "platform/namedb/database.h"
#include "platform/strings/orvo_string.h"

namespace {

const scratch_folder& folder() {
    static const scratch_folder* created = new scratch_folder;
    return *created;
}

// The data file name a device ini may give; each run writes the data file under this name and
// under the default one.
constexpr std::string_view kNamedDataFile = "names.db";

unsigned numberField(std::string_view text, unsigned limit) {
    unsigned number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return limit == 0 ? number : number % limit;
}

std::string zeroPadded(unsigned number, int width) {
    std::string digits = std::to_string(number);
    if (digits.size() < static_cast<std::size_t>(width)) {
        digits.insert(0, width - digits.size(), '0');
    }
    return digits;
}

// Indexes worth asking about: the number that starts each line, and a few more.
std::set<unsigned> candidateIndexes(std::string_view contents, unsigned renamed) {
    std::set<unsigned> indexes = {0, 1, renamed};
    while (!contents.empty()) {
        const std::size_t newline = contents.find('\n');
        std::string_view line = contents.substr(0, newline);
        contents.remove_prefix(newline == std::string_view::npos ? contents.size() : newline + 1);
        line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
        unsigned index = 0;
        if (std::from_chars(line.data(), line.data() + line.size(), index).ec == std::errc()) {
            indexes.insert(index);
        }
    }
    return indexes;
}

std::map<unsigned, std::string> namesOf(const database& names, const std::set<unsigned>& indexes) {
    std::map<unsigned, std::string> found;
    for (const unsigned index : indexes) found[index] = names.getName(index).str();
    return found;
}

void checkLookups(const database& names, unsigned number, const std::set<unsigned>& indexes) {
    const std::string missing = number <= 1 ? "---" : "!!!";
    fuzzCheck(names.getName(0).str() == missing, "index 0 does not give the missing name");
    for (const unsigned index : indexes) {
        const orvo_string& name = names.getName(index);
        const unsigned found = names.getIndex(name);
        if (found == 0) continue;  // the missing name itself, when no entry holds it
        fuzzCheck(found <= index || name.str() == missing,
                  "getIndex gives a higher index than one holding the name");
        fuzzCheck(names.getName(found) == name, "getIndex gives an index of another name");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> fields = inputFields(inputText(data, size), 6);
    const auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : ""; };
    const unsigned device = numberField(field(0), 1000);
    const unsigned number = numberField(field(1), 10000);
    const unsigned index = numberField(field(2), 0);
    const orvo_string name(std::string(field(3)));

    const std::string ini = "dev_" + zeroPadded(device, 3) + ".ini";
    const std::string defaultDataFile =
        "dev_" + zeroPadded(device, 3) + ".db" + zeroPadded(number, 4);
    for (const std::string_view file :
         {std::string_view(ini), std::string_view(defaultDataFile), kNamedDataFile}) {
        folder().remove(file);
    }
    if (!field(4).empty()) folder().write(ini, field(4));
    const bool hasData = fields.size() > 5;
    if (hasData) {
        folder().write(defaultDataFile, fields[5]);
        folder().write(kNamedDataFile, fields[5]);
    }

    const orvo_string configDirectory(folder().path().string());
    database names(device, number, configDirectory);
    const std::set<unsigned> indexes = candidateIndexes(hasData ? fields[5] : "", index);
    checkLookups(names, number, indexes);

    // Renames only into the two files of this run: an ini may name any path.
    const std::string path = names.path().str();
    std::string dataFile;
    if (path == (configDirectory + "\\" + defaultDataFile.c_str()).str()) {
        dataFile = defaultDataFile;
    }
    if (path == (configDirectory + "\\" + std::string(kNamedDataFile)).str()) {
        dataFile = kNamedDataFile;
    }
    if (dataFile.empty()) return 0;

    const std::map<unsigned, std::string> before = namesOf(names, indexes);
    const std::size_t countBefore = names.count();
    const std::string fileBefore = folder().read(dataFile);
    const std::string what = "index " + std::to_string(index) + " name \"" + printable(name.str()) +
                             "\" in database " + std::to_string(number);
    if (!names.writeName(index, name)) {
        if (folder().read(dataFile) != fileBefore) {
            fuzzFailure("a refused rename changed the file: " + what);
        }
        if (!(namesOf(names, indexes) == before && names.count() == countBefore)) {
            fuzzFailure("a refused rename changed memory: " + what);
        }
        return 0;
    }
    if (names.getName(index) != name) fuzzFailure("a rename is not in memory: " + what);

    const database reread(device, number, configDirectory);
    if (reread.getName(index) != name) {
        fuzzFailure("a rename reads back from the file as \"" +
                    printable(reread.getName(index).str()) + "\": " + what);
    }
    std::map<unsigned, std::string> expected = before;
    expected[index] = name.str();
    if (namesOf(reread, indexes) != expected) {
        fuzzFailure("a rename changed another entry: " + what);
    }
    if (!(reread.count() == countBefore || reread.count() == countBefore + 1)) {
        fuzzFailure("a rename changed the number of entries by more than one: " + what);
    }
    checkLookups(reread, number, indexes);
    return 0;
}
