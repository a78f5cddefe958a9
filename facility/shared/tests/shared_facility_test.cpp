// The owner and two viewers joined by a broker of the test's own (retained messages, wildcard
// subscriptions, delivery in publish order), so every rule of the exchange is shown without a
// process or a socket; the real broker's tests are in orvo_shared_broker_tests.
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "facility/shared/facility_owner.h"
#include "facility/shared/facility_viewer.h"
#include "platform/win32/debug_output.h"
#include "testing/test_folder.h"

namespace {

using texts = std::vector<std::string>;

// MQTT's topic filter rule: + one level, # the rest.
bool matches(std::string_view filter, std::string_view topic) {
    while (true) {
        const std::size_t filterEnd = filter.find('/');
        const std::string_view level = filter.substr(0, filterEnd);
        if (level == "#") return true;
        const std::size_t topicEnd = topic.find('/');
        if (level != "+" && level != topic.substr(0, topicEnd)) return false;
        if (filterEnd == std::string_view::npos || topicEnd == std::string_view::npos) {
            return filterEnd == std::string_view::npos && topicEnd == std::string_view::npos;
        }
        filter.remove_prefix(filterEnd + 1);
        topic.remove_prefix(topicEnd + 1);
    }
}

class fake_broker final {
public:
    using handler =
        std::function<void(const std::string& topic, const std::string& payload, bool retained)>;
    struct client {
        std::vector<std::string> filters;
        handler deliver;
        bool connected = true;
    };

    client& join(handler deliver) {
        m_clients.push_back(std::make_unique<client>(client{{}, std::move(deliver)}));
        return *m_clients.back();
    }
    // Subscribing hands over the retained messages that match, as the broker does.
    void subscribe(client& who, const std::string& filter) {
        who.filters.push_back(filter);
        for (const auto& [topic, payload] : m_retained) {
            if (matches(filter, topic)) m_queue.push_back({&who, topic, payload, true});
        }
    }
    void publish(const std::string& topic, const std::string& payload, bool retain) {
        // An empty retained message clears the topic, as MQTT has it.
        if (retain && payload.empty()) {
            m_retained.erase(topic);
        } else if (retain) {
            m_retained[topic] = payload;
        }
        for (const auto& each : m_clients) {
            if (!each->connected) continue;
            for (const std::string& filter : each->filters) {
                if (matches(filter, topic)) {
                    m_queue.push_back({each.get(), topic, payload, false});
                    break;
                }
            }
        }
    }
    // Delivers until nothing is waiting, what the deliveries publish included.
    void run() {
        while (!m_queue.empty()) {
            const pending next = std::move(m_queue.front());
            m_queue.pop_front();
            if (next.to->connected) next.to->deliver(next.topic, next.payload, next.retained);
        }
    }
    // Drops what waits for who, as a cut connection loses it.
    void cut(client& who) {
        who.connected = false;
        std::erase_if(m_queue, [&who](const pending& p) { return p.to == &who; });
    }
    std::map<std::string, std::string> m_retained;

private:
    struct pending {
        client* to;
        std::string topic;
        std::string payload;
        bool retained;
    };
    std::vector<std::unique_ptr<client>> m_clients;
    std::deque<pending> m_queue;
};

class recording_listener final : public facility_listener {
public:
    void revertive(int device, int index, int info, const std::string& text) override {
        heard.push_back("R " + std::to_string(device) + " " + std::to_string(index) + " " +
                        std::to_string(info) + " " + text);
    }
    void databaseChanged(int device, int database, int index, const std::string& text) override {
        heard.push_back("D " + std::to_string(device) + " " + std::to_string(database) + " " +
                        std::to_string(index) + " " + text);
    }
    texts take() { return std::exchange(heard, {}); }
    texts heard;
};

// A router on device 12 (4 sources, 3 destinations, names in databases 0 and 1) and a lock
// infodriver on device 13.
void writeConfiguration(const test_folder& folder) {
    folder.write("instances.xml",
                 "<instances><instance id='rtr' type='router' device='12'/>"
                 "<instance id='rtr_lock' type='infodriver' device='13'/></instances>");
    folder.write("dev_012.ini", "[Database]\nDatabaseSize_0=4\nDatabaseSize_1=3\n");
    folder.write("dev_012.db0000", "[Database_0]\n0001=CAM 1\n0002=CAM 2\n");
    folder.write("dev_012.db0001", "[Database_1]\n0001=MON 1\n");
    folder.write("dev_013.ini", "[Database]\n");
}

// One host: its own copy of the configuration, its facility and its viewer on the broker.
struct viewer_host {
    viewer_host(fake_broker& broker, const std::string& host, int workstation) {
        writeConfiguration(folder);
        devices = std::make_unique<facility>(folder.path().string());
        connection = &broker.join([this](const std::string& topic, const std::string& payload,
                                         bool) { viewer->handle(topic, payload); });
        viewer = std::make_unique<facility_viewer>(
            *devices, "demo", host, workstation,
            [&broker](const std::string& topic, const std::string& payload, bool retain) {
                broker.publish(topic, payload, retain);
            });
        devices->registerRouter(&listener, 12, 1, 3, false);
        devices->registerInfo(&listener, 13, 1, 4, false);
        connect(broker);
    }
    void connect(fake_broker& broker) {
        connection->connected = true;
        connection->filters.clear();
        for (const std::string& filter : viewer->subscriptions()) {
            broker.subscribe(*connection, filter);
        }
        viewer->connectionChanged(true);
    }

