// A comms server that fails in the middle of a request: it serves the facility of the folder given
// as its first argument on the desktop of ORVO_DESKTOP and prints "ready" once its window exists.
// Then, as the second argument says: "dies" (the default) ends the process at once when a slot
// is written, while the writing client still waits for its reply; "stalls" stops there for good
// instead, answering nothing more; "mute" never answers anything. The test kills what is left.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "facility/comms_server/vek_server.h"
#include "facility/devices/facility.h"
#include "platform/win32/window_messages.h"

namespace {

enum class failure { dies, stalls, mute };

[[noreturn]] void stopForGood() {
    for (;;) pause();
}

class fails_on_write final : public facility_listener {
public:
    explicit fails_on_write(failure how) : m_how(how) {}
    void revertive(int, int, int, const std::string&) override {
        if (m_how == failure::dies) _exit(0);
        stopForGood();
    }
    void databaseChanged(int, int, int, const std::string&) override {}

private:
    failure m_how;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return 2;
    const std::string mode = argc == 3 ? argv[2] : "dies";
    if (mode != "dies" && mode != "stalls" && mode != "mute") return 2;
    const failure how = mode == "dies"     ? failure::dies
                        : mode == "stalls" ? failure::stalls
                                           : failure::mute;
    facility devices(argv[1]);
    fails_on_write listener(how);
    devices.registerInfo(&listener, 50, 1, 100, false);
    vek_server server(devices);
    if (server.window() == nullptr) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    if (how == failure::mute) stopForGood();
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0)) DispatchMessageA(&message);
    return 0;
}
