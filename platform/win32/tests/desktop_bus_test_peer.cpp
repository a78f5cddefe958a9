// A process for the desktop bus tests: joins the bus ORVO_DESKTOP names, creates one top-level
// window of the class given, prints "ready <handle>" and answers messages until told to quit.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/win32/tests/desktop_bus_test_messages.h"
#include "platform/win32/window_messages.h"

namespace {

LRESULT peerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kPeerAdd:
            return static_cast<LRESULT>(wParam) + lParam;
        case WM_COPYDATA: {
            // Echoed to the window the sender named, with our handle as the sender.
            const auto* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            COPYDATASTRUCT echo = *block;
            SendMessageA(reinterpret_cast<HWND>(wParam), WM_COPYDATA,
                         reinterpret_cast<WPARAM>(window), reinterpret_cast<LPARAM>(&echo));
            return static_cast<LRESULT>(block->cbData);
        }
        case kPeerCallBack:
            return 1 + SendMessageA(reinterpret_cast<HWND>(wParam), kPeerAnswer,
                                    reinterpret_cast<WPARAM>(window), 0);
        case kPeerFind:
            SendMessageA(reinterpret_cast<HWND>(wParam), kPeerFound,
                         reinterpret_cast<WPARAM>(window), 0);
            return 0;
        case kPeerPostBack:
            return PostMessageA(reinterpret_cast<HWND>(wParam), kPeerPosted,
                                static_cast<WPARAM>(lParam), 0);
        case kPeerDie:
            _exit(0);
        case kPeerKill:
            ::kill(static_cast<pid_t>(wParam), SIGKILL);
            ::pause();  // never answers
            return 0;
        case kPeerSendBlock: {
            std::string block(static_cast<std::size_t>(lParam), 'p');
            COPYDATASTRUCT copy{0, static_cast<DWORD>(block.size()), block.data()};
            return SendMessageA(reinterpret_cast<HWND>(wParam), WM_COPYDATA,
                                reinterpret_cast<WPARAM>(window), reinterpret_cast<LPARAM>(&copy));
        }
        case kPeerHang:
            for (;;) ::pause();
        case kPeerQuit:
            PostQuitMessage(0);
            return 1;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = peerProcedure;
    windowClass.lpszClassName = argv[1];
    if (RegisterClassA(&windowClass) == 0) return 1;
    HWND window =
        CreateWindowExA(0, argv[1], "peer", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr) return 1;
    std::printf("ready %u\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(window)));
    std::fflush(stdout);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
