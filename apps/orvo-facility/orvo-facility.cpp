// orvo-facility: the owner of a shared facility's devices. It reads a facility configuration
// (instances.xml, the dev_NNN.ini files and their name databases, as orvo-host does), keeps the
// devices' state across its restarts in the facility state file, runs the status simulation of
// simulation.xml, publishes every device's state on the broker and performs the hosts' commands
// in the order they arrive (facility_owner.h). Each device has a connection of its own whose will
// says the device is down, so a killed owner shows every device down at once. Runs until SIGINT
// or SIGTERM. A router of type "videohub" is a real hub's, which its device here speaks to
// (videohub_device.h); --videohub shows a router of the facility as a Videohub.
#include <pthread.h>  // for pthread_sigmask
#include <signal.h>   // for sigwait
#include <unistd.h>   // for gethostname

#include <algorithm>
#include <atomic>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "facility/devices/facility.h"
#include "facility/devices/facility_state_file.h"
#include "facility/devices/system_folder.h"
#include "facility/history/take_history.h"
#include "facility/history/take_recorder.h"
#include "facility/shared/broker_credentials.h"
#include "facility/shared/facility_owner.h"
#include "facility/shared/mqtt_client.h"
#include "facility/shared/shared_messages.h"
#include "facility/simulation/facility_simulation.h"
#include "facility/simulation/facility_simulator.h"
#include "facility/videohub/videohub_device.h"
#include "facility/videohub/videohub_server.h"
#include "platform/win32/host_clock.h"
#include "platform/win32/window_messages.h"
#include "platform/win32/work_queue.h"

namespace {

constexpr const char* kUsage =
    "usage: orvo-facility --config DIR [--system NAME] --facility mqtt://HOST:PORT/NAME\n"
    "                     [--broker-credentials FILE] [--broker-keepalive SECONDS]\n"
    "                     [--videohub DEVICE=ADDRESS:PORT]...\n"
    "       orvo-facility --help\n";
// The longest the thread sleeps, so a simulated slot is never late by more than this.
constexpr int kIdleMs = 50;

struct facility_options {
    std::string config;
    std::string system;
    std::string facility;
    std::string credentials;
    std::optional<int> keepAlive;
    std::vector<videohub_exposure> videohubs;
    bool help = false;
};

result<facility_options> parseOptions(int argc, char** argv) {
    facility_options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help") {
            options.help = true;
            return options;
        }
        std::string keepAlive;
        if (name == "--videohub") {
            if (i + 1 >= argc) return failed{name + " needs a value"};
            result<videohub_exposure> exposed = parseVideohubExposure(argv[++i]);
            if (!exposed.ok()) return failed{exposed.error()};
            options.videohubs.push_back(std::move(exposed).value());
            continue;
        }
        std::string* value = name == "--config"               ? &options.config
                             : name == "--system"             ? &options.system
                             : name == "--facility"           ? &options.facility
                             : name == "--broker-credentials" ? &options.credentials
                             : name == "--broker-keepalive"   ? &keepAlive
                                                              : nullptr;
        if (value == nullptr) return failed{"unknown option " + name};
        if (i + 1 >= argc || argv[i + 1][0] == '\0') return failed{name + " needs a value"};
        *value = argv[++i];
        if (value == &keepAlive) {
            const result<int> seconds = mqtt_client::parseKeepAlive(keepAlive);
            if (!seconds.ok()) return failed{seconds.error()};
            options.keepAlive = seconds.value();
        }
    }
    if (options.config.empty() || options.facility.empty()) {
        return failed{"--config and --facility are needed"};
    }
    return options;
}

