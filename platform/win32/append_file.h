// append_file.h: a file opened for writing at its end, as a log keeps it: an existing file is
// opened as it is; a missing one (or one in a missing folder) is created, with every folder on its
// path. Other processes may read it while it grows. Used by the framework's disk log.
#pragma once

#include <string>
#include <string_view>

class append_file final {
public:
    append_file() = default;
    ~append_file() { close(); }
    append_file(const append_file&) = delete;
    append_file& operator=(const append_file&) = delete;
    append_file(append_file&& other) noexcept;
    append_file& operator=(append_file&& other) noexcept;

    // Closes any open file, then opens windowsPath (mapped with mapWindowsPath) for writing, at
    // its end. When the file or a folder on its path is missing, creates every folder along the
    // path (ignoring failures) and then the file anew. False when it still cannot be opened.
    bool open(std::string_view windowsPath);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Writes all of bytes straight to the file, nothing buffered. False when the file is not open
    // or not every byte could be written.
    bool write(std::string_view bytes);

private:
    int m_fd = -1;
};
