// The shared facility on a real mosquitto: a viewer resyncing the demo's 4096-port router from
// the broker's retained state, and one owner feeding twenty viewers a steady stream of changes.
// Each beside its floor measured in the same run.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "shared_facility_rig.h"
#include "testing/test_folder.h"
#include "testing/test_system_folder.h"

namespace {

const std::string kDemoSystem = std::string(ORVO_DEMO_CONFIG) + "/demo/config/system";
constexpr int kDemoRouter = 12;
constexpr int kDemoPorts = 4096;

// A connection of account ws1 subscribed to pattern that waits for count messages, woken only
// by the last.
class counting_subscriber final {
public:
    counting_subscriber(const test_broker& broker, const std::string& pattern, int count)
        : m_count(count),
          m_client(
              rigSettings(broker, "ws1", "bench-counter"),
              [this](mqtt_client::message) {
                  const std::lock_guard<std::mutex> lock(m_mutex);
                  if (++m_heard == m_count) m_changed.notify_all();
              },
              [](bool, const std::string&) {}) {
        m_client.subscribe(pattern);
    }

    bool start() { return m_client.start().ok(); }
    // Waits until the count has been heard, at most ten seconds.
    bool waitForAll() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return m_heard >= m_count; });
    }

private:
    const int m_count;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_heard = 0;
    mqtt_client m_client;
};

