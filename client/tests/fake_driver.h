// fake_driver.h: a driver window in the test's own process, for the driver clients' tests. It
// takes the class and title the driver stand-ins use, so drvLocator and rtrLocator find it, and
// records everything it is sent.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "facility/drivers/driver_window_names.h"
#include "platform/win32/owned_window.h"
#include "protocol/driver_messages.h"
#include "protocol/orvowm32.h"
#include "protocol/vek_messages.h"

struct driver_plain_message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const driver_plain_message&) const = default;
};

struct driver_link_message {
    UINT message;
    WPARAM word;
    std::string block;  // the bytes that arrived (a whole block)
    // The text at the front of the block.
    std::string text() const { return std::string(block.c_str()); }
};

class fake_driver final {
public:
    // An infodriver ("orvoInfodriverWindow") or router driver ("orvoRouterDriverWindow") window
    // of device.
    fake_driver(int device, bool router = false)
        : m_device(device),
          m_className(router ? kRouterDriverWindowClass : kInfodriverWindowClass) {
        registerOwnedWindowClass(m_className, procedure);
        const std::string title =
            router ? routerDriverWindowTitle(device) : infodriverWindowTitle(device);
        m_window = createOwnedWindow(m_className, title.c_str(), nullptr, this);
    }
    ~fake_driver() {
        close();
        UnregisterClassA(m_className, nullptr);
    }
    fake_driver(const fake_driver&) = delete;
    fake_driver& operator=(const fake_driver&) = delete;

    HWND window() const { return m_window; }
    void close() {
        if (m_window != nullptr) DestroyWindow(m_window);
        m_window = nullptr;
    }

    // Sends bytes to the client over the link (zero-filled to a block), as a driver sends its
    // texts; returns the client's answer.
    int sendText(HWND client, UINT message, WPARAM word, const std::string& bytes) {
        std::vector<char> block(kLinkBlockSize, '\0');
        std::memcpy(block.data(), bytes.data(), std::min(bytes.size(), kLinkBlockSize));
        return linkSend(m_window, client, message, word, block.data(), kLinkBlockSize, nullptr, 0);
    }
    // A raw WM_COPYDATA of exactly these bytes (a short or unterminated block).
    LRESULT sendRaw(HWND client, UINT message, WPARAM word, const std::string& bytes) {
        COPYDATASTRUCT copyData{(ULONG_PTR{message} << 16) | (word & 0xFFFF),
                                static_cast<DWORD>(bytes.size()), const_cast<char*>(bytes.data())};
        return SendMessageA(client, WM_COPYDATA, reinterpret_cast<WPARAM>(m_window),
                            reinterpret_cast<LPARAM>(&copyData));
    }
    // A number over the link (the 16-byte form).
    int sendNumber(HWND client, UINT message, WPARAM word, uint32_t number) {
        return linkSend(m_window, client, message, word, linkNumber(number), 0, 0);
    }

    bool answersAttach = true;
    bool answersLink = true;  // false: link messages get no reply at all
    std::string readAnswer;   // written into the block of a slot read, without its zero
    LRESULT redundancyAnswer = 2;
    std::map<UINT, LRESULT> limits;
    std::vector<driver_plain_message> plain;
    std::vector<driver_link_message> linked;

private:
    static LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (keepWindowOwner(window, message, lParam)) return 0;
        auto* driver = windowOwner<fake_driver>(window);
        if (driver == nullptr || message < WM_USER) {
            if (driver != nullptr && message == WM_COPYDATA) {
                return driver->copyData(window, wParam, lParam);
            }
            return 0;
        }
        return driver->handle(window, message, wParam, lParam);
    }

    LRESULT copyData(HWND window, WPARAM wParam, LPARAM lParam) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const UINT message = static_cast<UINT>((data->dwData >> 16) & 0xFFFF);
        if (message == VEKM_REPLY) {
            linkReceive(window, reinterpret_cast<HWND>(wParam & 0xFFFF), data);
            return 1;
        }
        linked.push_back({message, data->dwData & 0xFFFF,
                          std::string(static_cast<const char*>(data->lpData), data->cbData)});
        if (!answersLink) return 1;
        linkReceive(window, reinterpret_cast<HWND>(wParam & 0xFFFF), data);
        return 1;
    }

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (const std::optional<size_t> size = linkBlockSize(reinterpret_cast<void*>(lParam))) {
            if (message == DRVM_READ_SLOT || message == XCM_READ_SLOT) {
                std::memcpy(reinterpret_cast<char*>(lParam), readAnswer.data(),
                            std::min(readAnswer.size(), *size));
            }
            return 1;
        }
        plain.push_back({message, wParam, lParam});
        const bool attach = message == DRVM_ATTACH || message == DRVM_ATTACH_IF ||
                            message == XCM_ATTACH || message == XCM_ATTACH_IF;
        if (attach && answersAttach && lParam == m_device) {
            const bool control = message == XCM_ATTACH || message == XCM_ATTACH_IF;
            SendMessageA(reinterpret_cast<HWND>(wParam), control ? XCM_DRIVER_IS : DRVM_DRIVER_IS,
                         reinterpret_cast<WPARAM>(window), 0);
            return 1;
        }
        if (message == DRVM_GET_REDUNDANCY) return redundancyAnswer;
        if (const auto limit = limits.find(message); limit != limits.end()) return limit->second;
        return 0;
    }

    int m_device;
    const char* m_className;
    HWND m_window = nullptr;
};
