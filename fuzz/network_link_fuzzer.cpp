// Feeds the network link service any text a comms server could deliver to it, on a configuration
// with link device 60 and a link service on workstation 1, with a server window in the process
// that records what the service sends. Every answer is an NS text of six arguments on a link
// device that carries the requester's window back, and nothing else is ever sent for a text.
#include <stdlib.h>  // for setenv

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "facility/link_service/network_link_service.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_folder.h"
#include "platform/win32/owned_window.h"
#include "protocol/host_command.h"
#include "protocol/orvowm32.h"
#include "protocol/vek_messages.h"

namespace {

std::vector<std::string> g_sent;

LRESULT serverProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) return linkReceiveCopyData(window, wParam, lParam);
    if (message == VEKM_FIND_SERVER) {
        SendMessageA(reinterpret_cast<HWND>(wParam), VEKM_SERVER_IS,
                     reinterpret_cast<WPARAM>(window), 0);
        return 0;
    }
    if (message == VEKM_NETWORK_STRING) {
        if (const std::optional<size_t> size = linkBlockSize(reinterpret_cast<void*>(lParam))) {
            const char* block = reinterpret_cast<const char*>(lParam);
            g_sent.emplace_back(block, strnlen(block, *size));
        }
        return 1;
    }
    return message == VEKM_REGISTER_RANGE ? 1 : 0;
}

struct setting {
    scratch_folder folder;
    HWND server = nullptr;
    network_link_service* service = nullptr;

    setting() {
        setenv("QD_ROOT", folder.path().c_str(), 1);
        setenv("QD_SYSTEM", "sys", 1);
        folder.write("sys/config/system/instances.xml",
                     "<instances><instance id=\"net_link\" type=\"network_link\" device=\"60\"/>"
                     "</instances>");
        folder.write("sys/config/system/workstations.xml",
                     "<workstations><workstation id=\"1\" link_address=\"10.0.0.1\" "
                     "link_status=\"4\"/></workstations>");
        registerOwnedWindowClass("vekServerWindow", serverProcedure);
        server = createOwnedWindow("vekServerWindow", "VEK", nullptr, nullptr);
        service = new network_link_service;
        fuzzCheck(service->isAttached(), "the service did not attach");
    }
};

setting& theSetting() {
    static setting* made = new setting;
    return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setting& s = theSetting();
    std::string text(inputText(data, size));
    text = text.substr(0, std::min(text.find('\0'), kLinkBlockSize - 1));
    std::vector<char> block(kLinkBlockSize, '\0');
    std::memcpy(block.data(), text.data(), text.size());
    g_sent.clear();
    linkSend(s.server, s.service->window(), VEKM_REVERTIVE_TEXT_1, 0, block.data(), 0, kLinkText);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);

    fuzzCheck(g_sent.empty() || g_sent.size() == 5, "not one answer per key");
    const std::optional<host_command> request = parseHostCommand(text);
    for (const std::string& answer : g_sent) {
        const std::optional<host_command> command = parseHostCommand(answer);
        fuzzCheck(command && command->verb() == "NS" && command->args().size() == 6,
                  "an answer that is no NS text");
        fuzzCheck(request && command->arg(0) == "60" && command->arg(4) == request->arg(4),
                  "an answer not on the link device or not to the requester's window");
    }
    return 0;
}
