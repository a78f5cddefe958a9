#include "fuzz/support/scratch_folder.h"

#include <stdlib.h>  // for mkdtemp

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "fuzz/support/fuzz_check.h"

namespace {

// The folders that exist, so that a failing run can remove them before it aborts.
std::vector<std::filesystem::path>& liveFolders() {
    static auto* folders = new std::vector<std::filesystem::path>;
    return *folders;
}

std::filesystem::path scratchParent() {
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

}  // namespace

scratch_folder::scratch_folder() {
    std::string pattern = (scratchParent() / "orvo-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) fuzzFailure("cannot create " + pattern);
    m_path = pattern;
    // Fuzz targets keep their folders for the whole process, so the process removes them.
    static const bool removedAtExit = std::atexit(removeScratchFolders) == 0;
    static_cast<void>(removedAtExit);
    liveFolders().push_back(m_path);
}

scratch_folder::~scratch_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    std::vector<std::filesystem::path>& folders = liveFolders();
    folders.erase(std::remove(folders.begin(), folders.end(), m_path), folders.end());
}

void removeScratchFolders() {
    std::error_code ignored;
    for (const std::filesystem::path& folder : liveFolders()) {
        std::filesystem::remove_all(folder, ignored);
    }
}

std::filesystem::path scratch_folder::write(std::string_view relative,
                                            std::string_view contents) const {
    const std::filesystem::path file = m_path / relative;
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.close();
    if (!out) fuzzFailure("cannot write " + file.string());
    return file;
}

std::string scratch_folder::read(std::string_view relative) const {
    std::ifstream in(m_path / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void scratch_folder::remove(std::string_view relative) const {
    std::error_code ignored;
    std::filesystem::remove(m_path / relative, ignored);
}
