// Sends raw link blocks and plain messages into a qdInfodriver's and a qdRemoteDrive's windows,
// as a driver (or anything else on the desktop) could, and drains their queues. Input: steps of
//   byte 0: bit 0 the target (0 the infodriver, 1 the controller); bits 1-2 the kind:
//           0 a WM_COPYDATA, 1 a plain message, 2 a drain, 3 a client request
//   bytes 1-2: the message: a little-endian number below 32 picks one of kMessages, any other
//           is the message number itself
//   bytes 3-4: the word (wParam)
//   WM_COPYDATA: byte 5 the block's length L (0-255, 255 meaning 512), then L bytes
//   plain: bytes 5-8 lParam, a number (0 for the messages whose lParam is a text)
// Checked: nothing crashes or reads outside a block; a drain leaves no controller record behind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "client/qdInfodriver.h"
#include "client/qdRemoteDrive.h"
#include "fuzz/support/fuzz_check.h"
#include "platform/win32/owned_window.h"
#include "protocol/driver_messages.h"
#include "protocol/orvowm32.h"
#include "protocol/vek_messages.h"

namespace {

constexpr UINT kMessages[] = {
    DRVM_SLOT_CHANGED,
    VEKM_NETWORK_STRING,
    DRVM_DRIVER_IS,
    VEKM_SERVER_GONE,
    DRVM_ASK_A,
    DRVM_GO_TXRX,
    DRVM_ASK_B,
    DRVM_GO_RXONLY,
    XCM_INFO_REVERTIVE,
    XCM_ROUTE_REVERTIVE_A,
    XCM_ROUTE_REVERTIVE_B,
    XCM_COMMAND,
    XCM_DRIVER_IS,
    VEKM_DRAIN_QUEUE,
    VEKM_REPLY,
    VEKM_IF_DATA,
    WM_CREATE,
    WM_COPYDATA,
    WM_DESTROY,
};

bool carriesText(UINT message) {
    return message == DRVM_SLOT_CHANGED || message == VEKM_NETWORK_STRING ||
           message == XCM_INFO_REVERTIVE || message == XCM_COMMAND || message == WM_CREATE ||
           message == WM_COPYDATA;
}

// Lets every held command through, so the controller also sends.
class passing_controller final : public IqdRemoteDriveCallback {
public:
    bool commandReceived(int, int, int, const std::string&, int) override { return false; }
};

class quiet_infodriver final : public IqdInfodriverCallback {};

LRESULT senderProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) return linkReceiveCopyData(window, wParam, lParam);
    return 0;
}

HWND senderWindow() {
    static HWND window = [] {
        registerOwnedWindowClass("driverClientsFuzzSender", senderProcedure);
        return createOwnedWindow("driverClientsFuzzSender", "", HWND_MESSAGE, nullptr);
    }();
    return window;
}

void drain() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

struct reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool has(size_t count) const { return size - at >= count; }
    uint32_t take(size_t count) {
        uint32_t value = 0;
        for (size_t i = 0; i < count && at < size; ++i) value |= uint32_t{data[at++]} << (8 * i);
        return value;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quiet_infodriver infodriverCallback;
    passing_controller controllerCallback;
    qdInfodriver infodriver(&infodriverCallback, "qdInfodriver");
    auto controller = std::make_unique<qdRemoteDrive>(&controllerCallback, "qdRemoteDrive");
    const HWND sender = senderWindow();

    reader input{data, size};
    while (input.has(5)) {
        const uint32_t step = input.take(1);
        const uint32_t number = input.take(2);
        const UINT message = number < std::size(kMessages) ? kMessages[number] : number;
        const WPARAM word = input.take(2);
        if (controller->window() == nullptr) {
            controller = std::make_unique<qdRemoteDrive>(&controllerCallback, "qdRemoteDrive");
        }
        const HWND target = (step & 1) != 0 ? controller->window() : infodriver.window();
        switch ((step >> 1) & 3) {
            case 0: {
                const uint32_t code = input.take(1);
                size_t length = code == 255 ? kLinkBlockSize : code;
                std::vector<char> block(input.data + input.at,
                                        input.data + input.at + std::min(length, size - input.at));
                input.at += block.size();
                COPYDATASTRUCT copyData{(ULONG_PTR{message} << 16) | word,
                                        static_cast<DWORD>(block.size()), block.data()};
                SendMessageA(target, WM_COPYDATA, reinterpret_cast<WPARAM>(sender),
                             reinterpret_cast<LPARAM>(&copyData));
                break;
            }
            case 1: {
                const auto lParam = static_cast<LPARAM>(input.take(4));
                // A plain message's text is a pointer of this process, trusted as it is.
                if (message == WM_CREATE || message == WM_COPYDATA || message == WM_DESTROY) break;
                SendMessageA(target, message, word, carriesText(message) ? 0 : lParam);
                break;
            }
            case 2:
                drain();
                fuzzCheck(controller->window() == nullptr || controller->queuedRecords() == 0,
                          "a drain leaves no controller record behind");
                break;
            default: {
                std::string text;
                int value = 0;
                if ((step & 1) != 0) {
                    controller->readSlot(static_cast<int>(word), value, text);
                    controller->sendInfoWrite(static_cast<int>(number), static_cast<int>(word),
                                              std::string(word % 600, '\''));
                } else {
                    infodriver.readSlot(static_cast<int>(word), text);
                    infodriver.writeSlot(static_cast<int>(word), std::string(number % 300, 'x'),
                                         (number & 1) != 0);
                }
                fuzzCheck(text.size() <= kLinkBlockSize, "an answer stays within its block");
                break;
            }
        }
    }
    drain();
    return 0;
}
