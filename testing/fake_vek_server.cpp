#include "testing/fake_vek_server.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/win32/owned_window.h"
#include "protocol/orvowm32.h"

namespace {

constexpr const char* kServerClass = "vekServerWindow";

}  // namespace

fake_vek_server::fake_vek_server() {
    registerOwnedWindowClass(kServerClass,
                             &ownedWindowProcedure<fake_vek_server, &fake_vek_server::handle>);
    m_window = createOwnedWindow(kServerClass, "VEK", nullptr, this);
}

fake_vek_server::~fake_vek_server() {
    DestroyWindow(m_window);
    UnregisterClassA(kServerClass, nullptr);
}

int fake_vek_server::sendText(HWND client, const std::string& text) {
    return sendText(client, VEKM_REVERTIVE_TEXT_1, text);
}

int fake_vek_server::sendText(HWND client, UINT message, const std::string& text, WPARAM word) {
    std::vector<char> block(kLinkBlockSize, '\0');
    std::memcpy(block.data(), text.data(), std::min(text.size(), kLinkBlockSize - 1));
    return linkSend(m_window, client, message, word, block.data(), 0, kLinkText);
}

int fake_vek_server::sendBytes(HWND client, UINT message, const std::string& bytes) {
    COPYDATASTRUCT copyData{ULONG_PTR{message} << 16, static_cast<DWORD>(bytes.size()),
                            const_cast<char*>(bytes.data())};
    return static_cast<int>(SendMessageA(client, WM_COPYDATA, reinterpret_cast<WPARAM>(m_window),
                                         reinterpret_cast<LPARAM>(&copyData)));
}

LRESULT fake_vek_server::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const auto* copyData = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (((copyData->dwData >> 16) & 0xFFFF) == VEKM_REPLY) {
            replies.push_back(copyData->dwData & 0xFFFF);
        }
        m_sender = reinterpret_cast<HWND>(wParam);
        linkReceive(m_window, reinterpret_cast<HWND>(wParam & 0xFFFF), copyData);
        return 1;
    }
    if (const std::optional<size_t> size = linkBlockSize(reinterpret_cast<void*>(lParam))) {
        const char* block = reinterpret_cast<const char*>(lParam);
        // Range records hold zero bytes; texts end at their first one.
        const bool isRecord = message == VEKM_REGISTER_RANGE || message == VEKM_REGISTER_RANGE_WIDE;
        linked.push_back({message, wParam, m_sender,
                          isRecord ? std::string(block, message == VEKM_REGISTER_RANGE ? 6 : 16)
                                   : std::string(block, strnlen(block, *size)),
                          std::string(block, *size)});
        if (message == VEKM_NETWORK_STRING && networkTarget != nullptr) {
            std::vector<char> text(block, block + strnlen(block, *size));
            text.push_back('\0');
            return linkSend(m_window, networkTarget, message, wParam, text.data(), 0, kLinkText);
        }
        return 1;
    }
    plain.push_back({message, wParam, lParam});
    switch (message) {
        case VEKM_PING:
            return pingAnswer;
        case VEKM_FIND_SERVER:
        case VEKM_FIND_SERVER_ALT:
            if (message == VEKM_FIND_SERVER ? answersFind : answersFindAlt) {
                SendMessageA(reinterpret_cast<HWND>(wParam), VEKM_SERVER_IS,
                             reinterpret_cast<WPARAM>(m_window), 0);
            }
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
