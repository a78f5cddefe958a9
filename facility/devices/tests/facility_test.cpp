#include "facility/devices/facility.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"
#include "testing/test_folder.h"

namespace {

using texts = std::vector<std::string>;

// Every call it hears, as one line: "R <device> <index> <info> <text>" for a revertive and
// "D <device> <database> <index> <text>" for a database change. onRevertive, when set, runs
// after the line is recorded, to act on the facility from inside a call.
class recording_listener final : public facility_listener {
public:
    void revertive(int device, int index, int info, const std::string& text) override {
        heard.push_back("R " + std::to_string(device) + " " + std::to_string(index) + " " +
                        std::to_string(info) + " " + text);
        if (onRevertive) onRevertive(device, index);
    }
    void databaseChanged(int device, int database, int index, const std::string& text) override {
        heard.push_back("D " + std::to_string(device) + " " + std::to_string(database) + " " +
                        std::to_string(index) + " " + text);
    }
    texts take() { return std::exchange(heard, {}); }

    texts heard;
    std::function<void(int device, int index)> onRevertive;
};

// A router on device 12 (8 sources, 4 destinations, names in databases 0 and 1) and its lock
// infodriver on device 13, which has no databases.
constexpr const char* kInstances =
    "<instances>\n"
    "  <instance id=\"rtr\" type=\"router\" alt_id=\"MAIN\" device=\"12\" offset=\"0\"/>\n"
    "  <instance id=\"rtr_lock\" type=\"infodriver\" device=\"13\"/>\n"
    "  <instance id=\"status\" type=\"infodriver\" device=\"13\" offset=\"40\"/>\n"
    "  <instance id=\"follow\" composite=\"yes\"><router instance=\"rtr\"/></instance>\n"
    "</instances>\n";
constexpr const char* kRouterIni = "[Database]\nDatabaseSize_0=8\nDatabaseSize_1=4\n";
constexpr const char* kDestinationNames =
    "; destination names\r\n[Database_1]\r\n0001=DEST 1\r\n0002=DEST 2\r\n0003=DEST 3\r\n";

class Facility : public ::testing::Test {
protected:
    Facility() {
        folder.write("instances.xml", kInstances);
        folder.write("dev_012.ini", kRouterIni);
        folder.write("dev_012.db0000", "[Database_0]\n0001=CAM 1\n0002=CAM 2\n");
        folder.write("dev_012.db0001", kDestinationNames);
        folder.write("dev_013.ini", "[Database]\n");
    }

    std::string path() const { return folder.path().string(); }

