#include "platform/win32/window_messages.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"
#include "platform/win32/window_handles.h"

namespace {

constexpr UINT kPing = WM_USER + 1;
constexpr UINT kDestroySelf = WM_USER + 2;
constexpr UINT kDestroyOther = WM_USER + 3;
constexpr UINT kSendSelf = WM_USER + 4;

struct received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<received>& log() {
    static std::vector<received> messages;
    return messages;
}

// Stores the creation parameter in its extra bytes, as the client windows do, and records every
// message but WM_CREATE.
LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            return 0;
        }
        case WM_DESTROY:
            // The extra bytes are still there while the window goes.
            log().push_back({window, message, 0, GetWindowLongPtrA(window, 0)});
            return 0;
        case kDestroySelf:
            DestroyWindow(window);
            return IsWindow(window) ? 1 : 2;
        case kDestroyOther:  // wParam and lParam name two windows: destroys the one that is not
                             // this
            DestroyWindow(reinterpret_cast<HWND>(
                reinterpret_cast<HWND>(wParam) == window ? static_cast<WPARAM>(lParam) : wParam));
            break;
        case kSendSelf:
            if (wParam > 0) return 1 + SendMessageA(window, kSendSelf, wParam - 1, 0);
            return 0;
        default:
            break;
    }
    log().push_back({window, message, wParam, lParam});
    return static_cast<LRESULT>(wParam + 1);
}

LRESULT refusingProcedure(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_CREATE ? -1 : 0;
}

class WindowMessages : public ::testing::Test {
protected:
    void SetUp() override {
        log().clear();
        MSG drained;
        while (PeekMessageA(&drained, nullptr, 0, 0, PM_REMOVE)) {
        }
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = recordingProcedure;
        windowClass.cbWndExtra = 4;  // still holds a full pointer
        windowClass.lpszClassName = kClass;
        ASSERT_NE(RegisterClassA(&windowClass), 0);
    }
    void TearDown() override {
        for (HWND window : m_windows) {
            if (IsWindow(window)) DestroyWindow(window);
        }
        EXPECT_TRUE(UnregisterClassA(kClass, nullptr));
    }

    HWND create(HWND parent, const char* title = "", void* param = nullptr) {
        HWND window =
            CreateWindowExA(0, kClass, title, 0, 0, 0, 0, 0, parent, nullptr, nullptr, param);
        m_windows.push_back(window);
        return window;
    }

    static constexpr const char* kClass = "windowMessagesTest";
    std::vector<HWND> m_windows;
};

