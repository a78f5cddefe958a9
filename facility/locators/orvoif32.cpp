#include "facility/locators/orvoif32.h"

#include <cstddef>
#include <cstdint>

#include "platform/win32/owned_window.h"
#include "protocol/orvowm32.h"
#include "protocol/vek_messages.h"

namespace {

// Both exports must keep their declared types, or the clients' imports would disagree.
[[maybe_unused]] constexpr orvoif32_data_entry kDataEntry = orvo_ordinal_1;
[[maybe_unused]] constexpr orvoif32_send_entry kSendEntry = orvo_ordinal_2;

LRESULT senderProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) return linkReceiveCopyData(window, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND senderWindow() {
    static HWND window = [] {
        // No owner: the window only carries the link's replies.
        registerOwnedWindowClass("orvoif32SenderWindow", senderProcedure);
        return createOwnedWindow("orvoif32SenderWindow", "", HWND_MESSAGE, nullptr);
    }();
    return window;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) LRESULT orvo_ordinal_1(HWND window, WPARAM wParam,
                                                                         LPARAM lParam) {
    return SendMessageA(window, VEKM_NOTIFY, wParam, lParam);
}

extern "C" __attribute__((visibility("default"))) int orvo_ordinal_2(HWND serverWindow,
                                                                     UINT message, WPARAM wParam,
                                                                     const void* payload, int kind,
                                                                     int length) {
    const HWND own = senderWindow();
    if (kind != kLinkText) {
        return linkSend(own, serverWindow, message, wParam,
                        const_cast<char*>(static_cast<const char*>(payload)), 0, kind);
    }
    // A negative length is as unfit for the block as one beyond it.
    const size_t bytes = length < 0 ? kLinkBlockSize + 1 : static_cast<size_t>(length);
    return linkSend(own, serverWindow, message, wParam, payload, bytes, nullptr, 0);
}
