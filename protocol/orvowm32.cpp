#include "protocol/orvowm32.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/debug_output.h"
#include "protocol/vek_messages.h"

namespace {

// Module state shared by every client of this module; one exchange at a time, on one thread.
struct link_state {
    char replyText[kLinkBlockSize] = {};
    int replyValue = 0;
    bool hasReply = false;
    LRESULT lastSendResult = 0;
    const void* deliveredBlock = nullptr;  // the block linkReceive is delivering now
    size_t deliveredSize = 0;
    bool deliversNumber = false;  // the number linkReceive is delivering now, if any
    LPARAM deliveredNumber = 0;
};

link_state& state() {
    static link_state linkState;
    return linkState;
}

ULONG_PTR linkWord(UINT message, WPARAM wParam) {
    return (static_cast<ULONG_PTR>(message & 0xFFFF) << 16) | (wParam & 0xFFFF);
}

LRESULT sendCopy(HWND ownWindow, HWND targetWindow, ULONG_PTR dwData, void* block, DWORD size) {
    COPYDATASTRUCT copyData{dwData, size, block};
    const LRESULT result =
        SendMessageA(targetWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(ownWindow),
                     reinterpret_cast<LPARAM>(&copyData));
    state().lastSendResult = result;
    return result;
}

void forgetReply() {
    link_state& linkState = state();
    std::memset(linkState.replyText, 0, sizeof linkState.replyText);
    linkState.replyValue = 0;
    linkState.hasReply = false;
}

int sendNumber(HWND ownWindow, HWND targetWindow, UINT message, WPARAM wParam, uint32_t number) {
    char scratch[kLinkNumberSize + 1] = {};
    std::snprintf(scratch, sizeof scratch, "%08lx", static_cast<unsigned long>(number));
    if (message != VEKM_REPLY) forgetReply();
    const LRESULT result = sendCopy(ownWindow, targetWindow, linkWord(message, wParam), scratch,
                                    static_cast<DWORD>(kLinkNumberSize));
    if (message == VEKM_REPLY) return static_cast<int>(result);
    return state().replyValue;
}

// The number of a 16-byte block, read back as "%08lx" reads it: at most 8 hex digits.
uint32_t blockNumber(const void* block) {
    char digits[9] = {};
    std::memcpy(digits, block, 8);
    return static_cast<uint32_t>(std::strtoul(digits, nullptr, 16));
}

}  // namespace

int linkSend(HWND ownWindow, HWND targetWindow, UINT message, WPARAM wParam, const void* payload,
             size_t payloadLength, char* reply, size_t replyLength) {
    if (payloadLength > kLinkBlockSize || (payload == nullptr && payloadLength > 0)) {
        OutputDebugStringA(("orvowm32::linkSend: a payload of " + std::to_string(payloadLength) +
                            " bytes does not fit the " + std::to_string(kLinkBlockSize) +
                            "-byte block; not sent\n")
                               .c_str());
        return 0;
    }
    char block[kLinkBlockSize] = {};
    if (payloadLength > 0) std::memcpy(block, payload, payloadLength);
    if (message != VEKM_REPLY) forgetReply();
    const LRESULT result = sendCopy(ownWindow, targetWindow, linkWord(message, wParam), block,
                                    static_cast<DWORD>(kLinkBlockSize));
    if (message == VEKM_REPLY) return static_cast<int>(result);
    if (reply != nullptr && replyLength > 0) {
        std::memcpy(reply, state().replyText, std::min(replyLength, kLinkBlockSize));
    }
    return state().replyValue;
}

int linkSend(HWND ownWindow, HWND targetWindow, UINT message, WPARAM wParam, char* payload,
             size_t replyLength, int kind) {
    if (kind != kLinkText) {
        return sendNumber(ownWindow, targetWindow, message, wParam,
                          static_cast<uint32_t>(reinterpret_cast<uintptr_t>(payload)));
    }
    // Read no further than the block: a longer text is refused, never read to its end.
    const size_t length = payload == nullptr ? 0 : strnlen(payload, kLinkBlockSize);
    if (length >= kLinkBlockSize) {
        OutputDebugStringA(
            "orvowm32::linkSend: a text of 512 bytes or more does not fit the "
            "512-byte block; not sent\n");
        return 0;
    }
    return linkSend(ownWindow, targetWindow, message, wParam, payload, length + 1, payload,
                    replyLength);
}

