#include "components/router/crosspoint_button/crosspoint_button.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "testing/component_test.h"
#include "testing/loaded_component.h"
#include "testing/scripted_host.h"
#include "testing/test_system_folder.h"

namespace {

constexpr int kRouter = 12;      // rtr_main, an ordinary router
constexpr int kLockDevice = 30;  // rtr_main_lock
constexpr int kLattice = 14;     // rtr_lat, a lattice router

constexpr const char* kInstances =
    "<instances><instance id=\"rtr_main\" type=\"router\"/>"
    "<instance id=\"rtr_lat\" type=\"lattice\"/></instances>";
// Keep-last-source instances by destination: 8, 11 and lattice 3 exist, 9 does not resolve and 10
// is no device.
constexpr const char* kObjectSettings =
    "<object_settings>"
    "<object id=\"rtr_main\"><setting id=\"8\" value=\"rtr_keep\"/>"
    "<setting id=\"9\" value=\"rtr_nowhere\"/><setting id=\"10\" value=\"rtr_far\"/>"
    "<setting id=\"11\" value=\"rtr_edge\"/></object>"
    "<object id=\"rtr_lat\"><setting id=\"3\" value=\"rtr_keep\"/></object>"
    "</object_settings>";

// The crosspoints of the common takes: CAM 12 onto MON 5 of rtr_main, VT 3 back onto it, and the
// stereo pair from source 20 onto both legs of lattice destination 1.
const texts kCam12ToMon5 = {"RC 12 12 5 ',' 0"};
const texts kVt3ToMon5 = {"RC 12 3 5 ',' 0"};
const texts kStereo20ToDest1 = {"RC 14 20 1 ',' 0", "RC 14 21 2 ',' 0"};
// What selecting the button sends while its lock slot is clear, and what deselecting it sends.
const texts kSelectedUnlocked = {"TP 'statesheet=dest_selected' '1' 'btnDest'", "HN 'locked=0'"};
const std::string kDeselected = "TP 'statesheet=dest_deselected' '1' 'btnDest'";

// The commands of log that start with prefix, in order.
texts commandsStartingWith(const texts& log, const std::string& prefix) {
    texts found;
    for (const std::string& text : log) {
        if (text.rfind(prefix, 0) == 0) found.push_back(text);
    }
    return found;
}

void answerRouters(scripted_host& host) {
    host.answerInstance("rtr_main", "12 0");
    host.answerInstance("rtr_main_lock", "30 0");
    host.answerInstance("rtr_lat", "14 0");
    host.answerInstance("rtr_lat_lock", "31 0");
    host.answerInstance("rtr_keep", "40 0");
    host.answerInstance("rtr_far", "1000 0");
    host.answerInstance("rtr_edge", "999 0");
    host.answerName(kRouter, 1, 5, "MON 5");
    host.answerName(kRouter, 7, 5, "dst5");
    host.answerName(kRouter, 0, 3, "VT|3");
    host.answerName(kRouter, 2, 3, "VT 3 st");
    host.answerName(kRouter, 0, 12, "CAM|12");
}

// One destination button on a scripted host, with the routers' configuration in a system folder
// of its own.
class CrosspointButton : public component_test {
protected:
    CrosspointButton() : component_test(ORVO_CROSSPOINT_BUTTON) {
        folder.write("instances.xml", kInstances);
        folder.write("object_settings.xml", kObjectSettings);
        answerRouters(host);
        reload();
    }
    // The button goes while its configuration folder is still there.

    // A fresh button on the same host; forgets what it sent.
    void reload() {
        load();
        forgetSent();
    }
    // Sets the instance and destination, starts, and forgets what that sent.
    void startOn(const std::string& instance, int dest) {
        parent("instance=" + instance);
        parent("dest_index=" + std::to_string(dest));
        parent("start");
        forgetSent();
    }
    void selectDest(int dest) {
        parent("select=" + std::to_string(dest));
        forgetSent();
    }
    // The commands sent since the last sent() that start with prefix; forgets them all.
    texts sentStartingWith(const std::string& prefix) {
        return commandsStartingWith(sent(), prefix);
    }
    texts crosspoints() { return sentStartingWith("RC "); }

