// Sends the comms server what a client process could: link blocks (WM_COPYDATA with any message
// number, word, size and content) and plain messages with integer parameters, from two client
// windows that take the server's texts with linkReceive, over a small facility (a router and an
// infodriver). Input: steps, each
//   byte 0       what: bit 0 plain message instead of a link block; bit 1 from the second client;
//                bit 2 a message number from the table of requests (byte 1 picks it) instead of
//                bytes 1-2 as it is
//   bytes 1-2    message number (little-endian)
//   bytes 3-4    word (the link block's wParam word, a plain message's wParam); 0xFFFF: the
//                sending client's own window
//   bytes 5-6    block size (up to 600) or a plain message's lParam
//   then         the block's bytes (missing ones are zero)
// Checked: nothing crashes or leaks; the server window lives on; the clients attached never
// outnumber the windows that asked; every text a client receives is zero-terminated within its
// block and starts with one of the server's verbs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "facility/comms_server/vek_server.h"
#include "facility/devices/facility.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/scratch_folder.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/owned_window.h"
#include "protocol/orvowm32.h"
#include "protocol/vek_messages.h"

namespace {

constexpr size_t kMaxSteps = 64;
constexpr size_t kMaxBlock = 600;

constexpr std::array<UINT, 20> kRequests = {
    VEKM_FIND_SERVER,
    VEKM_FIND_SERVER_ALT,
    VEKM_PING,
    VEKM_CLIENT_STATE,
    VEKM_ATTACH_IF,
    VEKM_REGISTER,
    VEKM_UNREGISTER,
    VEKM_GET_MAX_DB_INDEX,
    VEKM_GET_DB_COUNT,
    VEKM_GET_MAX_DEVICES,
    VEKM_GET_MAX_SLOTS,
    VEKM_GET_MAX_SOURCES,
    VEKM_GET_MAX_STRING,
    VEKM_REGISTER_RANGE,
    VEKM_REGISTER_RANGE_WIDE,
    VEKM_UNREGISTER_ALL,
    VEKM_POLL_DEVICE,
    VEKM_INFO_WRITE,
    VEKM_NETWORK_STRING,
    VEKM_REPLY,
};

const scratch_folder& folder() {
    static const scratch_folder* created = [] {
        auto* made = new scratch_folder;
        made->write("config/instances.xml",
                    "<instances><instance id='rtr' type='router' device='12' offset='0'/>"
                    "<instance id='info' type='infodriver' device='50' offset='0'/></instances>");
        made->write("config/dev_012.ini",
                    "[Database]\nDatabaseSize_0=8\nDatabaseSize_1=8\n"
                    "DatabaseFile_0=dev_012.db0000\n");
        made->write("config/dev_012.db0000", "[Database_0]\n0001=CAM 1\n");
        made->write("config/dev_050.ini", "[Database]\n");
        return made;
    }();
    return *created;
}

struct client_window {
    HWND window = nullptr;
};

LRESULT clientProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) return linkReceiveCopyData(window, wParam, lParam);
    if (message == VEKM_REVERTIVE_TEXT_1) {
        const char* text = reinterpret_cast<const char*>(lParam);
        const std::optional<size_t> size = linkBlockSize(text);
        fuzzCheck(size.has_value(), "a revertive text that did not come over the link");
        fuzzCheck(std::memchr(text, 0, *size + 1) != nullptr, "a text without its end");
        const std::string verb(text, std::min<size_t>(3, std::strlen(text)));
        fuzzCheck(verb == "IR " || verb == "RR " || verb == "DC " || verb == "NS ",
                  "a text the server does not send");
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND makeClient() {
    static const bool registered = registerOwnedWindowClass("vekFuzzClient", clientProcedure) != 0;
    fuzzCheck(registered, "the client class");
    return createOwnedWindow("vekFuzzClient", "", HWND_MESSAGE, nullptr);
}

uint16_t word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The server's complaints are expected; only crashes and broken checks count.
    static const bool quiet = [] {
        setDebugOutputHandler([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    facility devices((folder().path() / "config").string());
    auto server = std::make_unique<vek_server>(devices);
    const HWND serverWindow = server->window();
    fuzzCheck(serverWindow != nullptr, "the server window");
    const std::array<HWND, 2> clients = {makeClient(), makeClient()};

    size_t at = 0;
    for (size_t step = 0; step < kMaxSteps && at + 7 <= size; ++step) {
        const uint8_t what = data[at];
        const HWND from = clients[(what >> 1) & 1];
        UINT message = word(data + at + 1);
        if ((what & 4) != 0) message = kRequests[data[at + 1] % kRequests.size()];
        WPARAM wordValue = word(data + at + 3);
        if (wordValue == 0xFFFF) wordValue = reinterpret_cast<WPARAM>(from) & 0xFFFF;
        const uint16_t third = word(data + at + 5);
        at += 7;
        if ((what & 1) != 0) {
            // Only the numbers the desktop carries between processes: no pointers.
            if (message == WM_COPYDATA || message == WM_CREATE || message == WM_DESTROY) continue;
            SendMessageA(serverWindow, message, wordValue, third);
        } else {
            const size_t blockSize = third % (kMaxBlock + 1);
            std::vector<unsigned char> block(blockSize, 0);
            const size_t present = std::min(blockSize, size - at);
            if (present > 0) std::memcpy(block.data(), data + at, present);
            at += present;
            COPYDATASTRUCT copy{static_cast<ULONG_PTR>(message) << 16 | wordValue,
                                static_cast<DWORD>(blockSize), block.data()};
            SendMessageA(serverWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(from),
                         reinterpret_cast<LPARAM>(&copy));
        }
        fuzzCheck(IsWindow(serverWindow) != 0, "the server window went");
        fuzzCheck(server->clientCount() <= clients.size(), "more clients than windows");
        // A write may reach the clients; what they hear is checked as it arrives.
        devices.writeSlot(50, 1, "it's");
        devices.route(12, 1, 1);
    }
    server.reset();
    for (const HWND client : clients) DestroyWindow(client);
    // Posts (none expected) would otherwise pile up from run to run.
    MSG pending;
    while (PeekMessageA(&pending, nullptr, 0, 0, PM_REMOVE)) {
    }
    return 0;
}
