// Sends an infodriver's and a router driver's windows the messages and link blocks of the input,
// from a client window and a controller window that pass held commands on when told to.
// Input: lines
//   <target> P <message> <wParam> <lParam>   a plain message (WM_COPYDATA left out)
//   <target> L <message> <wParam> <text>     a link text (the rest of the line)
//   <target> B <message> <wParam> <size> <bytes>   a raw WM_COPYDATA whose block holds size
//                                            bytes: the rest of the line, zero-filled or cut
//   - W <index> <text>                       a station's write to the infodriver's slot
//   - R <source> <destination>               a route at the router
//   - T                                      the controller passes held commands on, or no more
// target is i (the infodriver, device 51) or r (the router, device 12); a wParam of c or k is
// the client's or the controller's window. In texts "\n" and "\0" stand for a line feed and a
// zero byte.
//
// Checked: nothing crashes or hangs; both driver windows live on; a link write that the driver
// accepts while it has no controller reads back; an answer to a read ends inside its block.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "facility/drivers/driver_window.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_folder.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/owned_window.h"
#include "protocol/driver_messages.h"
#include "protocol/orvowm32.h"

namespace {

constexpr std::size_t kMaxSteps = 64;
constexpr std::size_t kMaxBlock = 1024;

const scratch_folder& folder() {
    static const scratch_folder* created = [] {
        auto* made = new scratch_folder;
        made->write("instances.xml",
                    "<instances><instance id=\"info\" type=\"infodriver\" device=\"51\"/>"
                    "<instance id=\"rtr\" type=\"router\" device=\"12\"/></instances>");
        made->write("dev_051.ini", "[Database]\nDatabaseSize_0=8\n");
        made->write("dev_012.ini", "[Database]\nDatabaseSize_0=4\nDatabaseSize_1=4\n");
        return made;
    }();
    return *created;
}

std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '0')) {
            out += text[i + 1] == 'n' ? '\n' : '\0';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Cuts the next word off text.
std::string_view word(std::string_view& text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    const std::size_t end = text.find(' ');
    const std::string_view found = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return found;
}

int64_t number(std::string_view text) {
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A client or controller: takes link messages and, while passOn holds, sends every held command
// back to the driver that sent it.
struct fuzz_window {
    fuzz_window() {
        registerOwnedWindowClass("DriversFuzzWindow", &fuzz_window::procedure);
        window = createOwnedWindow("DriversFuzzWindow", "", HWND_MESSAGE, this);
    }
    ~fuzz_window() { DestroyWindow(window); }
    fuzz_window(const fuzz_window&) = delete;
    fuzz_window& operator=(const fuzz_window&) = delete;

    static LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (keepWindowOwner(window, message, lParam)) return 0;
        auto* self = windowOwner<fuzz_window>(window);
        if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
        if (message == WM_COPYDATA) return linkReceiveCopyData(window, wParam, lParam);
        if (message == XCM_DRIVER_IS) self->driver = reinterpret_cast<HWND>(wParam);
        if (message == XCM_COMMAND && self->passOn && self->driver != nullptr &&
            linkBlockSize(reinterpret_cast<const void*>(lParam))) {
            std::string text(reinterpret_cast<const char*>(lParam));
            linkSend(window, self->driver, XCM_SEND_TEXT, 0, text.data(), 0, kLinkText);
        }
        return 1;
    }

    HWND window = nullptr;
    HWND driver = nullptr;
    bool passOn = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const debug_capture quiet;  // the dropped input's lines would flood the run
    facility devices(folder().path().string());
    driver_window info(devices, driver_kind::infodriver, 51, 3);
    driver_window router(devices, driver_kind::router, 12, 3);
    fuzz_window client, controller;

    std::string_view input = inputText(data, size);
    for (std::size_t step = 0; step < kMaxSteps && !input.empty(); ++step) {
        const std::size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);

        const std::string_view target = word(line);
        const std::string_view op = word(line);
        const HWND driver = target == "r" ? router.window() : info.window();
        if (op == "W") {
            const int index = static_cast<int>(number(word(line)));
            devices.writeSlot(51, index, unescape(line));
        } else if (op == "R") {
            const int source = static_cast<int>(number(word(line)));
            devices.route(12, source, static_cast<int>(number(word(line))));
        } else if (op == "T") {
            controller.passOn = !controller.passOn;
        } else if (op == "P" || op == "L" || op == "B") {
            const UINT message = static_cast<UINT>(number(word(line)));
            const std::string_view wordText = word(line);
            const WPARAM wParam = wordText == "c"   ? reinterpret_cast<WPARAM>(client.window)
                                  : wordText == "k" ? reinterpret_cast<WPARAM>(controller.window)
                                                    : static_cast<WPARAM>(number(wordText));
            if (op == "P") {
                // The window layer builds every WM_COPYDATA record itself; B sends raw ones.
                if (message != WM_COPYDATA) {
                    SendMessageA(driver, message, wParam, static_cast<LPARAM>(number(word(line))));
                }
            } else if (op == "L") {
                std::string text = unescape(line).substr(0, kLinkBlockSize - 1);
                const bool held = devices.controller(51) != nullptr;
                std::vector<char> block(kLinkBlockSize + 1, 0);
                std::memcpy(block.data(), text.data(), text.size());
                const int answer = linkSend(controller.window, driver, message, wParam,
                                            block.data(), kLinkBlockSize, kLinkText);
                fuzzCheck(std::memchr(block.data(), 0, kLinkBlockSize) != nullptr,
                          "an answer ends inside its block");
                const int index = static_cast<int>(wParam & 0x7FFF);
                if (driver == info.window() && message == DRVM_WRITE_SLOT && answer == 1 && !held) {
                    fuzzCheck(devices.slot(51, index) == std::string(text.c_str()),
                              "an accepted write reads back");
                }
            } else {
                const std::size_t blockSize =
                    static_cast<std::size_t>(number(word(line))) % (kMaxBlock + 1);
                std::string bytes = unescape(line);
                bytes.resize(blockSize, '\0');
                COPYDATASTRUCT copy{
                    static_cast<ULONG_PTR>(message & 0xFFFF) << 16 | (wParam & 0xFFFF),
                    static_cast<DWORD>(bytes.size()), bytes.data()};
                SendMessageA(driver, WM_COPYDATA, reinterpret_cast<WPARAM>(client.window),
                             reinterpret_cast<LPARAM>(&copy));
            }
        }
        MSG queued;
        while (PeekMessageA(&queued, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&queued);
        fuzzCheck(IsWindow(info.window()) && IsWindow(router.window()), "the drivers live on");
    }
    return 0;
}