    test_system_folder folder;
};

// The typical take, driven as a parent panel drives a destination button and a take button: each
// child on its own host, the test passing each child's events on as the panel's wiring would.
TEST_F(CrosspointButton, MakesTheTypicalTakeWithATakeButton) {
    scripted_host takeHost;
    answerRouters(takeHost);
    loaded_component takeButton(ORVO_TAKE, &takeHost);
    startOn("rtr_main", 5);
    takeButton.parent("instance=rtr_main");
    takeButton.parent("lock_instance=rtr_main_lock");
    revertive(kRouter, 5, 3);
    EXPECT_EQ(host.property("1", "lblTally", "text"), "VT 3");
    forgetSent();

    // The operator presses the destination button; it only announces itself.
    press("1", "btnDest");
    ASSERT_EQ(sent(), texts{"HN 'selected.rtr_main=5'"});

    // The panel selects it and presets the take button with it and a source.
    EXPECT_EQ(parent("select.rtr_main=5"), "<null>");
    EXPECT_EQ(sent(), kSelectedUnlocked);
    takeButton.parent("dest=5");
    takeButton.parent("source=12");
    EXPECT_EQ(takeHost.property("1", "dest", "text"), "MON 5");
    EXPECT_EQ(takeHost.property("1", "source", "text"), "CAM 12");
    takeButton.revertive(kLockDevice, 5, 0, "0");
    EXPECT_EQ(takeHost.commands().end()[-2], "CE '1' 'take'");

    // The operator presses take; the panel passes the source on.
    takeHost.clearCommands();
    takeButton.button("1", "take", "released");
    ASSERT_EQ(takeHost.commands().front(), "HN 'take.5=12'");
    parent("take=12");
    EXPECT_EQ(sent(), kCam12ToMon5);

    // The router makes the crosspoint; its revertive becomes the tally.
    revertive(kRouter, 5, 12);
    EXPECT_EQ(sent(), (texts{"RN 12 0 12", "TP 'text=CAM 12' '1' 'lblTally'"}));

    // And undo puts back the source routed before the take.
    takeHost.clearCommands();
    takeButton.button("1", "undo", "released");
    ASSERT_EQ(takeHost.commands().front(), "HN 'undo=5'");
    parent("undo");
    EXPECT_EQ(sent(), kVt3ToMon5);
}

TEST_F(CrosspointButton, ShowsTheDefaultPanelWhenCreated) {
    unload();
    forgetSent();
    load();
    EXPECT_EQ(sent(), texts{"PS '1' 'default.orvo_ui'"});
}

TEST_F(CrosspointButton, StartResolvesShowsAndRegisters) {
    host.answerTextGet("1", "btnLock", "text", "text=Lock");
    parent("instance=rtr_main");
    parent("dest_index=5");
    forgetSent();
    forgetDebug();
    parent("start");
    EXPECT_EQ(sent(), (texts{"SD 'rtr_main'", "RN 12 1 5", "TP 'text=MON 5' '1' 'btnDest'",
                             "RR 12 5 5", "RP 12 5 5", "TG '1' 'btnLock' 'text'",
                             "SD 'rtr_main_lock'", "IR 30 5 5", "IP 30 5 5"}));
    EXPECT_EQ(debugLines(),
              (texts{"crosspoint_button::parentCallback command='start' value=''",
                     "crosspoint_button::start dest 5 has lock button",
                     "crosspoint_button::start dest=5 KeepLastSourceInstance= KeepFlag=false"}));
}

TEST_F(CrosspointButton, StartWithAnAliasOrUnknownDevicesStillShowsAndRegisters) {
    parent("instance=rtr_unknown");  // no device and no lock device
    parent("dest_index=5");
    parent("alias=Studio A");
    forgetSent();
    parent("tally_database=0");
    EXPECT_EQ(sent(),
              (texts{"SD 'rtr_unknown'", "RN 0 1 5", "TP 'text=Studio A' '1' 'btnDest'", "RR 0 5 5",
                     "RP 0 5 5", "TG '1' 'btnLock' 'text'", "SD 'rtr_unknown_lock'"}));
}

TEST_F(CrosspointButton, LatticeDestinationsOfStereoTypesRegisterBothLegs) {
    struct registration_case {
        int dest;
        const char* type;  // database 7 entry; null for none
        const char* range;
    };
    const registration_case cases[] = {
        {1, "1", "14 1 2"}, {3, "L", "14 3 4"}, {9, "7xx", "14 9 10"}, {11, "5", "14 11 12"},
        {5, "2", "14 5 5"}, {7, "R", "14 7 7"}, {13, "M", "14 13 13"}, {15, nullptr, "14 15 15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dest);
        if (c.type != nullptr) host.answerName(kLattice, 7, c.dest, c.type);
        reload();
        parent("instance=rtr_lat");
        parent("dest_index=" + std::to_string(c.dest));
        forgetSent();
        forgetDebug();
        parent("start");
        const std::string range = c.range;
        EXPECT_EQ(sentStartingWith("R"),
                  (texts{"RN 14 1 " + std::to_string(c.dest), "RN 14 7 " + std::to_string(c.dest),
                         "RR " + range, "RP " + range}));
        EXPECT_EQ(debugLines()[1], "crosspoint_button::start dest '" + std::to_string(c.dest) +
                                       "' is a Lattice dest of type '" + (c.type ? c.type : "") +
                                       "'");
    }
}

TEST_F(CrosspointButton, OrdinaryRoutersIgnoreTheDestinationType) {
    host.answerName(kRouter, 7, 5, "1");
    startOn("rtr_main", 5);
    selectDest(5);
    parent("take=12");
    EXPECT_EQ(sent(), kCam12ToMon5);
}

TEST_F(CrosspointButton, StereoDestinationsRouteBothLegsFromTheSourceType) {
    struct stereo_case {
        int dest;
        int source;
        texts expected;
    };
    host.answerName(kLattice, 7, 1, "1");
    host.answerName(kLattice, 7, 5, "2");
    host.answerName(kLattice, 6, 20, "1");
    host.answerName(kLattice, 6, 26, "L");
    host.answerName(kLattice, 6, 22, "M");
    const stereo_case cases[] = {
        {1, 20, kStereo20ToDest1},  // stereo source: pair onto pair
        {1, 26, {"RC 14 26 1 ',' 0", "RC 14 27 2 ',' 0"}},
        {1, 22, {"RC 14 22 1 ',' 0", "RC 14 22 2 ',' 0"}},  // mono source onto both legs
        {1, 30, {"RC 14 30 1 ',' 0", "RC 14 30 2 ',' 0"}},  // no type reads as mono
        {5, 20, {"RC 14 20 5 ',' 0"}},                      // mono destination: one leg
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dest) + " " + std::to_string(c.source));
        reload();
        startOn("rtr_lat", c.dest);
        selectDest(c.dest);
        parent("take=" + std::to_string(c.source));
        EXPECT_EQ(crosspoints(), c.expected);
    }
}

