#include "testing/fake_vek_server.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "client/orvowm32.h"
#include "client/vek_messages.h"

namespace {

constexpr const char* kServerClass = "vekServerWindow";

}  // namespace

fake_vek_server::fake_vek_server() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.cbWndExtra = sizeof(void*);
    windowClass.lpszClassName = kServerClass;
    RegisterClassA(&windowClass);
    m_window =
        CreateWindowExA(0, kServerClass, "VEK", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, this);
}

fake_vek_server::~fake_vek_server() {
    DestroyWindow(m_window);
    UnregisterClassA(kServerClass, nullptr);
}

int fake_vek_server::sendText(HWND client, const std::string& text) {
    std::vector<char> block(kLinkBlockSize, '\0');
    std::memcpy(block.data(), text.data(), std::min(text.size(), kLinkBlockSize - 1));
    return linkSend(m_window, client, VEKM_REVERTIVE_TEXT_1, 0, block.data(), 0, kLinkText);
}

LRESULT fake_vek_server::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return 0;
    }
    auto* server = reinterpret_cast<fake_vek_server*>(GetWindowLongPtrA(window, 0));
    return server == nullptr ? 0 : server->handle(message, wParam, lParam);
}

LRESULT fake_vek_server::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        linkReceive(m_window, reinterpret_cast<HWND>(wParam & 0xFFFF),
                    reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        return 1;
    }
    if (const std::optional<size_t> size = linkBlockSize(reinterpret_cast<void*>(lParam))) {
        const char* block = reinterpret_cast<const char*>(lParam);
        // Range records hold zero bytes; texts end at their first one.
        const bool isRecord = message == VEKM_REGISTER_RANGE || message == VEKM_REGISTER_RANGE_WIDE;
        linked.push_back({message, wParam,
                          isRecord ? std::string(block, message == VEKM_REGISTER_RANGE ? 6 : 16)
                                   : std::string(block, strnlen(block, *size))});
        return 1;
    }
    plain.push_back({message, wParam, lParam});
    switch (message) {
        case VEKM_PING:
            return kPingAnswer;
        case VEKM_FIND_SERVER:
            SendMessageA(reinterpret_cast<HWND>(wParam), VEKM_SERVER_IS,
                         reinterpret_cast<WPARAM>(m_window), 0);
            return 0;
        case VEKM_CLIENT_STATE:
        case VEKM_ATTACH_IF:
            if (lParam == kClientStateAttach) m_lastClient = reinterpret_cast<HWND>(wParam);
            return 0;
        default:
            break;
    }
    const auto limit = limits.find(message);
    return limit == limits.end() ? 0 : limit->second;
}
