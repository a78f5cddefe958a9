// ini_lines.h: the line, blank and quote rules of ini-format files. The private-profile functions
// and our own readers of ini-format files (the audio listbox's name databases) both use them, so a
// file splits into the same lines and a value reads the same whoever reads it.
#pragma once

#include <optional>
#include <string_view>

// A blank is a space or a tab; nothing else is trimmed.
bool isIniBlank(char c);

// text without the blanks at either end.
std::string_view trimIniBlanks(std::string_view text);

// One line of a file: its text, and its line end ("\r\n", "\n", a "\r" alone as on Windows, or ""
// for a last line without one), so that writing text and end back gives the same bytes.
struct ini_line {
    std::string_view text;
    std::string_view end;
};

// Takes the next line off the front of contents; both views point into contents' bytes. An empty
// contents gives an empty line without a line end.
ini_line takeIniLine(std::string_view& contents);

// Section and key names compare without case: ASCII letters only, bytes above 127 as they are.
bool iniNamesEqual(std::string_view a, std::string_view b);

// The section a line opens as the profile functions read it: after blanks, "[" and the name up to
// the first "]", blanks around it trimmed ("  [ Net ]x" opens "Net"); nothing for any other line.
std::optional<std::string_view> iniSectionName(std::string_view line);

// What a key's value reads as: blanks trimmed at either end, then one pair of double quotes
// around the whole rest removed (so "\" a \"" reads as " a ").
std::string_view iniValue(std::string_view value);
