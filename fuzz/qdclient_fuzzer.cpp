// Feeds a qdClient's window what a server could send it. The input is a run of records, each
// starting with a byte that says what follows:
//   'C' dwData (4 bytes, little-endian) size (2 bytes, at most 1023 used) bytes: a WM_COPYDATA
//       block of that size from a peer window (cut short where the input ends);
//   'T' a text up to the next zero byte: sent as a revertive text, to be queued;
//   anything else: the client's queue is drained (its posted messages handled).
// The queue is drained at the end. Every notification the callback hears comes from a text the
// client queued or was sent, so receivedCount never passes the number of link messages and texts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "client/qdClient.h"
#include "fuzz/support/fuzz_check.h"
#include "platform/win32/owned_window.h"
#include "protocol/vek_messages.h"

namespace {

LRESULT peerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND peerWindow() {
    static HWND window = [] {
        registerOwnedWindowClass("qdclientFuzzPeer", peerProcedure);
        return createOwnedWindow("qdclientFuzzPeer", "", HWND_MESSAGE, nullptr);
    }();
    return window;
}

class counting_callback final : public IqdClientCallback {
public:
    void infoRevertive(int, int, const std::string& text) override { touch(text); }
    void networkString(int, int, const std::string& text, int) override { touch(text); }
    void serverText(const std::string& text) override { touch(text); }

    size_t bytesSeen = 0;

private:
    void touch(const std::string& text) { bytesSeen += text.size(); }
};

void drain() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

uint32_t readLittleEndian(std::string_view bytes) {
    uint32_t value = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    counting_callback callback;
    qdClient client(&callback, "qdClient");
    int messages = 0;
    while (!input.empty()) {
        const char kind = input.front();
        input.remove_prefix(1);
        if (kind == 'C') {
            const uint32_t dwData = readLittleEndian(input.substr(0, 4));
            input.remove_prefix(std::min<size_t>(4, input.size()));
            size_t length = readLittleEndian(input.substr(0, 2)) & 0x3FF;
            input.remove_prefix(std::min<size_t>(2, input.size()));
            length = std::min(length, input.size());
            std::string block(input.substr(0, length));
            input.remove_prefix(length);
            COPYDATASTRUCT copyData{dwData, static_cast<DWORD>(block.size()),
                                    block.empty() ? nullptr : block.data()};
            SendMessageA(client.window(), WM_COPYDATA, reinterpret_cast<WPARAM>(peerWindow()),
                         reinterpret_cast<LPARAM>(&copyData));
            ++messages;
        } else if (kind == 'T') {
            const size_t end = std::min(input.find('\0'), input.size());
            const std::string text(input.substr(0, end));
            input.remove_prefix(std::min(end + 1, input.size()));
            SendMessageA(client.window(), VEKM_REVERTIVE_TEXT_1, 0,
                         reinterpret_cast<LPARAM>(text.c_str()));
            ++messages;
        } else {
            drain();
        }
    }
    drain();
    fuzzCheck(client.receivedCount() <= messages, "more notifications than messages");
    return 0;
}
