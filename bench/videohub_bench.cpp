// The Videohub client device reading the largest hub's whole dump (288 x 288: labels, locks and
// routing, 1 000 and more lines) into a router of that size and its lock infodriver, as at every
// connect; the goal is under 2 ms.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "facility/videohub/videohub_device.h"
#include "facility/videohub/videohub_hub.h"
#include "facility/videohub/videohub_reader.h"
#include "testing/test_folder.h"

namespace {

void BM_Dump288ReadAndApplied(benchmark::State& state) {
    const test_folder folder;
    folder.write("instances.xml",
                 "<instances><instance id='rtr' type='videohub' host='127.0.0.1' device='12'/>"
                 "<instance id='rtr_lock' type='infodriver' device='13'/></instances>");
    folder.write("dev_012.ini", "[Database]\nDatabaseSize_0=288\nDatabaseSize_1=288\n");
    folder.write("dev_013.ini", "[Database]\n");
    facility devices(folder.path().string());
    videohub_model model;
    model.inputs = 288;
    model.outputs = 288;
    videohub_hub hub(model);
    for (int output = 0; output < 288; ++output) hub.setRoute(output, 287 - output);
    const std::string dump = hub.dump(1);
    // Never started: the dump is handed to it as its connection would.
    videohub_device device(devices, 12, 13, "127.0.0.1", 9990);
    int source = 0;
    for (auto _ : state) {
        videohub_reader reader;
        for (const videohub_block& block : reader.read(dump)) device.take(block);
        source = devices.routedSource(12, 1);
    }
    if (source != 288) state.SkipWithError("the dump was not applied");
    state.counters["bytes"] = static_cast<double>(dump.size());
}
BENCHMARK(BM_Dump288ReadAndApplied)->Unit(benchmark::kMicrosecond);

}  // namespace
