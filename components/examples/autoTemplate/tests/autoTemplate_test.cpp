#include "components/examples/autoTemplate/autoTemplate.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "facility/devices/facility.h"
#include "facility/drivers/driver_window.h"
#include "testing/component_test.h"
#include "testing/scoped_env.h"
#include "testing/test_system_folder.h"

namespace {

// Counts what a facility reports for the slots it is registered for.
class slot_counter final : public facility_listener {
public:
    void revertive(int, int, int, const std::string& text) override { heard.push_back(text); }
    void databaseChanged(int, int, int, const std::string&) override {}
    std::vector<std::string> heard;
};

// Dispatches the posted messages of this thread, at most limit of them; true when none is left.
// A window that keeps posting to itself would never let an unbounded pump return.
bool pumpAtMost(int limit) {
    MSG message;
    for (int handled = 0; handled < limit; ++handled) {
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return true;
        DispatchMessageA(&message);
    }
    return !PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
}

texts shown(const std::string& control, const std::string& text) {
    return {"TP 'text=" + text + "' '1' '" + control + "'"};
}

// The follower's infodriver is device 70, its router device 13 with 8 destinations; the driver
// of 70 runs in the test's process.
class FollowAuto : public component_test {
protected:
    FollowAuto() : component_test(ORVO_AUTOTEMPLATE) {
        m_folder.write("instances.xml",
                       "<instances>\n"
                       "  <instance id=\"followAuto\" type=\"infodriver\" device=\"70\"/>\n"
                       "  <instance id=\"myRouter\" type=\"router_nexus\" device=\"13\"/>\n"
                       "</instances>\n");
        m_folder.write("dev_070.ini", "[Database]\n");
        m_folder.write("dev_013.ini", "[Database]\nDatabaseSize_0=8\nDatabaseSize_1=8\n");
        devices = std::make_unique<facility>((m_folder.root() / "sys/config/system").string());
        driver = std::make_unique<driver_window>(*devices, driver_kind::infodriver, 70, 1);
        host.answerInstance("followAuto", "70 0");
        host.answerInstance("myRouter", "13 0");
    }
    // Loaded with following switched on, each destination of interest reported once.
    void loadFollowing() {
        devices->changeSlot(70, 1, "1");
        load();
        for (int destination = 1; destination <= 4; ++destination) revertive(13, destination, 5);
        forgetSent();
    }

