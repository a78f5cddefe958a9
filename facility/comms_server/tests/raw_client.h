// raw_client.h: a comms-server client as bare as the wire, for the server's tests: a
// message-only window that takes link messages with linkReceive and keeps the texts the server
// sends it. Window thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/owned_window.h"
#include "protocol/orvowm32.h"
#include "protocol/vek_messages.h"

class raw_client final {
public:
    raw_client() {
        static const bool registered =
            registerOwnedWindowClass("vekTestClient", &raw_client::procedure) != 0;
        EXPECT_TRUE(registered);
        m_window = createOwnedWindow("vekTestClient", "", HWND_MESSAGE, this);
    }
    ~raw_client() { DestroyWindow(m_window); }
    raw_client(const raw_client&) = delete;
    raw_client& operator=(const raw_client&) = delete;

    HWND window() const { return m_window; }
    WPARAM word() const { return reinterpret_cast<WPARAM>(m_window); }

    // What a request through the link answers.
    int sendText(HWND server, UINT message, WPARAM wParam, const std::string& text) {
        std::string block = text;
        return linkSend(m_window, server, message, wParam, block.data(), 0, kLinkText);
    }
    int sendRecord(HWND server, UINT message, const void* record, size_t size) {
        return linkSend(m_window, server, message, word(), record, size, nullptr, 0);
    }
    // Adds slots first to last of device to what it hears (the 6-byte record, flag set).
    int addRange(HWND server, uint16_t device, uint16_t first, uint16_t last) {
        const unsigned char record[6] = {
            static_cast<unsigned char>(device & 0xFF), static_cast<unsigned char>(device >> 8),
            static_cast<unsigned char>(first & 0xFF),  static_cast<unsigned char>(first >> 8),
            static_cast<unsigned char>(last & 0xFF),   static_cast<unsigned char>(last >> 8)};
        return sendRecord(server, VEKM_REGISTER_RANGE, record, sizeof record);
    }
    void attach(HWND server) {
        SendMessageA(server, VEKM_ATTACH_IF, word(), kClientStateAttach);
        SendMessageA(server, VEKM_REGISTER, word(), 0);
    }
    // The texts received since the last call.
    std::vector<std::string> take() { return std::exchange(m_texts, {}); }

    HWND serverIs = nullptr;
    int serverGone = 0;

private:
    static LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (keepWindowOwner(window, message, lParam)) return 0;
        auto* self = windowOwner<raw_client>(window);
        if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
        switch (message) {
            case WM_COPYDATA:
                return linkReceiveCopyData(window, wParam, lParam);
            case VEKM_REVERTIVE_TEXT_1:
                self->m_texts.emplace_back(reinterpret_cast<const char*>(lParam));
                return 1;
            case VEKM_SERVER_IS:
                self->serverIs = reinterpret_cast<HWND>(wParam);
                return 0;
            case VEKM_SERVER_GONE:
                ++self->serverGone;
                return 0;
            default:
                return DefWindowProcA(window, message, wParam, lParam);
        }
    }

    HWND m_window = nullptr;
    std::vector<std::string> m_texts;
};
