// The devices' state file at its largest: a 4096-port router with every destination routed and a
// 65536-slot infodriver with a text in every slot. The snapshot is what the host thread pays at a
// write; the flush is what the writer thread (or a clean stop) pays on the disk.
#include "facility/devices/facility_state.h"

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "facility/devices/facility_state_file.h"
#include "testing/test_folder.h"

namespace {

constexpr int kPorts = 4096;

std::unique_ptr<facility> fullFacility(const test_folder& folder) {
    folder.write("config/system/instances.xml",
                 "<instances><instance id='rtr' type='router' device='12'/>"
                 "<instance id='info' type='infodriver' device='13'/></instances>");
    folder.write("config/system/dev_012.ini",
                 "[Database]\nDatabaseSize_0=4096\nDatabaseSize_1=4096\n");
    folder.write("config/system/dev_013.ini", "[Database]\n");
    auto devices = std::make_unique<facility>((folder.path() / "config" / "system").string());
    for (int destination = 1; destination <= kPorts; ++destination) {
        devices->route(12, kPorts + 1 - destination, destination);
    }
    for (int index = 1; index <= facility::kMaxSize; ++index) {
        devices->changeSlot(13, index, "slot text " + std::to_string(index));
    }
    return devices;
}

void BM_SnapshotText(benchmark::State& state) {
    const test_folder folder;
    const std::unique_ptr<facility> devices = fullFacility(folder);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = facilityStateText(*devices);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SnapshotText)->Unit(benchmark::kMillisecond);

void BM_FlushToDisk(benchmark::State& state) {
    const test_folder folder;
    const std::unique_ptr<facility> devices = fullFacility(folder);
    facility_state_file file(*devices, folder.path());
    for (auto _ : state) {
        if (!file.flush()) state.SkipWithError("the state file cannot be written");
    }
}
BENCHMARK(BM_FlushToDisk)->Unit(benchmark::kMillisecond);

}  // namespace
