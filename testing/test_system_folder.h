// test_system_folder.h: a system folder of one test's own. QD_ROOT names a fresh test_folder and
// QD_SYSTEM is "sys" while it lives, so the configuration sets, device ini files and name
// databases a test writes with write() are the ones orvo_config, getDatabaseSize and the profile
// functions read. The previous environment comes back when it goes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "testing/scoped_env.h"
#include "testing/test_folder.h"

class test_system_folder final {
public:
    test_system_folder()
        : m_root("QD_ROOT", m_folder.path().string()), m_system("QD_SYSTEM", "sys") {}
    test_system_folder(const test_system_folder&) = delete;
    test_system_folder& operator=(const test_system_folder&) = delete;

    // The folder QD_ROOT names.
    const std::filesystem::path& root() const { return m_folder.path(); }

    // Writes contents byte for byte to the file name of the configuration folder
    // (sys/config/system/name); returns its path.
    std::filesystem::path write(std::string_view name, std::string_view contents) const {
        return m_folder.write(kConfigFolder + std::string(name), contents);
    }

    // The whole content of the file name of the configuration folder; empty when it is missing.
    std::string read(std::string_view name) const {
        return m_folder.read(kConfigFolder + std::string(name));
    }

private:
    static constexpr const char* kConfigFolder = "sys/config/system/";

    test_folder m_folder;
    scoped_env m_root;
    scoped_env m_system;
};
