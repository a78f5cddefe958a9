// A comms server that dies in the middle of a request: it serves the facility of the folder given
// as its argument on the desktop of ORVO_DESKTOP, prints "ready" once its window exists, and ends
// the process at once when a slot is written, while the writing client still waits for its reply.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/facility/facility.h"
#include "platform/vek/vek_server.h"
#include "platform/win32/window_messages.h"

namespace {

class dies_on_write final : public facility_listener {
public:
    void revertive(int, int, int, const std::string&) override { _exit(0); }
    void databaseChanged(int, int, int, const std::string&) override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    facility devices(argv[1]);
    dies_on_write listener;
    devices.registerInfo(&listener, 50, 1, 100, false);
    vek_server server(devices);
    if (server.window() == nullptr) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0)) DispatchMessageA(&message);
    return 0;
}
