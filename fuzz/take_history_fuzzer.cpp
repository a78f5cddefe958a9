// Reads the input as the take history file another process left in the data folder, then opens
// it to record as orvo-host would.
//
// Checked: nothing crashes; every take read holds numbers in their ranges; opened to record, the
// file either was a history or is moved aside, and a take appended then reads back as the newest.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "facility/history/take_history.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_folder.h"

namespace {

void checkRanges(const std::vector<take_record>& takes) {
    for (const take_record& take : takes) {
        fuzzCheck(take.id >= 1 && take.timeMs >= 0, "a take with no id or a time before 1970");
        fuzzCheck(take.workstation >= 0 && take.workstation <= 65535, "a workstation beyond range");
        fuzzCheck(take.destination >= 1 && take.destination <= take_history::kMaxNumber &&
                      take.sourceBefore >= 0 && take.sourceBefore <= take_history::kMaxNumber &&
                      take.sourceAfter >= 0 && take.sourceAfter <= take_history::kMaxNumber,
                  "a destination or source beyond range");
        fuzzCheck(take.panel.size() <= take_history::kMaxPanelBytes &&
                      take.panel.find('\0') == std::string::npos,
                  "a panel name too long or with a NUL");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const scratch_folder folder;
    std::filesystem::remove_all(folder.path() / "data");
    const std::filesystem::path file =
        folder.write("data/take_history.sqlite", inputText(data, size));
    {
        const result<std::unique_ptr<take_history>> read = take_history::openToRead(file);
        if (read.ok()) checkRanges(read.value()->records({}));
    }
    result<std::unique_ptr<take_history>> opened = take_history::openToRecord(file, {3, 0});
    if (!opened.ok()) fuzzFailure("no history could be kept: " + opened.error());
    const std::unique_ptr<take_history> history = std::move(opened).value();
    checkRanges(history->records({}));
    const std::optional<take_record> appended =
        history->append({0, 0, 7, "fuzz", 12, 4, 1, 2, true});
    // A file SQLite takes as a database yet cannot write (a read-only header) records nothing.
    if (appended) {
        take_query newest;
        newest.limit = 1;
        const std::vector<take_record> takes = history->records(newest);
        fuzzCheck(takes.size() == 1 && takes[0].id == appended->id && takes[0].panel == "fuzz",
                  "the take appended does not read back as the newest");
    }
    return 0;
}
