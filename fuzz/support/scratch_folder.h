// scratch_folder.h: a folder of one fuzz run's own for the files its inputs are written to,
// removed with everything in it when the object goes, when the process exits, or by fuzzFailure
// before it aborts. It lives in /dev/shm when that exists, so that the writes and fsyncs of
// millions of runs stay in memory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class scratch_folder final {
public:
    // Creates the folder; aborts when it cannot, since no run could do anything without it.
    scratch_folder();
    ~scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Writes contents byte for byte to the file at relative, creating its folders; returns its
    // path. Aborts when it cannot.
    std::filesystem::path write(std::string_view relative, std::string_view contents) const;
    // The whole content of the file at relative; empty when it is missing.
    std::string read(std::string_view relative) const;
    // Removes the file at relative, if it is there.
    void remove(std::string_view relative) const;

private:
    std::filesystem::path m_path;
};

// Removes every scratch folder that still exists; for a run that is about to abort.
void removeScratchFolders();
