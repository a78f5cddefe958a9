// replace_file.h: replaces a file whole by writing a temporary beside it and renaming it over, so
// a reader or a crash sees the old file or the new one, never half of one. The private-profile
// writer and the facility's state file use it. Paths are mapped, POSIX paths.
#pragma once

#include <sys/types.h>  // for mode_t

#include <filesystem>
#include <optional>
#include <string_view>

// Writes contents to "<path>.<pid>.<n>.tmp", gives it keepMode when set, syncs it to the disk
// and renames it over path. False, with the temporary removed, when any step fails; the folder
// must exist.
bool replaceFile(const std::filesystem::path& path, std::string_view contents,
                 std::optional<mode_t> keepMode = std::nullopt);

// Whose temporaries removeStrayTemporaries may take: those of processes that are gone and of this
// one, or, for a caller that holds a lock every writer of path takes, those of any process.
enum class stray_owners { gone_processes, any_process };

// Removes the temporaries of path that a killed write left. Call it only where this process writes
// no other copy of path meanwhile. Returns how many it removed.
int removeStrayTemporaries(const std::filesystem::path& path,
                           stray_owners owners = stray_owners::gone_processes);