    test_folder folder;
};

TEST_F(Facility, InstancesComeFromTheXml) {
    const facility devices(path());
    ASSERT_EQ(devices.instances().size(), 4u);
    const std::optional<instance_entry> router = devices.instance("rtr");
    ASSERT_TRUE(router);
    EXPECT_EQ(router->device, 12);
    EXPECT_EQ(router->offset, 0);
    EXPECT_EQ(router->type, "router");
    EXPECT_EQ(router->attributes.at("alt_id"), "MAIN");
    EXPECT_EQ(router->attributes.at("id"), "rtr");
    EXPECT_EQ(devices.instance("status")->offset, 40);
    EXPECT_EQ(devices.instance("follow")->device, 0);  // composite: no device of its own
    EXPECT_FALSE(devices.instance("RTR"));
    EXPECT_FALSE(devices.instance("nothing"));

    EXPECT_EQ(devices.destinationCount(12), 4);
    EXPECT_EQ(devices.databaseSize(12, 0), 8);
    EXPECT_EQ(devices.slotCount(12), 8);  // its largest database
    EXPECT_EQ(devices.slotCount(13), facility::kMaxSize);
    EXPECT_EQ(devices.name(12, 1, 2), "DEST 2");
    EXPECT_FALSE(devices.name(12, 1, 4));  // in range, but without a name
    EXPECT_EQ(devices.indexOf(12, 0, "CAM 2"), 2);
    EXPECT_EQ(devices.indexOf(12, 0, "cam 2"), 0);
}

TEST_F(Facility, ChangesReachOnlyTheListenersRegisteredForThem) {
    facility devices(path());
    recording_listener first, second, unregistered;
    devices.registerRouter(&first, 12, 1, 2, false);
    devices.registerRouter(&first, 12, 2, 3, true);  // 2 twice: still heard once
    devices.registerRouter(&second, 12, 4, 4, false);
    devices.registerInfo(&second, 13, 5, 5, false);

    EXPECT_TRUE(devices.route(12, 7, 2));
    EXPECT_TRUE(devices.route(12, 8, 4));
    EXPECT_TRUE(devices.writeSlot(13, 5, "1"));
    EXPECT_TRUE(devices.writeSlot(13, 5, "1"));  // the same text is heard again
    EXPECT_TRUE(devices.writeSlot(13, 6, "not registered"));
    EXPECT_TRUE(devices.writeSlot(12, 2, "a slot, not a crosspoint"));

    EXPECT_EQ(first.take(), (texts{"R 12 2 7 "}));
    EXPECT_EQ(second.take(), (texts{"R 12 4 8 ", "R 13 5 0 1", "R 13 5 0 1"}));
    EXPECT_TRUE(unregistered.heard.empty());
    EXPECT_EQ(devices.routedSource(12, 2), 7);
    EXPECT_EQ(devices.slot(13, 6), "not registered");
}

TEST_F(Facility, AddExtendsTheRangesAndPlainRegistrationReplacesThem) {
    struct kind_case {
        const char* what;
        void (facility::*registerFor)(facility_listener*, int, int, int, bool);
        std::function<void(facility&, int index)> change;
    };
    const kind_case cases[] = {
        {"router", &facility::registerRouter,
         [](facility& devices, int index) { devices.route(12, 1, index); }},
        {"info", &facility::registerInfo,
         [](facility& devices, int index) { devices.writeSlot(12, index, "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        facility devices(path());
        recording_listener listener;
        const auto changeAll = [&] {
            for (int index = 1; index <= 4; ++index) c.change(devices, index);
            texts indexes;
            for (const std::string& line : listener.take()) indexes.push_back(line.substr(5, 1));
            return indexes;
        };
        (devices.*c.registerFor)(&listener, 12, 1, 1, false);
        (devices.*c.registerFor)(&listener, 12, 3, 3, true);
        EXPECT_EQ(changeAll(), (texts{"1", "3"}));
        (devices.*c.registerFor)(&listener, 12, 4, 4, false);
        EXPECT_EQ(changeAll(), (texts{"4"}));
    }
}

TEST_F(Facility, SlotsOfARouterCoverItsCrosspointsUpToItsLastDestination) {
    const facility devices(path());
    struct range_case {
        int device;
        int first;
        int last;
        std::optional<std::pair<int, int>> crosspoints;
    };
    const range_case cases[] = {
        {12, 1, 4, std::pair(1, 4)}, {12, 2, 9, std::pair(2, 4)}, {12, 4, 4, std::pair(4, 4)},
        {12, 5, 9, std::nullopt},    {12, 0, 3, std::nullopt},    {13, 1, 4, std::nullopt},
        {99, 1, 4, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.device) + " " + std::to_string(c.first) + " " +
                     std::to_string(c.last));
        const std::optional<index_range> range =
            devices.crosspointsOfSlotRange(c.device, c.first, c.last);
        ASSERT_EQ(range.has_value(), c.crosspoints.has_value());
        if (range) {
            EXPECT_EQ(std::pair(range->first, range->last), *c.crosspoints);
        }
    }
}

TEST_F(Facility, PollsAnswerAtOnceWithoutRegistering) {
    facility devices(path());
    devices.route(12, 5, 2);
    devices.writeSlot(13, 2, "LOCKED");
    recording_listener listener;

    devices.pollRouter(&listener, 12, 1, 3);
    EXPECT_EQ(listener.take(), (texts{"R 12 1 0 ", "R 12 2 5 ", "R 12 3 0 "}));
    devices.pollInfo(&listener, 13, 2, 3);
    EXPECT_EQ(listener.take(), (texts{"R 13 2 0 LOCKED", "R 13 3 0 "}));

    devices.route(12, 6, 2);
    devices.writeSlot(13, 2, "0");
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(Facility, UnregisteringAndRemovingStopTheChanges) {
    facility devices(path());
    recording_listener listener;
    devices.registerRouter(&listener, 12, 1, 4, false);
    devices.registerInfo(&listener, 12, 1, 4, false);
    devices.registerInfo(&listener, 13, 1, 4, false);

    devices.unregisterRouter(&listener, 12);
    devices.route(12, 1, 1);
    devices.writeSlot(12, 1, "info still registered");
    EXPECT_EQ(listener.take(), (texts{"R 12 1 0 info still registered"}));

    devices.removeListener(&listener);
    devices.writeSlot(12, 1, "x");
    devices.writeSlot(13, 1, "x");
    devices.rename(12, 1, 1, "x");
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(Facility, ARenameTellsTheDeviceOnceAndKeepsTheRestOfTheFile) {
    facility devices(path());
    recording_listener router, info, both, otherDevice;
    devices.registerRouter(&router, 12, 1, 1, false);
    devices.registerInfo(&info, 12, 3, 3, false);
    devices.registerRouter(&both, 12, 1, 1, false);
    devices.registerInfo(&both, 12, 1, 1, false);
    devices.registerInfo(&otherDevice, 13, 1, 4, false);

    ASSERT_TRUE(devices.rename(12, 1, 2, "NEW NAME"));
    for (recording_listener* listener : {&router, &info, &both}) {
        EXPECT_EQ(listener->take(), (texts{"D 12 1 2 NEW NAME"}));
    }
    EXPECT_TRUE(otherDevice.heard.empty());
    EXPECT_EQ(devices.name(12, 1, 2), "NEW NAME");
    EXPECT_EQ(devices.indexOf(12, 1, "NEW NAME"), 2);
    EXPECT_EQ(folder.read("dev_012.db0001"),
              "; destination names\r\n[Database_1]\r\n0001=DEST 1\r\n0002=NEW NAME\r\n"
              "0003=DEST 3\r\n");
    EXPECT_EQ(facility(path()).name(12, 1, 2), "NEW NAME");

    // A name the file cannot hold changes nothing and tells nobody.
    debug_capture capture;
    EXPECT_FALSE(devices.rename(12, 1, 3, "two\nlines"));
    EXPECT_EQ(devices.name(12, 1, 3), "DEST 3");
    EXPECT_TRUE(router.heard.empty());
    // The profile writer says why, the facility which entry it was.
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_TRUE(capture.lines()[0].starts_with("WritePrivateProfileString "));
    EXPECT_TRUE(capture.lines()[1].starts_with("facility::rename "));
}

TEST_F(Facility, ChangesMadeWhileListeningArriveInOrder) {
    facility devices(path());
    recording_listener follower, watcher;
    // The follower routes destination 1's source on to destination 2 as soon as it hears it.
    follower.onRevertive = [&devices](int device, int index) {
        if (index == 1) devices.route(device, devices.routedSource(device, 1), 2);
    };
    devices.registerRouter(&follower, 12, 1, 1, false);
    devices.registerRouter(&watcher, 12, 1, 2, false);

    devices.route(12, 3, 1);
    EXPECT_EQ(watcher.take(), (texts{"R 12 1 3 ", "R 12 2 3 "}));
    EXPECT_EQ(devices.routedSource(12, 2), 3);
}

TEST_F(Facility, AListenerRemovedWhileAChangeIsSentHearsNoMore) {
    facility devices(path());
    recording_listener remover, removed;
    remover.onRevertive = [&](int, int) { devices.removeListener(&removed); };
    devices.registerRouter(&remover, 12, 1, 1, false);
    devices.registerRouter(&removed, 12, 1, 1, false);
    devices.route(12, 1, 1);
    // A crosspoint's revertive carries the routed source's name, as a router driver reports it.
    EXPECT_EQ(remover.take(), (texts{"R 12 1 1 CAM 1"}));
    EXPECT_TRUE(removed.heard.empty());
}

TEST_F(Facility, NumbersOutOfRangeAreIgnoredWithOneDebugLine) {
    struct range_case {
        const char* method;
        // True when the call had the outcome expected of it.
        std::function<bool(facility&, recording_listener&)> call;
    };
    const range_case cases[] = {
        {"name", [](facility& f, auto&) { return !f.name(99, 1, 1); }},
        {"name", [](facility& f, auto&) { return !f.name(12, 7, 1); }},
        {"name", [](facility& f, auto&) { return !f.name(12, -1, 1); }},
        {"name", [](facility& f, auto&) { return !f.name(12, 1, 0); }},
        {"name", [](facility& f, auto&) { return !f.name(12, 1, 5); }},
        {"indexOf", [](facility& f, auto&) { return f.indexOf(12, 10, "DEST 1") == 0; }},
        {"rename", [](facility& f, auto&) { return !f.rename(12, 1, 5, "x"); }},
        {"rename", [](facility& f, auto&) { return !f.rename(13, 1, 1, "x"); }},
        {"route", [](facility& f, auto&) { return !f.route(99, 1, 1); }},
        {"route", [](facility& f, auto&) { return !f.route(12, 1, 0); }},
        {"route", [](facility& f, auto&) { return !f.route(12, 1, 5); }},
        {"route", [](facility& f, auto&) { return !f.route(12, 9, 1); }},
        {"route", [](facility& f, auto&) { return !f.route(12, -1, 1); }},
        {"writeSlot", [](facility& f, auto&) { return !f.writeSlot(12, 9, "x"); }},
        {"writeSlot", [](facility& f, auto&) { return !f.writeSlot(13, 0, "x"); }},
        {"writeSlot", [](facility& f, auto&) { return !f.writeSlot(0, 1, "x"); }},
        {"registerRouter",
         [](facility& f, recording_listener& l) {
             f.registerRouter(&l, 99, 1, 1, false);
             return true;
         }},
        {"unregisterInfo",
         [](facility& f, recording_listener& l) {
             f.unregisterInfo(&l, 0);
             return true;
         }},
        {"pollRouter",
         [](facility& f, recording_listener& l) {
             f.pollRouter(&l, 12, 3, 9);  // answers the part inside the device
             return l.take() == texts{"R 12 3 0 ", "R 12 4 0 "};
         }},
        {"pollInfo",
         [](facility& f, recording_listener& l) {
             f.pollInfo(&l, 13, 2, 1);
             return l.heard.empty();
         }},
    };
    facility devices(path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        recording_listener listener;
        debug_capture capture;
        EXPECT_TRUE(c.call(devices, listener));
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_TRUE(capture.lines()[0].starts_with("facility::" + std::string(c.method) + " "))
            << capture.lines()[0];
    }
    EXPECT_EQ(devices.routedSource(12, 1), 0);
    EXPECT_EQ(devices.name(12, 1, 1), "DEST 1");
}

TEST_F(Facility, ARegistrationOutsideTheDeviceStillHearsItsNames) {
    facility devices(path());
    recording_listener listener;
    debug_capture capture;
    devices.registerRouter(&listener, 12, 4096, 4096, false);  // past its 4 destinations
    EXPECT_EQ(capture.lines().size(), 1u);
    devices.route(12, 1, 4);
    devices.rename(12, 1, 1, "RENAMED");
    EXPECT_EQ(listener.take(), (texts{"D 12 1 1 RENAMED"}));
}

TEST_F(Facility, BadFilesGiveEmptyDevicesWithOneDebugLine) {
    struct file_case {
        const char* what;
        const char* file;      // replaced in a copy of the fixture's folder; null: no folder
        const char* contents;  // null: the file is removed; kFolder: a folder takes its place
        std::size_t instances;
        int routerDestinations;  // of device 12
    };
    static constexpr const char* kFolder = "(folder)";
    const file_case cases[] = {
        {"no folder", nullptr, nullptr, 0, 0},
        {"unreadable xml", "instances.xml", kFolder, 0, 0},
        {"malformed xml", "instances.xml", "<instances><instance id=\"rtr\" device=\"12\"", 0, 0},
        {"device no number", "instances.xml", "<i><instance id=\"rtr\" device=\"twelve\"/></i>", 0,
         0},
        {"negative device", "instances.xml", "<i><instance id=\"rtr\" device=\"-12\"/></i>", 0, 0},
        {"offset past int", "instances.xml",
         "<i><instance id=\"rtr\" device=\"12\" offset=\"99999999999\"/></i>", 0, 0},
        {"no id", "instances.xml", "<i><instance device=\"12\"/></i>", 0, 0},
        {"duplicate id", "instances.xml",
         "<i><instance id=\"rtr\" device=\"12\"/><instance id=\"rtr\" device=\"14\"/></i>", 1, 4},
        {"missing ini", "dev_013.ini", nullptr, 4, 4},
        {"unreadable ini", "dev_012.ini", kFolder, 4, 0},
        {"negative size", "dev_012.ini", "[Database]\nDatabaseSize_1=-5\n", 4, 0},
        {"size no number", "dev_012.ini", "[Database]\nDatabaseSize_1=4x\n", 4, 0},
        {"missing database file", "dev_012.db0001", nullptr, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_folder own;
        std::filesystem::path configFolder = own.path() / "missing";
        if (c.file != nullptr) {
            configFolder = own.path();
            for (const char* name : {"instances.xml", "dev_012.ini", "dev_012.db0000",
                                     "dev_012.db0001", "dev_013.ini"}) {
                if (name != std::string_view(c.file)) own.write(name, folder.read(name));
            }
            if (c.contents == kFolder) {
                own.write(std::string(c.file) + "/x", "");
            } else if (c.contents != nullptr) {
                own.write(c.file, c.contents);
            }
        }
        debug_capture capture;
        const facility devices(configFolder.string());
        EXPECT_EQ(devices.instances().size(), c.instances);
        EXPECT_EQ(devices.destinationCount(12), c.routerDestinations);
        EXPECT_EQ(capture.lines().size(), 1u);
        if (!capture.lines().empty()) {
            EXPECT_TRUE(capture.lines()[0].starts_with("facility::facility ") ||
                        capture.lines()[0].starts_with("database::load "))
                << capture.lines()[0];
        }
    }
}

TEST_F(Facility, SizesAreCappedAtTheLargestRange) {
    struct size_case {
        const char* value;
        int expected;
        std::size_t debugLines;
    };
    const size_case cases[] = {
        {"65536", facility::kMaxSize, 0},
        {"65537", facility::kMaxSize, 1},
        {"99999999999999999999", facility::kMaxSize, 1},
        {"0", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        folder.write("dev_012.ini", std::string("[Database]\nDatabaseSize_1=") + c.value + "\n");
        debug_capture capture;
        facility devices(path());
        EXPECT_EQ(capture.lines().size(), c.debugLines);
        EXPECT_EQ(devices.destinationCount(12), c.expected);
        EXPECT_EQ(devices.databaseSize(12, 1), c.expected);
        EXPECT_EQ(devices.slotCount(12), c.expected == 0 ? facility::kMaxSize : c.expected);
        recording_listener listener;
        devices.pollRouter(&listener, 12, c.expected, c.expected + 1);
        EXPECT_EQ(listener.heard.size(), c.expected == 0 ? 0u : 1u);
    }
}

// Holds every write it is handed; passes it on with changeSlot when passOn is set.
class holding_controller final : public facility_controller {
public:
    explicit holding_controller(facility& devices) : m_devices(devices) {}
    void heldWrite(int device, int index, const std::string& text) override {
        held.push_back(std::to_string(device) + " " + std::to_string(index) + " " + text);
        if (passOn) m_devices.changeSlot(device, index, text);
    }

    texts held;
    bool passOn = false;

private:
    facility& m_devices;
};

TEST_F(Facility, AControllerDecidesWhetherAStationsWriteIsApplied) {
    facility devices(path());
    recording_listener listener;
    devices.registerInfo(&listener, 13, 1, 10, false);
    holding_controller controller(devices);
    ASSERT_TRUE(devices.setController(13, &controller));
    EXPECT_EQ(devices.controller(13), &controller);

    EXPECT_TRUE(devices.writeSlot(13, 2, "swallowed"));
    EXPECT_EQ(devices.slot(13, 2), "");
    EXPECT_TRUE(listener.take().empty());
    // The device itself is never held.
    EXPECT_TRUE(devices.changeSlot(13, 3, "own"));
    EXPECT_EQ(listener.take(), (texts{"R 13 3 0 own"}));

    controller.passOn = true;
    EXPECT_TRUE(devices.writeSlot(13, 2, "through"));
    EXPECT_EQ(listener.take(), (texts{"R 13 2 0 through"}));
    // A bad slot is refused before any controller hears of it; another device is not held.
    EXPECT_FALSE(devices.writeSlot(13, 0, "x"));
    EXPECT_TRUE(devices.writeSlot(12, 1, "router slot"));
    EXPECT_EQ(controller.held, (texts{"13 2 swallowed", "13 2 through"}));

    ASSERT_TRUE(devices.setController(13, nullptr));
    EXPECT_TRUE(devices.writeSlot(13, 2, "free"));
    EXPECT_EQ(devices.slot(13, 2), "free");
    EXPECT_EQ(controller.held.size(), 2u);
    EXPECT_FALSE(devices.setController(99, &controller));
}

// Records what the facility asks of it and changes nothing.
class asking_link final : public device_link {
public:
    void route(int device, int source, int destination, const route_origin&) override {
        asked.push_back("route " + std::to_string(device) + " " + std::to_string(source) + " " +
                        std::to_string(destination));
    }
    void changeSlot(int device, int index, const std::string& text) override {
        asked.push_back("slot " + std::to_string(device) + " " + std::to_string(index) + " " +
                        text);
    }
    void rename(int device, int database, int index, const std::string& name) override {
        asked.push_back("rename " + std::to_string(device) + " " + std::to_string(database) + " " +
                        std::to_string(index) + " " + name);
    }
    texts asked;
};

TEST_F(Facility, ALinkedDeviceChangesOnlyWhenItsOwnerReportsIt) {
    facility devices(path());
    recording_listener listener;
    devices.registerRouter(&listener, 12, 1, 4, false);
    asking_link owner;
    ASSERT_TRUE(devices.setLink(12, &owner));
    EXPECT_TRUE(devices.route(12, 2, 1));
    EXPECT_TRUE(devices.rename(12, 1, 2, "NEW"));
    // Refused before the owner hears of it, as without one.
    EXPECT_FALSE(devices.route(12, 9, 1));
    EXPECT_FALSE(devices.rename(12, 1, 9, "X"));
    EXPECT_EQ(owner.asked, (texts{"route 12 2 1", "rename 12 1 2 NEW"}));
    EXPECT_EQ(devices.routedSource(12, 1), 0);
    EXPECT_EQ(devices.name(12, 1, 2), "DEST 2");
    EXPECT_TRUE(listener.take().empty());

    EXPECT_TRUE(devices.reportRoute(12, 1, 2));
    EXPECT_TRUE(devices.reportName(12, 1, 2, "NEW"));
    EXPECT_EQ(listener.take(), (texts{"R 12 1 2 CAM 2", "D 12 1 2 NEW"}));
    EXPECT_EQ(devices.routedSource(12, 1), 2);
    EXPECT_FALSE(devices.reportRoute(12, 5, 1));
    EXPECT_EQ(owner.asked.size(), 2u);

    ASSERT_TRUE(devices.setLink(12, nullptr));
    EXPECT_TRUE(devices.route(12, 3, 1));
    EXPECT_EQ(devices.routedSource(12, 1), 3);
    EXPECT_FALSE(devices.setLink(99, &owner));
}

}  // namespace