void linkReceive(HWND ownWindow, HWND senderWindow, const COPYDATASTRUCT* copyData) {
    const ULONG_PTR dwData = copyData != nullptr ? copyData->dwData : 0;
    const UINT message = static_cast<UINT>((dwData >> 16) & 0xFFFF);
    const WPARAM word = dwData & 0xFFFF;
    const bool hasBlock = copyData != nullptr && copyData->lpData != nullptr;
    const size_t size = hasBlock ? copyData->cbData : 0;
    const void* data = hasBlock ? copyData->lpData : nullptr;
    link_state& linkState = state();

    if (message == VEKM_REPLY) {
        linkState.replyValue = static_cast<int>(word);
        linkState.hasReply = true;
        if (size != kLinkNumberSize) {
            std::memset(linkState.replyText, 0, sizeof linkState.replyText);
            if (size > 0) std::memcpy(linkState.replyText, data, std::min(size, kLinkBlockSize));
        }
        return;
    }

    // The window system's own messages (WM_CREATE, WM_DESTROY, WM_COPYDATA, ...) carry records
    // a peer's block cannot stand for; link messages are all numbered from WM_USER up.
    if (message < WM_USER) {
        OutputDebugStringA(("orvowm32::linkReceive: message " + std::to_string(message) +
                            " is no link message; not delivered\n")
                               .c_str());
        linkSend(ownWindow, senderWindow, VEKM_REPLY, 0, nullptr, 0, nullptr, 0);
        return;
    }

    if (size == kLinkNumberSize) {
        const uint32_t number = blockNumber(data);
        const bool outerDeliversNumber = linkState.deliversNumber;
        const LPARAM outerNumber = linkState.deliveredNumber;
        linkState.deliversNumber = true;
        linkState.deliveredNumber = static_cast<LPARAM>(number);
        const LRESULT result = SendMessageA(ownWindow, message, word, static_cast<LPARAM>(number));
        linkState.deliversNumber = outerDeliversNumber;
        linkState.deliveredNumber = outerNumber;
        sendNumber(ownWindow, senderWindow, VEKM_REPLY, static_cast<WPARAM>(result) & 0xFFFF,
                   number);
        return;
    }

    // A copy with a zero after the last byte received: a text ends at its first zero byte or at
    // the block's end, and a handler may write a reply of a whole block into it.
    std::vector<char> block(std::max(size, kLinkBlockSize) + 1, '\0');
    if (size > 0) std::memcpy(block.data(), data, size);
    const void* outerBlock = linkState.deliveredBlock;
    const size_t outerSize = linkState.deliveredSize;
    const bool outerDeliversNumber = linkState.deliversNumber;
    linkState.deliveredBlock = block.data();
    linkState.deliveredSize = size;
    linkState.deliversNumber = false;
    const LRESULT result =
        SendMessageA(ownWindow, message, word, reinterpret_cast<LPARAM>(block.data()));
    linkState.deliveredBlock = outerBlock;
    linkState.deliveredSize = outerSize;
    linkState.deliversNumber = outerDeliversNumber;
    linkSend(ownWindow, senderWindow, VEKM_REPLY, static_cast<WPARAM>(result) & 0xFFFF,
             block.data(), kLinkBlockSize, nullptr, 0);
}

std::optional<size_t> linkBlockSize(const void* block) {
    const link_state& linkState = state();
    if (block == nullptr || block != linkState.deliveredBlock) return std::nullopt;
    return linkState.deliveredSize;
}

std::optional<link_delivery> linkDelivery(LPARAM lParam) {
    const link_state& linkState = state();
    if (linkState.deliversNumber && lParam == linkState.deliveredNumber) {
        return link_delivery{true, kLinkNumberSize};
    }
    if (const std::optional<size_t> size = linkBlockSize(reinterpret_cast<const void*>(lParam))) {
        return link_delivery{false, *size};
    }
    return std::nullopt;
}

LRESULT linkReceiveCopyData(HWND ownWindow, WPARAM wParam, LPARAM lParam) {
    linkReceive(ownWindow, reinterpret_cast<HWND>(wParam & 0xFFFF),
                reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    return 1;
}
