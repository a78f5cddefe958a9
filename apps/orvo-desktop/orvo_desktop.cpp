// orvo-desktop: serves the desktop bus at ORVO_DESKTOP (or the path given) and nothing else, so
// that processes without a panel host can share one desktop. Runs until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/win32/debug_output.h"
#include "platform/win32/desktop_bus_server.h"

namespace {

constexpr char kUsage[] =
    "usage: orvo-desktop [SOCKET]  (default: $ORVO_DESKTOP)\n"
    "       orvo-desktop --help\n";

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    if (argc == 2) {
        const std::string_view argument = argv[1];
        if (argument == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // No socket path starts with '-' here: it is an option this program does not have.
        if (argument.starts_with('-')) {
            std::fprintf(stderr, "orvo-desktop: unknown option %s\n%s", argv[1], kUsage);
            return 2;
        }
        path = argument;
    } else if (const char* named = std::getenv("ORVO_DESKTOP"); argc == 1 && named != nullptr) {
        path = named;
    }
    if (path.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Blocked before the server's thread starts, so only sigwait below sees them.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

    // What the server meets as it serves (a member dropped, a peer refused) is written to the
    // debug output; show it here whatever ORVO_DEBUG says.
    setDebugOutputHandler([](std::string_view text) {
        std::fprintf(stderr, "orvo-desktop: %.*s\n", static_cast<int>(text.size()), text.data());
        writeDebugOutputSink(text);
    });
    desktop_bus_server server;
    if (const result<void> started = server.start(path); !started.ok()) {
        std::fprintf(stderr, "orvo-desktop: %s\n", started.error().c_str());
        return 1;
    }
    std::printf("orvo-desktop: serving the desktop bus at %s\n", path.c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopping, &received);
    server.stop();
    return 0;
}
