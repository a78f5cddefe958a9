// The demo facility's configuration folder (demo/config), as the facility and the configuration
// library read it: it must load without a complaint and hold what the components look up.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "facility/devices/facility.h"
#include "platform/strings/orvo_config.h"
#include "platform/strings/orvo_stringlist.h"
#include "platform/win32/debug_output.h"
#include "testing/scoped_env.h"

namespace {

class DemoFolder : public ::testing::Test {
protected:
    DemoFolder() : m_root("QD_ROOT", ORVO_DEMO_ROOT), m_system("QD_SYSTEM", "demo") {}

    static std::string systemFolder() {
        return std::string(ORVO_DEMO_ROOT) + "/demo/config/system";
    }

private:
    scoped_env m_root;
    scoped_env m_system;
};

TEST_F(DemoFolder, LoadsWithoutADebugLine) {
    debug_capture capture;
    const facility devices(systemFolder());
    EXPECT_EQ(capture.lines(), std::vector<std::string>{});
    EXPECT_EQ(devices.destinationCount(12), 4096);
    EXPECT_EQ(devices.databaseSize(12, 0), 4096);
    EXPECT_EQ(devices.name(20, 0, 4096), "Silence");
}

// A device is a router by its destinations, whatever its type says ("Router", "lattice",
// "PackagerAuto"); the rest are infodrivers, the status and link ones named by their type.
TEST_F(DemoFolder, GivesEachDeviceItsKind) {
    const std::pair<int, device_kind> cases[] = {
        {12, device_kind::router},     {13, device_kind::router},
        {14, device_kind::infodriver}, {20, device_kind::router},
        {21, device_kind::infodriver}, {30, device_kind::router},
        {31, device_kind::infodriver}, {40, device_kind::status},
        {41, device_kind::status},     {51, device_kind::infodriver},
        {60, device_kind::link},       {998, device_kind::infodriver},
    };
    const facility devices(systemFolder());
    for (const auto& [device, kind] : cases) {
        SCOPED_TRACE(device);
        EXPECT_EQ(devices.kind(device), kind);
        EXPECT_EQ(devices.isRouter(device), kind == device_kind::router);
    }
    EXPECT_EQ(devices.kind(99), std::nullopt);
    EXPECT_FALSE(devices.isRouter(99));
}

TEST_F(DemoFolder, HoldsTheInstancesTheComponentsName) {
    struct instance_case {
        const char* name;
        int device;
    };
    const instance_case cases[] = {
        {"rtr_main", 12},
        {"rtr_small", 13},
        {"rtr_main_lock", 14},
        {"rtr_small_lock", 15},
        {"rtr_lattice_shared", 20},
        {"rtr_lattice_shared_lock", 21},
        {"packager_mcr_router", 30},
        {"packager_mcr_pti", 31},
        {"packager_mcr_lock", 32},
        {"unitState", 40},
        {"ws_status", 41},
        {"myInfodriver", 51},
        {"workstation_control", 998},
    };
    const facility devices(systemFolder());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(devices.instance(c.name));
        EXPECT_EQ(devices.instance(c.name)->device, c.device);
    }
    EXPECT_EQ(orvo_config("instances.follow_mcr.router").attr("instance"), "rtr_main");
    EXPECT_EQ(orvo_config("instances.follow_mcr.lock").attr("instance"), "rtr_main_lock");
}

// Every source of a tie group's first router that is named as a tie is fed by a destination of
// the same name on a router of the group, as the path strip looks for it.
TEST_F(DemoFolder, EveryTieSourceHasItsDestination) {
    const facility devices(systemFolder());
    int ties = 0;
    for (orvo_config groups("object_settings.PathStrip"); groups.isChildValid();
         groups.nextChild()) {
        const orvo_stringlist group(groups.childAttr("value"), ',');
        const int first = group[0].toInt();
        for (int source = 1; source <= devices.databaseSize(first, 0); ++source) {
            const std::string name = devices.name(first, 0, source).value_or("");
            if (!name.starts_with("TIE ")) continue;
            SCOPED_TRACE(name);
            ++ties;
            bool found = false;
            for (int i = 0; i < group.count(); ++i) {
                found = found || devices.indexOf(group[i].toInt(), 1, name) != 0;
            }
            EXPECT_TRUE(found);
        }
    }
    EXPECT_EQ(ties, 16);
}

}  // namespace
