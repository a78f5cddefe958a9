#include "client/driver_link.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "client/orvoif32_interface.h"
#include "platform/win32/library_loading.h"
#include "protocol/orvowm32.h"

std::optional<HWND> locateDriver(const char* library, const char* entry, int device) {
    HMODULE locator = LoadLibraryA(library);
    if (locator == nullptr) return std::nullopt;
    std::optional<HWND> found;
    using locator_entry = HWND (*)(int);
    if (auto locate = reinterpret_cast<locator_entry>(GetProcAddress(locator, entry))) {
        found = locate(device);
    }
    FreeLibrary(locator);
    return found;
}

std::string handleHex(HWND window) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIxPTR, reinterpret_cast<uintptr_t>(window));
    return text;
}

int sendToDriver(LinkMode mode, HWND ownWindow, HWND driver, UINT message, WPARAM wParam,
                 const void* payload, size_t length) {
    if (mode == kLinkModeInterface) {
        if (const orvoif32_send_entry sendEntry = orvoif32Send()) {
            return sendEntry(driver, message, wParam, payload, kLinkText, static_cast<int>(length));
        }
        // Without the interface library mode 2 takes the same route as mode 1.
    } else if (mode != kLinkModeWindow) {
        return 0;
    }
    return linkSend(ownWindow, driver, message, wParam, payload, length, nullptr, 0);
}

std::string readFromDriver(LinkMode mode, HWND ownWindow, HWND driver, UINT message, WPARAM wParam,
                           size_t size) {
    if (mode != kLinkModeWindow && mode != kLinkModeInterface) return {};
    std::vector<char> buffer(size, '\0');
    // orvoif32's ordinal 2 brings no reply text back, so an answer is read over the link in
    // either mode; linkSend leaves the buffer empty when no reply came.
    linkSend(ownWindow, driver, message, wParam, buffer.data(), size, buffer.data(), size);
    return std::string(buffer.data(), strnlen(buffer.data(), size));
}

std::optional<std::string> receivedText(LPARAM lParam) {
    if (lParam == 0) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(lParam);
    if (const std::optional<link_delivery> delivery = linkDelivery(lParam)) {
        if (delivery->isNumber) return std::nullopt;
        return std::string(text, strnlen(text, delivery->blockSize));
    }
    // A plain message sent in this process: its text is trusted as it is.
    return std::string(text);
}

bool isDeliveredBlock(LPARAM lParam) {
    const std::optional<link_delivery> delivery = linkDelivery(lParam);
    return delivery.has_value() && !delivery->isNumber;
}

int redundancyFromAnswer(LRESULT answer) {
    if (answer == 1) return 1;
    if (answer == 2 || answer == 3) return 2;
    return 0;
}
