// The XY panel choosing a large router: one load fills both lists with a name read and an item
// added per port, so its time and its command count must grow linearly with the port count.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "testing/loaded_component.h"
#include "testing/scripted_host.h"
#include "testing/test_system_folder.h"

namespace {

constexpr int kRouterDevice = 50;

// A router of ports sources and ports destinations, every 16th port unused, in a configuration
// folder of its own, and the XY panel on a scripted host that answers its names from a table.
struct big_router {
    explicit big_router(int ports) {
        folder.write(
            "instances.xml",
            R"(<instances><instance id="rtr_big" type="router" alt_id="BIG"/></instances>)");
        folder.write("dev_050.ini", "[Database]\nDatabaseSize_0=" + std::to_string(ports) +
                                        "\nDatabaseSize_1=" + std::to_string(ports) + "\n");
        host.answerInstance("rtr_big", std::to_string(kRouterDevice) + " 0");
        host.answerInstance("rtr_big_lock", "51 0");
        for (int database = 0; database <= 1; ++database) {
            for (int index = 1; index <= ports; ++index) {
                const std::string name = (index % 16 == 0 ? "N_U_" : "PORT ") +
                                         std::to_string(database) + "." + std::to_string(index);
                host.answerName(kRouterDevice, database, index, name);
            }
        }
        panel = std::make_unique<loaded_component>(ORVO_MATRIXPANEL, &host);
        panel->parent("router_list=rtr_big");
        host.clearCommands();
    }

    test_system_folder folder;
    scripted_host host;
    std::unique_ptr<loaded_component> panel;
};

void chooseRouter(benchmark::State& state) {
    const int ports = static_cast<int>(state.range(0));
    big_router router(ports);
    size_t commands = 0;
    for (auto _ : state) {
        router.panel->button("1", "router_1", "pressed");
        state.PauseTiming();
        commands = router.host.commands().size();
        router.host.clearCommands();
        state.ResumeTiming();
    }
    state.counters["commands"] = static_cast<double>(commands);
    state.SetComplexityN(ports);
}

BENCHMARK(chooseRouter)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
