// Feeds the ini writer and reader (WritePrivateProfileString, GetPrivateProfileString and
// GetPrivateProfileInt) a file and one write into it. Input: section, key and value, each ended
// by a zero byte, then the file's bytes (no third zero byte: the file does not exist). A write
// that answers true must read back as Windows reads the value it wrote (blanks at either end
// trimmed, one pair of surrounding double quotes removed: values are written as given), with every
// other line of the file kept byte for byte; a write that answers false must leave the file as it
// was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_folder.h"
#include "platform/win32/private_profile.h"

namespace {

const scratch_folder& folder() {
    static const scratch_folder* created = new scratch_folder;
    return *created;
}

// One line as the writer keeps it: its text and its line end ("\r\n", "\n", a "\r" alone, or ""
// at the end).
struct file_line {
    std::string text;
    std::string end;
};

// The line rule of ini_lines.h, written out again here so that a fault in it shows.
std::vector<file_line> linesOf(std::string_view contents) {
    std::vector<file_line> lines;
    while (!contents.empty()) {
        const std::size_t stop = contents.find_first_of("\r\n");
        if (stop == std::string_view::npos) {
            lines.push_back({std::string(contents), ""});
            break;
        }
        const bool isCrLf = contents.substr(stop, 2) == "\r\n";
        const std::size_t endLength = isCrLf ? 2 : 1;
        lines.push_back(
            {std::string(contents.substr(0, stop)), std::string(contents.substr(stop, endLength))});
        contents.remove_prefix(stop + endLength);
    }
    return lines;
}

// What reading gives back for a value written as given: blanks (space, tab) trimmed at either
// end, then one pair of double quotes around the whole rest removed.
std::string readForm(std::string_view value) {
    const std::size_t first = value.find_first_not_of(" \t");
    if (first == std::string_view::npos) return "";
    value = value.substr(first, value.find_last_not_of(" \t") - first + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

// The default of every read: no written value can hold a line end.
constexpr char kMissing[] = "(missing)\n";

std::string readValue(const std::string& section, const std::string& key, std::uint32_t size,
                      const std::string& file, std::uint32_t& count) {
    std::vector<char> buffer(size + 1, '\x7f');
    count = GetPrivateProfileString(section.c_str(), key.c_str(), kMissing, buffer.data(), size,
                                    file.c_str());
    fuzzCheck(buffer[size] == '\x7f', "GetPrivateProfileString wrote past its buffer");
    return std::string(buffer.data());
}

// What GetPrivateProfileInt must make of a value as read: its leading number after blanks, with
// an optional sign, kept to 32 bits as on Windows ("-1" is 4294967295).
unsigned leadingNumber(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    const bool isNegative = !value.empty() && value.front() == '-';
    if (isNegative || (!value.empty() && value.front() == '+')) value.remove_prefix(1);
    std::uint64_t number = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') break;
        number = (number * 10 + static_cast<unsigned>(c - '0')) % (std::uint64_t{1} << 32);
    }
    const auto kept = static_cast<std::uint32_t>(number);
    return isNegative ? 0u - kept : kept;
}

std::string describe(const std::string& section, const std::string& key, const std::string& value) {
    return "[" + printable(section) + "] " + printable(key) + "=" + printable(value);
}

// The file after a successful write: the lines before and after one edited place are those of
// the old file, and that place holds the changed key line, one new key line, or a new section
// with its key line at the end of the file.
void checkOtherLinesKept(const std::vector<file_line>& before, const std::vector<file_line>& after,
                         const std::string& section, const std::string& key,
                         const std::string& value) {
    const std::string what = describe(section, key, value);
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t prefix = 0;
    while (prefix < shorter && before[prefix].text == after[prefix].text) ++prefix;
    std::size_t suffix = 0;
    while (prefix + suffix < shorter &&
           before[before.size() - 1 - suffix].text == after[after.size() - 1 - suffix].text) {
        ++suffix;
    }
    const std::size_t removed = before.size() - prefix - suffix;
    const std::size_t added = after.size() - prefix - suffix;
    const std::string keyLine = key + "=" + value;

    if (removed == 1 && added == 1) {
        // The key keeps its spelling and spacing; only what follows the "=" changes.
        const std::string& old = before[prefix].text;
        const std::string& now = after[prefix].text;
        const bool valueReplaced =
            now.size() >= value.size() &&
            now.compare(now.size() - value.size(), value.size(), value) == 0 &&
            old.compare(0, now.size() - value.size(), now, 0, now.size() - value.size()) == 0 &&
            now.substr(0, now.size() - value.size()).find('=') != std::string::npos;
        if (!valueReplaced) {
            fuzzFailure("a changed line is not the old one with the new value: " + what +
                        " turned \"" + printable(old) + "\" into \"" + printable(now) + "\"");
        }
        if (before[prefix].end != after[prefix].end) {
            fuzzFailure("a changed line changed its line end: " + what);
        }
    } else if (removed == 0 && added == 1) {
        if (after[prefix].text != keyLine) {
            fuzzFailure("an added line is not key=value: " + what);
        }
    } else if (removed == 0 && added == 2) {
        if (!(suffix == 0 && after[prefix].text == "[" + section + "]" &&
              after[prefix + 1].text == keyLine)) {
            fuzzFailure("two added lines are not a new section at the end: " + what);
        }
    } else {
        if (!(removed == 0 && added == 0)) {
            fuzzFailure("the write changed more than one place of the file: " + what);
        }
    }

    // Kept lines keep their line ends, but for an old last line that has one added now that a
    // line follows it.
    for (std::size_t i = 0; i < before.size(); ++i) {
        const bool kept = i < prefix || i >= before.size() - suffix;
        if (!kept) continue;
        const std::size_t j = i < prefix ? i : i + after.size() - before.size();
        const bool endKept =
            before[i].end == after[j].end ||
            (before[i].end.empty() && i + 1 == before.size() && j + 1 < after.size());
        if (!endKept) fuzzFailure("a kept line changed its line end: " + what);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> fields = inputFields(inputText(data, size), 4);
    const std::string section(fields.size() > 0 ? fields[0] : "");
    const std::string key(fields.size() > 1 ? fields[1] : "");
    const std::string value(fields.size() > 2 ? fields[2] : "");
    const bool fileExists = fields.size() > 3;

    const std::string name = "profile.ini";
    const std::string file = (folder().path() / name).string();
    folder().remove(name);
    std::string before;
    if (fileExists) {
        before = std::string(fields[3]);
        folder().write(name, before);
    }

    const bool written =
        WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), file.c_str());
    const bool existsNow = std::filesystem::exists(file);
    const std::string after = folder().read(name);
    const std::string what = describe(section, key, value);
    if (!written) {
        if (!(existsNow == fileExists && after == before)) {
            fuzzFailure("a refused write changed the file: " + what);
        }
        return 0;
    }
    if (!existsNow) fuzzFailure("a write answered true and left no file: " + what);

    std::uint32_t count = 0;
    const std::string expected = readForm(value);
    const std::string readBack =
        readValue(section, key, value.size() + sizeof kMissing, file, count);
    if (readBack != expected) {
        fuzzFailure("a written value reads back as \"" + printable(readBack) + "\", not \"" +
                    printable(expected) + "\": " + what);
    }
    fuzzCheck(count == expected.size(), "the count read is not the length of the value");
    if (!expected.empty()) {
        const std::uint32_t shortSize = static_cast<std::uint32_t>(expected.size());
        const std::string cut = readValue(section, key, shortSize, file, count);
        fuzzCheck(cut == expected.substr(0, shortSize - 1) && count == shortSize - 1,
                  "a short buffer does not get the value cut to its size");
    }
    if (GetPrivateProfileInt(section.c_str(), key.c_str(), -7, file.c_str()) !=
        leadingNumber(expected)) {
        fuzzFailure("GetPrivateProfileInt disagrees with the text read: " + what);
    }

    checkOtherLinesKept(linesOf(before), linesOf(after), section, key, value);
    return 0;
}