    test_folder folder;
    std::unique_ptr<facility> devices;
    fake_broker::client* connection = nullptr;
    std::unique_ptr<facility_viewer> viewer;
    recording_listener listener;
};

class SharedFacility : public ::testing::Test {
protected:
    SharedFacility() {
        writeConfiguration(ownerFolder);
        ownerDevices = std::make_unique<facility>(ownerFolder.path().string());
        startOwner(1000);
    }
    void startOwner(std::uint64_t epoch) {
        owner.reset();
        ownerConnection =
            &broker.join([this](const std::string& topic, const std::string& payload,
                                bool retained) { owner->handle(topic, payload, retained); });
        owner = std::make_unique<facility_owner>(
            *ownerDevices, "demo", "owner", epoch,
            [this](const std::string& topic, const std::string& payload, bool retain) {
                broker.publish(topic, payload, retain);
            });
        for (const std::string& filter : owner->subscriptions()) {
            broker.subscribe(*ownerConnection, filter);
        }
        owner->publishAll();
    }

    test_folder ownerFolder;
    fake_broker broker;
    std::unique_ptr<facility> ownerDevices;
    fake_broker::client* ownerConnection = nullptr;
    std::unique_ptr<facility_owner> owner;
};

TEST_F(SharedFacility, TakeOnOneHostShowsOnTheOtherOnlyOnceTheOwnerSaysSo) {
    viewer_host one(broker, "ws1", 1);
    viewer_host two(broker, "ws2", 2);
    broker.run();
    ASSERT_TRUE(one.devices->inSync(12) && two.devices->inSync(12));
    one.listener.take();
    two.listener.take();

    EXPECT_TRUE(one.devices->route(12, 2, 3));
    // Only a command so far: no revertive from the request, the cache unchanged.
    EXPECT_EQ(one.listener.take(), texts{});
    EXPECT_EQ(one.devices->routedSource(12, 3), 0);
    broker.run();
    EXPECT_EQ(ownerDevices->routedSource(12, 3), 2);
    EXPECT_EQ(one.listener.take(), texts{"R 12 3 2 CAM 2"});
    EXPECT_EQ(two.listener.take(), texts{"R 12 3 2 CAM 2"});
    EXPECT_EQ(two.devices->routedSource(12, 3), 2);
}

TEST_F(SharedFacility, ALockWrittenOnOneHostIsTheOtherHostsLock) {
    viewer_host one(broker, "ws1", 1);
    viewer_host two(broker, "ws2", 2);
    broker.run();
    two.listener.take();
    EXPECT_TRUE(two.devices->writeSlot(13, 3, "2"));
    EXPECT_EQ(two.devices->slot(13, 3), "");
    broker.run();
    EXPECT_EQ(ownerDevices->slot(13, 3), "2");
    EXPECT_EQ(one.devices->slot(13, 3), "2");
    EXPECT_EQ(two.listener.take(), texts{"R 13 3 0 2"});
}

TEST_F(SharedFacility, RenameIsWrittenOnceByTheOwnerAndHeardByEveryHost) {
    viewer_host one(broker, "ws1", 1);
    viewer_host two(broker, "ws2", 2);
    broker.run();
    one.listener.take();
    EXPECT_TRUE(two.devices->rename(12, 1, 2, "MON 2"));
    broker.run();
    EXPECT_NE(ownerFolder.read("dev_012.db0001").find("0002=MON 2"), std::string::npos);
    // The viewers keep it in memory; only the owner writes a file.
    EXPECT_EQ(two.folder.read("dev_012.db0001"), "[Database_1]\n0001=MON 1\n");
    EXPECT_EQ(one.devices->name(12, 1, 2), "MON 2");
    EXPECT_EQ(one.listener.take(), texts{"D 12 1 2 MON 2"});
}

TEST_F(SharedFacility, ADeviceIsOutOfSyncUntilEveryRetainedDestinationAndSlotIsHeld) {
    ownerDevices->route(12, 1, 1);
    ownerDevices->writeSlot(13, 2, "1");
    ownerDevices->writeSlot(13, 4, "3");
    viewer_host one(broker, "ws1", 1);
    // The retained state only, without the owner's sync answers.
    broker.cut(*ownerConnection);
    ASSERT_FALSE(one.devices->inSync(12));
    recording_listener poller;
    one.devices->pollRouter(&poller, 12, 1, 3);
    EXPECT_EQ(poller.take(), texts{});
    EXPECT_TRUE(one.viewer->resyncing());

    broker.run();
    EXPECT_TRUE(one.devices->inSync(12));
    EXPECT_TRUE(one.devices->inSync(13));
    EXPECT_FALSE(one.viewer->resyncing());
    // Each registered listener hears the state it missed once it is in sync, nothing before.
    EXPECT_EQ(one.listener.take(), (texts{"R 12 1 1 CAM 1", "R 12 2 0 ", "R 12 3 0 ", "R 13 1 0 ",
                                          "R 13 2 0 1", "R 13 3 0 ", "R 13 4 0 3"}));
}

TEST_F(SharedFacility, ASyncAnswerBringsADeviceIntoSyncWithoutTheRetainedState) {
    ownerDevices->route(12, 4, 2);
    broker.m_retained.clear();  // a broker that lost its retained messages
    viewer_host one(broker, "ws1", 1);
    broker.run();
    EXPECT_TRUE(one.devices->inSync(12));
    EXPECT_EQ(one.devices->routedSource(12, 2), 4);
}

TEST_F(SharedFacility, ANewEpochDropsTheCacheAndReadsTheStateAfresh) {
    viewer_host one(broker, "ws1", 1);
    ownerDevices->writeSlot(13, 1, "old");
    broker.run();
    ASSERT_EQ(one.devices->slot(13, 1), "old");
    // The owner starts again without the slot (its state file lost it) on a new epoch.
    ownerDevices->writeSlot(13, 1, "");
    broker.m_retained.erase("orvo/demo/dev/13/slot/1");
    owner.reset();
    ownerDevices = std::make_unique<facility>(ownerFolder.path().string());
    startOwner(2000);
    broker.run();
    EXPECT_EQ(one.devices->slot(13, 1), "");
    EXPECT_TRUE(one.devices->inSync(13));
}

TEST_F(SharedFacility, AnOwnerStartedAgainClearsWhatTheBrokerRetainsAndItNoLongerHolds) {
    ownerDevices->writeSlot(13, 2, "1");
    ownerDevices->writeSlot(13, 4, "3");
    ownerDevices->writeSlot(13, 2, "");
    // A device the configuration no longer has, from a run before.
    broker.publish("orvo/demo/dev/77/meta", "{}", true);
    broker.run();
    ASSERT_TRUE(broker.m_retained.contains("orvo/demo/dev/13/slot/2"));
    startOwner(2000);
    broker.run();
    EXPECT_FALSE(broker.m_retained.contains("orvo/demo/dev/13/slot/2"));
    EXPECT_FALSE(broker.m_retained.contains("orvo/demo/dev/77/meta"));
    EXPECT_TRUE(broker.m_retained.contains("orvo/demo/dev/13/slot/4"));
    EXPECT_TRUE(broker.m_retained.contains("orvo/demo/dev/12/xpt/3"));
    // Every topic retained is the new epoch's: a viewer that connects now has nothing to drop.
    for (const auto& [topic, payload] : broker.m_retained) {
        if (!topic.ends_with("/online")) {
            EXPECT_NE(payload.find("\"epoch\":2000,"), std::string::npos) << topic;
        }
    }
    debug_capture capture;
    viewer_host one(broker, "ws1", 1);
    broker.run();
    EXPECT_TRUE(one.devices->inSync(13));
    EXPECT_EQ(capture.lines(), texts{});
}

TEST_F(SharedFacility, ASequenceGapAsksForASync) {
    viewer_host one(broker, "ws1", 1);
    broker.run();
    // The owner's change is lost on the way to the viewer.
    broker.cut(*one.connection);
    ownerDevices->route(12, 3, 1);
    broker.run();
    one.connection->connected = true;
    ASSERT_EQ(one.devices->routedSource(12, 1), 0);
    std::vector<std::string> commands;
    fake_broker::client& watcher =
        broker.join([&commands](const std::string&, const std::string& payload, bool) {
            commands.push_back(payload);
        });
    broker.subscribe(watcher, "orvo/demo/cmd/+");
    ownerDevices->route(12, 1, 2);
    broker.run();
    EXPECT_EQ(commands, texts{R"({"host":"ws1","op":"sync","ws":1})"});
    EXPECT_EQ(one.devices->routedSource(12, 1), 3);
    EXPECT_EQ(one.devices->routedSource(12, 2), 1);
}

TEST_F(SharedFacility, GarbageOnEveryTopicIsDroppedWithOneDebugLine) {
    viewer_host one(broker, "ws1", 1);
    broker.run();
    debug_capture capture;
    struct garbage_case {
        const char* topic;
        const char* payload;
        const char* line;
    };
    const garbage_case cases[] = {
        {"orvo/demo/dev/12/xpt/1", "{",
         "facility_viewer: dropped orvo/demo/dev/12/xpt/1: not JSON: "},
        {"orvo/demo/dev/12/xpt/9", R"({"epoch":1000,"seq":99,"src":1})",
         "facility_viewer: dropped orvo/demo/dev/12/xpt/9: no such destination here"},
        {"orvo/demo/dev/12/xpt/1", R"({"epoch":5,"seq":99,"src":1})",
         "facility_viewer: dropped orvo/demo/dev/12/xpt/1: of epoch 5, not the owner's 1000"},
        {"orvo/demo/dev/13/slot/1", R"({"epoch":1000,"seq":99})",
         "facility_viewer: dropped orvo/demo/dev/13/slot/1: text is no text"},
        {"orvo/demo/dev/12/db/0/9", R"({"epoch":1000,"seq":99,"name":"X"})",
         "facility_viewer: dropped orvo/demo/dev/12/db/0/9: no such entry here"},
        {"orvo/demo/dev/12/meta", "[]",
         "facility_viewer: dropped orvo/demo/dev/12/meta: not a JSON object"},
        {"orvo/demo/dev/99/meta", "{}",
         "facility_viewer: dropped orvo/demo/dev/99/meta: no such device here"},
        {"orvo/demo/dev/12/online", "7",
         "facility_viewer: dropped orvo/demo/dev/12/online: not JSON: "},
        {"orvo/demo/host/ws1/reply", R"({"device":12})",
         "facility_viewer: dropped orvo/demo/host/ws1/reply: epoch is no number from 1 to 2^53 - "
         "1"},
        {"orvo/demo/dev/12/what", "{}",
         "facility_viewer: dropped orvo/demo/dev/12/what: not dev/D/xpt|slot/N, dev/D/db/DB/N, "
         "dev/D/meta or dev/D/online"},
    };
    for (const garbage_case& c : cases) {
        SCOPED_TRACE(c.topic);
        const std::size_t before = capture.lines().size();
        one.viewer->handle(c.topic, c.payload);
        const std::vector<std::string> lines(capture.lines().begin() + before,
                                             capture.lines().end());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(0, std::string(c.line).size()), c.line);
    }
    const garbage_case commands[] = {
        {"orvo/demo/cmd/12", "x", "facility_owner: dropped orvo/demo/cmd/12: not JSON: "},
        {"orvo/demo/cmd/12", R"({"op":"route","host":"ws1","ws":1,"src":9,"dest":1})",
         "facility_owner: refused a command of ws1 on device 12: no source 9 or destination 1"},
        {"orvo/demo/cmd/77", R"({"op":"sync","host":"ws1","ws":1})",
         "facility_owner: refused a command of ws1 on device 77: no device 77"},
        {"orvo/demo/dev/12/meta", "{}",
         "facility_owner: dropped orvo/demo/dev/12/meta: not a command of facility demo"},
    };
    for (const garbage_case& c : commands) {
        SCOPED_TRACE(c.payload);
        const std::size_t before = capture.lines().size();
        owner->handle(c.topic, c.payload);
        std::vector<std::string> lines(capture.lines().begin() + before, capture.lines().end());
        // The facility names what it refused in its own line first.
        std::erase_if(lines,
                      [](const std::string& line) { return line.starts_with("facility::"); });
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(0, std::string(c.line).size()), c.line);
    }
    broker.run();
    EXPECT_TRUE(one.devices->inSync(12));
    EXPECT_EQ(one.devices->routedSource(12, 1), 0);
}

}  // namespace
