#include "client/qdRemoteDrive.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "client/driver_link.h"
#include "client/orvoif32_interface.h"
#include "client/qdConfig.h"
#include "framework/decodeORVOString.h"
#include "platform/win32/debug_output.h"
#include "protocol/command_text.h"
#include "protocol/driver_messages.h"
#include "protocol/orvowm32.h"
#include "protocol/vek_messages.h"

namespace {

constexpr int kMaxReadIndex = 0xFFFF;

bool isArrival(UINT message) {
    return message == XCM_INFO_REVERTIVE || message == XCM_ROUTE_REVERTIVE_A ||
           message == XCM_ROUTE_REVERTIVE_B || message == XCM_COMMAND;
}

bool carriesText(UINT message) { return message == XCM_INFO_REVERTIVE || message == XCM_COMMAND; }

}  // namespace

qdRemoteDrive::qdRemoteDrive(IqdRemoteDriveCallback* callback, const std::string& name)
    : qdCheck(name),
      m_callback(callback),
      m_windowClass("qdRemoteDriveMessageWindow", this, windowProcedure),
      m_workstation(static_cast<int>(workstationNumber())) {
    m_ownWindow = m_windowClass.createWindow(this);
    if (m_ownWindow == nullptr) {
        MessageBoxA(nullptr, "Cannot create qdRemoteDriveMessageWindow", "Very Serious Error!",
                    MB_OK);
    }
}

qdRemoteDrive::~qdRemoteDrive() {
    // Null once the driver's going destroyed the window: that handle is not destroyed twice.
    if (m_ownWindow != nullptr) DestroyWindow(m_ownWindow);
    m_ownWindow = nullptr;
}

bool qdRemoteDrive::connect(char kind, int device, LinkMode mode, int /*reserved*/) {
    if (m_driverWindow != nullptr && IsWindow(m_driverWindow)) disconnect();
    m_device = device;
    m_mode = mode;
    m_driverWindow = nullptr;
    if (mode == kLinkModeInterface) loadOrvoif32();

    HWND located = nullptr;
    if (kind == 'I' || kind == 'i' || kind == 'R' || kind == 'r') {
        const bool info = kind == 'I' || kind == 'i';
        const std::optional<HWND> answer = info ? locateDriver("drvLocator.dll", "infoHwnd", device)
                                                : locateDriver("rtrLocator.dll", "mxdHwnd", device);
        // The handle line tells what the locator answered, so only a locator that was asked
        // writes it.
        if (answer) {
            OutputDebugStringA((std::string("qdRemoteDrive: Handle for ") +
                                (info ? "Infodriver " : "MXD ") + std::to_string(device) +
                                " is 0x" + handleHex(*answer))
                                   .c_str());
        }
        located = answer.value_or(nullptr);
    }
    // A located window must still exist and answer the attach: a restarted driver leaves a
    // stale handle behind, whose low bits may name another window by now.
    if (located != nullptr && !IsWindow(located)) {
        reportError("the located window of driver " + std::to_string(device) + " is gone");
        return true;
    }
    const UINT attach = mode == kLinkModeWindow ? XCM_ATTACH : XCM_ATTACH_IF;
    // The driver answers during the call with XCM_DRIVER_IS, which sets driverWindow.
    SendMessageA(located != nullptr ? located : HWND_BROADCAST, attach,
                 reinterpret_cast<WPARAM>(m_ownWindow) & 0xFFFF, static_cast<LPARAM>(device));
    if (m_driverWindow == nullptr) return true;

    if (m_callback != nullptr) m_callback->controlConnected(device);
    m_redundancy = redundancyFromAnswer(SendMessageA(m_driverWindow, DRVM_GET_REDUNDANCY, 0, 0));
    if (m_callback != nullptr) m_callback->redundancyChanged(device, m_redundancy);
    return false;
}

bool qdRemoteDrive::disconnect() {
    m_redundancy = 0;
    if (m_driverWindow == nullptr || !IsWindow(m_driverWindow)) return true;
    SendMessageA(m_driverWindow, XCM_DETACH, 0, static_cast<LPARAM>(m_device));
    m_driverWindow = nullptr;
    m_mode = kLinkModeNone;
    if (m_callback != nullptr) m_callback->controlDisconnected(m_device);
    return false;
}

bool qdRemoteDrive::readSlot(int index, int& value, std::string& text) {
    if (static_cast<unsigned>(index) > kMaxReadIndex) {
        reportError("Index " + std::to_string(index) + " does not fit a slot read");
        return true;
    }
    text = readFromDriver(m_mode, m_ownWindow, m_driverWindow, XCM_READ_SLOT,
                          static_cast<WPARAM>(index), kReadBufferBytes);
    value = std::atoi(text.c_str());
    return false;
}

