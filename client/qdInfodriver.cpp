#include "client/qdInfodriver.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "client/driver_link.h"
#include "client/orvoif32_interface.h"
#include "client/qdConfig.h"
#include "framework/decodeORVOString.h"
#include "platform/win32/debug_output.h"
#include "protocol/driver_messages.h"
#include "protocol/orvowm32.h"
#include "protocol/vek_messages.h"

namespace {

constexpr int kDefaultLimit = 0x7FFFFFFF;
constexpr int kDefaultDatabaseCount = 10;
constexpr int kNetworkTokens = 7;
// The word of a slot write carries the flag in bit 15, so an index must stay below it; a read's
// word carries 16 bits.
constexpr int kMaxWriteIndex = 0x7FFF;
constexpr int kMaxReadIndex = 0xFFFF;

}  // namespace

qdInfodriver::qdInfodriver(IqdInfodriverCallback* callback, const std::string& name)
    : qdCheck(name),
      m_callback(callback),
      m_windowClass("qdInfodriverMessageWindow", this, windowProcedure),
      m_workstation(static_cast<int>(workstationNumber())) {
    m_ownWindow = m_windowClass.createWindow(this);
    if (m_ownWindow == nullptr) {
        MessageBoxA(nullptr, "Cannot create qdInfodriverMessageWindow", "Very Serious Error!",
                    MB_OK);
    }
}

qdInfodriver::~qdInfodriver() {
    // WM_DESTROY detaches, so the driver is told and the callback hears driverDisconnected.
    if (m_ownWindow != nullptr) DestroyWindow(m_ownWindow);
    m_ownWindow = nullptr;
}

bool qdInfodriver::connect(int device, LinkMode mode, int /*reserved*/) {
    if (m_driverWindow != nullptr && IsWindow(m_driverWindow)) disconnect();
    m_device = device;
    m_mode = mode;
    m_driverWindow = nullptr;
    if (mode == kLinkModeInterface) loadOrvoif32();

    // The handle line tells what the locator answered, so it is written only when one was asked.
    const std::optional<HWND> answer = locateDriver("drvLocator.dll", "infoHwnd", device);
    if (answer) {
        OutputDebugStringA(("qdInfodriver: Handle for Infodriver " + std::to_string(device) +
                            " is 0x" + handleHex(*answer))
                               .c_str());
    }
    const HWND located = answer.value_or(nullptr);
    // A located window must still exist and answer the attach: a restarted driver leaves a
    // stale handle behind, whose low bits may name another window by now.
    if (located != nullptr && !IsWindow(located)) {
        reportError("the located window of infodriver " + std::to_string(device) + " is gone");
        return true;
    }
    const UINT attach = mode == kLinkModeWindow ? DRVM_ATTACH : DRVM_ATTACH_IF;
    // The driver answers during the call with DRVM_DRIVER_IS, which sets driverWindow.
    SendMessageA(located != nullptr ? located : HWND_BROADCAST, attach,
                 reinterpret_cast<WPARAM>(m_ownWindow) & 0xFFFF, static_cast<LPARAM>(device));
    if (m_driverWindow == nullptr) return true;

    m_maxDevices = static_cast<unsigned>(queryLimit(VEKM_GET_MAX_DEVICES, kDefaultLimit));
    m_maxSlots = static_cast<unsigned>(queryLimit(VEKM_GET_MAX_SLOTS, kDefaultLimit));
    m_maxSources = queryLimit(VEKM_GET_MAX_SOURCES, kDefaultLimit);
    m_databaseCount = queryLimit(VEKM_GET_DB_COUNT, kDefaultDatabaseCount);
    if (m_callback != nullptr) m_callback->driverConnected(device);

    m_redundancy = redundancyFromAnswer(SendMessageA(m_driverWindow, DRVM_GET_REDUNDANCY, 0, 0));
    if (m_callback != nullptr) m_callback->redundancyChanged(device, m_redundancy);
    return false;
}

bool qdInfodriver::disconnect() {
    m_redundancy = 0;
    if (m_driverWindow == nullptr || !IsWindow(m_driverWindow)) return true;
    SendMessageA(m_driverWindow, DRVM_DETACH, 0, static_cast<LPARAM>(m_device));
    m_driverWindow = nullptr;
    m_mode = kLinkModeNone;
    if (m_callback != nullptr) m_callback->driverDisconnected(m_device);
    return false;
}

int qdInfodriver::queryLimit(UINT message, int defaultValue) {
    const int answer = static_cast<int>(SendMessageA(m_driverWindow, message, 0, 0));
    return answer == 0 ? defaultValue : answer;
}

