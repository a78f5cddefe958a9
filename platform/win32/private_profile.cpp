#include "platform/win32/private_profile.h"

#include <fcntl.h>     // for open
#include <sys/file.h>  // for flock
#include <sys/stat.h>  // for stat
#include <unistd.h>    // for close

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/debug_output.h"
#include "platform/win32/ini_lines.h"
#include "platform/win32/path_mapping.h"
#include "platform/win32/replace_file.h"
#include "platform/win32/whole_file.h"

namespace {

// One line of a profile file: its text without the line end, and the line end itself, so that a
// rewrite gives back the same bytes. The end points into the file's contents or is a literal.
struct profile_line {
    std::string text;
    std::string_view end;
};

enum class line_kind { other, section, key };

// What a line means to the reader. name is the section or key name, value the key's value
// with blanks trimmed (quotes not yet removed), valueStart where that value begins in the line.
struct line_meaning {
    line_kind kind = line_kind::other;
    std::string_view name;
    std::string_view value;
    std::size_t valueStart = 0;
};

line_meaning meaningOf(std::string_view line) {
    line_meaning meaning;
    const std::string_view trimmed = trimIniBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';') return meaning;
    if (const std::optional<std::string_view> section = iniSectionName(trimmed)) {
        meaning.kind = line_kind::section;
        meaning.name = *section;
        return meaning;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return meaning;
    meaning.kind = line_kind::key;
    meaning.name = trimIniBlanks(line.substr(0, equals));
    std::size_t start = equals + 1;
    while (start < line.size() && isIniBlank(line[start])) ++start;
    meaning.valueStart = start;
    meaning.value = trimIniBlanks(line.substr(start));
    return meaning;
}

std::vector<profile_line> splitLines(std::string_view contents) {
    std::vector<profile_line> lines;
    while (!contents.empty()) {
        const ini_line line = takeIniLine(contents);
        lines.push_back({std::string(line.text), line.end});
    }
    return lines;
}

// A name without a folder part lives in the Windows directory, as on Windows.
std::string profilePath(const char* fileName) {
    const std::string_view name(fileName);
    if (name.find_first_of("\\/") != std::string_view::npos) return mapWindowsPath(name);
    std::string inWindows = windowsDirectory();
    if (inWindows.back() != '\\' && inWindows.back() != '/') inWindows += '\\';
    inWindows += name;
    return mapWindowsPath(inWindows);
}

// The value of key in the first section named section, quotes removed; nothing when the file,
// the section or the key is missing.
std::optional<std::string> findValue(const char* section, const char* key, const char* fileName) {
    if (section == nullptr || key == nullptr || fileName == nullptr || *fileName == '\0') {
        return std::nullopt;
    }
    std::string contents;
    if (readWholeFile(profilePath(fileName), contents) != whole_file_read::read)
        return std::nullopt;

    bool inSection = false;
    bool sectionSeen = false;
    for (const profile_line& line : splitLines(contents)) {
        const line_meaning meaning = meaningOf(line.text);
        if (meaning.kind == line_kind::section) {
            // Only the first section of that name counts; a later duplicate is not read.
            if (sectionSeen) return std::nullopt;
            inSection = iniNamesEqual(meaning.name, section);
            sectionSeen = inSection;
        } else if (inSection && meaning.kind == line_kind::key &&
                   iniNamesEqual(meaning.name, key)) {
            const std::string_view value = iniValue(meaning.value);
            // A zero byte would end the caller's text early; the count must match what it sees.
            return std::string(value.substr(0, value.find('\0')));
        }
    }
    return std::nullopt;
}

// Texts that would change the file's structure when written: a line end starts a new line, an
// "=" in a key moves the split, a "]" in a section name ends it early.
bool breaksStructure(std::string_view section, std::string_view key, std::string_view value) {
    constexpr std::string_view kLineEnds = "\r\n";
    return section.find_first_of(kLineEnds) != std::string_view::npos ||
           section.find(']') != std::string_view::npos ||
           key.find_first_of(kLineEnds) != std::string_view::npos ||
           key.find('=') != std::string_view::npos ||
           value.find_first_of(kLineEnds) != std::string_view::npos;
}

// Why section, key and value cannot be written so that the section and the key read back as
// themselves; nothing when they can. Values are written as given, and read back trimmed.
std::optional<std::string> whyUnwritable(std::string_view section, std::string_view key,
                                         std::string_view value) {
    if (breaksStructure(section, key, value)) {
        return "a line end, or \"=\" in the key or \"]\" in the section, would change the file's "
               "structure";
    }
    const auto quoted = [](std::string_view text) { return "\"" + std::string(text) + "\""; };
    if (trimIniBlanks(section) != section) {
        return "section " + quoted(section) + " has blanks at an end, which reading drops";
    }
    if (trimIniBlanks(key) != key) {
        return "key " + quoted(key) + " has blanks at an end, which reading drops";
    }
    // The whole line decides: "[t" with the value "x]" reads as a header too.
    switch (meaningOf(std::string(key) + "=" + std::string(value)).kind) {
        case line_kind::key:
            return std::nullopt;
        case line_kind::section:
            return "key " + quoted(key) + " would read back as a section header";
        case line_kind::other:
            break;
    }
    return "key " + quoted(key) + " would read back as a comment";
}

// Ends the last line when it has no line end, so that a line can follow it.
void endLastLine(std::vector<profile_line>& lines, std::string_view lineEnd) {
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = lineEnd;
}

std::string withValueSet(std::string_view contents, std::string_view section, std::string_view key,
                         std::string_view value) {
    std::vector<profile_line> lines = splitLines(contents);
    // New lines follow the file's own line ends; a file without any gets those of Windows.
    std::string_view lineEnd = "\r\n";
    const auto ended = std::find_if(lines.begin(), lines.end(),
                                    [](const profile_line& line) { return !line.end.empty(); });
    if (ended != lines.end()) lineEnd = ended->end;
    const std::string keyLine = std::string(key) + "=" + std::string(value);

    std::optional<std::size_t> header;
    for (std::size_t i = 0; i < lines.size() && !header; ++i) {
        const line_meaning meaning = meaningOf(lines[i].text);
        if (meaning.kind == line_kind::section && iniNamesEqual(meaning.name, section)) {
            header = i;
        }
    }
    if (!header) {
        endLastLine(lines, lineEnd);
        lines.push_back({"[" + std::string(section) + "]", lineEnd});
        lines.push_back({keyLine, lineEnd});
    } else {
        std::size_t insertAt = *header + 1;
        bool replaced = false;
        for (std::size_t i = *header + 1; i < lines.size(); ++i) {
            const line_meaning meaning = meaningOf(lines[i].text);
            if (meaning.kind == line_kind::section) break;
            if (meaning.kind != line_kind::key) continue;
            if (iniNamesEqual(meaning.name, key)) {
                // The key keeps its spelling and spacing; only the value changes.
                lines[i].text.replace(meaning.valueStart, std::string::npos, value);
                replaced = true;
                break;
            }
            insertAt = i + 1;
        }
        if (!replaced) {
            if (insertAt == lines.size()) endLastLine(lines, lineEnd);
            // A lone CR before an empty line's LF would read as one CR LF, losing that line.
            const bool joinsNextLine = lineEnd == "\r" && insertAt < lines.size() &&
                                       lines[insertAt].text.empty() && lines[insertAt].end == "\n";
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                         profile_line{keyLine, joinsNextLine ? "\r\n" : lineEnd});
        }
    }