    static texts followed(int destination, int info, int source) {
        const std::string seen =
            "RR 13 " + std::to_string(destination) + " " + std::to_string(info);
        const std::string next = std::to_string(destination + 1);
        const std::string routed = std::to_string(source);
        return shown("lastRevertive", seen) + texts{"RC 13 " + routed + " " + next + " ',' 0"} +
               shown("lastActiveRevertive", seen) +
               shown("lastCommand", "RC 13 " + next + " " + routed);
    }

private:
    test_system_folder m_folder;
    scoped_env m_workstation{"QD_WORKSTATION", "1"};

protected:
    std::unique_ptr<facility> devices;
    std::unique_ptr<driver_window> driver;
};

TEST_F(FollowAuto, ConstructionAttachesReadsTheSwitchAndRegistersTheRouter) {
    devices->changeSlot(70, 1, "1");
    load();
    EXPECT_EQ(sent(), (texts{"PS '1' 'p1.orvo_ui'", "SD 'followAuto'"} +
                       shown("info", "Connected to Infodriver") + shown("redundancy", "TxRx") +
                       texts{"SD 'myRouter'", "RR 13 1 8", "RP 13 1 8"}));
    EXPECT_EQ(driver->clientCount(), 1u);
    revertive(13, 1, 2);
    revertive(13, 1, 3);  // "1" in slot 1 switched following on
    EXPECT_EQ(sent(), shown("lastRevertive", "RR 13 1 2") + followed(1, 3, 4));
}

TEST_F(FollowAuto, ConfigurationFaultsAreShownOnInfo) {
    // Each step adds what the step before lacked.
    driver.reset();
    load();
    EXPECT_EQ(sent(), (texts{"PS '1' 'p1.orvo_ui'", "SD 'followAuto'", "SD 'myRouter'", "RR 13 1 8",
                             "RP 13 1 8"}));  // no driver: nothing to show

    host.answerInstance("followAuto", "");
    load();
    EXPECT_EQ(sent(), (texts{"AS", "PS '1' 'p1.orvo_ui'", "SD 'followAuto'"} +
                       shown("info", "followAuto instance not set")));

    host.answerInstance("followAuto", "70 0");
    host.answerInstance("myRouter", "0");
    load();
    EXPECT_EQ(sent(), (texts{"AS", "PS '1' 'p1.orvo_ui'", "SD 'followAuto'", "SD 'myRouter'"} +
                       shown("info", "myRouter instance not set")));

    host.answerInstance("myRouter", "70 0");  // an infodriver: no destinations
    load();
    EXPECT_EQ(sent(), (texts{"AS", "PS '1' 'p1.orvo_ui'", "SD 'followAuto'", "SD 'myRouter'"} +
                       shown("info", "myRouter is of zero size")));
}

TEST_F(FollowAuto, FollowsChangesOfOddDestinationsOnly) {
    struct step {
        int destination;
        int info;
        texts commands;
    };
    const step steps[] = {
        {3, 6, followed(3, 6, 7)},
        {3, 6, shown("lastRevertive", "RR 13 3 6")},  // no change
        {3, 0, followed(3, 0, 0)},                    // unrouted stays unrouted, also in the text
        {4, 9, shown("lastRevertive", "RR 13 4 9")},  // even destinations never route
        {6, 1, shown("lastRevertive", "RR 13 6 1")},  // first report of a destination
        {6, 2, shown("lastRevertive", "RR 13 6 2")},
        {1, 8, followed(1, 8, 9)},
    };
    loadFollowing();
    for (const step& s : steps) {
        SCOPED_TRACE(std::to_string(s.destination) + " " + std::to_string(s.info));
        revertive(13, s.destination, s.info);
        EXPECT_EQ(sent(), s.commands);
    }
    revertive(12, 3, 1);  // another router
    EXPECT_EQ(sent(), (texts{}));
}

TEST_F(FollowAuto, FollowsOnlyWhileTheDriverTransmits) {
    loadFollowing();
    driver->setRedundancy(1);
    EXPECT_EQ(sent(), shown("redundancy", "RxOnly"));
    revertive(13, 3, 6);
    EXPECT_EQ(sent(), shown("lastRevertive", "RR 13 3 6"));

    driver->setRedundancy(2);
    EXPECT_EQ(sent(), shown("redundancy", "TxRx"));
    revertive(13, 3, 7);
    EXPECT_EQ(sent(), followed(3, 7, 8));
}

TEST_F(FollowAuto, SlotOneSwitchesFollowingAndIsWrittenBackOnce) {
    struct switch_case {
        const char* text;
        const char* written;  // what slot 1 holds once the driver settles
        int changes;          // slot 1 changes heard meanwhile
        bool follows;
    };
    const switch_case cases[] = {
        {"7", "1", 2, true},  {"abc", "0", 2, false}, {"1", "1", 1, true},
        {"0", "0", 1, false}, {" 2 ", "1", 2, true},
    };
    load();
    slot_counter counter;
    devices->registerInfo(&counter, 70, 1, 1, false);
    int source = 1;
    for (const switch_case& c : cases) {
        SCOPED_TRACE(c.text);
        counter.heard.clear();
        devices->writeSlot(70, 1, c.text);  // another station's write
        ASSERT_TRUE(pumpAtMost(100));
        EXPECT_EQ(devices->slot(70, 1), c.written);
        EXPECT_EQ(counter.heard.size(), static_cast<size_t>(c.changes));

        revertive(13, 1, source++);
        forgetSent();
        revertive(13, 1, source++);
        const texts commands = sent();
        EXPECT_EQ(commands.size(), c.follows ? 4u : 1u);
    }
    devices->removeListener(&counter);
}

TEST_F(FollowAuto, DriverGoingAndUnloadingAreShown) {
    load();
    forgetSent();
    driver.reset();
    EXPECT_EQ(sent(), shown("info", "Disconnected from Infodriver"));

    driver = std::make_unique<driver_window>(*devices, driver_kind::infodriver, 70, 1);
    load();
    forgetSent();
    unload();
    EXPECT_EQ(sent(), (shown("info", "Disconnected from Infodriver") + texts{"AS"}));
}

}  // namespace
