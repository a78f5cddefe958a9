#include "components/auxiliary/viewerTrack/viewerTrack.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "testing/component_test.h"
#include "testing/loaded_component.h"
#include "testing/scoped_env.h"
#include "testing/scripted_host.h"
#include "testing/test_folder.h"
#include "testing/test_system_folder.h"

namespace {

constexpr const char* kInstances = R"(<instances>
  <instance id="rtr_main" type="Router"/>
  <instance id="packager_a_router" type="PackagerAuto"/>
  <instance id="mon_combo" composite="yes">
    <part id="router" instance="rtr_main"/>
    <part id="lock" instance="lock_main"/>
  </instance>
  <instance id="odd_router" type="Mixer"/>
</instances>)";

constexpr const char* kWorkstations = R"(<workstation_settings>
  <workstation id="7"><setting id="ops_position" value="desk_a"/></workstation>
  <workstation id="8"><setting id="other" value="x"/></workstation>
</workstation_settings>)";

constexpr const char* kPositions = R"(<ops_positions>
  <position id="desk_a">
    <dest id="mon_dest_1" instance="rtr_main" dest_index="40"/>
    <dest id="mon_dest_2" instance="packager_a_router" dest_index="9"/>
    <dest id="mon_dest_3" instance="odd_router" dest_index="5"/>
  </position>
</ops_positions>)";

// Router rtr_main is device 12 with lock device 30; packager_a_router is device 20 with lock
// device 21. Workstation 7 sits at position desk_a, whose monitor destinations are 40 on the
// router and 9 on the packager.
class ViewerTrack : public component_test {
protected:
    ViewerTrack() : component_test(ORVO_VIEWERTRACK) {
        writeSet("instances", kInstances);
        writeSet("workstation_settings", kWorkstations);
        writeSet("ops_positions", kPositions);
        const std::pair<const char*, const char*> devices[] = {
            {"rtr_main", "12 0"},          {"rtr_main_lock", "30 0"},   {"lock_main", "31 0"},
            {"packager_a_router", "20 0"}, {"packager_a_lock", "21 0"}, {"odd_router", "50 0"},
            {"odd_router_lock", "51 0"},
        };
        for (const auto& [instance, answer] : devices) host.answerInstance(instance, answer);
        host.answerName(12, 0, 3, "CAM|3");
        host.answerName(20, 0, 3, "MIC|3");
    }

    void writeSet(const std::string& set, const std::string& contents) {
        folder.write(set + ".xml", contents);
    }

    // Loads the component and sends instance, then forgets what was sent so far.
    void start(const std::string& instance) {
        load();
        parent("instance=" + instance);
        forget();
    }
    void forget() {
        forgetSent();
        forgetDebug();
    }
    void click() {
        press("1", "button", "button=pressed");
        press("1", "button", "button=released");
    }
    // The debug lines that start with prefix.
    texts linesStartingWith(const std::string& prefix) const {
        texts found;
        for (const std::string& line : debugLines()) {
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        }
        return found;
    }

    test_system_folder folder;
    scoped_env workstation{"QD_WORKSTATION", "7"};
};

// The LED of the button lit in a corner and a colour.
texts ledOn(const std::string& align, const std::string& colour) {
    return {"TP 'led.align=" + align + "' '1' 'button'",
            "TP 'colour.led=" + colour + "' '1' 'button'", "TP 'led=true' '1' 'button'"};
}

// A press and its release: the long-press timer started and stopped again.
const texts kClickTimer = {"ET 2 1000", "ET 2"};
const texts kFollowingOn = kClickTimer + texts{"TP 'statesheet=mon_following' '1' 'button'"};
const texts kFollowingOff = {"TP 'statesheet=mon_notfollowing' '1' 'button'",
                             "TP 'led=false' '1' 'button'", "TP 'text=' '1' 'label'"};
// rtr_main and its lock looked up, and the button shown as not valid.
const texts kRtrMainNotValid = {"SD 'rtr_main'", "SD 'rtr_main_lock'",
                                "TP 'statesheet=mon_notvalid' '1' 'button'"};
