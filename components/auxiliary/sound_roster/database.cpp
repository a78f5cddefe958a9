#include "components/auxiliary/sound_roster/database.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>
#include <string>

#include "platform/win32/debug_output.h"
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

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

orvo_string toText(std::string_view text) {
    return orvo_string(text.data(), static_cast<int>(text.size()));
}

// Takes the next line off contents as the line reader sees it: cut at the first CR and at a zero
// byte, and at most kMaxLineLength characters. The rest of an over-long line is passed over rather
// than read as a line of its own, where it could pose as an entry or a header.
std::string_view takeLine(std::string_view& contents) {
    const std::size_t newline = contents.find('\n');
    std::string_view line = contents.substr(0, newline);
    contents.remove_prefix(newline == std::string_view::npos ? contents.size() : newline + 1);
    line = line.substr(0, kMaxLineLength);
    return line.substr(0, line.find_first_of(std::string_view("\r\0", 2)));
}

// The number text starts with, after blanks; nothing when it starts with no digit (a sign
// included) or the number is too large for an int, so that every index also fits one.
std::optional<unsigned> leadingNumber(std::string_view text) {
    text = text.substr(std::min(text.size(), text.find_first_not_of(" \t")));
    unsigned number = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    if (result.ec != std::errc() || number > INT_MAX) return std::nullopt;
    return number;
}

bool opensSection(std::string_view line) {
    return line.starts_with(kSectionStart) && line.size() > kShortestHeader &&
           line.find(']', kShortestHeader) != std::string_view::npos;
}

// One pair of double quotes around the whole (trimmed) value is not part of the name.
std::string_view unquoted(std::string_view value) {
    value = trimBlanks(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

// Quoted when blanks at either end would be trimmed on reading, and when the name itself is
// wrapped in quotes, which reading would take off.
orvo_string valueForFile(const orvo_string& name) {
    const std::string& text = name.str();
    const bool needsQuotes =
        !text.empty() && (isBlank(text.front()) || isBlank(text.back()) ||
                          (text.size() >= 2 && text.front() == '"' && text.back() == '"'));
    return needsQuotes ? "\"" + name + "\"" : name;
}

}  // namespace

database::database(unsigned device, unsigned number, const orvo_string& configDirectory)
    : m_device(device), m_number(number) {
    load(configDirectory);
}

const orvo_string& database::getName(unsigned index) const {
    const auto found = index == 0 ? m_names.end() : m_names.find(index);
    if (found != m_names.end()) return found->second;
    return missingName();
}

const orvo_string& database::missingName() const {
    return m_number <= 1 ? kNoPortName : kNoOtherName;
}

database::ordered_reader::ordered_reader(const database& names)
    : m_database(&names), m_next(names.m_names.begin()) {}

const orvo_string& database::ordered_reader::getName(unsigned index) {
    const auto end = m_database->m_names.end();
    while (m_next != end && m_next->first < index) ++m_next;
    // Index 0 has no name of its own, whatever the file holds for it.
    if (index == 0 || m_next == end || m_next->first != index) return m_database->missingName();
    return m_next->second;
}

unsigned database::getIndex(const orvo_string& name) const {
    for (const auto& [index, entry] : m_names) {
        if (entry == name) return index;
    }
    return 0;
}

void database::updateName(unsigned index, const orvo_string& name) {
    if (index != 0) m_names.insert_or_assign(index, name);
}

bool database::writeName(unsigned index, const orvo_string& name) {
    if (index == 0 || m_path.isEmpty()) return false;
    const orvo_string key(index, '0', 4);
    const orvo_string value = valueForFile(name);
    // A longer line would read back cut short.
    if (static_cast<std::size_t>(key.length() + 1 + value.length()) > kMaxLineLength) return false;
    const orvo_string section = "Database_" + orvo_string(m_number);
    if (!WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), m_path.c_str())) {
        return false;
    }
    updateName(index, name);
    return true;
}

void database::load(const orvo_string& configDirectory) {
    const orvo_string ini = configDirectory + "\\dev_" + orvo_string(m_device, '0', 3) + ".ini";
    const orvo_string sizeKey = "DatabaseSize_" + orvo_string(m_number);
    m_size = GetPrivateProfileInt("Database", sizeKey.c_str(), 0, ini.c_str());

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
}

void database::readEntries(std::string_view contents) {
    bool inWantedSection = false;
    while (!contents.empty()) {
        const std::string_view line = takeLine(contents);
        if (opensSection(line)) {
            inWantedSection = leadingNumber(line.substr(kSectionStart.size())) == m_number;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inWantedSection || equals == std::string_view::npos) continue;
        const std::optional<unsigned> index = leadingNumber(line.substr(0, equals));
        if (!index || *index == 0) continue;
        // The first entry for an index wins; files are mostly in index order, so the hint is
        // usually right.
        m_names.try_emplace(m_names.end(), *index, toText(unquoted(line.substr(equals + 1))));
    }
}