bool qdRemoteDrive::sendInfoWrite(int device, int index, const std::string& text) {
    command_text command("IW");
    command.addNumber(device).addQuoted(text).addNumber(index).addNumber(0);
    return sendText(command.text());
}

bool qdRemoteDrive::sendText(const std::string& text) {
    if (text.size() + 1 > kLinkBlockSize) {
        reportError("a text of " + std::to_string(text.size() + 1) +
                    " bytes does not fit one link block of " + std::to_string(kLinkBlockSize) +
                    "; not sent");
        return true;
    }
    sendToDriver(m_mode, m_ownWindow, m_driverWindow, XCM_SEND_TEXT, 0, text.c_str(),
                 text.size() + 1);
    ++m_sentCount;
    return false;
}

LRESULT qdRemoteDrive::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (const std::optional<LRESULT> answer = answerWindowSetUp(window, message, wParam, lParam)) {
        return *answer;
    }
    auto* controller = windowOwner<qdRemoteDrive>(window);
    if (controller == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    return controller->handleMessage(window, message, wParam, lParam);
}

LRESULT qdRemoteDrive::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (isArrival(message)) return queueRecord(message, wParam, lParam);
    switch (message) {
        case WM_DESTROY:
            disconnect();
            break;
        case VEKM_IF_DATA:
            return orvoif32Data(window, wParam, lParam);
        case XCM_DRIVER_IS:
            m_driverWindow = reinterpret_cast<HWND>(wParam);
            break;
        case VEKM_SERVER_GONE:
            driverGone();
            return 0;
        case DRVM_GO_TXRX:
            setRedundancy(2);
            break;
        case DRVM_GO_RXONLY:
            setRedundancy(1);
            break;
        case VEKM_DRAIN_QUEUE:
            drain();
            break;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void qdRemoteDrive::setRedundancy(int state) {
    m_redundancy = state;
    if (m_callback != nullptr) m_callback->redundancyChanged(m_device, state);
}

void qdRemoteDrive::driverGone() {
    m_driverWindow = nullptr;
    m_mode = kLinkModeNone;
    if (m_callback != nullptr) m_callback->controlDisconnected(m_device);
    // The controller receives nothing more until it is made again. The handle is forgotten at
    // once: its low bits may name another window later, which the destructor must not destroy.
    const HWND own = std::exchange(m_ownWindow, nullptr);
    if (own != nullptr) DestroyWindow(own);
}

LRESULT qdRemoteDrive::queueRecord(UINT message, WPARAM wParam, LPARAM lParam) {
    record next{message, wParam, 0, {}};
    if (carriesText(message)) {
        std::optional<std::string> text = receivedText(lParam);
        if (!text) {
            reportError("driver message " + std::to_string(message) + " without a text dropped");
            return 0;
        }
        next.text = std::move(*text);
    } else if (isDeliveredBlock(lParam)) {
        // A crosspoint is a number; a block's address would read as one.
        reportError("driver message " + std::to_string(message) + " with a block dropped");
        return 0;
    } else {
        next.value = static_cast<uint32_t>(lParam);
    }
    ++m_receivedCount;
    m_queue.push_back(std::move(next));
    PostMessageA(m_ownWindow, VEKM_DRAIN_QUEUE, 0, 0);
    return 1;
}

void qdRemoteDrive::drain() {
    // One posted duplicate goes: this drain handles its record too.
    MSG duplicate;
    PeekMessageA(&duplicate, m_ownWindow, VEKM_DRAIN_QUEUE, VEKM_DRAIN_QUEUE, PM_REMOVE);
    while (!m_queue.empty()) {
        const record next = std::move(m_queue.front());
        m_queue.pop_front();
        if (m_callback != nullptr) handleRecord(next);
        // A callback's disconnect or the driver going may have destroyed the window meanwhile;
        // the records left are freed with the object.
        if (m_ownWindow == nullptr) return;
    }
}

void qdRemoteDrive::handleRecord(const record& next) {
    if (next.kind == XCM_COMMAND) {
        // IW {device} '{text}' {index} {workstation}
        const decodeORVOString tokens(next.text.c_str(), '\'');
        const auto number = [&](int token) { return std::atoi(tokens.tokens[token]); };
        const bool handled = m_callback->commandReceived(number(1), number(3), number(2),
                                                         tokens.tokens[2], number(4));
        if (!handled) sendText(next.text);
    } else if (next.kind == XCM_INFO_REVERTIVE) {
        const size_t comma = next.text.find(',');
        if (comma == std::string::npos) return;
        m_callback->driverRevertive(static_cast<int>(next.wParam),
                                    std::atoi(next.text.substr(0, comma).c_str()), 0,
                                    next.text.substr(comma + 1));
    } else {
        m_callback->driverRevertive(m_device, static_cast<int>(next.value & 0xFFFF),
                                    static_cast<int>((next.value >> 16) & 0xFFFF), "");
    }
}