// From a viewer's connect to its 4096-port router in sync, on a broker that holds the whole
// demo's retained state (its names too, which arrive on the same connection), beside the floor:
// a bare connection hearing the router's 4096 retained crosspoints.
void viewerResyncs4096PortRouter(benchmark::State& state) {
    const test_folder folder;
    const test_broker broker(folder.path(), 1);
    rig_owner owner(broker, kDemoSystem);
    if (!owner.start()) {
        state.SkipWithError("the owner did not connect");
        return;
    }
    // The owner has published everything once a first viewer is in sync.
    {
        facility devices(kDemoSystem);
        rig_viewer viewer(broker, devices, 1);
        const bool synced = viewer.start() && pumpUntil(
                                                  [&] {
                                                      owner.pump();
                                                      viewer.pump();
                                                  },
                                                  [&] { return !viewer.resyncing(); });
        if (!synced) {
            state.SkipWithError("the first viewer did not come into sync");
            return;
        }
    }
    double floorSeconds = 0;
    double resyncSeconds = 0;
    for (auto _ : state) {
        {
            counting_subscriber bare(broker, "orvo/bench/dev/12/xpt/+", kDemoPorts);
            const auto start = std::chrono::steady_clock::now();
            if (!bare.start() || !bare.waitForAll()) {
                state.SkipWithError("the retained crosspoints did not come");
                return;
            }
            floorSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        facility devices(kDemoSystem);
        rig_viewer viewer(broker, devices, 1);
        const auto start = std::chrono::steady_clock::now();
        const bool synced = viewer.start() && pumpUntil(
                                                  [&] {
                                                      owner.pump();
                                                      viewer.pump();
                                                  },
                                                  [&] { return devices.inSync(kDemoRouter); });
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        resyncSeconds += seconds;
        if (!synced || devices.routedSource(kDemoRouter, kDemoPorts) == 0) {
            state.SkipWithError("the router did not come into sync");
            return;
        }
    }
    if (state.iterations() > 0) {
        const double iterations = static_cast<double>(state.iterations());
        state.counters["resync_ms"] = resyncSeconds * 1e3 / iterations;
        state.counters["floor_ms"] = floorSeconds * 1e3 / iterations;
        state.counters["ratio"] = resyncSeconds / floorSeconds;
        state.counters["goal_ms"] = 50;
    }
}
BENCHMARK(viewerResyncs4096PortRouter)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int kViewers = 20;
constexpr int kChangesPerSecond = 2000;
constexpr int kPorts = 64;

// One owner of a 64-port router changing a crosspoint 2000 times a second for range(0)
// milliseconds, and 20 viewers: every change must reach every viewer (each counts the
// revertives it hears), and catch_up_ms is how long after the last change the last viewer holds
// the owner's state; beside the goal (50 ms) and the floor measured in the same run, the
// broker's round trip.
void ownerFeedsTwentyViewers(benchmark::State& state) {
    const test_system_folder system;
    system.write("instances.xml",
                 "<instances><instance id='rtr' type='Router' device='1' "
                 "offset='0'/></instances>");
    system.write("dev_001.ini", "[Database]\nDatabaseSize_0=" + std::to_string(kPorts) +
                                    "\nDatabaseSize_1=" + std::to_string(kPorts) + "\n");
    const std::string configFolder = (system.root() / "sys/config/system").string();
    const test_folder folder;
    const test_broker broker(folder.path(), kViewers);
    const double roundTripMicros = brokerRoundTripMicros(broker, 500);
    if (roundTripMicros < 0) {
        state.SkipWithError("no round trip through the broker");
        return;
    }

    // Counts the revertives of a viewer's router.
    struct counter final : facility_listener {
        void revertive(int, int, int, const std::string&) override { ++heard; }
        void databaseChanged(int, int, int, const std::string&) override {}
        long heard = 0;
    };
    struct viewer_host {
        explicit viewer_host(const std::string& folder) : devices(folder) {}
        facility devices;
        counter revertives;
        std::unique_ptr<rig_viewer> viewer;
    };
    rig_owner owner(broker, configFolder);
    std::vector<std::unique_ptr<viewer_host>> viewers;
    for (int n = 1; n <= kViewers; ++n) {
        auto& each = viewers.emplace_back(std::make_unique<viewer_host>(configFolder));
        each->viewer = std::make_unique<rig_viewer>(broker, each->devices, n);
    }
    const auto pumpAll = [&] {
        owner.pump();
        for (const auto& each : viewers) each->viewer->pump();
    };
    bool started = owner.start();
    for (const auto& each : viewers) started = started && each->viewer->start();
    const bool synced = started && pumpUntil(pumpAll, [&] {
                            return std::none_of(viewers.begin(), viewers.end(), [](const auto& v) {
                                return v->viewer->resyncing();
                            });
                        });
    if (!synced) {
        state.SkipWithError("the viewers did not come into sync");
        return;
    }
    // The answers to the syncs the viewers asked for at the connect may come after the retained
    // state brought them into sync; each would count as changes.
    settle([&] {
        std::size_t ran = owner.pump();
        for (const auto& each : viewers) ran += each->viewer->pump();
        return ran;
    });
    for (const auto& each : viewers) {
        each->devices.registerRouter(&each->revertives, 1, 1, kPorts, true);
    }

    const auto duration = std::chrono::milliseconds(state.range(0));
    const auto interval = std::chrono::nanoseconds(1000000000 / kChangesPerSecond);
    double worstCatchUp = 0;
    long changes = 0;
    int source = 0;
    for (auto _ : state) {
        for (const auto& each : viewers) each->revertives.heard = 0;
        const auto start = std::chrono::steady_clock::now();
        long made = 0;
        for (auto next = start; next < start + duration; next += interval) {
            while (std::chrono::steady_clock::now() < next) pumpAll();
            // Every change moves a crosspoint to a source it is not on.
            source = source % kPorts + 1;
            owner.devices().route(1, source, static_cast<int>(made % kPorts) + 1);
            ++made;
        }
        const auto last = std::chrono::steady_clock::now();
        const auto holdsLast = [&](const viewer_host& each) {
            for (int destination = 1; destination <= kPorts; ++destination) {
                if (each.devices.routedSource(1, destination) !=
                    owner.devices().routedSource(1, destination)) {
                    return false;
                }
            }
            return each.revertives.heard >= made;
        };
        double catchUp = 0;
        std::vector<bool> caught(viewers.size(), false);
        const bool all = pumpUntil(pumpAll, [&] {
            bool every = true;
            for (std::size_t n = 0; n < viewers.size(); ++n) {
                if (!caught[n] && holdsLast(*viewers[n])) {
                    caught[n] = true;
                    catchUp = std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - last)
                                  .count();
                }
                every = every && caught[n];
            }
            return every;
        });
        for (const auto& each : viewers) {
            if (each->revertives.heard != made) {
                state.SkipWithError(("a viewer heard " + std::to_string(each->revertives.heard) +
                                     " of " + std::to_string(made) + " changes")
                                        .c_str());
                return;
            }
        }
        if (!all) {
            state.SkipWithError("a viewer did not come to the last state");
            return;
        }
        worstCatchUp = std::max(worstCatchUp, catchUp);
        changes += made;
    }
    for (const auto& each : viewers) each->devices.removeListener(&each->revertives);
    state.counters["changes"] = static_cast<double>(changes);
    state.counters["catch_up_ms"] = worstCatchUp;
    state.counters["goal_ms"] = 50;
    state.counters["broker_round_trip_us"] = roundTripMicros;
    state.counters["ratio"] = worstCatchUp * 1e3 / roundTripMicros;
}
BENCHMARK(ownerFeedsTwentyViewers)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