// The registrations of rtr_main and its lock given up.
const texts kRtrMainReleased = {"RU 12", "IU 30"};
// packager_a_router and its lock looked up and monitor destination 9 watched on both.
const texts kPackagerARegistered = {"SD 'packager_a_router'",
                                    "SD 'packager_a_lock'",
                                    "IR 21 9 9",
                                    "IP 21 9 9",
                                    "TP 'statesheet=mon_notfollowing' '1' 'button'",
                                    "IR 20 9 9",
                                    "IP 20 9 9"};
// odd_router and its lock looked up, the lock slot of monitor destination 5 watched, and the
// button shown as not following.
const texts kOddRouterLockWatched = {"SD 'odd_router'", "SD 'odd_router_lock'", "IR 51 5 5",
                                     "IP 51 5 5", "TP 'statesheet=mon_notfollowing' '1' 'button'"};
// Source 5 routed to the router's monitor destination 40.
const texts kRouterShowsSource5 =
    texts{"RR 12 40 40", "RC 12 5 40 ',' 0"} + ledOn("bottomleft", "yellow");
// Source 3 on the router's monitor destination, named on the label.
const texts kLabelShowsCam3 = {"RN 12 0 3", "TP 'text=CAM 3' '1' 'label'"};

// A router and a packager monitor destination, driven with their own commands. Source 3 reaches
// the followed destination 7 and the monitor destination in the form of the device.
struct device_case {
    const char* instance;
    int device;
    int monitor;
    texts followSource;  // source=5 while following
    texts followDest;    // dest=7 while following
    int sourceInfo;
    const char* sourceText;
    texts followedRevertive;  // what source 3 on destination 7 sends on
    texts monitorRevertive;   // what source 3 on the monitor destination sends
};

const device_case kDeviceCases[] = {
    {"rtr_main",
     12,
     40,
     kRouterShowsSource5,
     texts{"RR 12 40 40", "RR 12 7 7 'ADD'", "RP 12 7 7"} + ledOn("bottomright", "green"),
     3,
     "",
     {"RC 12 3 40 ',' 0"},
     kLabelShowsCam3},
    {"packager_a_router",
     20,
     9,
     texts{"IR 20 9 9", "IW 20 'index=5' 9 0"} + ledOn("bottomleft", "yellow"),
     texts{"IR 20 9 9", "IR 20 7 7 'ADD'", "IP 20 7 7"} + ledOn("bottomright", "green"),
     0,
     "index=3",
     {"IW 20 'index=3' 9 0"},
     {"RN 20 0 3", "TP 'text=MIC 3' '1' 'label'"}},
};

TEST_F(ViewerTrack, ShowsItsPanelAsNotValid) {
    load();
    EXPECT_EQ(sent(),
              (texts{"PS '1' 'default.orvo_ui'", "TP 'statesheet=mon_notvalid' '1' 'button'"}));
}