TEST_F(CrosspointButton, StereoTakeReadsAndLogsTheSourceType) {
    host.answerName(kLattice, 7, 1, "1");
    host.answerName(kLattice, 6, 20, "1");
    startOn("rtr_lat", 1);
    selectDest(1);
    forgetDebug();
    parent("take=20");
    EXPECT_EQ(sent(), (texts{"RN 14 6 20", kStereo20ToDest1[0], kStereo20ToDest1[1]}));
    EXPECT_EQ(debugLines(),
              (texts{"crosspoint_button::parentCallback command='take' value='20'",
                     "crosspoint_button::parentCallback route_source index='20' mode='NORMAL'",
                     "crosspoint_button::routeStereo srce '20' is of type '1'"}));
}

TEST_F(CrosspointButton, TheLastIndexHasNoRightLegToOverflowInto) {
    host.answerName(kLattice, 7, INT_MAX, "1");
    host.answerName(kLattice, 6, INT_MAX, "1");
    parent("instance=rtr_lat");
    parent("dest_index=2147483647");
    forgetSent();
    parent("start");
    EXPECT_EQ(sentStartingWith("RR "), texts{"RR 14 2147483647 2147483647"});
    selectDest(INT_MAX);
    parent("take=2147483647");
    EXPECT_EQ(crosspoints(),
              (texts{"RC 14 2147483647 2147483647 ',' 0", "RC 14 2147483647 2147483647 ',' 0"}));
}

