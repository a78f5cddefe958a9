#include "facility/videohub/videohub_device.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "facility/videohub/tests/raw_client.h"
#include "facility/videohub/videohub_server.h"
#include "facility/videohub/videohub_simulator.h"
#include "platform/win32/debug_output.h"
#include "testing/child_process.h"
#include "testing/pump_messages.h"
#include "testing/test_folder.h"

namespace {

// Short enough that a silent hub is found dead within a test, long enough for a loaded machine.
constexpr videohub_client_settings kQuick{40, 400, 10, 80};

bool holds(const debug_capture& capture, const std::string& part) {
    for (const std::string& line : capture.lines()) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

// Router 12 (4 x 4) of type videohub, with its lock infodriver 13, in a folder of its own.
void writeVideohubFacility(const test_folder& folder, uint16_t port, int sources = 4,
                           int destinations = 4) {
    folder.write("instances.xml",
                 "<instances><instance id='rtr' type='videohub' host='127.0.0.1' port='" +
                     std::to_string(port) +
                     "' device='12'/><instance id='rtr_lock' type='infodriver' device='13'/>"
                     "</instances>");
    folder.write("dev_012.ini", "[Database]\nDatabaseSize_0=" + std::to_string(sources) +
                                    "\nDatabaseSize_1=" + std::to_string(destinations) + "\n");
    folder.write("dev_013.ini", "[Database]\n");
}

// Every revertive of the router, beside the hub's route of that output at that moment: a
// revertive shown before the hub made the route would carry a route the hub does not have.
class hub_witness final : public facility_listener {
public:
    hub_witness(facility& devices, videohub_simulator& hub) : m_devices(devices), m_hub(hub) {
        devices.registerRouter(this, 12, 1, 4, false);
    }
    ~hub_witness() override { m_devices.removeListener(this); }
    void revertive(int device, int index, int info, const std::string&) override {
        const std::vector<int> routes = m_hub.routes();
        // A destination the hub has not is no crosspoint of its.
        if (device != 12 || index > static_cast<int>(routes.size())) return;
        mismatches += routes[static_cast<std::size_t>(index - 1)] + 1 == info ? 0 : 1;
    }
    void databaseChanged(int, int, int, const std::string&) override {}
    int mismatches = 0;

private:
    facility& m_devices;
    videohub_simulator& m_hub;
};

class VideohubDevice : public ::testing::Test {
protected:
    // A hub of sizes and switches as settings say, and router 12 of a facility as its client.
    void startWith(videohub_simulator_settings settings, int sources = 4, int destinations = 4) {
        hub.emplace(settings);
        const result<uint16_t> bound = hub->listen("127.0.0.1", 0);
        ASSERT_TRUE(bound.ok()) << bound.error();
        port = bound.value();
        writeVideohubFacility(folder, port, sources, destinations);
        devices.emplace(folder.path().string());
        made = startVideohubDevices(*devices, kQuick);
        ASSERT_EQ(made.size(), 1u);
        witness.emplace(*devices, *hub);
    }

    static videohub_simulator_settings fourByFour() {
        videohub_simulator_settings settings;
        settings.model.inputs = 4;
        settings.model.outputs = 4;
        return settings;
    }

    // The facility holds the hub's routes, locks (as "1" and "0") and output labels.
    bool matchesHub() {
        const std::vector<int> routes = hub->routes();
        const std::vector<int> locks = hub->lockOwners();
        const std::vector<std::string> labels = hub->outputLabels();
        for (int output = 0; output < 4; ++output) {
            const auto at = static_cast<std::size_t>(output);
            if (devices->routedSource(12, output + 1) != routes[at] + 1 ||
                devices->slot(13, output + 1) != (locks[at] == videohub_hub::kNobody ? "0" : "1") ||
                devices->name(12, 1, output + 1) != labels[at]) {
                return false;
            }
        }
        return true;
    }

    bool inSyncWithHub() {
        return pumpUntil([this] { return devices->inSync(12) && devices->inSync(13); }) &&
               pumpUntil([this] { return matchesHub(); });
    }

    test_folder folder;
    uint16_t port = 0;
    std::optional<videohub_simulator> hub;
    std::optional<facility> devices;
    std::vector<std::unique_ptr<videohub_device>> made;
    std::optional<hub_witness> witness;
};

struct switch_case {
    const char* name;
    std::function<void(videohub_simulator_settings&)> set;
};

TEST_F(VideohubDevice, FollowsOnlyTheHubUnderEverySwitch) {
    const switch_case cases[] = {
        {"plain", [](auto&) {}},
        {"every byte", [](auto& s) { s.shape.everyByte = true; }},
        {"crlf and blanks", [](auto& s) { s.shape.crlfAndBlanks = true; }},
        {"late ack", [](auto& s) { s.ackDelayMs = 60; }},
        {"quiet no-op", [](auto& s) { s.quietNoOp = true; }},
        {"nak unknown", [](auto& s) { s.nakUnknown = true; }},
        {"version 2.3 with monitoring",
         [](auto& s) {
             s.model.version = "2.3";
             s.model.monitoringOutputs = 4;
         }},
    };
    for (const switch_case& c : cases) {
        SCOPED_TRACE(c.name);
        witness.reset();
        made.clear();
        devices.reset();
        videohub_simulator_settings settings = fourByFour();
        c.set(settings);
        startWith(settings);
        ASSERT_TRUE(inSyncWithHub());
        EXPECT_EQ(devices->name(12, 0, 2), "Input 2");

        // A salvo asked in one turn goes as one routing block; a no-op route is in it too.
        devices->route(12, 3, 1);
        devices->route(12, 4, 2);
        devices->route(12, 1, 3);
        EXPECT_EQ(devices->routedSource(12, 1), 1);
        ASSERT_TRUE(pumpUntil([this] { return devices->routedSource(12, 2) == 4; }));
        EXPECT_EQ(devices->routedSource(12, 1), 3);
        int routingBlocks = 0;
        for (const videohub_block& block : hub->received()) {
            if (block.header != "VIDEO OUTPUT ROUTING") continue;
            ++routingBlocks;
            EXPECT_EQ(block.lines, (std::vector<std::string>{"0 2", "1 3", "2 0"}));
        }
        EXPECT_EQ(routingBlocks, 1);

        devices->writeSlot(13, 3, "1");
        ASSERT_TRUE(pumpUntil([this] { return devices->slot(13, 3) == "1"; }));
        EXPECT_GT(hub->lockOwners()[2], 0);
        devices->rename(12, 1, 4, "MON Ä");
        ASSERT_TRUE(pumpUntil([this] { return devices->name(12, 1, 4) == "MON Ä"; }));
        devices->writeSlot(13, 3, "0");
        ASSERT_TRUE(pumpUntil([this] { return devices->slot(13, 3) == "0"; }));
        EXPECT_TRUE(matchesHub());
        EXPECT_EQ(witness->mismatches, 0);
    }
}

struct loss_case {
    const char* name;
    std::function<void(videohub_simulator&)> away;
    std::function<void(videohub_simulator&)> back;
    const char* said;
};

TEST_F(VideohubDevice, ResyncsFromTheHubAfterItGoesAwayFallsSilentOrResets) {
    const loss_case cases[] = {
        {"detach and attach", [](auto& h) { h.setPresent(false); },
         [](auto& h) { h.setPresent(true); }, "says its device is away: false"},
        {"silent and talking again", [](auto& h) { h.setSilent(true); },
         [](auto& h) { h.setSilent(false); }, "is unreachable: nothing from the hub for 400 ms"},
        {"reset mid-block", [](auto& h) { h.resetMidBlock(); }, [](auto&) {},
         "is unreachable: the connection failed"},
    };
    for (const loss_case& c : cases) {
        SCOPED_TRACE(c.name);
        witness.reset();
        made.clear();
        devices.reset();
        startWith(fourByFour());
        ASSERT_TRUE(inSyncWithHub());
        debug_capture capture;
        c.away(*hub);
        ASSERT_TRUE(pumpUntil([&] { return holds(capture, c.said); }));
        EXPECT_FALSE(devices->inSync(12));
        EXPECT_FALSE(devices->inSync(13));
        // Made at the hub while the device cannot hear it: only the dump brings it.
        hub->route(3, 2);
        c.back(*hub);
        ASSERT_TRUE(inSyncWithHub());
        EXPECT_EQ(devices->routedSource(12, 4), 3);
        EXPECT_EQ(witness->mismatches, 0);
    }
}

TEST_F(VideohubDevice, UsesWhatFitsWhenTheHubsSizesDiffer) {
    debug_capture capture;
    videohub_simulator_settings settings;
    settings.model.inputs = 6;
    settings.model.outputs = 3;
    startWith(settings);
    ASSERT_TRUE(pumpUntil([this] { return devices->inSync(12); }));
    EXPECT_TRUE(holds(capture, "videohub_device: router 12 (127.0.0.1:" + std::to_string(port) +
                                   ") has 6 x 3 where dev_12 has 4 x 4; 4 x 3 are used"));
    devices->route(12, 4, 4);
    devices->route(12, 0, 1);
    pumpPendingMessages();
    EXPECT_TRUE(holds(capture, ": source 4 to destination 4 is beyond what its hub has"));
    EXPECT_TRUE(holds(capture, ": destination 1 cannot carry no source"));
    devices->route(12, 4, 3);
    ASSERT_TRUE(pumpUntil([this] { return devices->routedSource(12, 3) == 4; }));
    EXPECT_EQ(hub->routes()[2], 3);
}

TEST_F(VideohubDevice, NeverForcesAnotherClientsLockUnlessAnOperatorUnlocksIt) {
    startWith(fourByFour());
    ASSERT_TRUE(inSyncWithHub());
    raw_client other(port);
    other.readUntil("END PRELUDE:\n\n");
    other.write("VIDEO OUTPUT LOCKS:\n1 O\n\n");
    ASSERT_TRUE(pumpUntil([this] { return devices->slot(13, 2) == "1"; }));

    debug_capture capture;
    // A lock on it and a route to it go nowhere or are refused; the hub keeps the other's lock.
    devices->writeSlot(13, 2, "1");
    devices->route(12, 3, 2);
    ASSERT_TRUE(pumpUntil([&] { return holds(capture, "refused a VIDEO OUTPUT ROUTING block"); }));
    EXPECT_TRUE(holds(capture,
                      ": destination 2 is locked by another client of the hub, and is "
                      "not forced"));
    int lockBlocks = 0;
    for (const videohub_block& block : hub->received()) {
        lockBlocks += block.header == "VIDEO OUTPUT LOCKS" ? 1 : 0;
    }
    EXPECT_EQ(lockBlocks, 1);  // the other client's
    EXPECT_EQ(devices->routedSource(12, 2), 1);

    // The operator's unlock of it is the one force.
    devices->writeSlot(13, 2, "0");
    ASSERT_TRUE(pumpUntil([this] { return devices->slot(13, 2) == "0"; }));
    EXPECT_EQ(hub->lockOwners()[1], videohub_hub::kNobody);
    EXPECT_EQ(hub->received().back(), (videohub_block{"VIDEO OUTPUT LOCKS", {"1 F"}}));
}

TEST_F(VideohubDevice, DrivesARouterOfOursThroughOurServer) {
    // Facility A serves router 12 as a Videohub; facility B's router 12 is that hub's client.
    test_folder served;
    served.write("instances.xml",
                 "<instances><instance id='rtr' type='router' device='12'/>"
                 "<instance id='rtr_lock' type='infodriver' device='13'/></instances>");
    served.write("dev_012.ini", "[Database]\nDatabaseSize_0=4\nDatabaseSize_1=4\n");
    served.write("dev_012.db0001", "[Database_1]\n0001=MON 1\n0002=MON 2\n");
    facility ours(served.path().string());
    ours.route(12, 2, 1);
    videohub_server server(ours, 12);
    const result<uint16_t> bound = server.listen("127.0.0.1", 0);
    ASSERT_TRUE(bound.ok()) << bound.error();
    writeVideohubFacility(folder, bound.value());
    devices.emplace(folder.path().string());
    made = startVideohubDevices(*devices, kQuick);
    ASSERT_TRUE(pumpUntil([this] { return devices->inSync(12) && devices->inSync(13); }));
    EXPECT_EQ(devices->routedSource(12, 1), 2);
    EXPECT_EQ(devices->name(12, 1, 2), "MON 2");

    devices->route(12, 4, 3);
    devices->writeSlot(13, 1, "1");
    devices->rename(12, 0, 1, "CAM A");
    ASSERT_TRUE(pumpUntil([&] {
        return devices->routedSource(12, 3) == 4 && devices->slot(13, 1) == "1" &&
               devices->name(12, 0, 1) == "CAM A";
    }));
    EXPECT_EQ(ours.routedSource(12, 3), 4);
    EXPECT_EQ(ours.slot(13, 1), "1");
    EXPECT_EQ(ours.name(12, 0, 1), "CAM A");

    // A panel of ours locks destination 2: the client sees it locked and does not force it.
    ours.writeSlot(13, 2, "1");
    ASSERT_TRUE(pumpUntil([this] { return devices->slot(13, 2) == "1"; }));
    devices->route(12, 3, 2);
    pumpPendingMessages();
    ours.route(12, 1, 4);
    ASSERT_TRUE(pumpUntil([this] { return devices->routedSource(12, 4) == 1; }));
    EXPECT_EQ(ours.routedSource(12, 2), 0);
    EXPECT_EQ(devices->routedSource(12, 2), 1);
}

// A loopback port free a moment ago, for a peer that cannot be told to take any free one.
uint16_t freeLoopbackPort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(probe);
    return bound ? ntohs(address.sin_port) : 0;
}

// Against the independent videohub-server package from npm (facility/videohub/tests/peer, its
// version pinned there). It is a hub for hardware control panels: its dump is a 41 x 10 hub's
// with the size lines run together, and a route is answered ACK and handed to its program
// without a routing update, so the tally must stay on the peer's route.
TEST_F(VideohubDevice, ReadsTheDumpOfTheNpmPeerAndSendsItARoute) {
    const std::filesystem::path peer = ORVO_VIDEOHUB_PEER;
    if (!std::filesystem::exists(peer / "node_modules/videohub-server")) {
        GTEST_SKIP() << "the npm peer videohub-server is not installed (./orvo test runs npm "
                        "ci in facility/videohub/tests/peer; it needs node, npm and the registry)";
    }
    const uint16_t peerPort = freeLoopbackPort();
    ASSERT_NE(peerPort, 0);
    child_process server({"node", (peer / "peer.js").string(), std::to_string(peerPort)},
                         child_process::captured::output_and_errors, child_process::input::piped);
    if (server.pid() < 0) GTEST_SKIP() << "node is missing: the npm peer cannot run";
    writeVideohubFacility(folder, peerPort, 41, 10);
    devices.emplace(folder.path().string());
    // The device connects again until the peer listens.
    made = startVideohubDevices(*devices, kQuick);
    ASSERT_TRUE(pumpUntil([this] { return devices->inSync(12) && devices->inSync(13); }))
        << server.output();
    for (int destination = 1; destination <= 10; ++destination) {
        EXPECT_EQ(devices->routedSource(12, destination), 41) << destination;
        EXPECT_EQ(devices->slot(13, destination), "0") << destination;
        EXPECT_EQ(devices->name(12, 1, destination), "no label") << destination;
    }
    EXPECT_EQ(devices->name(12, 0, 41), "no label");

    devices->route(12, 4, 1);
    pumpPendingMessages();
    EXPECT_EQ(server.readLine(), "route 0 3");
    EXPECT_EQ(devices->routedSource(12, 1), 41);
    server.closeInput();
}

TEST(VideohubDevices, StartOnlyForAVideohubRouterWithAHostAndPort) {
    test_folder folder;
    folder.write("instances.xml",
                 "<instances>"
                 "<instance id='good' type='Videohub' host='127.0.0.1' port='1' device='12'/>"
                 "<instance id='nohost' type='videohub' device='14'/>"
                 "<instance id='badport' type='videohub' host='127.0.0.1' port='70000' "
                 "device='15'/>"
                 "<instance id='slots' type='videohub' host='127.0.0.1' device='16'/>"
                 "<instance id='plain' type='router' device='17'/></instances>");
    for (const char* device : {"012", "014", "015", "017"}) {
        folder.write(std::string("dev_") + device + ".ini",
                     "[Database]\nDatabaseSize_0=2\nDatabaseSize_1=2\n");
    }
    folder.write("dev_016.ini", "[Database]\n");
    facility devices(folder.path().string());
    debug_capture capture;
    const auto made = startVideohubDevices(devices, kQuick);
    EXPECT_EQ(made.size(), 1u);
    EXPECT_FALSE(devices.inSync(12));
    EXPECT_TRUE(devices.inSync(17));
    for (const char* said : {"videohub_device: instance nohost: no host of its hub",
                             "videohub_device: instance badport: no port 70000",
                             "videohub_device: instance slots: device 16 is no router"}) {
        EXPECT_TRUE(holds(capture, said)) << said;
    }
}

}  // namespace
