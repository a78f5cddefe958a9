// driver_client_test.h: where the tests of both driver clients start: the locators on the library
// path, the configuration of workstation 12 and a fake infodriver of device 51 (fake_driver.h),
// and the two ways a test names a window in what it expects.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "client/tests/fake_driver.h"
#include "testing/scoped_env.h"

inline constexpr int kDevice = 51;

// A window as the link carries it: its low 16 bits.
inline WPARAM word(HWND window) { return reinterpret_cast<WPARAM>(window) & 0xFFFF; }

// A window as the clients' debug lines write it.
inline std::string hex(HWND window) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    return text;
}

class driver_client_test : public ::testing::Test {
protected:
    scoped_env m_libraries{"ORVO_LIBRARY_PATH", ORVO_LOCATOR_FOLDER};
    scoped_env m_root{"QD_ROOT", "d:\\r"};
    scoped_env m_system{"QD_SYSTEM", "s"};
    scoped_env m_workstation{"QD_WORKSTATION", "12"};
    fake_driver m_driver{kDevice};
};