TEST_F(WindowMessages, ClassesAreRegisteredOnceAndOnlyUnregisteredWithoutWindows) {
    WNDCLASSA duplicate{};
    duplicate.lpfnWndProc = recordingProcedure;
    duplicate.lpszClassName = "WINDOWMESSAGESTEST";  // class names ignore case
    EXPECT_EQ(RegisterClassA(&duplicate), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    WNDCLASSA nameless{};
    nameless.lpfnWndProc = recordingProcedure;
    EXPECT_EQ(RegisterClassA(&nameless), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    HWND window = create(nullptr);
    EXPECT_FALSE(UnregisterClassA(kClass, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(window);

    EXPECT_FALSE(UnregisterClassA("neverRegistered", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    EXPECT_EQ(CreateWindowExA(0, "neverRegistered", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WindowMessages, CreationParameterReachesExtraBytesAndDestroyEndsTheHandle) {
    int owner = 0;
    HWND window = create(HWND_MESSAGE, "", &owner);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_LT(reinterpret_cast<uintptr_t>(window), uintptr_t{1} << 31);
    EXPECT_EQ(GetWindowLongPtrA(window, 0), reinterpret_cast<LONG_PTR>(&owner));
    EXPECT_EQ(SetWindowLongPtrA(window, 0, 42), reinterpret_cast<LONG_PTR>(&owner));

    for (int offset : {-8, 4, 8}) {
        SCOPED_TRACE(offset);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GetWindowLongPtrA(window, offset), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }

    EXPECT_TRUE(DestroyWindow(window));
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].message, WM_DESTROY);
    EXPECT_EQ(log()[0].lParam, 42);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(SendMessageA(window, kPing, 1, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(PostMessageA(window, kPing, 1, 0));
}

TEST_F(WindowMessages, CreateAnsweredWithMinusOneGivesNoWindow) {
    WNDCLASSA refusing{};
    refusing.lpfnWndProc = refusingProcedure;
    refusing.lpszClassName = "refusing";
    ASSERT_NE(RegisterClassA(&refusing), 0);
    EXPECT_EQ(CreateWindowExA(0, "refusing", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_TRUE(UnregisterClassA("refusing", nullptr));  // the window went again
}

TEST_F(WindowMessages, LowSixteenBitsFindTheSameWindow) {
    HWND window = create(HWND_MESSAGE);
    const auto truncated = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) & 0xFFFF);
    EXPECT_TRUE(IsWindow(truncated));
    EXPECT_EQ(SendMessageA(truncated, kPing, 6, 0), 7);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].window, window);  // the procedure sees the full handle
}

TEST(WindowHandleAllocator, StaleFullHandleIsToldApartFromTheWindowReusingItsSlot) {
    window_handle_allocator handles;
    std::vector<window_handle> given;
    while (const auto handle = handles.allocate()) given.push_back(*handle);
    ASSERT_EQ(given.size(), 0xFFFEu);  // every slot but null and broadcast

    const window_handle stale = given[10];
    handles.release(stale);
    const auto reused = handles.allocate();
    ASSERT_TRUE(reused);
    EXPECT_EQ(handleSlot(*reused), handleSlot(stale));
    EXPECT_NE(*reused, stale);
    EXPECT_FALSE(handles.resolve(stale));
    EXPECT_EQ(handles.resolve(handleSlot(stale)), reused);
    EXPECT_EQ(handles.resolve(*reused), reused);
    EXPECT_FALSE(handles.resolve(uint64_t{*reused} | (uint64_t{1} << 32)));
    EXPECT_FALSE(handles.allocate());
}

TEST_F(WindowMessages, FindWindowSeesTopLevelWindowsByClassAndTitle) {
    create(HWND_MESSAGE, "hidden");
    HWND top = create(nullptr, "server");
    EXPECT_EQ(FindWindowA(kClass, "server"), top);
    EXPECT_EQ(FindWindowA("WINDOWMESSAGESTEST", nullptr), top);
    EXPECT_EQ(FindWindowA(kClass, "hidden"), nullptr);
    EXPECT_EQ(FindWindowA("other", nullptr), nullptr);
}

TEST_F(WindowMessages, BroadcastReachesTopLevelWindowsOnly) {
    HWND first = create(nullptr);
    HWND hidden = create(HWND_MESSAGE);
    HWND second = create(nullptr);
    EXPECT_EQ(SendMessageA(HWND_BROADCAST, kPing, 5, 0), 1);
    std::vector<HWND> reached;
    for (const auto& entry : log()) reached.push_back(entry.window);
    EXPECT_EQ(reached.size(), 2u);
    EXPECT_NE(std::find(reached.begin(), reached.end(), first), reached.end());
    EXPECT_NE(std::find(reached.begin(), reached.end(), second), reached.end());
    EXPECT_EQ(std::find(reached.begin(), reached.end(), hidden), reached.end());
}

TEST_F(WindowMessages, BroadcastWhoseReceiverDestroysAnotherWindowSkipsIt) {
    HWND first = create(nullptr);
    HWND second = create(nullptr);
    // Whichever is reached first destroys the other; the broadcast must not call a dead window.
    EXPECT_EQ(SendMessageA(HWND_BROADCAST, kDestroyOther, reinterpret_cast<WPARAM>(first),
                           reinterpret_cast<LPARAM>(second)),
              1);
    EXPECT_NE(IsWindow(first), IsWindow(second));
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0].message, WM_DESTROY);
    EXPECT_EQ(log()[1].message, kDestroyOther);
    EXPECT_TRUE(IsWindow(log()[1].window));
}

TEST_F(WindowMessages, WindowDestroyedInItsOwnProcedureAndSendsToItself) {
    HWND window = create(HWND_MESSAGE);
    EXPECT_EQ(SendMessageA(window, kSendSelf, 3, 0), 3);
    EXPECT_EQ(SendMessageA(window, kDestroySelf, 0, 0), 2);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowMessages, PostsAreTakenInOrderThroughTheFilter) {
    HWND first = create(HWND_MESSAGE);
    HWND second = create(HWND_MESSAGE);
    ASSERT_TRUE(PostMessageA(first, kPing, 1, 10));
    ASSERT_TRUE(PostMessageA(second, kPing + 10, 2, 20));
    ASSERT_TRUE(PostMessageA(nullptr, kPing, 3, 30));  // a thread message

    MSG message{};
    EXPECT_TRUE(PeekMessageA(&message, second, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.wParam, 2u);
    EXPECT_TRUE(PeekMessageA(&message, nullptr, kPing + 5, kPing + 20, PM_REMOVE));
    EXPECT_EQ(message.hwnd, second);
    EXPECT_FALSE(PeekMessageA(&message, second, 0, 0, PM_REMOVE));

    ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.hwnd, first);
    EXPECT_EQ(DispatchMessageA(&message), 2);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].lParam, 10);

    ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_EQ(DispatchMessageA(&message), 0);  // no window to call

    PostQuitMessage(7);
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 7u);
}

TEST_F(WindowMessages, PostsToADestroyedWindowAreDropped) {
    HWND window = create(HWND_MESSAGE);
    ASSERT_TRUE(PostMessageA(window, kPing, 1, 0));
    DestroyWindow(window);
    MSG message{};
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowMessages, PostsFromOtherThreadsArriveInOrderAndWakeTheWindowThread) {
    HWND window = create(HWND_MESSAGE);
    HWND gone = create(HWND_MESSAGE);
    std::atomic<int> wakes = 0;
    const auto previous = setWindowMessageWaker([&wakes] { ++wakes; });
    // While the window thread posts and takes its own, as a host thread does.
    std::thread other([&] {
        for (WPARAM n = 0; n < 1000; ++n) postFromAnyThread(window, kPing, n, 1);
    });
    MSG message{};
    for (WPARAM n = 0; n < 1000; ++n) {
        PostMessageA(window, kPing, n, 0);
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    other.join();
    // A window gone before the window thread takes the post never gets it.
    std::thread([gone] { postFromAnyThread(gone, kPing, 0, 1); }).join();
    setWindowMessageWaker(previous);
    DestroyWindow(gone);
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    std::vector<WPARAM> fromOther;
    for (const received& each : log()) {
        if (each.message == kPing && each.lParam == 1) fromOther.push_back(each.wParam);
    }
    ASSERT_EQ(fromOther.size(), 1000u);
    EXPECT_TRUE(std::is_sorted(fromOther.begin(), fromOther.end()));
    EXPECT_EQ(wakes, 1001);
}

TEST_F(WindowMessages, AProcessHoldsAtMostItsQuotaOfWindows) {
    for (uint32_t i = 0; i < kMaxWindowsPerProcess; ++i) {
        ASSERT_NE(create(HWND_MESSAGE), nullptr) << i;
    }
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(create(HWND_MESSAGE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    // One destroyed makes room for one more.
    DestroyWindow(m_windows.front());
    EXPECT_NE(create(HWND_MESSAGE), nullptr);
}

TEST_F(WindowMessages, TheQueueHoldsAtMostItsQuotaOfPosts) {
    HWND window = create(HWND_MESSAGE);
    for (std::size_t i = 0; i < kMaxPostedMessages; ++i) {
        ASSERT_TRUE(PostMessageA(window, kPing, i, 0)) << i;
    }
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(PostMessageA(window, kPing, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    EXPECT_FALSE(PostMessageA(nullptr, kPing, 0, 0));  // a thread message shares the queue
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_TRUE(PostMessageA(window, kPing, 1, 0));
}

TEST(MessageBox, WritesCaptionAndTextToTheDebugOutputAndAnswersOk) {
    debug_capture capture;
    EXPECT_EQ(MessageBoxA(nullptr, "Cannot create qdClientMessageWindow: 8", "Very Serious Error!",
                          MB_OK),
              IDOK);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "Very Serious Error!: Cannot create qdClientMessageWindow: 8");
}

}  // namespace