TEST_F(CrosspointButton, StereoTallyShowsPairsMonoAndMixedLegs) {
    struct tally_case {
        int left;
        int right;
        const char* tally;
    };
    host.answerName(kLattice, 7, 1, "1");
    host.answerName(kLattice, 6, 20, "1");
    host.answerName(kLattice, 6, 22, "M");
    host.answerName(kLattice, 6, 24, "x");
    host.answerName(kLattice, 0, 20, "A STEREO");
    host.answerName(kLattice, 2, 20, "A L");
    host.answerName(kLattice, 2, 22, "MIC");
    host.answerName(kLattice, 2, 24, "MIX");
    const tally_case cases[] = {
        {20, 21, "A STEREO"},  // a stereo source routed as its pair
        {22, 22, "MIC"},       // one mono source on both legs
        {24, 24, "MIX|MIX"},   // one other source on both legs
        {20, 20, "A L|A L"},   // a stereo source's left leg on both
        {20, 22, "A L|MIC"},   // two different sources
    };
    startOn("rtr_lat", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + "|" + std::to_string(c.right));
        revertive(kLattice, 1, c.left);
        revertive(kLattice, 2, c.right);
        EXPECT_EQ(host.property("1", "lblTally", "text"), c.tally);
    }
}

TEST_F(CrosspointButton, MonoLatticeTallyTellsMonoFromMixedSources) {
    host.answerName(kLattice, 7, 5, "2");
    host.answerName(kLattice, 6, 22, "M");
    host.answerName(kLattice, 6, 26, "L");
    host.answerName(kLattice, 2, 22, "MIC");
    host.answerName(kLattice, 2, 26, "B|L");
    startOn("rtr_lat", 5);
    revertive(kLattice, 5, 22);
    EXPECT_EQ(sent(), (texts{"RN 14 6 22", "RN 14 2 22", "TP 'text=MIC' '1' 'lblTally'",
                             "TP 'statesheet=tally_audio_normal' '1' 'lblTally'"}));
    revertive(kLattice, 5, 26);
    EXPECT_EQ(host.property("1", "lblTally", "text"), "B L");
    EXPECT_EQ(host.property("1", "lblTally", "statesheet"), "tally_audio_mixed");

    forgetSent();  // any index of the router refreshes the tally
    revertive(kLattice, 40, 22);
    EXPECT_EQ(sent().front(), "RN 14 6 26");
}

TEST_F(CrosspointButton, TallyJoinsTheTallyDatabases) {
    struct tally_case {
        const char* databases;
        const char* tally;
    };
    const tally_case cases[] = {
        {"0", "VT 3"},
        {"0,2", "VT 3 - VT 3 st"},
        {"2,9", "VT 3 st - "},  // an entry without a name still takes its place
        {"", ""},
    };
    startOn("rtr_main", 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.databases);
        parent(std::string("tally_database=") + c.databases);
        revertive(kRouter, 5, 3);
        EXPECT_EQ(host.property("1", "lblTally", "text"), c.tally);
    }
    forgetSent();
    revertive(kRouter, 6, 12);   // another destination
    revertive(kLattice, 5, 12);  // another device
    EXPECT_TRUE(sentStartingWith("TP").empty());
}

