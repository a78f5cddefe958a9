// The owner and two headless hosts of workstations 1 and 2 on a real mosquitto: what one host
// does reaches the other only through the owner and the broker. A watcher of the test's own,
// on the broker too, sees what the programs publish. Where the test runs as root, one test puts
// each program on a machine of its own (testing/test_network.h) and cuts a host off the network.
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "facility/shared/broker_credentials.h"
#include "facility/shared/mqtt_client.h"
#include "facility/shared/shared_messages.h"
#include "testing/broker_fixture.h"
#include "testing/child_process.h"
#include "testing/scoped_env.h"
#include "testing/test_folder.h"
#include "testing/test_network.h"

namespace {

constexpr std::chrono::seconds kGuard(10);  // against a hang, not a measure of speed

std::string wholeFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A client of the test's own on the broker: every message it hears, and the last of each topic.
class watcher final {
public:
    watcher(const test_broker& broker, const std::string& account, const std::string& pattern) {
        mqtt_client::settings settings;
        settings.host = broker.address();
        settings.port = broker.port();
        settings.clientId = "test-watcher-" + std::to_string(++s_count);
        settings.account = readBrokerCredentials(broker.credentials(account)).value();
        m_client = std::make_unique<mqtt_client>(
            settings,
            [this](mqtt_client::message received) {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (received.retained) ++m_retained;
                m_last[received.topic] = received.payload;
                m_heard.push_back(std::move(received));
                m_changed.notify_all();
            },
            [this](bool connected, const std::string&) {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_connected = connected;
                m_changed.notify_all();
            });
        m_client->subscribe(pattern);
        EXPECT_TRUE(m_client->start().ok());
        EXPECT_TRUE(waitUntil([this] { return m_connected; }));
    }

    // Waits until done (called with the lock held) is true.
    bool waitUntil(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kGuard, done);
    }
    bool waitFor(const std::string& topic, const std::string& payload) {
        return waitUntil([&] {
            const auto found = m_last.find(topic);
            return found != m_last.end() && found->second == payload;
        });
    }
    std::string last(const std::string& topic) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_last.find(topic);
        return found == m_last.end() ? std::string() : found->second;
    }
    std::size_t retained() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_retained;
    }
    bool heard(const std::string& topic) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_last.contains(topic);
    }
    bool publish(const std::string& topic, const std::string& payload, bool retain = false) {
        return m_client->publish(topic, payload, 1, retain);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, std::string> m_last;
    std::vector<mqtt_client::message> m_heard;
    std::size_t m_retained = 0;
    bool m_connected = false;

private:
    static inline int s_count = 0;
    std::unique_ptr<mqtt_client> m_client;
};

// The epoch of a meta or liveness payload; 0 when it has none.
std::uint64_t epochOf(const std::string& payload) {
    std::string why;
    if (const auto meta = readMeta(payload, why)) return meta->stamp.epoch;
    if (const auto state = readLiveness(payload, why)) return state->epoch;
    return 0;
}

// The trimmed demo's 4 096-port routers: kTrimmedPorts sources and destinations, past every port
// the tests use (the routing panel's dest2 is destination 874), and kTrimmedNames entries in
// each of their other name databases, so the owner publishes far less at each connect.
constexpr int kTrimmedPorts = 1024;
constexpr int kTrimmedNames = 16;

// The whole demo, or the demo with its 4 096-port routers trimmed (the name files keep every
// line; the owner publishes none past a database's size).
enum class demo_copy { trimmed, whole };

// Where the programs run: all beside the test on 127.0.0.1, or each on a machine of its own.
struct placement {
    broker_listener broker;
    // The words put before the program of "owner", "ws1" and "ws2" (ip netns exec NAME).
    std::map<std::string, std::vector<std::string>> runOn;
    // --broker-keepalive of the owner and the hosts; 0 for their own.
    int keepAliveSeconds = 0;
};

