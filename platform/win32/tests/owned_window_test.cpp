#include "platform/win32/owned_window.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// An owner that records every message its window hands it.
struct recording_owner {
    LRESULT handle(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
        heard.push_back(message);
        return 7;
    }
    std::vector<UINT> heard;
};

constexpr const char* kClass = "ownedWindowTest";

class OwnedWindow : public ::testing::Test {
protected:
    OwnedWindow() {
        EXPECT_NE(registerOwnedWindowClass(
                      kClass, &ownedWindowProcedure<recording_owner, &recording_owner::handle>),
                  0);
        m_window = createOwnedWindow(kClass, "", HWND_MESSAGE, &m_owner);
    }
    ~OwnedWindow() override {
        DestroyWindow(m_window);
        UnregisterClassA(kClass, nullptr);
    }

    recording_owner m_owner;
    HWND m_window = nullptr;
};

TEST_F(OwnedWindow, TheCreationKeepsTheOwnerWhichHearsEveryLaterMessage) {
    ASSERT_NE(m_window, nullptr);
    EXPECT_EQ(windowOwner<recording_owner>(m_window), &m_owner);
    EXPECT_TRUE(m_owner.heard.empty());  // its own WM_CREATE stays with the set-up
    EXPECT_EQ(SendMessageA(m_window, WM_USER + 1, 0, 0), 7);
    EXPECT_EQ(m_owner.heard, std::vector<UINT>{WM_USER + 1});
}

// A WM_CREATE sent to a live window (from another process it carries only a number) neither
// replaces the owner nor is read as a creation record.
TEST_F(OwnedWindow, AWmCreateSentLaterGoesToTheOwnerAndKeepsIt) {
    recording_owner other;
    CREATESTRUCTA create{};
    create.lpCreateParams = &other;
    EXPECT_EQ(SendMessageA(m_window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)), 7);
    EXPECT_EQ(SendMessageA(m_window, WM_CREATE, 0, 0x1234), 7);
    EXPECT_EQ(windowOwner<recording_owner>(m_window), &m_owner);
    EXPECT_EQ(m_owner.heard, (std::vector<UINT>{WM_CREATE, WM_CREATE}));
    EXPECT_TRUE(other.heard.empty());
}

TEST_F(OwnedWindow, AForgottenOwnerHearsNothingMore) {
    forgetWindowOwner(m_window);
    EXPECT_EQ(SendMessageA(m_window, WM_USER + 1, 0, 0), 0);
    DestroyWindow(m_window);
    m_window = nullptr;
    EXPECT_TRUE(m_owner.heard.empty());  // WM_DESTROY included
}

}  // namespace