TEST_F(CrosspointButton, RenamesRefreshTheNameAndTheTally) {
    startOn("rtr_main", 5);
    revertive(kRouter, 5, 3);
    forgetSent();
    host.answerName(kRouter, 0, 3, "VT NEW");
    database(kRouter, 0, 3, "VT NEW");
    database(kRouter, 0, 4, "OTHER");  // not the tally source
    database(kRouter, 1, 6, "OTHER");  // not this destination
    database(kLattice, 1, 5, "OTHER");
    database(kRouter, 1, 5, "MON 5");
    EXPECT_EQ(sent(), (texts{"RN 12 0 3", "TP 'text=VT NEW' '1' 'lblTally'", "RN 12 1 5",
                             "TP 'text=MON 5' '1' 'btnDest'", "RN 12 7 5", "HN 'instance=dst5'"}));

    parent("alias=Studio");
    forgetSent();
    database(kRouter, 1, 5, "MON 5");
    EXPECT_EQ(sent()[1], "TP 'text=Studio' '1' 'btnDest'");
}

TEST_F(CrosspointButton, LatticeRenamesOfEitherTallyLegRefreshTheTally) {
    host.answerName(kLattice, 7, 5, "2");
    startOn("rtr_lat", 5);
    revertive(kLattice, 5, 22);
    for (const int index : {22, 23}) {
        SCOPED_TRACE(index);
        forgetSent();
        database(kLattice, 2, index, "NEW");
        EXPECT_EQ(sent().front(), "RN 14 6 22");
    }
    database(kLattice, 0, 24, "NEW");
    EXPECT_TRUE(sent().empty());
}

TEST_F(CrosspointButton, LockSlotLightsTheLedAndIsReportedWhileSelected) {
    struct lock_case {
        const char* slot;
        texts expected;
    };
    const texts locked = {"TP 'led=true' '1' 'btnDest'", "TP 'colour.led=red' '1' 'btnDest'",
                          "HN 'locked=1'"};
    const texts unlocked = {"TP 'led=false' '1' 'btnDest'", "HN 'locked=0'"};
    const lock_case cases[] = {
        {"1", locked},  {"0", unlocked}, {" 0", locked},  // blanks make it differ from "0"
        {"", unlocked}, {"x", locked},   {"  ", unlocked},
    };
    startOn("rtr_main", 5);
    selectDest(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.slot + "'");
        forgetSent();
        revertive(kLockDevice, 5, 0, c.slot);
        EXPECT_EQ(sent(), c.expected);
    }
    revertive(kLockDevice, 6, 0, "1");  // another destination's slot
    EXPECT_TRUE(sent().empty());
}

TEST_F(CrosspointButton, LockButtonShowsTheLockAndTogglesTheSlot) {
    host.answerTextGet("1", "btnLock", "text", "text=Lock");
    startOn("rtr_main", 5);
    revertive(kLockDevice, 5, 0, "1");
    press("1", "btnLock");
    revertive(kLockDevice, 5, 0, "0");
    press("1", "btnLock");
    EXPECT_EQ(sent(), (texts{"TP 'statesheet=dest_locked' '1' 'btnLock'", "IW 30 '0' 5 0",
                             "TP 'statesheet=dest_unlocked' '1' 'btnLock'", "IW 30 '1' 5 0"}));

    // Selecting reports the lock state as it is.
    revertive(kLockDevice, 5, 0, "1");
    forgetSent();
    parent("select=5");
    EXPECT_EQ(sent().back(), "HN 'locked=1'");
}

TEST_F(CrosspointButton, SetLockWritesTheSlot) {
    struct set_lock_case {
        const char* text;
        const char* expected;
    };
    const set_lock_case cases[] = {
        {"set_lock=1", "IW 30 '1' 5 0"},
        {"set_lock=0", "IW 30 '0' 5 0"},
        {"set_lock=yes", "IW 30 '0' 5 0"},
        {"set_lock=2", "IW 30 '0' 5 0"},
    };
    startOn("rtr_main", 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        forgetSent();
        parent(c.text);
        EXPECT_EQ(sent(), texts{c.expected});
    }
}