class SharedBroker : public ::testing::Test {
protected:
    explicit SharedBroker(demo_copy copy = demo_copy::trimmed, placement at = {})
        : where(std::move(at)),
          broker(folder.path(), 2, where.broker),
          ports(copy == demo_copy::trimmed ? kTrimmedPorts : 4096) {
        std::filesystem::copy(std::string(ORVO_DEMO) + "/config", folder.path() / "config",
                              std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(folder.path() / "config" / "demo" / "data");
        if (copy == demo_copy::trimmed) trim();
        startOwner();
    }

    // Each database of 4096 entries in the system's device ini files (DatabaseSize_N=4096)
    // shrinks as kTrimmedPorts and kTrimmedNames say, and so do the crosspoints files' ranges
    // (1-4096 = 674).
    void trim() {
        const std::filesystem::path system =
            folder.path() / "config" / "demo" / "config" / "system";
        const std::regex size("DatabaseSize_([0-9]+)=4096");
        for (const auto& entry : std::filesystem::directory_iterator(system)) {
            const std::string name = entry.path().filename().string();
            std::string text = wholeFile(entry.path());
            if (name.ends_with(".ini")) {
                std::string trimmed;
                auto from = text.cbegin();
                for (std::sregex_iterator at(text.begin(), text.end(), size), end; at != end;
                     ++at) {
                    const bool ports = (*at)[1] == "0" || (*at)[1] == "1";
                    trimmed.append(from, (*at)[0].first);
                    trimmed += "DatabaseSize_" + (*at)[1].str() + "=" +
                               std::to_string(ports ? kTrimmedPorts : kTrimmedNames);
                    from = (*at)[0].second;
                }
                text = trimmed.append(from, text.cend());
            } else if (name.starts_with("crosspoints_")) {
                text = std::regex_replace(text, std::regex("-4096 "),
                                          "-" + std::to_string(kTrimmedPorts) + " ");
            } else {
                continue;
            }
            std::ofstream(entry.path()) << text;
        }
    }

    // The main router's last crosspoint, the last of its state the owner publishes at a connect.
    std::string lastCrosspoint() const { return "orvo/demo/dev/12/xpt/" + std::to_string(ports); }

    // The words that run arguments where role runs (none beside the test), with the placement's
    // keep-alive after them.
    std::vector<std::string> on(const std::string& role,
                                const std::vector<std::string>& arguments) const {
        const auto found = where.runOn.find(role);
        std::vector<std::string> words =
            found == where.runOn.end() ? std::vector<std::string>() : found->second;
        words.insert(words.end(), arguments.begin(), arguments.end());
        if (where.keepAliveSeconds > 0) {
            words.insert(words.end(),
                         {"--broker-keepalive", std::to_string(where.keepAliveSeconds)});
        }
        return words;
    }

    void startOwner() {
        const scoped_env debug("ORVO_DEBUG", (folder.path() / "owner.log").string());
        owner = std::make_unique<child_process>(
            on("owner", {ORVO_FACILITY_PROGRAM, "--config", (folder.path() / "config").string(),
                         "--facility", broker.facilityAddress("demo"), "--broker-credentials",
                         broker.credentials("facility").string()}));
        EXPECT_EQ(owner->readLine().substr(0, 30), "orvo-facility: owning 18 devic");
    }

    // Host N writes its debug lines to hostN.log.
    std::unique_ptr<child_process> startHost(int workstation,
                                             const std::string& panel = "routing") {
        const std::string account = "ws" + std::to_string(workstation);
        const scoped_env debug("ORVO_DEBUG", (folder.path() / (account + ".log")).string());
        return std::make_unique<child_process>(
            on(account,
               {ORVO_HOST_PROGRAM, "--config", (folder.path() / "config").string(), "--panels",
                std::string(ORVO_DEMO) + "/panels", "--panel", panel, "--headless", "--workstation",
                std::to_string(workstation), "--facility", broker.facilityAddress("demo"),
                "--broker-credentials", broker.credentials(account).string()}),
            child_process::captured::output, child_process::input::piped);
    }

    static std::string ask(child_process& host, const std::string& line) {
        host.writeLine(line);
        return host.readLine();
    }

    // Asks until the answer is wanted: the broker's messages arrive in their own time.
    static bool answersWithin(child_process& host, const std::string& line,
                              const std::string& wanted, std::chrono::seconds guard = kGuard) {
        const auto giveUp = std::chrono::steady_clock::now() + guard;
        while (std::chrono::steady_clock::now() < giveUp) {
            if (ask(host, line) == wanted) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Selects source and destination (2 unless said) and takes on the routing panel.
    static void take(child_process& host, int source, int destination = 2) {
        EXPECT_EQ(ask(host, "press src" + std::to_string(source)), "ok");
        EXPECT_EQ(ask(host, "press dest" + std::to_string(destination) + "/btnDest"), "ok");
        EXPECT_EQ(ask(host, "press take/take"), "ok");
    }

    std::string log(const std::string& name) const {
        return wholeFile(folder.path() / (name + ".log"));
    }

    test_folder folder;
    const placement where;
    test_broker broker;
    // The main router's destinations.
    const int ports;
    std::unique_ptr<child_process> owner;
};

// The network namespaces of the machines, made before the fixture starts anything on them and
// deleted after it stopped everything.
struct machines {
    test_network network{{"broker", "owner", "ws1", "ws2"}};
};

// The broker, the owner and each host on a machine of its own, on a keep-alive of libmosquitto's
// least, so a host cut off finds out within two of them. Without the machines (not root, no ip or
// nft) everything starts on 127.0.0.1 and the test skips.
class SharedBrokerOnMachines : public machines, public SharedBroker {
protected:
    SharedBrokerOnMachines() : SharedBroker(demo_copy::trimmed, placed(network)) {}
    void SetUp() override {
        if (!network.why().empty())
            GTEST_SKIP() << "no machines of the test's own: " << network.why();
    }

    static placement placed(const test_network& network) {
        if (!network.why().empty()) return {};
        placement where{{network.address("broker"), network.netns("broker")}, {}, kKeepAlive};
        for (const char* role : {"owner", "ws1", "ws2"}) where.runOn[role] = network.runOn(role);
        return where;
    }

    static constexpr int kKeepAlive = mqtt_client::kMinKeepAliveSeconds;
};

// The demo's main router at its whole size.
class SharedBrokerWholeDemo : public SharedBroker {
protected:
    SharedBrokerWholeDemo() : SharedBroker(demo_copy::whole) {}
};

TEST_F(SharedBroker, TakeOnOneHostShowsOnTheOther) {
    const std::unique_ptr<child_process> one = startHost(1);
    const std::unique_ptr<child_process> two = startHost(2);
    // In sync: the tally shows the owner's routing, every destination on BLACK.
    ASSERT_TRUE(answersWithin(*two, "get dest2/lblTally text", "text=BLACK"));
    ASSERT_TRUE(answersWithin(*one, "get dest2/lblTally text", "text=BLACK"));
    take(*one, 3);
    EXPECT_TRUE(answersWithin(*two, "get dest2/lblTally text", "text=ST1 CAM 03"));
    EXPECT_TRUE(answersWithin(*one, "get dest2/lblTally text", "text=ST1 CAM 03"));
}

TEST_F(SharedBroker, ALockTakenOnHostTwoStopsATakeOnHostOne) {
    const std::unique_ptr<child_process> one = startHost(1);
    const std::unique_ptr<child_process> two = startHost(2);
    ASSERT_TRUE(answersWithin(*one, "get dest2/lblTally text", "text=BLACK"));
    ASSERT_TRUE(answersWithin(*two, "get dest2/lblTally text", "text=BLACK"));
    EXPECT_EQ(ask(*one, "press src3"), "ok");
    EXPECT_EQ(ask(*one, "press dest2/btnDest"), "ok");
    EXPECT_EQ(ask(*one, "get take/take enabled"), "enabled=true");
    // The main router's lock slot of destination 874 (dest2), written on host 2.
    EXPECT_EQ(ask(*two, "slot 14 874 1"), "ok");
    EXPECT_TRUE(answersWithin(*one, "get take/take enabled", "enabled=false"));
    EXPECT_EQ(ask(*one, "get dest2/btnDest led"), "led=true");
    ask(*one, "press take/take");
    // Unlocked again on host 2, host 1 takes; the tally shows only that take.
    EXPECT_EQ(ask(*two, "slot 14 874 0"), "ok");
    EXPECT_TRUE(answersWithin(*one, "get take/take enabled", "enabled=true"));
    EXPECT_EQ(ask(*one, "get dest2/lblTally text"), "text=BLACK");
    EXPECT_EQ(ask(*one, "press src5"), "ok");
    EXPECT_EQ(ask(*one, "press take/take"), "ok");
    EXPECT_TRUE(answersWithin(*two, "get dest2/lblTally text", "text=ST1 CAM 05"));
}

TEST_F(SharedBroker, ARenameOnHostTwoReachesHostOnesListsAndTheOwnersFile) {
    const std::unique_ptr<child_process> one = startHost(1, "matrixPanel");
    const std::unique_ptr<child_process> two = startHost(2, "matrixPanel");
    const std::string before = "row.872=0873 MCR MON 01";
    ASSERT_TRUE(answersWithin(*one, "get xy/dests row.872", before));
    ASSERT_TRUE(answersWithin(*two, "get xy/dests row.872", before));
    for (const char* line :
         {"press xy/numpad_8", "press xy/numpad_7", "press xy/numpad_3", "press xy/numpad_dest",
          "press xy/renameDest", "press xy/4:btnButtonName", "type xy/4:keyboard MCR PGM",
          "press xy/4:save"}) {
        EXPECT_EQ(ask(*two, line), "ok") << line;
    }
    EXPECT_TRUE(answersWithin(*one, "get xy/dests row.872", "row.872=0873 MCR PGM"));
    const std::filesystem::path names =
        folder.path() / "config" / "demo" / "config" / "system" / "dev_012.db0001";
    EXPECT_NE(wholeFile(names).find("0873=MCR PGM"), std::string::npos);
}

TEST_F(SharedBroker, BothHostsResyncAfterTheBrokerRestartsAndNothingIsLost) {
    const std::unique_ptr<child_process> one = startHost(1);
    const std::unique_ptr<child_process> two = startHost(2);
    ASSERT_TRUE(answersWithin(*two, "get dest2/lblTally text", "text=BLACK"));
    ASSERT_TRUE(answersWithin(*one, "get dest2/lblTally text", "text=BLACK"));
    take(*one, 3);
    ASSERT_TRUE(answersWithin(*two, "get dest2/lblTally text", "text=ST1 CAM 03"));
    broker.stop();
    broker.start();
    // Both reconnect by themselves; the state outlived the broker, and takes go on.
    EXPECT_EQ(ask(*two, "get dest2/lblTally text"), "text=ST1 CAM 03");
    watcher state(broker, "ws1", "orvo/demo/dev/12/xpt/874");
    EXPECT_TRUE(state.waitUntil([&] { return state.m_retained == 1; }));
    EXPECT_NE(state.last("orvo/demo/dev/12/xpt/874").find("\"src\":3"), std::string::npos);
    EXPECT_TRUE(answersWithin(*one, "press src5", "ok"));
    const auto giveUp = std::chrono::steady_clock::now() + kGuard;
    while (ask(*two, "get dest2/lblTally text") != "text=ST1 CAM 05" &&
           std::chrono::steady_clock::now() < giveUp) {
        // A take made before host 1 is back is lost with its connection: it is asked again.
        ask(*one, "press take/take");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(ask(*two, "get dest2/lblTally text"), "text=ST1 CAM 05");
    EXPECT_TRUE(answersWithin(*one, "get dest2/lblTally text", "text=ST1 CAM 05"));
}

TEST_F(SharedBroker, AnOwnerKilledShowsItsDevicesDownThenComesBackWithANewEpoch) {
    watcher liveness(broker, "ws1", "orvo/demo/dev/12/#");
    ASSERT_TRUE(
        liveness.waitUntil([&] { return liveness.m_last.contains("orvo/demo/dev/12/meta"); }));
    const std::uint64_t first = epochOf(liveness.last("orvo/demo/dev/12/meta"));
    const std::unique_ptr<child_process> one = startHost(1);
    const std::unique_ptr<child_process> status = startHost(2, "unitState");
    ASSERT_TRUE(answersWithin(*one, "get dest2/lblTally text", "text=BLACK"));
    EXPECT_EQ(ask(*one, "slot 40 1 2T"), "ok");
    EXPECT_TRUE(
        answersWithin(*status, "get statusMain/1 text", "text=Running on: MCR Desk 2 (TX)"));
    take(*one, 3);
    ASSERT_TRUE(answersWithin(*one, "get dest2/lblTally text", "text=ST1 CAM 03"));
    // Past the state file's interval, so the take is on the disk when the owner dies.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(owner->pid(), SIGKILL);
    EXPECT_TRUE(liveness.waitFor("orvo/demo/dev/12/online", "{\"online\":false}"));
    // No driver runs the main router now, as its status display says.
    EXPECT_TRUE(answersWithin(*status, "get statusMain/1 text", "text=Driver Error "));
    owner.reset();
    startOwner();
    EXPECT_TRUE(liveness.waitUntil([&] {
        const auto meta = liveness.m_last.find("orvo/demo/dev/12/meta");
        const auto online = liveness.m_last.find("orvo/demo/dev/12/online");
        return meta != liveness.m_last.end() && online != liveness.m_last.end() &&
               epochOf(meta->second) != first && epochOf(online->second) == epochOf(meta->second);
    }));
    // The host dropped the old epoch's cache and holds the new one, the take kept by the owner.
    EXPECT_TRUE(answersWithin(*one, "get dest2/lblTally text", "text=ST1 CAM 03"));
    take(*one, 5);
    EXPECT_TRUE(answersWithin(*one, "get dest2/lblTally text", "text=ST1 CAM 05"));
}

TEST_F(SharedBroker, AnOwnerStartedAgainLeavesOnlyItsCurrentStateOnTheBroker) {
    const std::unique_ptr<child_process> one = startHost(1);
    ASSERT_TRUE(answersWithin(*one, "get dest2/lblTally text", "text=BLACK"));
    watcher slot(broker, "ws1", "orvo/demo/dev/14/slot/874");
    EXPECT_EQ(ask(*one, "slot 14 874 1"), "ok");
    ASSERT_TRUE(slot.waitUntil([&] { return slot.m_heard.size() == 1; }));
    // Emptied, then the owner stops and starts again: the slot is none of the new epoch's.
    EXPECT_EQ(ask(*one, "slot 14 874 "), "ok");
    ASSERT_TRUE(slot.waitUntil([&] { return slot.m_heard.size() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the state file's interval
    kill(owner->pid(), SIGTERM);
    EXPECT_EQ(owner->readLine(), "orvo-facility: stopped");
    owner.reset();
    startOwner();
    EXPECT_TRUE(slot.waitFor("orvo/demo/dev/14/slot/874", ""));
    // What the broker keeps now, as mosquitto_sub -t 'orvo/#' would show it.
    watcher all(broker, "ws2", "orvo/#");
    ASSERT_TRUE(all.waitUntil([&] { return all.m_last.contains(lastCrosspoint()); }));
    const std::uint64_t epoch = epochOf(all.last("orvo/demo/dev/12/meta"));
    EXPECT_FALSE(all.heard("orvo/demo/dev/14/slot/874"));
    {
        const std::lock_guard<std::mutex> lock(all.m_mutex);
        for (const auto& [topic, payload] : all.m_last) {
            if (topic.find("/dev/") == std::string::npos || topic.ends_with("/online")) continue;
            EXPECT_NE(payload.find("\"epoch\":" + std::to_string(epoch) + ","), std::string::npos)
                << topic;
        }
    }
    // A host that connects now drops nothing.
    const std::unique_ptr<child_process> two = startHost(2);
    ASSERT_TRUE(answersWithin(*two, "get dest2/lblTally text", "text=BLACK"));
    EXPECT_EQ(countOf(log("ws2"), "facility_viewer: dropped"), 0u) << log("ws2");
}

TEST_F(SharedBroker, AKilledHostsLivenessGoesAtOnceAndItsWorkstationShowsGone) {
    watcher liveness(broker, "ws1", "orvo/demo/host/+/online");
    const std::unique_ptr<child_process> one = startHost(1, "stationWatch");
    const std::unique_ptr<child_process> two = startHost(2);
    ASSERT_TRUE(liveness.waitFor("orvo/demo/host/ws2/online", "{\"online\":true,\"ws\":2}"));
    EXPECT_EQ(ask(*two, "slot 41 2 up"), "ok");
    EXPECT_TRUE(answersWithin(*one, "get ws2/1 text", "text=Ok"));
    kill(two->pid(), SIGKILL);
    // The socket closes with the process, so the broker sends the will without waiting for the
    // keep-alive (which a host cut off from the network waits out).
    EXPECT_TRUE(liveness.waitFor("orvo/demo/host/ws2/online", "{\"online\":false,\"ws\":2}"));
    EXPECT_TRUE(answersWithin(*one, "get ws2/1 text", "text=Alarm"));
    // What the owner says of the slot meanwhile is kept, and shown once the host is back.
    watcher slot(broker, "ws1", "orvo/demo/dev/41/slot/2");
    EXPECT_EQ(ask(*one, "slot 41 2 up again"), "ok");
    ASSERT_TRUE(slot.waitUntil([&] {
        return slot.m_last["orvo/demo/dev/41/slot/2"].find("up again") != std::string::npos;
    }));
    EXPECT_EQ(ask(*one, "get ws2/1 text"), "text=Alarm");
    const std::unique_ptr<child_process> back = startHost(2);
    EXPECT_TRUE(answersWithin(*one, "get ws2/1 text", "text=Ok"));
}

TEST_F(SharedBrokerOnMachines, AHostCutOffResyncsOnceHealedWithTheTakesItMissed) {
    const std::unique_ptr<child_process> one = startHost(1);
    const std::unique_ptr<child_process> two = startHost(2);
    ASSERT_TRUE(answersWithin(*two, "get dest2/lblTally text", "text=BLACK"));
    ASSERT_TRUE(answersWithin(*one, "get dest2/lblTally text", "text=BLACK"));
    take(*one, 3);
    ASSERT_TRUE(answersWithin(*two, "get dest2/lblTally text", "text=ST1 CAM 03"));
    EXPECT_EQ(ask(*two, "sync"), "live");
    // Cut off without a word: host 2 learns it only when its ping goes unanswered for a
    // keep-alive, at most two keep-alives after it last heard the broker.
    ASSERT_TRUE(network.cut("ws2"));
    EXPECT_TRUE(answersWithin(*two, "sync", "resyncing", std::chrono::seconds(3 * kKeepAlive)));
    // Host 1 takes on meanwhile; host 2 goes on showing what it last knew.
    take(*one, 5);
    take(*one, 7, 3);
    EXPECT_TRUE(answersWithin(*one, "get dest2/lblTally text", "text=ST1 CAM 05"));
    EXPECT_TRUE(answersWithin(*one, "get dest3/lblTally text", "text=ST1 CAM 07"));
    EXPECT_EQ(ask(*two, "get dest2/lblTally text"), "text=ST1 CAM 03");
    ASSERT_TRUE(network.heal("ws2"));
    // Back, it reconnects by itself and reads the current state: both takes it missed.
    EXPECT_TRUE(answersWithin(*two, "sync", "live", std::chrono::seconds(3 * kKeepAlive)));
    EXPECT_EQ(ask(*two, "get dest2/lblTally text"), "text=ST1 CAM 05");
    EXPECT_EQ(ask(*two, "get dest3/lblTally text"), "text=ST1 CAM 07");
    take(*two, 3);
    EXPECT_TRUE(answersWithin(*one, "get dest2/lblTally text", "text=ST1 CAM 03"));
}

TEST_F(SharedBrokerWholeDemo, AViewerResubscribingGetsEveryCrosspointOfA4096PortRouter) {
    {
        watcher first(broker, "ws1", "orvo/demo/dev/12/xpt/+");
        ASSERT_TRUE(first.waitUntil([&] { return first.m_last.size() >= 4096; }));
    }
    // Everything retained now: a viewer that comes back gets all of it from the broker alone.
    watcher again(broker, "ws1", "orvo/demo/dev/12/xpt/+");
    EXPECT_TRUE(again.waitUntil([&] { return again.m_retained >= 4096; }));
    EXPECT_EQ(again.retained(), 4096u);
    EXPECT_TRUE(again.heard("orvo/demo/dev/12/xpt/4096"));
}

TEST_F(SharedBroker, TheAclRefusesAHostAccountPublishingState) {
    watcher viewer(broker, "ws2", "orvo/demo/#");
    watcher intruder(broker, "ws1", "orvo/demo/host/ws1/#");
    // The owner's whole router published (the meta goes first, the last destination last).
    ASSERT_TRUE(viewer.waitUntil([&] { return viewer.m_last.contains(lastCrosspoint()); }));
    const std::string before = viewer.last("orvo/demo/dev/12/xpt/1");
    EXPECT_TRUE(
        intruder.publish("orvo/demo/dev/12/xpt/1", "{\"epoch\":1,\"seq\":1,\"src\":2}", true));
    EXPECT_TRUE(intruder.publish("orvo/demo/dev/12/meta", "{}", true));
    // mosquitto drops a refused publish without a word; what the same client publishes after it
    // arrives after it, so once this is heard the refused ones would have been.
    EXPECT_TRUE(intruder.publish("orvo/demo/host/ws1/online", "{\"online\":true}"));
    ASSERT_TRUE(viewer.waitFor("orvo/demo/host/ws1/online", "{\"online\":true}"));
    EXPECT_EQ(viewer.last("orvo/demo/dev/12/xpt/1"), before);
    EXPECT_NE(viewer.last("orvo/demo/dev/12/meta"), "{}");
    watcher later(broker, "ws2", "orvo/demo/dev/12/xpt/1");
    EXPECT_TRUE(later.waitUntil([&] { return later.m_retained == 1; }));
    EXPECT_EQ(later.last("orvo/demo/dev/12/xpt/1"), before);
}

TEST_F(SharedBroker, GarbageOnEveryTopicIsDroppedWithOneDebugLine) {
    const std::unique_ptr<child_process> one = startHost(1);
    ASSERT_TRUE(answersWithin(*one, "get dest2/lblTally text", "text=BLACK"));
    watcher asOwner(broker, "facility", "orvo/demo/host/ws9/#");
    watcher asHost(broker, "ws2", "orvo/demo/host/ws9/#");
    // What each account may publish, each payload out of shape in its own way.
    const std::vector<std::pair<std::string, std::string>> fromOwner = {
        {"orvo/demo/dev/12/xpt/1", "not json"},
        {"orvo/demo/dev/12/slot/1", "{}"},
        {"orvo/demo/dev/12/db/0/1", "[1]"},
        {"orvo/demo/dev/12/meta", "{\"epoch\":0}"},
        {"orvo/demo/dev/12/online", "\"online\""},
        {"orvo/demo/dev/12/xpt/99999", "{\"epoch\":1,\"seq\":1,\"src\":1}"},
        {"orvo/demo/dev/x/meta", "{}"},
        {"orvo/demo/host/ws1/reply", "{\"device\":12"},
    };
    for (const auto& [topic, payload] : fromOwner) EXPECT_TRUE(asOwner.publish(topic, payload));
    EXPECT_TRUE(asHost.publish("orvo/demo/cmd/12", "{\"op\":\"fly\"}"));
    EXPECT_TRUE(asHost.publish("orvo/demo/cmd/0", "{}"));
    const auto giveUp = std::chrono::steady_clock::now() + kGuard;
    while ((countOf(log("ws1"), "facility_viewer: dropped ") < fromOwner.size() ||
            countOf(log("owner"), "facility_owner: dropped ") < 2) &&
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string viewerLog = log("ws1");
    for (const auto& [topic, payload] : fromOwner) {
        EXPECT_EQ(countOf(viewerLog, "facility_viewer: dropped " + topic + ": "), 1u) << topic;
    }
    const std::string ownerLog = log("owner");
    EXPECT_EQ(countOf(ownerLog, "facility_owner: dropped orvo/demo/cmd/12: "), 1u) << ownerLog;
    EXPECT_EQ(countOf(ownerLog, "facility_owner: dropped orvo/demo/cmd/0: "), 1u) << ownerLog;
    // Both go on as before.
    take(*one, 3);
    EXPECT_TRUE(answersWithin(*one, "get dest2/lblTally text", "text=ST1 CAM 03"));
    EXPECT_FALSE(owner->exitStatus());
}

}  // namespace