    std::string result;
    result.reserve(contents.size() + keyLine.size() + section.size() + 8);
    for (const profile_line& line : lines) {
        result += line.text;
        result += line.end;
    }
    return result;
}

// Holds an exclusive flock on a file's folder while it lives. The folder is locked rather than the
// file, which every write replaces, so that every process sees one lock for the file's whole read,
// change and replace.
class folder_lock final {
public:
    explicit folder_lock(const std::filesystem::path& folder)
        : m_fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~folder_lock() {
        if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
    }
    folder_lock(const folder_lock&) = delete;
    folder_lock& operator=(const folder_lock&) = delete;

    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Read, change and replace must not interleave between threads, or one write would be lost. The
// folder lock keeps other processes out; this keeps the threads of this one in order.
std::mutex& writeMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

}  // namespace

std::uint32_t GetPrivateProfileString(const char* section, const char* key,
                                      const char* defaultValue, char* buffer, std::uint32_t size,
                                      const char* fileName) {
    if (buffer == nullptr || size == 0) return 0;
    const std::optional<std::string> value = findValue(section, key, fileName);
    std::string_view text = value ? std::string_view(*value) : std::string_view("");
    if (!value && defaultValue != nullptr) {
        // Windows drops the default's trailing blanks, not its leading ones.
        text = defaultValue;
        while (!text.empty() && isIniBlank(text.back())) text.remove_suffix(1);
    }
    const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<std::uint32_t>(count);
}

unsigned GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                              const char* fileName) {
    const std::optional<std::string> value = findValue(section, key, fileName);
    if (!value) return static_cast<unsigned>(defaultValue);
    std::string_view digits = *value;
    while (!digits.empty() && isIniBlank(digits.front())) digits.remove_prefix(1);
    const bool isNegative = digits.starts_with('-');
    if (isNegative || digits.starts_with('+')) digits.remove_prefix(1);
    // Kept to 32 bits as Windows keeps it: the digits wrap, and a minus sign negates the result,
    // so "-1" is 4294967295 and a caller that keeps an int sees -1.
    std::uint32_t number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') break;
        number = number * 10u + static_cast<std::uint32_t>(c - '0');
    }
    return isNegative ? 0u - number : number;
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
    if (section == nullptr || key == nullptr || value == nullptr || fileName == nullptr ||
        *fileName == '\0') {
        return false;
    }
    if (const std::optional<std::string> reason = whyUnwritable(section, key, value)) {
        OutputDebugStringA(("WritePrivateProfileString - not written: " + *reason + "\n").c_str());
        return false;
    }
    std::filesystem::path path = profilePath(fileName);
    std::error_code error;
    // Replacing a link would cut it off from the file it names; write the file instead.
    if (std::filesystem::is_symlink(path, error)) {
        const std::filesystem::path target = std::filesystem::canonical(path, error);
        if (error) return false;
        path = target;
    }

    std::lock_guard<std::mutex> lock(writeMutex());
    // Other processes write the same files (two hosts on one configuration folder).
    const folder_lock folderLock(path.parent_path());
    if (!folderLock.isHeld()) return false;
    // Under the folder lock no write of path is under way anywhere, so every temporary of it
    // is a killed write's.
    removeStrayTemporaries(path, stray_owners::any_process);
    std::string contents;
    const whole_file_read found = readWholeFile(path.string(), contents);
    if (found == whole_file_read::failed) return false;
    std::optional<mode_t> keepMode;
    if (found == whole_file_read::read) {
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0) keepMode = status.st_mode & 07777;
    }
    const std::string updated = withValueSet(contents, section, key, value);
    if (found == whole_file_read::read && updated == contents) return true;
    return replaceFile(path, updated, keepMode);
}
