#include "platform/namedb/database.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/strings/device_ini.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/ini_lines.h"
#include "platform/win32/path_mapping.h"
#include "platform/win32/private_profile.h"
#include "platform/win32/whole_file.h"

namespace {

// The line reader's buffer holds 260 bytes: at most 259 characters of a line are read.
constexpr std::size_t kMaxLineLength = 259;
constexpr std::size_t kMaxFileNameLength = 260;
constexpr std::string_view kSectionStart = "[Database_";
// A header is longer than this, with its "]" at this position or later.
constexpr std::size_t kShortestHeader = 11;

const orvo_string kNoPortName = "---";
const orvo_string kNoOtherName = "!!!";

orvo_string toText(std::string_view text) {
    return orvo_string(text.data(), static_cast<int>(text.size()));
}

// A line as the line reader sees it: a line of the profile functions (ini_lines.h), cut at a
// zero byte and at most kMaxLineLength characters. The rest of an over-long line is passed over
// rather than read as a line of its own, where it could pose as an entry or a header.
std::string_view readerLine(std::string_view line) {
    line = line.substr(0, kMaxLineLength);
    return line.substr(0, line.find('\0'));
}

// The number text starts with, after blanks; nothing when it starts with no digit (a sign
// included) or the number is too large for an int, so that every index also fits one.
std::optional<unsigned> leadingNumber(std::string_view text) {
    text = trimIniBlanks(text);  // from_chars stops at the first non-digit anyway
    unsigned number = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    if (result.ec != std::errc() || number > INT_MAX) return std::nullopt;
    return number;
}

bool opensSection(std::string_view line) {
    return line.starts_with(kSectionStart) && line.size() > kShortestHeader &&
           line.find(']', kShortestHeader) != std::string_view::npos;
}

// Quoted when blanks at either end would be trimmed on reading, and when the name itself is
// wrapped in quotes, which reading would take off.
orvo_string valueForFile(const orvo_string& name) {
    const std::string& text = name.str();
    const bool needsQuotes =
        !text.empty() && (isIniBlank(text.front()) || isIniBlank(text.back()) ||
                          (text.size() >= 2 && text.front() == '"' && text.back() == '"'));
    return needsQuotes ? "\"" + name + "\"" : name;
}

}  // namespace

database::database(unsigned device, unsigned number, const orvo_string& configDirectory)
    : m_device(device), m_number(number) {
    load(configDirectory);
}

database::entry_table::entry_table(const entry_table& other) : names(other.names) {
    indexUpTo(static_cast<unsigned>(other.byIndex.size() == 0 ? 0 : other.byIndex.size() - 1));
}

database::entry_table& database::entry_table::operator=(const entry_table& other) {
    if (this != &other) {
        names = other.names;
        indexUpTo(static_cast<unsigned>(other.byIndex.size() == 0 ? 0 : other.byIndex.size() - 1));
    }
    return *this;
}

void database::entry_table::indexUpTo(unsigned size) {
    byIndex.assign(std::min(size, kIndexedEntries) + 1, nullptr);
    for (const auto& [index, name] : names) {
        if (index >= byIndex.size()) break;
        byIndex[index] = &name;
    }
}

const orvo_string* database::entryOf(unsigned index) const {
    if (index < m_entries.byIndex.size()) return m_entries.byIndex[index];
    const auto found = m_entries.names.find(index);
    return found == m_entries.names.end() ? nullptr : &found->second;
}

const orvo_string& database::getName(unsigned index) const {
    // Index 0 has no name of its own, whatever the file holds for it.
    const orvo_string* entry = index == 0 ? nullptr : entryOf(index);
    return entry != nullptr ? *entry : missingName();
}

const orvo_string& database::missingName() const {
    return m_number <= 1 ? kNoPortName : kNoOtherName;
}

database::ordered_reader::ordered_reader(const database& names)
    : m_database(&names), m_next(names.m_entries.names.begin()) {}

const orvo_string& database::ordered_reader::getName(unsigned index) {
    const auto end = m_database->m_entries.names.end();
    while (m_next != end && m_next->first < index) ++m_next;
    // Index 0 has no name of its own, whatever the file holds for it.
    if (index == 0 || m_next == end || m_next->first != index) return m_database->missingName();
    return m_next->second;
}

unsigned database::getIndex(const orvo_string& name) const {
    for (const auto& [index, entry] : m_entries.names) {
        if (entry == name) return index;
    }
    return 0;
}

void database::updateName(unsigned index, const orvo_string& name) {
    if (index == 0) return;
    const auto entry = m_entries.names.insert_or_assign(index, name).first;
    if (index < m_entries.byIndex.size()) m_entries.byIndex[index] = &entry->second;
}

bool database::writeName(unsigned index, const orvo_string& name) {
    if (index == 0 || m_path.isEmpty()) return false;
    const orvo_string canonicalKey(index, '0', 4);
    const orvo_string value = valueForFile(name);
    // The section and key the reader took the entry from, so the write replaces that line, which
    // keeps what comes before its value.
    const orvo_string section = writeSection();
    const auto spelled = m_spelledLines.find(index);
    const orvo_string& key = spelled == m_spelledLines.end() ? canonicalKey : spelled->second.key;
    const std::size_t valueStart = spelled == m_spelledLines.end()
                                       ? static_cast<std::size_t>(canonicalKey.length()) + 1
                                       : spelled->second.valueStart;
    orvo_string refusal;
    // The reader takes no index or section number above INT_MAX, and ends a name at a zero byte.
    if (index > INT_MAX) {
        refusal = "index above 2147483647";
    } else if (m_number > INT_MAX) {
        refusal = "database number above 2147483647";
    } else if (name.str().find('\0') != std::string::npos) {
        refusal = "zero byte in the name";
    } else if (valueStart + static_cast<std::size_t>(value.length()) > kMaxLineLength) {
        refusal = "line longer than 259 characters";  // it would read back cut short
    } else if (std::any_of(m_unreadKeys.begin(), m_unreadKeys.end(),
                           [&key](const orvo_string& unread) {
                               return iniNamesEqual(unread.str(), key.str());
                           })) {
        refusal = "the ini writer would put it in a line of key " + key +
                  " that is too long for this reader";
    } else if (!m_shadowingSection.isEmpty()) {
        refusal = "the ini writer would put it in [" + m_shadowingSection +
                  "], which this reader does not read as " + section;
    }
    if (!refusal.isEmpty()) {
        OutputDebugStringA(("database::writeName - index " + orvo_string(index) +
                            " not written to " + m_path + ": " + refusal + "\n")
                               .c_str());
        return false;
    }
    if (!WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), m_path.c_str())) {
        return false;
    }
    updateName(index, name);
    return true;
}

