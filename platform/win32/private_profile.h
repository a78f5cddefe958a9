// private_profile.h: the Windows private-profile (ini file) functions, with the rules that ini
// users rely on. File names are Windows-form paths (mapped with mapWindowsPath); a name without
// any folder part is looked up in the Windows directory, as on Windows.
//
// Lines end with CR LF, LF or a CR alone (ini_lines.h). Reading: section and key names are
// compared without case; the first matching section and the first matching key in it win; blanks
// around keys and values are trimmed; one pair of double quotes around a whole value is removed.
// A missing file, section or key gives the default.
#pragma once

#include <cstdint>

// Copies the value (or defaultValue without its trailing blanks, null reading as "") into buffer,
// truncated to size - 1 characters and always zero-terminated when size > 0, and returns the
// number of characters copied. A null section or key gives the default (section and key listings
// are not provided).
std::uint32_t GetPrivateProfileString(const char* section, const char* key,
                                      const char* defaultValue, char* buffer, std::uint32_t size,
                                      const char* fileName);

// The value's leading decimal number (after blanks, with an optional sign) kept to 32 bits as on
// Windows: "-1" gives 4294967295 (-1 to a caller that keeps an int), "4294967297" gives 1. 0 when
// the value exists but has no number; defaultValue when the file, section or key is missing.
unsigned GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                              const char* fileName);

// Sets key=value in section, creating the file, the section (appended at the end) or the key (at
// the end of the section) as needed, and keeps every other line of the file byte for byte. Added
// lines end as the file's first line end does, with CR LF in a file that has none and where a lone
// CR would join the LF of an empty line after it into one line end; a last line without a line
// end is ended before a line is added after it. The value is written as given.
// Returns false, and writes nothing, for a null section, key, value or file name, or when the
// file or its folder cannot be read or written. Returns false with one debug line for texts that
// would change the file's structure (a line end anywhere, "=" in the key, "]" in the section) or
// would not read back as written (a section or key with blanks at an end, a key line that reads
// as a comment or a section header, such as ";k" or "[t]"). The file is replaced whole by rename,
// from a temporary file "<file>.<pid>.<n>.tmp" beside it, with an flock held on its folder from
// the read to the rename, so writes from several processes lose none of each other's changes; the
// temporary files a write killed midway left are removed at the next write of that file.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName);