std::string machineName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    result<facility_options> parsed = parseOptions(argc, argv);
    if (!parsed.ok()) {
        std::cerr << "orvo-facility: " << parsed.error() << '\n' << kUsage;
        return 2;
    }
    facility_options options = std::move(parsed).value();
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }
    if (options.system.empty()) {
        result<std::string> system = onlySystemIn(options.config);
        if (!system.ok()) {
            std::cerr << "orvo-facility: " << system.error() << '\n';
            return 2;
        }
        options.system = std::move(system).value();
    }
    const std::filesystem::path systemFolder =
        std::filesystem::path(options.config) / options.system;
    if (!holdsFacility(systemFolder)) {
        std::cerr << "orvo-facility: no facility in " << systemFolder.string() << ": "
                  << facilityFile(systemFolder).string() << " is missing\n";
        return 2;
    }
    result<facility_address> address = parseFacilityAddress(options.facility);
    if (!address.ok()) {
        std::cerr << "orvo-facility: " << address.error() << '\n';
        return 2;
    }
    std::optional<broker_credentials> account;
    if (!options.credentials.empty()) {
        result<broker_credentials> read = readBrokerCredentials(options.credentials);
        if (!read.ok()) {
            std::cerr << "orvo-facility: " << read.error() << '\n';
            return 2;
        }
        account = std::move(read).value();
    }
    result<std::vector<simulated_slot>> simulation =
        readFacilitySimulation(systemConfigFolderOf(systemFolder) / "simulation.xml");
    if (!simulation.ok()) {
        std::cerr << "orvo-facility: no simulation: " << simulation.error() << '\n';
    }

    // Taken only by the waiter below, on every thread started after this.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);

    const facility_address& broker = address.value();
    facility devices(systemConfigFolderOf(systemFolder).string());
    facility_state_file state(devices, systemFolder);
    state.read();
    // One record for every route command it applies, which hosts and orvo-client read.
    const std::unique_ptr<take_history> history = keepTakeHistory(systemFolder, "orvo-facility");
    std::optional<take_recorder> recorder;
    if (history) recorder.emplace(devices, *history);
    work_queue queue;
    const std::uint64_t epoch = facility_owner::newEpoch();
    const std::string prefix = "orvo-facility-" + broker.name;

    mqtt_client::settings settings;
    settings.host = broker.host;
    settings.port = broker.port;
    settings.account = account;
    settings.clientId = prefix;
    if (options.keepAlive) settings.keepAliveSeconds = *options.keepAlive;
    std::unique_ptr<facility_owner> owner;
    mqtt_client client(
        settings,
        [&](mqtt_client::message received) {
            queue.post([&owner, received] {
                owner->handle(received.topic, received.payload, received.retained);
            });
        },
        [&](bool connected, const std::string& refused) {
            if (!refused.empty())
                std::cerr << "orvo-facility: the broker refused: " << refused << '\n';
            // Again at every connect: a broker that lost its retained state has it back.
            if (connected) queue.post([&owner] { owner->publishAll(); });
        });
    owner = std::make_unique<facility_owner>(
        devices, broker.name, "orvo-facility@" + machineName(), epoch,
        [&client](const std::string& topic, const std::string& payload, bool retain) {
            client.publish(topic, payload, 1, retain);
        });
    for (std::string& pattern : owner->subscriptions()) client.subscribe(std::move(pattern));

    // One connection a device, for its will.
    std::vector<std::unique_ptr<mqtt_client>> liveness;
    std::vector<int> numbers;
    for (const instance_entry& instance : devices.instances()) {
        if (instance.device == 0 ||
            std::find(numbers.begin(), numbers.end(), instance.device) != numbers.end()) {
            continue;
        }
        numbers.push_back(instance.device);
        shared_topic topic;
        topic.kind = topic_kind::device_online;
        topic.facility = broker.name;
        topic.device = instance.device;
        mqtt_client::settings each = settings;
        each.clientId = prefix + "-dev-" + std::to_string(instance.device);
        each.livenessTopic = topicText(topic);
        each.birthPayload = livenessPayload({true, epoch});
        each.willPayload = livenessPayload({false, 0});
        liveness.push_back(std::make_unique<mqtt_client>(
            each, [](mqtt_client::message) {}, [](bool, const std::string&) {}));
    }

    if (const result<void> started = client.start(); !started.ok()) {
        std::cerr << "orvo-facility: " << started.error() << '\n';
        return 1;
    }
    for (const auto& each : liveness) {
        if (const result<void> started = each->start(); !started.ok()) {
            std::cerr << "orvo-facility: " << started.error() << '\n';
            return 1;
        }
    }
    // The hubs' blocks and the Videohub clients' reach the devices through this thread's windows.
    const std::vector<std::unique_ptr<videohub_device>> hubRouters = startVideohubDevices(devices);
    if (const result<void> routers = exposesRouters(devices, options.videohubs); !routers.ok()) {
        std::cerr << "orvo-facility: " << routers.error() << '\n';
        return 2;
    }
    result<std::vector<std::unique_ptr<videohub_server>>> served = serveVideohubs(
        devices, options.videohubs,
        [](const std::string& line) { std::cout << "orvo-facility: " << line << '\n'; });
    if (!served.ok()) {
        std::cerr << "orvo-facility: " << served.error() << '\n';
        return 1;
    }
    std::vector<std::unique_ptr<videohub_server>> videohubs = std::move(served).value();
    std::cout << "orvo-facility: owning " << numbers.size() << " devices of " << options.facility
              << " (epoch " << epoch << ")\n"
              << std::flush;

    std::atomic<bool> ended = false;
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stops, &signal);
        queue.post([&ended] { ended = true; });
    });
    const host_clock clock(host_clock::kind::real_time);
    facility_simulator simulator(devices);
    simulator.add(simulation.ok() ? std::move(simulation).value() : std::vector<simulated_slot>(),
                  clock.now());
    while (!ended) {
        queue.run(10000);
        MSG message;
        for (int handled = 0; handled < 10000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
             ++handled) {
            DispatchMessageA(&message);
        }
        while (simulator.writeDue(clock.now(), false)) {
        }
        state.tick();
        queue.waitFor(std::chrono::milliseconds(kIdleMs));
    }
    waiter.join();
    videohubs.clear();
    state.flush();
    // Said down on purpose: a clean disconnect sends no will.
    for (std::size_t n = 0; n < liveness.size(); ++n) {
        shared_topic topic;
        topic.kind = topic_kind::device_online;
        topic.facility = broker.name;
        topic.device = numbers[n];
        liveness[n]->publish(topicText(topic), livenessPayload({false, 0}), 1, true);
        liveness[n].reset();
    }
    owner.reset();
    std::cout << "orvo-facility: stopped\n";
    return 0;
}