void database::load(const orvo_string& configDirectory) {
    const orvo_string ini = deviceIniPath(configDirectory, m_device);
    const orvo_string sizeKey = "DatabaseSize_" + orvo_string(m_number);
    // Kept as an int, as Windows callers keep it: "-1" reads as 4294967295, which is -1 there.
    const unsigned size = GetPrivateProfileInt("Database", sizeKey.c_str(), 0, ini.c_str());
    m_size = size > INT_MAX ? 0 : size;

    const orvo_string fileKey = "DatabaseFile_" + orvo_string(m_number);
    const orvo_string defaultFile =
        "dev_" + orvo_string(m_device, '0', 3) + ".db" + orvo_string(m_number, '0', 4);
    char fileName[kMaxFileNameLength];
    GetPrivateProfileString("Database", fileKey.c_str(), defaultFile.c_str(), fileName,
                            sizeof fileName, ini.c_str());
    if (fileName[0] == '\0') {
        OutputDebugStringA(("database::load - Can't find " + fileKey + " setting in file: " + ini +
                            ". Does this file exist?\n")
                               .c_str());
        return;
    }
    m_path = configDirectory + "\\" + fileName;

    std::string contents;
    if (readWholeFile(mapWindowsPath(m_path.str()), contents) != whole_file_read::read) {
        OutputDebugStringA(("database::load - can't open file: " + m_path + "\n").c_str());
        return;
    }
    readEntries(contents);
    m_entries.indexUpTo(m_size);
}

orvo_string database::writeSection() const {
    return m_section.isEmpty() ? "Database_" + orvo_string(m_number) : m_section;
}

void database::readEntries(std::string_view contents) {
    bool inWantedSection = false;
    // Headers the ini writer sees before the wanted section (or in a file without it) that could
    // be taken for it: the writer puts a rename in the first section that matches without case,
    // which this reader may not read ("[database_1]", "  [Database_1]").
    std::vector<std::string_view> earlierHeaders;
    while (!contents.empty()) {
        const std::string_view whole = takeIniLine(contents).text;
        const std::string_view line = readerLine(whole);
        const bool isWanted =
            opensSection(line) && leadingNumber(line.substr(kSectionStart.size())) == m_number;
        if (m_section.isEmpty() && !isWanted) {
            const std::optional<std::string_view> header = iniSectionName(whole);
            if (header && iniNamesEqual(header->substr(0, kSectionStart.size() - 1),
                                        kSectionStart.substr(1))) {
                earlierHeaders.push_back(*header);
            }
        }
        if (opensSection(line)) {
            inWantedSection = isWanted;
            if (inWantedSection && m_section.isEmpty()) {
                m_section = toText(trimIniBlanks(line.substr(1, line.find(']') - 1)));
            }
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inWantedSection) continue;
        if (equals == std::string_view::npos) {
            // Cut too short for its "=", the line holds no entry for this reader, but the ini
            // writer, which reads it whole, would write a rename of its key into it.
            const std::size_t wholeEquals = whole.find('=');
            if (line.size() != whole.size() && wholeEquals != std::string_view::npos) {
                m_unreadKeys.push_back(toText(trimIniBlanks(whole.substr(0, wholeEquals))));
            }
            continue;
        }
        const std::string_view key = line.substr(0, equals);
        const std::optional<unsigned> index = leadingNumber(key);
        if (!index || *index == 0) continue;
        // The first entry for an index wins; files are mostly in index order, so the hint is
        // usually right.
        const std::size_t known = m_entries.names.size();
        m_entries.names.try_emplace(m_entries.names.end(), *index,
                                    toText(iniValue(line.substr(equals + 1))));
        const bool isNew = m_entries.names.size() != known;
        // A rename must replace this very line, so a key written another way than "%04u"
        // ("12", "012 ") is kept as the file spells it, and so is where the value starts
        // (" 0012 = "), which decides how long the written line gets.
        char canonical[16];
        const int length = std::snprintf(canonical, sizeof canonical, "%04u", *index);
        const std::string_view spelled = trimIniBlanks(key);
        std::size_t valueStart = equals + 1;
        while (valueStart < whole.size() && isIniBlank(whole[valueStart])) ++valueStart;
        if (isNew && (spelled != std::string_view(canonical, static_cast<std::size_t>(length)) ||
                      valueStart != static_cast<std::size_t>(length) + 1)) {
            m_spelledLines.emplace(*index, spelled_line{toText(spelled), valueStart});
        }
    }
    const orvo_string section = writeSection();
    const auto shadowing = std::find_if(
        earlierHeaders.begin(), earlierHeaders.end(),
        [&section](std::string_view header) { return iniNamesEqual(header, section.str()); });
    if (shadowing != earlierHeaders.end()) m_shadowingSection = toText(*shadowing);
}
