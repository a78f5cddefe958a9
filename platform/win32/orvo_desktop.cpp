// orvo-desktop: serves the desktop bus at ORVO_DESKTOP (or the path given) and nothing else, so
// that processes without a panel host can share one desktop. Runs until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/debug_output.h"
#include "platform/win32/desktop_bus_server.h"

int main(int argc, char** argv) {
    std::string path;
    if (argc == 2) {
        path = argv[1];
    } else if (const char* named = std::getenv("ORVO_DESKTOP"); argc == 1 && named != nullptr) {
        path = named;
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: orvo-desktop [SOCKET]  (default: $ORVO_DESKTOP)\n");
        return 2;
    }
    // Blocked before the server's thread starts, so only sigwait below sees them.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

    // Why a start fails is written to the debug output; show it here whatever ORVO_DEBUG says.
    setDebugOutputHandler([](std::string_view text) {
        std::fprintf(stderr, "orvo-desktop: %.*s\n", static_cast<int>(text.size()), text.data());
        writeDebugOutputSink(text);
    });
    desktop_bus_server server;
    if (!server.start(path)) return 1;
    std::printf("orvo-desktop: serving the desktop bus at %s\n", path.c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopping, &received);
    server.stop();
    return 0;
}