bool qdInfodriver::writeSlot(int index, const std::string& text, bool flag) {
    if (checkIndex(static_cast<unsigned>(index)) || checkString(text)) return true;
    if (index > kMaxWriteIndex) {
        reportError("Index " + std::to_string(index) + " does not fit a slot write");
        return true;
    }
    // The text limit is at most 256 here (it is never queried), so the text and its zero fit.
    std::vector<char> buffer(kSlotBufferBytes, '\0');
    text.copy(buffer.data(), kSlotBufferBytes - 1);
    const WPARAM wParam = static_cast<WPARAM>(index) | (flag ? kSlotWriteFlag : 0);
    sendToDriver(m_mode, m_ownWindow, m_driverWindow, DRVM_WRITE_SLOT, wParam, buffer.data(),
                 buffer.size());
    ++m_sentCount;
    return false;
}

bool qdInfodriver::readSlot(int index, std::string& text) {
    if (checkIndex(static_cast<unsigned>(index))) return true;
    if (index > kMaxReadIndex) {
        reportError("Index " + std::to_string(index) + " does not fit a slot read");
        return true;
    }
    text = readFromDriver(m_mode, m_ownWindow, m_driverWindow, DRVM_READ_SLOT,
                          static_cast<WPARAM>(index), kSlotBufferBytes);
    return false;
}

LRESULT qdInfodriver::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (const std::optional<LRESULT> answer = answerWindowSetUp(window, message, wParam, lParam)) {
        return *answer;
    }
    auto* infodriver = windowOwner<qdInfodriver>(window);
    if (infodriver == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    return infodriver->handleMessage(window, message, wParam, lParam);
}

LRESULT qdInfodriver::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            disconnect();
            break;
        case VEKM_IF_DATA:
            return orvoif32Data(window, wParam, lParam);
        case DRVM_DRIVER_IS:
            m_driverWindow = reinterpret_cast<HWND>(wParam);
            break;
        case DRVM_SLOT_CHANGED:
            return queueText(kSlotChangeRecord, static_cast<int>(wParam), lParam, "slot change");
        case VEKM_NETWORK_STRING:
            return queueText(kNetworkRecord, 0, lParam, "NS request");
        case VEKM_SERVER_GONE:
            if (m_callback != nullptr) m_callback->driverDisconnected(m_device);
            break;
        case DRVM_ASK_A:
            return 0;
        case DRVM_GO_TXRX:
            setRedundancy(2);
            return 1;
        case DRVM_ASK_B:
            return 1;
        case DRVM_GO_RXONLY:
            setRedundancy(1);
            return 0;
        case VEKM_DRAIN_QUEUE:
            drain();
            break;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void qdInfodriver::setRedundancy(int state) {
    m_redundancy = state;
    if (m_callback != nullptr) m_callback->redundancyChanged(m_device, state);
}

LRESULT qdInfodriver::queueText(int kind, int index, LPARAM lParam, const char* what) {
    std::optional<std::string> text = receivedText(lParam);
    if (!text) {
        reportError(std::string(what) + " without a text dropped");
        return 0;
    }
    m_queue.push_back({kind, index, std::move(*text)});
    PostMessageA(m_ownWindow, VEKM_DRAIN_QUEUE, 0, 0);
    return 1;
}

void qdInfodriver::drain() {
    while (!m_queue.empty()) {
        const record next = std::move(m_queue.front());
        m_queue.pop_front();
        if (m_callback == nullptr) continue;
        if (next.kind == kSlotChangeRecord) {
            ++m_receivedCount;
            m_callback->slotChanged(m_device, next.index, next.text);
        } else if (!handleNetworkText(next.text)) {
            // The rest waits for the next VEKM_DRAIN_QUEUE.
            return;
        }
    }
}

bool qdInfodriver::handleNetworkText(const std::string& text) {
    // NS {device} {workstation} '{text}' {from workstation} {reply window} {value}
    const decodeORVOString tokens(text.c_str(), '\'');
    if (tokens.count < kNetworkTokens) return false;
    const auto number = [&](int token) { return std::atoi(tokens.tokens[token]); };
    const auto asUnsigned = [&](int token) { return static_cast<unsigned>(number(token)); };
    if (checkDevice(asUnsigned(1)) || number(1) != m_device) return false;
    if (checkWorkstation(asUnsigned(2)) || number(2) != m_workstation) return false;
    if (checkString(tokens.tokens[3]) || checkWorkstation(asUnsigned(4)) ||
        checkString(tokens.tokens[5]) || checkString(tokens.tokens[6])) {
        return false;
    }
    ++m_receivedCount;
    m_callback->networkRequest(number(4), m_device, tokens.tokens[3], tokens.tokens[5],
                               tokens.tokens[6]);
    return true;
}