TEST_F(CrosspointButton, LockBlocksTakesButNotUndo) {
    startOn("rtr_main", 5);
    selectDest(5);
    revertive(kRouter, 5, 3);
    parent("take=12");
    revertive(kRouter, 5, 12);
    revertive(kLockDevice, 5, 0, "1");
    forgetSent();
    forgetDebug();
    parent("take=7");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(debugLines().back(),  // logged before the lock is looked at
              "crosspoint_button::parentCallback route_source index='7' mode='NORMAL'");
    parent("default_source=7");
    parent("route_default");
    EXPECT_TRUE(sent().empty());
    parent("undo");
    EXPECT_EQ(sent(), kVt3ToMon5);
}

TEST_F(CrosspointButton, TakesNeedTheSelectionAFittingQualifierAndASource) {
    struct take_case {
        texts before;
        const char* text;
        texts expected;
    };
    const take_case cases[] = {
        {{"select=5"}, "take=12", kCam12ToMon5},
        {{"select=5"}, "take.rtr_main=12", kCam12ToMon5},
        {{"select=5"}, "take.rtr_other=12", {}},
        {{"select=5"}, "take=0", {}},
        {{"select=5"}, "take=-3", {}},
        {{"select=5"}, "take=CAM", {}},
        {{}, "take=12", {}},
        {{"select=5", "select=6"}, "take=12", {}},
        {{"select=5", "deselect"}, "take=12", {}},
        {{"select=5", "select.rtr_other=5"}, "take=12", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + (c.before.empty() ? std::string() : " after " + c.before.back()));
        reload();
        startOn("rtr_main", 5);
        for (const std::string& step : c.before) parent(step);
        forgetSent();
        parent(c.text);
        EXPECT_EQ(sent(), c.expected);
    }
}

TEST_F(CrosspointButton, UndoRoutesTheSourceBeforeTheLastTake) {
    startOn("rtr_main", 5);
    selectDest(5);
    parent("undo");  // nothing taken yet
    EXPECT_TRUE(sent().empty());

    revertive(kRouter, 5, 3);
    parent("take=12");
    revertive(kRouter, 5, 12);
    parent("take=0");  // ignored, so the undo source stays
    forgetSent();
    parent("undo");
    EXPECT_EQ(sent(), kVt3ToMon5);
    parent("undo");  // the undo source does not change
    EXPECT_EQ(sent(), kVt3ToMon5);

    parent("select=6");
    forgetSent();
    parent("undo");
    EXPECT_TRUE(sent().empty());
}

TEST_F(CrosspointButton, StereoUndoRestoresBothLegs) {
    host.answerName(kLattice, 7, 1, "1");
    host.answerName(kLattice, 6, 22, "M");
    startOn("rtr_lat", 1);
    selectDest(1);
    revertive(kLattice, 1, 20);
    revertive(kLattice, 2, 21);
    parent("take=22");
    revertive(kLattice, 1, 22);
    revertive(kLattice, 2, 22);
    forgetSent();
    parent("undo");
    EXPECT_EQ(sent(), kStereo20ToDest1);
}