TEST_F(ViewerTrack, DerivesRouterAndLockInstances) {
    struct instance_case {
        const char* instance;
        texts lines;
        texts resolved;
    };
    const instance_case cases[] = {
        {"rtr_main",
         {"viewerTrack::setInstance: We are NON-Composite Instance Router <rtr_main> and Lock "
          "<rtr_main_lock>",
          "viewerTrack::setInstance: We are a <Router>"},
         {"SD 'rtr_main'", "SD 'rtr_main_lock'"}},
        {"packager_a_router",
         {"viewerTrack::setInstance: We are NON-Composite Instance Router <packager_a_router> and "
          "Lock <packager_a_lock>",
          "viewerTrack::setInstance: We are a <PackagerAuto>"},
         {"SD 'packager_a_router'", "SD 'packager_a_lock'"}},
        // Only a packager's name loses its "_router" ending.
        {"studio_router",
         {"viewerTrack::setInstance: We are NON-Composite Instance Router <studio_router> and "
          "Lock <studio_router_lock>",
          "viewerTrack::setInstance: We are a <misnomer>"},
         {"SD 'studio_router'", "SD 'studio_router_lock'"}},
        {"packager_b",
         {"viewerTrack::setInstance: We are NON-Composite Instance Router <packager_b> and Lock "
          "<packager_b_lock>",
          "viewerTrack::setInstance: We are a <misnomer>"},
         {"SD 'packager_b'", "SD 'packager_b_lock'"}},
        {"mon_combo",
         {"viewerTrack::setInstance: We are Composite Instance Router <rtr_main> and Lock "
          "<lock_main>",
          "viewerTrack::setInstance: We are a <Router>"},
         {"SD 'rtr_main'", "SD 'lock_main'"}},
        {"odd_router",
         {"viewerTrack::setInstance: We are NON-Composite Instance Router <odd_router> and Lock "
          "<odd_router_lock>",
          "viewerTrack::setInstance: We are a <misnomer>"},
         {"SD 'odd_router'", "SD 'odd_router_lock'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instance);
        load();
        forget();
        parent(std::string("instance=") + c.instance);
        EXPECT_EQ(linesStartingWith("viewerTrack::setInstance"), c.lines);
        const texts resolved = sent();
        EXPECT_EQ(texts(resolved.begin(), resolved.begin() + 2), c.resolved);
    }
}

TEST_F(ViewerTrack, RegistersTheMonitorDestinationOfThePosition) {
    struct register_case {
        const char* instance;
        texts commands;
        texts lines;
    };
    const register_case cases[] = {
        {"rtr_main",
         {"SD 'rtr_main'", "SD 'rtr_main_lock'", "IR 30 40 40", "IP 30 40 40",
          "TP 'statesheet=mon_notfollowing' '1' 'button'", "RR 12 40 40", "RP 12 40 40"},
         {"viewerTrack::parentCallback command <instance> value <rtr_main>",
          "viewerTrack::setInstance: We are NON-Composite Instance Router <rtr_main> and Lock "
          "<rtr_main_lock>",
          "viewerTrack::setInstance: We are a <Router>",
          "viewerTrack::setPosition(): looking for settings for position <desk_a>",
          "viewerTrack::setPosition(): found id <mon_dest_1> for instance <rtr_main> with "
          "dest_index <40>",
          "viewerTrack::registerDevice: registering dev 30 for lock device <rtr_main_lock>",
          "viewerTrack::registerDevice: registering dev 12 for router <rtr_main>"}},
        {"packager_a_router",
         kPackagerARegistered,
         {"viewerTrack::parentCallback command <instance> value <packager_a_router>",
          "viewerTrack::setInstance: We are NON-Composite Instance Router <packager_a_router> and "
          "Lock <packager_a_lock>",
          "viewerTrack::setInstance: We are a <PackagerAuto>",
          "viewerTrack::setPosition(): looking for settings for position <desk_a>",
          "viewerTrack::setPosition(): found id <mon_dest_2> for instance <packager_a_router> "
          "with dest_index <9>",
          "viewerTrack::registerDevice: registering dev 21 for lock device <packager_a_lock>",
          "viewerTrack::registerDevice: registering dev 20 for packager <packager_a_router>"}},
        // An unknown type keeps the last device kind, which starts as packager.
        {"odd_router",
         kOddRouterLockWatched + texts{"IR 50 5 5", "IP 50 5 5"},
         {"viewerTrack::parentCallback command <instance> value <odd_router>",
          "viewerTrack::setInstance: We are NON-Composite Instance Router <odd_router> and Lock "
          "<odd_router_lock>",
          "viewerTrack::setInstance: We are a <misnomer>",
          "viewerTrack::setPosition(): looking for settings for position <desk_a>",
          "viewerTrack::setPosition(): found id <mon_dest_3> for instance <odd_router> with "
          "dest_index <5>",
          "viewerTrack::registerDevice: registering dev 51 for lock device <odd_router_lock>",
          "viewerTrack::registerDevice: registering dev 50 for packager <odd_router>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instance);
        load();
        forget();
        parent(std::string("instance=") + c.instance);
        EXPECT_EQ(sent(), c.commands);
        EXPECT_EQ(debugLines(), c.lines);
    }
}

TEST_F(ViewerTrack, UnknownTypeAfterARouterKeepsRouterCommands) {
    start("rtr_main");
    parent("instance=odd_router");
    EXPECT_EQ(sent(), (kRtrMainReleased + kOddRouterLockWatched + texts{"RR 50 5 5", "RP 50 5 5"}));
}

TEST_F(ViewerTrack, PositionLookupTakesTheLastMatchingMonitorEntry) {
    struct position_case {
        const char* name;
        const char* position;
        const char* entries;
        texts found;
        const char* registered;  // the router registration, or null for none
    };
    const position_case cases[] = {
        {"last match wins",
         "desk_a",
         R"(<dest id="mon_dest_a" instance="rtr_main" dest_index="40"/>
            <dest id="mon_dest_b" instance="rtr_main" dest_index="44"/>)",
         {"viewerTrack::setPosition(): found id <mon_dest_a> for instance <rtr_main> with "
          "dest_index <40>",
          "viewerTrack::setPosition(): found id <mon_dest_b> for instance <rtr_main> with "
          "dest_index <44>"},
         "RR 12 44 44"},
        {"other ids, instances and indexes below 1 are skipped",
         "desk_a",
         R"(<dest id="mon_dest_a" instance="rtr_main" dest_index="40"/>
            <dest id="pvw_dest" instance="rtr_main" dest_index="41"/>
            <dest id="xmon_dest" instance="rtr_main" dest_index="42"/>
            <dest id="mon_dest_b" instance="rtr_other" dest_index="43"/>
            <dest id="mon_dest_c" instance="rtr_main" dest_index="0"/>
            <dest id="mon_dest_d" instance="rtr_main"/>)",
         {"viewerTrack::setPosition(): found id <mon_dest_a> for instance <rtr_main> with "
          "dest_index <40>"},
         "RR 12 40 40"},
        {"no match",
         "desk_a",
         R"(<dest id="pvw_dest" instance="rtr_main" dest_index="41"/>)",
         {},
         nullptr},
        {"no entry for the position",
         "desk_b",
         R"(<dest id="mon_dest_a" instance="rtr_main" dest_index="40"/>)",
         {},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeSet("ops_positions", std::string("<ops_positions><position id=\"") + c.position +
                                      "\">" + c.entries + "</position></ops_positions>");
        load();
        forget();
        parent("instance=rtr_main");
        EXPECT_EQ(linesStartingWith("viewerTrack::setPosition(): found"), c.found);
        if (c.registered != nullptr) {
            EXPECT_EQ(sent()[5], c.registered);
        } else {
            EXPECT_EQ(sent(), kRtrMainNotValid);
        }
    }
}

TEST_F(ViewerTrack, MissingConfigurationLeavesTheButtonNotValid) {
    struct missing_case {
        const char* name;
        const char* workstation;  // null: QD_WORKSTATION unset
        bool hasFiles;
        const char* type;
    };
    const missing_case cases[] = {
        {"no configuration files", "7", false, "misnomer"},
        {"workstation without ops_position", "8", true, "Router"},
        {"no workstation", nullptr, true, "Router"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test_folder empty;
        const scoped_env rootOverride("QD_ROOT",
                                      (c.hasFiles ? folder.root() : empty.path()).string());
        const scoped_env workstationOverride("QD_WORKSTATION", c.workstation);
        load();
        forget();
        parent("instance=rtr_main");
        EXPECT_EQ(sent(), kRtrMainNotValid);
        EXPECT_EQ(linesStartingWith("viewerTrack::setInstance: We are a"),
                  texts{std::string("viewerTrack::setInstance: We are a <") + c.type + ">"});
        EXPECT_EQ(linesStartingWith("viewerTrack::setPosition"),
                  texts{"viewerTrack::setPosition(): looking for settings for position <>"});

        // Without a monitor destination the button cannot follow.
        forget();
        click();
        EXPECT_EQ(sent(), kClickTimer);
    }
}

TEST_F(ViewerTrack, InstanceTheHostCannotResolveIsNotValid) {
    // The fixture's host resolves the instances, so this component has a host of its own.
    scripted_host bareHost;  // answers no SD
    loaded_component bare(ORVO_VIEWERTRACK, &bareHost);
    bareHost.clearCommands();
    bare.parent("instance=rtr_main");
    EXPECT_EQ(bareHost.commands(), kRtrMainNotValid);
    // The monitor destination is known, so the button still toggles, but nothing is routed.
    bareHost.clearCommands();
    bare.parent("source=5");
    bare.button("1", "button", "button=released");
    EXPECT_EQ(
        bareHost.commands(),
        (texts{"TP 'led=false' '1' 'button'", "ET 2", "TP 'statesheet=mon_following' '1' 'button'",
               "TP 'led=false' '1' 'button'", "TP 'text=' '1' 'label'"}));
}

TEST_F(ViewerTrack, RetargetingReleasesThePreviousDevices) {
    start("rtr_main");
    parent("instance=packager_a_router");
    EXPECT_EQ(sent(), kRtrMainReleased + kPackagerARegistered);
}

TEST_F(ViewerTrack, SelectionWhileNotFollowingOnlyTurnsTheLedOff) {
    start("rtr_main");
    parent("source=5");
    parent("dest=7");
    EXPECT_EQ(sent(), (texts{"TP 'led=false' '1' 'button'", "TP 'led=false' '1' 'button'"}));
}

TEST_F(ViewerTrack, FollowingRoutesTheSelectedSource) {
    for (const auto& c : kDeviceCases) {
        SCOPED_TRACE(c.instance);
        start(c.instance);
        click();
        EXPECT_EQ(sent(), kFollowingOn + texts{"TP 'text=' '1' 'label'"});
        forget();
        parent("source=5");
        EXPECT_EQ(sent(), c.followSource);
        forget();
        parent("source=0");
        EXPECT_EQ(sent(), texts{"TP 'led=false' '1' 'button'"});
    }
}

TEST_F(ViewerTrack, FollowingTracksTheSelectedDestination) {
    for (const auto& c : kDeviceCases) {
        SCOPED_TRACE(c.instance);
        start(c.instance);
        click();
        forget();
        parent("dest=7");
        EXPECT_EQ(sent(), c.followDest);

        forget();
        revertive(c.device, 7, c.sourceInfo, c.sourceText);
        EXPECT_EQ(sent(), c.followedRevertive);

        // The monitor destination itself names what it shows.
        forget();
        revertive(c.device, c.monitor, c.sourceInfo, c.sourceText);
        EXPECT_EQ(sent(), c.monitorRevertive);
    }
}

TEST_F(ViewerTrack, TurningFollowingOnActsOnTheLastSelection) {
    for (const auto& c : kDeviceCases) {
        SCOPED_TRACE(c.instance);
        start(c.instance);
        parent("dest=7");
        forget();
        click();
        EXPECT_EQ(sent(), kFollowingOn + c.followDest + texts{"TP 'text=' '1' 'label'"});

        forget();
        click();
        EXPECT_EQ(sent(), kClickTimer + kFollowingOff);
    }
}

TEST_F(ViewerTrack, LabelShowsTheMonitoredSourceOnlyWhileFollowing) {
    start("rtr_main");
    revertive(12, 40, 3, "");
    EXPECT_EQ(sent(), (texts{"RN 12 0 3", "TP 'text=' '1' 'label'"}));
    forget();
    click();
    EXPECT_EQ(host.property("1", "label", "text"), "CAM 3");
}

TEST_F(ViewerTrack, RevertivesOfTheMonitorOrOtherDevicesAreNotRoutedOn) {
    start("rtr_main");
    click();
    parent("dest=40");  // the monitor destination itself must not feed itself
    forget();
    revertive(12, 40, 3, "");
    revertive(13, 7, 3, "");
    EXPECT_EQ(sent(), kLabelShowsCam3);
}

TEST_F(ViewerTrack, LockStopsFollowingUntilItClears) {
    start("rtr_main");
    click();
    parent("dest=7");
    forget();
    revertive(30, 40, 0, "1");
    EXPECT_EQ(sent(), texts{"TP 'pixmap=/images/icon_lock.png' '1' 'button'"} + kFollowingOff);

    // Locked: no toggling, selections only turn the LED off.
    forget();
    click();
    parent("source=5");
    revertive(12, 7, 3, "");
    EXPECT_EQ(sent(), kClickTimer + texts{"TP 'led=false' '1' 'button'"});

    forget();
    revertive(30, 40, 0, "0");
    EXPECT_EQ(sent(), texts{"TP 'pixmap=' '1' 'button'"});
    forget();
    click();
    EXPECT_EQ(sent(), kFollowingOn + kRouterShowsSource5 + texts{"TP 'text=' '1' 'label'"});
}

TEST_F(ViewerTrack, CompositeInstanceUsesItsOwnLockDevice) {
    start("mon_combo");
    click();
    forget();
    revertive(30, 40, 0, "1");  // the lock of rtr_main, not of this instance
    EXPECT_TRUE(sent().empty());
    revertive(31, 40, 0, "1");
    EXPECT_EQ(host.property("1", "button", "pixmap"), "/images/icon_lock.png");
    EXPECT_EQ(host.property("1", "button", "statesheet"), "mon_notfollowing");
}

TEST_F(ViewerTrack, LongPressOpensTheStatusPopup) {
    start("rtr_main");
    click();
    parent("dest=7");
    revertive(12, 40, 3, "");
    forget();
    press("1", "button", "button=pressed");
    timer(2);
    EXPECT_EQ(
        sent(),
        (kClickTimer +
         texts{"PP '2' 'status.orvo_ui' 0 0 ''", "TP 'add=Composite instance;NO' '2' 'status'",
               "TP 'add=Script instance;rtr_main' '2' 'status'",
               "TP 'add=Derived instance;rtr_main' '2' 'status'",
               "TP 'add=Instance type;Router' '2' 'status'", "TP 'add=Valid;YES' '2' 'status'",
               "TP 'add=Instance device;ROUTER' '2' 'status'",
               "TP 'add=Instance dev id;12' '2' 'status'",
               "TP 'add=Instance mon dest;40' '2' 'status'",
               "TP 'add=Derived lock instance;rtr_main_lock' '2' 'status'",
               "TP 'add=Lock instance dev id;30' '2' 'status'", "TP 'add=Locked;NO' '2' 'status'",
               "TP 'add=Following;YES' '2' 'status'", "TP 'add=Monitoring;DEST' '2' 'status'",
               "TP 'add=Selected source;-1' '2' 'status'", "TP 'add=Selected dest;7' '2' 'status'",
               "TP 'add=Monitored source;3' '2' 'status'"}));

    forget();
    press("2", "close", "close=released");
    timer(5);
    EXPECT_EQ(sent(), (texts{"PD '2'", "ET 5"}));
}

TEST_F(ViewerTrack, StatusPopupOfAnUnconfiguredPackagerInstance) {
    start("packager_b");
    parent("source=4");
    forget();
    timer(2);
    const texts popup = sent();
    const texts rows(popup.begin() + 2, popup.end());
    EXPECT_EQ(
        rows,
        (texts{"TP 'add=Composite instance;NO' '2' 'status'",
               "TP 'add=Script instance;packager_b' '2' 'status'",
               "TP 'add=Derived instance;packager_b' '2' 'status'",
               "TP 'add=Instance type;misnomer' '2' 'status'", "TP 'add=Valid;NO' '2' 'status'",
               "TP 'add=Instance device;PACKAGER' '2' 'status'",
               "TP 'add=Instance dev id;0' '2' 'status'",
               "TP 'add=Instance mon dest;0' '2' 'status'",
               "TP 'add=Derived lock instance;packager_b_lock' '2' 'status'",
               "TP 'add=Lock instance dev id;0' '2' 'status'", "TP 'add=Locked;NO' '2' 'status'",
               "TP 'add=Following;NO' '2' 'status'", "TP 'add=Monitoring;SCE' '2' 'status'",
               "TP 'add=Selected source;4' '2' 'status'", "TP 'add=Selected dest;-1' '2' 'status'",
               "TP 'add=Monitored source;-1' '2' 'status'"}));
}

TEST_F(ViewerTrack, StatusDisabledIgnoresThePressButNotTheRelease) {
    start("rtr_main");
    parent("status=disable");
    forget();
    press("1", "button", "button=pressed");
    EXPECT_TRUE(sent().empty());
    press("1", "button", "button=released");
    EXPECT_EQ(sent(), (texts{"ET 2", "TP 'statesheet=mon_following' '1' 'button'",
                             "TP 'text=' '1' 'label'"}));
}

TEST_F(ViewerTrack, ReturnReportsLabelAndStatus) {
    start("rtr_main");
    EXPECT_EQ(parent("return=all"), "label=enable\nstatus=enable");
    EXPECT_EQ(linesStartingWith("viewerTrack::parentCallback: "),
              texts{"viewerTrack::parentCallback: m_isLabel is TRUE"});

    forget();
    EXPECT_EQ(parent("label=off"), "<null>");
    EXPECT_EQ(parent("status=off"), "<null>");
    EXPECT_EQ(sent(), texts{"CH '1' 'label'"});
    EXPECT_EQ(parent("return=all"), "label=disable\nstatus=disable");
    EXPECT_EQ(linesStartingWith("viewerTrack::parentCallback: "),
              (texts{"viewerTrack::parentCallback: label value is off",
                     "viewerTrack::parentCallback: m_isLabel is FALSE"}));

    forget();
    parent("label=enable");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(parent("return=all"), "label=enable\nstatus=disable");
    EXPECT_EQ(parent("_events"), "<null>");
    EXPECT_EQ(parent("_commands"), "<null>");
}

TEST_F(ViewerTrack, EveryCallbackDescribesItsNotification) {
    start("rtr_main");
    press("1", "other", "x=y");
    revertive(99, 4, 5, "txt");
    parent("unknown=1");
    EXPECT_EQ(debugLines(),
              (texts{"viewerTrack::buttonCallback panel <1> id <other> command <x> value <y>",
                     "viewerTrack::revertiveCallback device 99 index 4 info 5 text <txt>",
                     "viewerTrack::parentCallback command <unknown> value <1>"}));
    EXPECT_TRUE(sent().empty());
}

TEST_F(ViewerTrack, MarkersInParentTextsAndInstanceNamesAreLoggedAsTheyCame) {
    std::string markers;
    for (int i = 0; i < 3000; ++i) markers += "%1";
    const std::string value(100000, 'v');
    start("rtr_main");
    parent(markers + "=" + value);
    EXPECT_EQ(debugLines(),
              texts{"viewerTrack::parentCallback command <" + markers + "> value <" + value + ">"});

    forget();
    parent("instance=" + markers);
    // Every line of the retarget carries the name once, as it came, and nothing more.
    ASSERT_FALSE(debugLines().empty());
    for (const std::string& line : debugLines()) {
        SCOPED_TRACE(line.substr(0, 80));
        EXPECT_LE(line.size(), 200 + 2 * markers.size());
    }
    EXPECT_EQ(debugLines().front(),
              "viewerTrack::parentCallback command <instance> value <" + markers + ">");
}

}  // namespace
