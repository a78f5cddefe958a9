#include "fuzz/support/scratch_folder.h"

#include <stdlib.h>  // for mkdtemp

#include <fstream>
#include <iterator>
#include <system_error>

#include "fuzz/support/fuzz_check.h"

namespace {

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
}

scratch_folder::~scratch_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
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