TEST_F(CrosspointButton, KeepLastSourceStoresEveryTakenSource) {
    struct keep_case {
        const char* instance;
        int dest;
        const char* keepInstance;
        bool keeps;
        texts expected;
    };
    host.answerName(kLattice, 7, 3, "L");
    const keep_case cases[] = {
        {"rtr_main", 8, "rtr_keep", true, {"RM 12 3 8 '12' 0", "RC 12 12 8 ',' 0"}},
        {"rtr_main", 11, "rtr_edge", true, {"RM 12 3 11 '12' 0", "RC 12 12 11 ',' 0"}},
        {"rtr_main", 9, "rtr_nowhere", false, {"RC 12 12 9 ',' 0"}},  // resolves to no device
        {"rtr_main", 10, "rtr_far", false, {"RC 12 12 10 ',' 0"}},    // beyond device 999
        {"rtr_main", 5, "", false, kCam12ToMon5},
        {"rtr_lat",
         3,
         "rtr_keep",
         true,
         {"RM 14 3 3 '12' 0", "RC 14 12 3 ',' 0", "RC 14 12 4 ',' 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.instance) + " " + std::to_string(c.dest));
        reload();
        forgetDebug();
        startOn(c.instance, c.dest);
        EXPECT_EQ(debugLines().back(), "crosspoint_button::start dest=" + std::to_string(c.dest) +
                                           " KeepLastSourceInstance=" + c.keepInstance +
                                           " KeepFlag=" + (c.keeps ? "true" : "false"));
        selectDest(c.dest);
        forgetDebug();
        parent("take=12");
        const texts commands = sent();
        texts routing = commandsStartingWith(commands, "RM ");
        for (const std::string& text : commandsStartingWith(commands, "RC ")) {
            routing.push_back(text);
        }
        EXPECT_EQ(routing, c.expected);
        if (c.keeps) {
            EXPECT_EQ(debugLines()[2], c.expected[0] + "\n");  // RM is also logged
        }
    }
}

TEST_F(CrosspointButton, RouteDefaultNeedsNoSelection) {
    startOn("rtr_main", 5);
    parent("route_default");  // no default source yet
    EXPECT_TRUE(sent().empty());
    parent("default_source=7");
    forgetDebug();
    parent("route_default");
    EXPECT_EQ(sent(), texts{"RC 12 7 5 ',' 0"});
    EXPECT_EQ(debugLines().back(),
              "crosspoint_button::parentCallback route_default index='7' mode='NORMAL'");
}

TEST_F(CrosspointButton, SelectionFollowsThePanelsSelectCommands) {
    struct selection_case {
        const char* text;
        const char* answer;
        texts expected;
    };
    const selection_case cases[] = {
        {"select=5", "<null>", kSelectedUnlocked},
        {"select=5", "<null>", {}},
        {"select=6", "<null>", {kDeselected}},
        {"select=6", "<null>", {}},
        {"select.rtr_main=5", "<null>", kSelectedUnlocked},
        {"select.rtr_other=5", "0", {kDeselected}},
        {"select.rtr_other=5", "0", {}},
        {"select_with_instance=rtr_main,5", "<null>", kSelectedUnlocked},
        {"select_with_instance=rtr_other,5", "<null>", {kDeselected}},
        {"select_with_instance=rtr_main,6", "<null>", {}},
        {"select_with_instance=rtr_main,5", "<null>", kSelectedUnlocked},
        {"deselect", "<null>", {kDeselected}},
        {"deselect", "<null>", {kDeselected}},  // always sent
    };
    startOn("rtr_main", 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        forgetSent();
        EXPECT_EQ(parent(c.text), c.answer);
        EXPECT_EQ(sent(), c.expected);
    }
}

TEST_F(CrosspointButton, PressesAnnounceTheDestinationOnlyOnPanelOne) {
    startOn("rtr_main", 5);
    forgetDebug();
    press("1", "btnDest");
    press("2", "btnDest");
    press("1", "other");
    EXPECT_EQ(sent(), texts{"HN 'selected.rtr_main=5'"});
    EXPECT_EQ(debugLines(), texts{"crosspoint_button::buttonCallback btnDest Released"});
}

TEST_F(CrosspointButton, ParametersAreLoggedAndTakenAsGiven) {
    struct parameter_case {
        const char* text;
        const char* command;
        const char* value;
        const char* log;  // the line after the parentCallback line; null for none
        texts expected;
    };
    const parameter_case cases[] = {
        {"instance=rtr_main",
         "instance",
         "rtr_main",
         "crosspoint_button::parentCallback instance=rtr_main",
         {}},
        {"dest_database=3",
         "dest_database",
         "3",
         "crosspoint_button::parentCallback dest_database=3",
         {}},
        {"dest_instance_database=4",
         "dest_instance_database",
         "4",
         "crosspoint_button::parentCallback dest_instance_database=4",
         {}},
        {"dest_index=5",
         "dest_index",
         "5",
         "crosspoint_button::parentCallback dest_index=5",
         {"ET 2 100"}},
        {"default_source=7",
         "default_source",
         "7",
         "crosspoint_button::parentCallback source_index=7",
         {}},
        {"alias=Studio A",
         "alias",
         "Studio A",
         "crosspoint_button::parentCallback alias=Studio A",
         {}},
        {"initially_selected=TRUE", "initially_selected", "TRUE", nullptr, {"ET 1 50"}},
        {"initially_selected=no", "initially_selected", "no", nullptr, {}},
        {"disable", "disable", "", nullptr, {"CD '1' 'btnDest'", "CD '1' 'btnLock'"}},
        {"disable", "disable", "", nullptr, {}},
        {"enable", "enable", "", nullptr, {"CE '1' 'btnDest'", "CE '1' 'btnLock'"}},
        {"enable", "enable", "", nullptr, {}},
        {"unknown.x=1", "unknown", "1", nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        forgetSent();
        forgetDebug();
        EXPECT_EQ(parent(c.text), "<null>");
        EXPECT_EQ(sent(), c.expected);
        texts lines = {std::string("crosspoint_button::parentCallback command='") + c.command +
                       "' value='" + c.value + "'"};
        if (c.log != nullptr) lines.push_back(c.log);
        EXPECT_EQ(debugLines(), lines);
    }
}

TEST_F(CrosspointButton, AnswersSettingsEventsAndCommands) {
    for (const char* text :
         {"instance=rtr_main", "dest_index=5", "dest_database=3", "default_source=7",
          "alias=Studio", "tally_database=0,2", "initially_selected=true"}) {
        parent(text);
    }
    struct answer_case {
        const char* text;
        const char* answer;
    };
    const answer_case cases[] = {
        {"return=all",
         "dest_index=5\ndest_database=3\ndest_instance_database=7\npanel=default\n"
         "default_source=7\nalias=Studio\ntally_database=0,2\ninitially_selected=true\n"},
        {"return=getSettings", "getSettings=instance=rtr_main,dest_index=5"},
        {"return=other", "<null>"},
        {"_events",
         "selected.<instance>=<dest_index>\ndest_index=<dest_index>\n"
         "instance=<instance>"},
        {"_commands", "disable\nenable\ntake=<source_index>\nselect.<instance>=<dest_index>\nundo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parent(c.text), c.answer);
    }
}

TEST_F(CrosspointButton, TimersAnnounceTheDestinationAndTheInitialSelectionOnce) {
    startOn("rtr_main", 5);
    timer(2);
    timer(1);
    timer(3);
    EXPECT_EQ(sent(), (texts{"ET 2", "HN 'dest_index=5'", "RN 12 7 5", "HN 'instance=dst5'", "ET 1",
                             "HN 'selected.rtr_main=5'"}));
}

TEST_F(CrosspointButton, PanelChangeShowsTheNewPanelAndWhereTheButtonPoints) {
    startOn("rtr_main", 5);
    forgetDebug();
    parent("panel=studio");
    EXPECT_EQ(sent(), (texts{"PD '1'", "PS '1' 'studio.orvo_ui'", "SD 'rtr_main'", "RN 12 1 5",
                             "TP 'text=MON 5|Dest 5|On rtr_main' '1' 'btnDest'"}));
    EXPECT_EQ(debugLines().back(), "crosspoint_button::parentCallback panel=studio");

    parent("panel=");
    EXPECT_EQ(sent()[1], "PS '1' 'default.orvo_ui'");
}

TEST_F(CrosspointButton, AParentTextFullOfMarkersIsLoggedAsItCame) {
    std::string markers;
    for (int i = 0; i < 3000; ++i) markers += "%1";
    const std::string value(100000, 'v');
    forgetDebug();
    parent(markers + "=" + value);
    EXPECT_EQ(debugLines(), texts{"crosspoint_button::parentCallback command='" + markers +
                                  "' value='" + value + "'"});
}

}  // namespace
