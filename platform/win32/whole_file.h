// whole_file.h: reads a whole file and tells a file that is not there from one that is there but
// cannot be read. Readers of ini and configuration files use it so that a missing file reads as
// empty while an unreadable one is reported (and never overwritten).
#pragma once

#include <string>

enum class whole_file_read { read, missing, failed };

// Appends the bytes of the file at path (a mapped, POSIX path) to contents. missing: the file is
// not there or cannot be there (a folder in the path is a file, the name is too long); failed:
// any other failure to open or read it.
whole_file_read readWholeFile(const std::string& path, std::string& contents);
