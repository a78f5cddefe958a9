// Revertive texts a second from the comms server to a qdClient's callback, in one process: a
// slot written at the facility reaches the server, which sends its IR text over the link, and
// the client's drain hands it to the callback.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "client/qdClient.h"
#include "facility/comms_server/vek_server.h"
#include "facility/devices/facility.h"
#include "testing/test_folder.h"

namespace {

constexpr int kDevice = 50;
constexpr int kSlots = 64;

class counting_callback final : public IqdClientCallback {
public:
    void infoRevertive(int, int, const std::string& text) override {
        ++heard;
        bytes += text.size();
    }
    int64_t heard = 0;
    int64_t bytes = 0;
};

void pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

// Each iteration writes every registered slot once, then lets the client drain what came.
void BM_RevertiveTextsToCallback(benchmark::State& state) {
    const test_folder folder;
    folder.write("config/instances.xml",
                 "<instances><instance id='info' type='infodriver' device='50' "
                 "offset='0'/></instances>");
    folder.write("config/dev_050.ini", "[Database]\n");
    facility devices((folder.path() / "config").string());
    vek_server server(devices);
    counting_callback callback;
    qdClient client(&callback, "qdClient");
    if (client.connect(kLinkModeInterface) || client.registerRange(kDevice, 1, kSlots, true)) {
        state.SkipWithError("the client did not attach");
        return;
    }
    const std::string text(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        for (int slot = 1; slot <= kSlots; ++slot) devices.writeSlot(kDevice, slot, text);
        pump();
    }
    if (callback.heard != static_cast<int64_t>(state.iterations()) * kSlots) {
        state.SkipWithError("texts were lost");
    }
    state.SetItemsProcessed(callback.heard);
    state.SetBytesProcessed(callback.bytes);
}
BENCHMARK(BM_RevertiveTextsToCallback)->Arg(8)->Arg(200);

}  // namespace
