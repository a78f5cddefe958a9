#include "components/router/matrixPanel/matrixPanel.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testing/component_test.h"
#include "testing/scoped_env.h"
#include "testing/test_system_folder.h"

namespace {

constexpr const char* kInstances = R"(<instances>
  <instance id="rtr_main" type="router_nexus" alt_id="MAIN"/>
  <instance id="rtr_b" type="router" alt_id="B"/>
  <instance id="rtr_c" type="router" alt_id="C"/>
  <instance id="rtr_d" type="router" alt_id="D"/>
</instances>
)";

constexpr const char* kRenameOptions = "matrixPanel_Rename_Options_rtr_main,rtr_b";

// Router 12 (lock device 40) has four sources and three destinations; router 13 has no lock.
struct name_entry {
    int database;
    int index;
    const char* name;
};
constexpr name_entry kNames[] = {
    {0, 1, "CAM 1"},  {0, 2, "N_U_SPARE"}, {0, 3, "VTR|A"},  {0, 4, "GFX"},     {1, 1, "MON 1"},
    {1, 2, "O'B"},    {1, 3, "N_U_X"},     {2, 3, "Tape|A"}, {4, 3, "VT!!!01"}, {3, 1, "Mon|One"},
    {5, 1, "MONHW1"}, {2, 4, "Graphics"},  {4, 4, "GFX-HW"},
};

texts joined(std::initializer_list<texts> parts) {
    texts all;
    for (const texts& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The source list of router 12 filled again, unused N_U_SPARE left out, and the source cleared.
const texts kSourcesFilled = {
    "TP 'sort=false' '1' 'sources'",
    "TP 'clear' '1' 'sources'",
    "TP 'text=' '1' 'sourceNo'",
    "TP 'source=0' '1' 'pti'",
    "TP 'text=' '1' 'takeSource'",
    "RN 12 0 1",
    "TP 'add=0001 CAM 1' '1' 'sources'",
    "RN 12 0 2",
    "RN 12 0 3",
    "TP 'add=0003 VTR|A' '1' 'sources'",
    "RN 12 0 4",
    "TP 'add=0004 GFX' '1' 'sources'",
    "TP 'sort=false' '1' 'sources'",
};
// The destination list of router 12 filled again, unused N_U_X left out.
const texts kDestsFilled = {
    "TP 'sort=false' '1' 'dests'",
    "TP 'clear' '1' 'dests'",
    "RN 12 1 1",
    "TP 'add=0001 MON 1' '1' 'dests'",
    "RN 12 1 2",
    "TP 'add=0002 O`B' '1' 'dests'",
    "RN 12 1 3",
    "TP 'sort=false' '1' 'dests'",
};
// Source 3 (VTR|A) shown as the picked source, after its name.
const texts kSource3Shown = {"TP 'text=3' '1' 'sourceNo'",
                             "TP 'source=3' '1' 'pti'",
                             "RN 12 4 3",
                             "RN 12 2 3",
                             "TP 'text=VT 01 - Tape A' '1' 'source_details'",
                             "CE '1' 'renameSource'"};
// No source shown, after its name.
const texts kNoSourceShown = {"TP 'text=' '1' 'sourceNo'", "TP 'source=0' '1' 'pti'",
                              "TP 'text=' '1' 'source_details'", "CD '1' 'renameSource'"};
// Undo routes CAM 1 back onto MON 1 and hides itself.
const texts kUndoToCam1 = {"RC 12 1 1 ',' 0", "CH '1' 'btnUndo'"};

// The rename dialog reading the names of source 3, or of destination 1: button, soft and hardware.
const texts kSource3NamesRead = {"RN 12 0 3", "RN 12 2 3", "RN 12 4 3"};
const texts kDest1NamesRead = {"RN 12 1 1", "RN 12 3 1", "RN 12 5 1"};
// The rename dialog's soft name field shown, and its third field as the hardware name of source 3.
const texts kSoftNameShown = {"CS '4' 'btnSoftName'", "CS '4' 'preview_soft_name'"};
const texts kHardwareNameField = {"CS '4' 'btnHardwareName'",
                                  "TP 'text=Hardware Name' '4' 'btnHardwareName'",
                                  "CH '4' 'preview_details'",
                                  "CS '4' 'preview_hardware_name'",
                                  "TP 'text=VT!!!01' '4' 'hidden_hardware_name'",
                                  "TP 'text=VT!!!|01' '4' 'preview_hardware_name'"};
// Saving reads the edited texts of the three fields; leaving goes back to the main panel.
const texts kEditsRead = {"TG '4' 'preview_button_name' 'text'",
                          "TG '4' 'preview_soft_name' 'text'",
                          "TG '4' 'hidden_hardware_name' 'text'"};
const texts kBackToMain = {"PD '4'", "PS '1' 'main.orvo_ui'"};
// Saving source 3 selects it again in the source list on the way back.
const texts kSource3SavedBack =
    joined({{"TP 'selected.text.begins=0003' '1' 'sources'"}, kBackToMain});

// The XY panel on a scripted host, with the routers above in its configuration folder.
class MatrixPanel : public component_test {
protected:
    MatrixPanel() : component_test(ORVO_MATRIXPANEL) {
        folder.write("instances.xml", kInstances);
        folder.write("dev_012.ini", "[Database]\nDatabaseSize_0=4\nDatabaseSize_1=3\n");
        folder.write("dev_013.ini", "[Database]\nDatabaseSize_0=1\nDatabaseSize_1=1\n");
        host.answerInstance("rtr_main", "12 0");
        host.answerInstance("rtr_main_lock", "40 0");
        host.answerInstance("rtr_b", "13 0");
        for (const auto& entry : kNames) {
            host.answerName(12, entry.database, entry.index, entry.name);
        }
        host.answerName(13, 0, 1, "B SRC");
        host.answerName(13, 1, 1, "B DST");
        host.answerIndex(12, 0, "GFX", 4);
        host.answerIndex(12, 1, "MON 1", 1);
        host.answerIndex(12, 1, "O`B", 2);
        load();
    }
    // The panel goes while its configuration folder is still there.

    void writeRenameOptions(const std::string& settings) {
        folder.write("object_settings.xml", std::string("<objects><object id=\"") + kRenameOptions +
                                                "\">" + settings + "</object></objects>");
    }

    // Sends router_list and forgets what it sent.
    void listRouters(const std::string& routers = "rtr_main,rtr_b") {
        parent("router_list=" + routers);
        forgetSent();
    }
    // An event of control id on the main panel (1).
    void pressMain(const std::string& id, const std::string& event = "pressed") {
        press("1", id, event);
    }
    void pickSource(const std::string& item) { pressMain("sources", "selection=" + item); }
    void pickDest(const std::string& item) { pressMain("dests", "selection=" + item); }

    test_system_folder folder;
};

TEST_F(MatrixPanel, ShowsItsPanelWithUndoHidden) {
    EXPECT_EQ(sent(), (texts{"PS '1' 'main.orvo_ui'", "CH '1' 'btnUndo'"}));
}

TEST_F(MatrixPanel, RouterListSetsUpTheButtonsAndLoadsTheFirstRouter) {
    forgetSent();
    EXPECT_EQ(parent("router_list=rtr_main,rtr_b"), "<null>");
    EXPECT_EQ(
        sent(),
        joined({{"TP 'text=MAIN' '1' 'router_1'", "CE '1' 'router_1'", "TP 'text=B' '1' 'router_2'",
                 "CE '1' 'router_2'", "CD '1' 'router_3'",
                 "TP 'statesheet=enum_selected' '1' 'router_1'", "TP 'text=Take' '1' 'Take'",
                 "CS '1' 'btnToggleUnused'", "TP 'text=Show|Unused Ports' '1' 'btnToggleUnused'",
                 "SD 'rtr_main'", "TP 'text=' '1' 'sourceNo'", "TP 'source=0' '1' 'pti'",
                 "TP 'text=' '1' 'destNo'", "TP 'text=' '1' 'takeSource'",
                 "TP 'text=' '1' 'takeDest'", "TP 'text=' '1' 'lastSource'",
                 "CD '1' 'renameSource'", "CD '1' 'renameDest'", "CD '1' 'btnUnlock'"},
                kSourcesFilled,
                {"TP 'text=' '1' 'destNo'", "TP 'text=' '1' 'takeDest'"},
                kDestsFilled,
                {"RR 12 4096 4096", "SD 'rtr_main_lock'"}}));
}

TEST_F(MatrixPanel, RouterButtonsFollowTheLengthOfTheList) {
    struct button_case {
        const char* routers;
        texts buttons;
    };
    const button_case cases[] = {
        {"rtr_b", {"CE '1' 'router_1'", "CD '1' 'router_2'", "CD '1' 'router_3'"}},
        {"rtr_b,rtr_c,rtr_d", {"CE '1' 'router_1'", "CE '1' 'router_2'", "CE '1' 'router_3'"}},
        {"rtr_b,rtr_c,rtr_d,rtr_main",
         {"CE '1' 'router_1'", "CE '1' 'router_2'", "CE '1' 'router_3'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.routers);
        forgetSent();
        parent(std::string("router_list=") + c.routers);
        texts buttons;
        for (const auto& command : sent()) {
            if (command.starts_with("C") && command.find("'router_") != std::string::npos) {
                buttons.push_back(command);
            }
        }
        EXPECT_EQ(buttons, c.buttons);
    }
}

TEST_F(MatrixPanel, ChoosingAnotherRouterReleasesTheOldOne) {
    listRouters();
    pressMain("router_2");
    const texts commands = sent();
    ASSERT_GE(commands.size(), 5u);
    EXPECT_EQ(texts(commands.begin(), commands.begin() + 5),
              (texts{"TP 'statesheet=enum_deselected' '1' 'router_1'",
                     "TP 'statesheet=enum_selected' '1' 'router_2'", "TP 'text=Take' '1' 'Take'",
                     "SD 'rtr_b'", "RU 12"}));
    EXPECT_EQ(texts(commands.end() - 2, commands.end()),
              (texts{"RR 13 4096 4096", "SD 'rtr_b_lock'"}));
    // Not a nexus router, so the unused-port toggle is left alone.
    for (const auto& command : commands)
        EXPECT_EQ(command.find("btnToggleUnused"), std::string::npos);
}

TEST_F(MatrixPanel, RouterButtonsBeyondTheListDoNothing) {
    listRouters("rtr_b");
    for (const char* id : {"router_2", "router_3", "router_0", "router_x"}) {
        SCOPED_TRACE(id);
        pressMain(id);
        EXPECT_EQ(sent(), texts{});
    }
}

TEST_F(MatrixPanel, InstanceLoadsARouterByPositionWithoutTouchingTheButtons) {
    listRouters();
    EXPECT_EQ(parent("instance=1"), "<null>");
    const texts commands = sent();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), "SD 'rtr_b'");
    EXPECT_EQ(commands.back(), "SD 'rtr_b_lock'");
    for (const auto& command : commands) {
        EXPECT_EQ(command.find("'router_"), std::string::npos) << command;
    }
}

TEST_F(MatrixPanel, InstanceOutsideTheRouterListWritesOneDebugLine) {
    struct instance_case {
        const char* routers;  // null: no router_list yet
        const char* text;
        const char* line;
    };
    const instance_case cases[] = {
        {nullptr, "instance=0",
         "matrixPanel::parentCallback instance=0 is not a position in the router list"},
        {"rtr_main,rtr_b", "instance=2",
         "matrixPanel::parentCallback instance=2 is not a position in the router list"},
        {"rtr_main,rtr_b", "instance=-1",
         "matrixPanel::parentCallback instance=-1 is not a position in the router list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.routers != nullptr) listRouters(c.routers);
        forgetSent();
        forgetDebug();
        EXPECT_EQ(parent(c.text), "<null>");
        EXPECT_EQ(sent(), texts{});
        EXPECT_EQ(debugLines(), texts{c.line});
    }
}

TEST_F(MatrixPanel, AnswersReturnAllWithItsRouterList) {
    listRouters();
    struct answer_case {
        const char* text;
        const char* answer;
    };
    const answer_case cases[] = {
        {"return=all", "router_list=rtr_main,rtr_b\n"},
        {"return=router_list", "<null>"},
        {"_events", "<null>"},
        {"_commands", "<null>"},
        {"router_list=", "<null>"},  // an empty list changes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parent(c.text), c.answer);
    }
    EXPECT_EQ(sent(), texts{});
}

// The items of list added since the last call.
texts addedItems(const texts& commands, const std::string& list) {
    texts items;
    const std::string prefix = "TP 'add=";
    const std::string suffix = "' '1' '" + list + "'";
    for (const auto& command : commands) {
        if (command.starts_with(prefix) && command.ends_with(suffix)) {
            items.push_back(
                command.substr(prefix.size(), command.size() - prefix.size() - suffix.size()));
        }
    }
    return items;
}

TEST_F(MatrixPanel, ListsHideUnusedPortsUntilShownAndKeepDatabaseNumbering) {
    listRouters();
    pressMain("btnToggleUnused");
    const texts shown = sent();
    EXPECT_EQ(shown.front(), "TP 'text=Hide|Unused Ports' '1' 'btnToggleUnused'");
    EXPECT_EQ(addedItems(shown, "sources"),
              (texts{"0001 CAM 1", "0002 N_U_SPARE", "0003 VTR|A", "0004 GFX"}));
    EXPECT_EQ(addedItems(shown, "dests"), (texts{"0001 MON 1", "0002 O`B", "0003 N_U_X"}));

    pressMain("btnToggleUnused");
    const texts hidden = sent();
    EXPECT_EQ(texts(hidden.begin(), hidden.begin() + 4),
              (texts{"TP 'text=Show|Unused Ports' '1' 'btnToggleUnused'", "CD '1' 'renameSource'",
                     "CD '1' 'renameDest'", "CD '1' 'btnUnlock'"}));
    EXPECT_EQ(addedItems(hidden, "sources"), (texts{"0001 CAM 1", "0003 VTR|A", "0004 GFX"}));
    EXPECT_EQ(addedItems(hidden, "dests"), (texts{"0001 MON 1", "0002 O`B"}));
}

TEST_F(MatrixPanel, SortTogglesSwitchItemsAndJumpKeys) {
    struct sort_case {
        const char* toggle;
        const char* list;
        const char* jumpKey;
        texts alphaItems;
    };
    const sort_case cases[] = {
        {"sortSource", "sources", "sourceJump_", {"CAM 1", "VTR|A", "GFX"}},
        {"sortDest", "dests", "destJump_", {"MON 1", "O`B"}},
    };
    const char* groups[] = {"AB", "CD", "EFG", "HIJ", "KL", "MN", "OP", "QR", "ST", "UV", "WXYZ"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toggle);
        listRouters();
        pressMain(c.toggle);
        texts commands = sent();
        texts expectedStart{std::string("TP 'text=NUMERIC|SORT' '1' '") + c.toggle + "'"};
        for (int key = 1; key <= 11; ++key) {
            expectedStart.push_back(std::string("TP 'text=") + groups[key - 1] + "' '1' '" +
                                    c.jumpKey + std::to_string(key) + "'");
        }
        ASSERT_GT(commands.size(), expectedStart.size());
        EXPECT_EQ(texts(commands.begin(), commands.begin() + 12), expectedStart);
        EXPECT_EQ(addedItems(commands, c.list), c.alphaItems);
        EXPECT_EQ(commands.back(), std::string("TP 'sort=true' '1' '") + c.list + "'");

        pressMain(c.toggle);
        commands = sent();
        expectedStart = {std::string("TP 'text=ALPHA|SORT' '1' '") + c.toggle + "'"};
        for (int key = 1; key <= 11; ++key) {
            expectedStart.push_back("TP 'text=' '1' '" + std::string(c.jumpKey) +
                                    std::to_string(key) + "'");
        }
        EXPECT_EQ(texts(commands.begin(), commands.begin() + 12), expectedStart);
        EXPECT_EQ(commands.back(), std::string("TP 'sort=false' '1' '") + c.list + "'");
    }
}

TEST_F(MatrixPanel, JumpKeysTryEachLetterUntilTheListSelectsOne) {
    struct jump_case {
        const char* selectedIndex;  // what the list answers after each try
        texts expected;
    };
    const jump_case cases[] = {
        {"selectedindex=-1",
         {"TG '1' 'sourceJump_3' 'text'", "TP 'selected.text.begins=E' '1' 'sources'",
          "TG '1' 'sources' 'selectedindex'", "TP 'selected.text.begins=F' '1' 'sources'",
          "TG '1' 'sources' 'selectedindex'", "TP 'selected.text.begins=G' '1' 'sources'",
          "TG '1' 'sources' 'selectedindex'"}},
        {"selectedindex=0",
         {"TG '1' 'sourceJump_3' 'text'", "TP 'selected.text.begins=E' '1' 'sources'",
          "TG '1' 'sources' 'selectedindex'"}},
    };
    listRouters();
    pressMain("sourceJump_3");
    EXPECT_EQ(sent(), texts{});  // sorted by number, the keys do nothing
    pressMain("sortSource");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selectedIndex);
        host.answerTextGet("1", "sources", "selectedindex", c.selectedIndex);
        forgetSent();
        pressMain("sourceJump_3");
        EXPECT_EQ(sent(), c.expected);
    }
    pressMain("destJump_3");
    EXPECT_EQ(sent(), texts{});
}

TEST_F(MatrixPanel, PickingASourceShowsItsNumberAndDetails) {
    listRouters();
    pickSource("0003 VTR|A");
    EXPECT_EQ(sent(),
              joined({{"CH '1' 'btnUndo'", "TP 'text=VTR|A' '1' 'takeSource'"}, kSource3Shown}));
}

TEST_F(MatrixPanel, PickingASourceByNameLooksUpItsIndex) {
    listRouters();
    pressMain("sortSource");
    forgetSent();
    pickSource("GFX");
    EXPECT_EQ(sent(), (texts{"CH '1' 'btnUndo'", "RI 12 0 'GFX'", "TP 'text=GFX' '1' 'takeSource'",
                             "TP 'text=4' '1' 'sourceNo'", "TP 'source=4' '1' 'pti'", "RN 12 4 4",
                             "RN 12 2 4", "TP 'text=GFX-HW - Graphics' '1' 'source_details'",
                             "CE '1' 'renameSource'"}));
    pickSource("UNKNOWN");
    EXPECT_EQ(
        sent(),
        joined({{"CH '1' 'btnUndo'", "RI 12 0 'UNKNOWN'", "TP 'text=UNKNOWN' '1' 'takeSource'"},
                kNoSourceShown}));
}

TEST_F(MatrixPanel, PickingADestinationRegistersItAndItsLockSlot) {
    listRouters();
    forgetDebug();
    pickDest("0001 MON 1");
    EXPECT_EQ(sent(),
              (texts{"TP 'text=MON 1' '1' 'takeDest'", "RI 12 1 'MON 1'",
                     "TP 'text=1' '1' 'destNo'", "TP 'text=' '1' 'lastSource'", "RR 12 1 1",
                     "RP 12 1 1", "TP 'statesheet=dest_unlocked' '1' 'btnUnlock'", "IR 40 1 1",
                     "IP 40 1 1", "CE '1' 'renameDest'", "CE '1' 'btnUnlock'", "RN 12 5 1",
                     "RN 12 3 1", "TP 'text=MONHW1 - Mon One' '1' 'dest_details'"}));
    EXPECT_EQ(debugLines(), texts{"matrixPanel::buttonCallback() polling for device=12 slot=1"});
}

TEST_F(MatrixPanel, UnresolvedDestinationOnARouterWithoutLock) {
    listRouters();
    pressMain("router_2");
    forgetSent();
    pickDest("0009 GONE");
    EXPECT_EQ(sent(), (texts{"TP 'text=GONE' '1' 'takeDest'", "RI 13 1 'GONE'",
                             "TP 'text=0' '1' 'destNo'", "TP 'text=' '1' 'lastSource'", "RR 13 0 0",
                             "RP 13 0 0", "TP 'statesheet=dest_unlocked' '1' 'btnUnlock'",
                             "CD '1' 'renameDest'", "CD '1' 'btnUnlock'", "RN 13 5 0", "RN 13 3 0",
                             "TP 'text= - ' '1' 'dest_details'"}));
}

TEST_F(MatrixPanel, RouterRevertiveShowsTheRoutedSource) {
    listRouters();
    pickDest("0001 MON 1");
    forgetSent();
    forgetDebug();
    revertive(12, 1, 3, "VTR|A");
    EXPECT_EQ(sent(), joined({{"TP 'text=VTR A' '1' 'lastSource'",
                               "TP 'selected.text.begins=0003' '1' 'sources'"},
                              kSource3Shown}));
    EXPECT_EQ(debugLines(),
              texts{"matrixPanel::revertiveCallback device=12 index=1 info=3 sInfo=VTR|A"});

    revertive(12, 1, 0);
    EXPECT_EQ(sent(), joined({{"TP 'text=' '1' 'lastSource'", "TP 'selected=none' '1' 'sources'"},
                              kNoSourceShown}));

    pressMain("sortSource");
    forgetSent();
    revertive(12, 1, 4, "GFX");
    EXPECT_EQ(sent()[1], "RN 12 0 4");  // sorted by name, the list is searched by exact name
    EXPECT_EQ(host.property("1", "sources", "selected.text.exact"), "GFX");
}

TEST_F(MatrixPanel, LockSlotDecidesTakeUnlockAndUndo) {
    struct lock_case {
        const char* slot;
        texts expected;
        const char* unlockWrite;
    };
    const lock_case cases[] = {
        {"1",
         {"TP 'statesheet=dest_locked' '1' 'btnUnlock'", "CD '1' 'btnTake'", "CD '1' 'btnUndo'"},
         "IW 40 '0' 1 0"},
        {"2",
         {"TP 'statesheet=dest_unlocked' '1' 'btnUnlock'", "CE '1' 'btnTake'", "CE '1' 'btnUndo'"},
         "IW 40 '1' 1 0"},
        {"0",
         {"TP 'statesheet=dest_unlocked' '1' 'btnUnlock'", "CE '1' 'btnTake'", "CE '1' 'btnUndo'"},
         "IW 40 '1' 1 0"},
    };
    listRouters();
    pickDest("0001 MON 1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        forgetSent();
        forgetDebug();
        revertive(40, 1, 0, c.slot);
        EXPECT_EQ(sent(), c.expected);
        const std::string line =
            std::string("matrixPanel::revertiveCallback device=40 index=1 info=0 sInfo=") + c.slot;
        EXPECT_EQ(debugLines(), (texts{line, line}));
        pressMain("btnUnlock");
        EXPECT_EQ(sent(), texts{c.unlockWrite});
    }
}

TEST_F(MatrixPanel, TakeRoutesAndUndoPutsTheOldSourceBack) {
    listRouters();
    pressMain("btnTake");
    EXPECT_EQ(sent(), texts{});  // nothing picked
    pickDest("0001 MON 1");
    forgetSent();
    pressMain("btnTake");
    EXPECT_EQ(sent(), texts{});  // no source yet
    revertive(12, 1, 1, "CAM 1");
    pickSource("0004 GFX");
    forgetSent();

    pressMain("btnTake");
    EXPECT_EQ(sent(), (texts{"RC 12 4 1 ',' 0", "CS '1' 'btnUndo'"}));
    pressMain("btnUndo");
    EXPECT_EQ(sent(), kUndoToCam1);
    pressMain("btnUndo");
    EXPECT_EQ(sent(), texts{"CH '1' 'btnUndo'"});  // only one step is remembered
}

TEST_F(MatrixPanel, TakingTheRoutedSourceAgainOffersNoUndo) {
    listRouters();
    pickDest("0001 MON 1");
    revertive(12, 1, 4, "GFX");
    pickSource("0004 GFX");
    forgetSent();
    pressMain("btnTake");
    EXPECT_EQ(sent(), texts{"RC 12 4 1 ',' 0"});
}

TEST_F(MatrixPanel, UndoGoesBackToTheDestinationOfTheTake) {
    listRouters();
    pickDest("0001 MON 1");
    revertive(12, 1, 1, "CAM 1");
    pickSource("0004 GFX");
    pressMain("btnTake");
    pickDest("0002 O`B");
    forgetSent();
    pressMain("btnUndo");
    EXPECT_EQ(sent(), kUndoToCam1);
}

TEST_F(MatrixPanel, NumpadTypesANumberAndSelectsIt) {
    struct numpad_case {
        const char* name;
        std::vector<const char*> keys;
        texts expected;
    };
    const numpad_case cases[] = {
        {"above 4096 starts again",
         {"4", "0", "9", "7"},
         {"TP 'text=4' '1' 'lblNumpad'", "TP 'text=40' '1' 'lblNumpad'",
          "TP 'text=409' '1' 'lblNumpad'", "TP 'text=0' '1' 'lblNumpad'"}},
        {"clear", {"1", "clear"}, {"TP 'text=1' '1' 'lblNumpad'", "TP 'text=' '1' 'lblNumpad'"}},
        {"nothing typed", {"source", "dest"}, {}},
        {"source",
         {"3", "source"},
         {"TP 'text=3' '1' 'lblNumpad'", "TP 'text=' '1' 'sourceNo'", "TP 'text=' '1' 'takeSource'",
          "TP 'source=0' '1' 'pti'", "TP 'selected.text.begins=0003' '1' 'sources'",
          "TP 'text=' '1' 'lblNumpad'"}},
        {"dest",
         {"2", "dest"},
         {"TP 'text=2' '1' 'lblNumpad'", "TP 'text=' '1' 'destNo'", "TP 'text=' '1' 'takeDest'",
          "TP 'selected.text.begins=0002' '1' 'dests'", "TP 'text=' '1' 'lblNumpad'"}},
        {"source already selected",
         {"4", "source"},
         {"TP 'text=4' '1' 'lblNumpad'", "TP 'text=' '1' 'lblNumpad'"}},
    };
    listRouters();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pickSource("0004 GFX");
        forgetSent();
        for (const char* key : c.keys) pressMain(std::string("numpad_") + key);
        EXPECT_EQ(sent(), c.expected);
    }
}

TEST_F(MatrixPanel, DatabaseChangesRebuildAListKeepingItsSelection) {
    listRouters();
    pickDest("0001 MON 1");
    host.answerTextGet("1", "sources", "selectedindex", "selectedindex=2");
    host.answerTextGet("1", "dests", "selectedindex", "selectedindex=0");
    forgetSent();

    database(12, 0, 4, "NEW");
    EXPECT_EQ(sent(), joined({{"TG '1' 'sources' 'selectedindex'"},
                              kSourcesFilled,
                              {"TP 'selected.id=2' '1' 'sources'"}}));

    database(12, 1, 1, "NEW");
    EXPECT_EQ(sent(), joined({{"TG '1' 'dests' 'selectedindex'"},
                              kDestsFilled,
                              {"TP 'selected.id=0' '1' 'dests'", "RN 12 1 1",
                               "TP 'text=MON 1' '1' 'takeDest'"}}));

    // Other databases and other devices leave the lists alone.
    database(12, 2, 1, "soft");
    database(13, 0, 1, "other router");
    EXPECT_EQ(sent(), texts{});
}

TEST_F(MatrixPanel, DumpPopupListsTheSelection) {
    scoped_env workstation("QD_WORKSTATION", "7");
    listRouters();
    pickSource("0004 GFX");
    pickDest("0001 MON 1");
    forgetSent();
    pressMain("dump");
    EXPECT_EQ(sent(), (texts{
                          "PP '2' 'popup_dump.orvo_ui' 0 0 ''",
                          "TP 'clear=' '2' 'list_dump'",
                          "TP 'add=workstation = \"7\"' '2' 'list_dump'",
                          "TP 'add=current_router device_id = \"12\"' '2' 'list_dump'",
                          "TG '1' 'takeSource' 'text'",
                          "TP 'add=Current Source = \"GFX\"' '2' 'list_dump'",
                          "TP 'add=current_source index = \"4\"' '2' 'list_dump'",
                          "TG '1' 'takeDest' 'text'",
                          "TP 'add=Current Dest = \"MON 1\"' '2' 'list_dump'",
                          "TP 'add=current_dest index = \"1\"' '2' 'list_dump'",
                      }));
    press("2", "list_dump", "selection=x");
    EXPECT_EQ(sent(), texts{});
    press("2", "close", "pressed");
    EXPECT_EQ(sent(), texts{"PR '2'"});
}

TEST_F(MatrixPanel, EventsOfOtherPanelsAreIgnored) {
    listRouters();
    for (const char* panelId : {"5", "", "10"}) {
        SCOPED_TRACE(panelId);
        press(panelId, "btnTake", "pressed");
        press(panelId, "close", "pressed");
        EXPECT_EQ(sent(), texts{});
    }
}

// The rename dialog opened on source 3 (VTR|A, soft Tape|A, hardware VT!!!01) with the options
// given, as an object setting of the router list.
class MatrixPanelRename : public MatrixPanel {
protected:
    // Opens it on a fresh panel; the host stays, with the properties earlier cases set.
    void open(const std::string& options, const char* which = "renameSource") {
        load();
        writeRenameOptions(options);
        listRouters();
        pickSource("0003 VTR|A");
        pickDest("0001 MON 1");
        forgetSent();
        pressMain(which);
    }
};

TEST_F(MatrixPanelRename, OpeningShowsTheStoredNames) {
    open("");
    EXPECT_EQ(sent(),
              joined({{"PR '1'", "PS '4' 'rename.orvo_ui'",
                       "TP 'text=Rename Source' '4' 'lblRenameAction'"},
                      kSoftNameShown,
                      kSource3NamesRead,
                      {"TP 'text=3' '4' 'header_index'", "TP 'text=VTR A' '4' 'header_button_name'",
                       "TP 'text=Tape A' '4' 'header_soft_name'",
                       "TP 'text=VTR|A' '4' 'preview_button_name'",
                       "TP 'text=Tape|A' '4' 'preview_soft_name'"},
                      kHardwareNameField}));
}

TEST_F(MatrixPanelRename, OptionsChooseTheSoftNameAndThirdField) {
    struct option_case {
        const char* settings;
        texts softName;
        texts thirdField;  // the commands after the previews
    };
    const option_case cases[] = {
        {R"(<setting id="editSourceSoftName" value="FALSE"/>)",
         {"CH '4' 'btnSoftName'", "CH '4' 'preview_soft_name'"},
         kHardwareNameField},
        {R"(<setting id="editSourceSoftName" value="yes"/>
            <setting id="editHardware/Details" value="Details"/>)",
         kSoftNameShown,
         {"CS '4' 'btnHardwareName'", "TP 'text=Details' '4' 'btnHardwareName'",
          "CH '4' 'preview_hardware_name'", "CS '4' 'preview_details'",
          "TP 'text=VT!!!01' '4' 'preview_details'"}},
        {R"(<setting id="editHardware/Details" value="False"/>)",
         kSoftNameShown,
         {"CH '4' 'preview_hardware_name'", "CH '4' 'preview_details'",
          "CH '4' 'btnHardwareName'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        open(c.settings);
        const texts commands = sent();
        ASSERT_GE(commands.size(), 13u);
        EXPECT_EQ(texts(commands.begin() + 3, commands.begin() + 5), c.softName);
        EXPECT_EQ(texts(commands.begin() + 13, commands.end()), c.thirdField);
    }
}

TEST_F(MatrixPanelRename, OpeningForADestinationReadsItsDatabases) {
    open("", "renameDest");
    const texts commands = sent();
    EXPECT_EQ(commands[2], "TP 'text=Rename Destination' '4' 'lblRenameAction'");
    EXPECT_EQ(texts(commands.begin() + 5, commands.begin() + 9),
              joined({kDest1NamesRead, {"TP 'text=1' '4' 'header_index'"}}));
}

TEST_F(MatrixPanelRename, FieldButtonsSetUpTheKeyboard) {
    struct field_case {
        const char* settings;
        const char* button;
        const char* minLength;
        const char* maxLength;
        const char* preview;
        const char* current;
    };
    const field_case cases[] = {
        // Hidden, the details preview was never filled. First, because the host keeps what a
        // case before it filled in.
        {R"(<setting id="editHardware/Details" value="false"/>)", "btnHardwareName", "0", "255",
         "preview_details", ""},
        {"", "btnButtonName", "1", "16", "preview_button_name", "VTR|A"},
        {"", "btnSoftName", "0", "32", "preview_soft_name", "Tape|A"},
        {"", "btnHardwareName", "1", "10", "hidden_hardware_name", "VT!!!01"},
        {R"(<setting id="editHardware/Details" value="details"/>)", "btnHardwareName", "0", "255",
         "preview_details", "VT!!!01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.settings);
        open(c.settings);
        forgetSent();
        press("4", c.button, "pressed");
        texts expected{"TP 'numpadValidation=Length' '4' 'keyboard'",
                       std::string("TP 'minLength=") + c.minLength + "' '4' 'keyboard'",
                       std::string("TP 'maxLength=") + c.maxLength + "' '4' 'keyboard'"};
        for (const char* field : {"btnButtonName", "btnSoftName", "btnHardwareName"}) {
            const std::string state =
                std::string(field) == c.button ? "edit_name_selected" : "edit_name_deselected";
            expected.push_back("TP 'statesheet=" + state + "' '4' '" + field + "'");
        }
        expected.push_back(std::string("TG '4' '") + c.preview + "' 'text'");
        expected.push_back(std::string("TP 'text=") + c.current + "' '4' 'keyboard'");
        expected.push_back("TP 'setFocus=setFocus' '4' 'keyboard'");
        EXPECT_EQ(sent(), expected);
    }
}

TEST_F(MatrixPanelRename, TypingUpdatesThePreviewOfTheChosenField) {
    struct typing_case {
        const char* settings;
        const char* button;  // null: no field chosen
        const char* typed;
        texts expected;
    };
    const typing_case cases[] = {
        {"", nullptr, "X", {}},
        {"", "btnButtonName", "NEW", {"TP 'text=NEW' '4' 'preview_button_name'"}},
        {"", "btnSoftName", "soft", {"TP 'text=soft' '4' 'preview_soft_name'"}},
        {"",
         "btnHardwareName",
         "CAMERA7",
         {"TP 'text=CAMERA7' '4' 'hidden_hardware_name'",
          "TP 'text=CAMER|A7' '4' 'preview_hardware_name'"}},
        {"",
         "btnHardwareName",
         "ABCDEFGHIJKL",
         {"TP 'text=ABCDEFGHIJKL' '4' 'hidden_hardware_name'",
          "TP 'text=ABCDE|FGHIJ' '4' 'preview_hardware_name'"}},
        {"",
         "btnHardwareName",
         "SHORT",
         {"TP 'text=SHORT' '4' 'hidden_hardware_name'",
          "TP 'text=SHORT' '4' 'preview_hardware_name'"}},
        {R"(<setting id="editHardware/Details" value="details"/>)",
         "btnHardwareName",
         "a long details text",
         {"TP 'text=a long details text' '4' 'preview_details'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button ? c.button : "none") + " " + c.typed);
        open(c.settings);
        if (c.button != nullptr) press("4", c.button, "pressed");
        host.answerTextGet("4", "keyboard", "text", std::string("text=") + c.typed);
        forgetSent();
        press("4", "keyboard", std::string("text=") + c.typed);
        texts expected{"TG '4' 'keyboard' 'text'"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(sent(), expected);
    }
}

TEST_F(MatrixPanelRename, SavingWritesOnlyChangedFields) {
    struct save_case {
        const char* name;
        const char* settings;
        // Texts typed into the fields before saving; null leaves a field as opened.
        const char* buttonName;
        const char* softName;
        const char* thirdField;
        texts writes;
    };
    const save_case cases[] = {
        {"no edits, hardware name", "", nullptr, nullptr, nullptr, {}},
        {"no edits, details",
         R"(<setting id="editHardware/Details" value="details"/>)",
         nullptr,
         nullptr,
         nullptr,
         {}},
        {"no edits, third field hidden",
         R"(<setting id="editHardware/Details" value="false"/>)",
         nullptr,
         nullptr,
         nullptr,
         {}},
        {"every field, hardware name",
         "",
         "VTR B",
         "Tape B",
         "CAMERA7",
         {"RM 12 0 3 'VTR B' 0", "RM 12 2 3 'Tape B' 0", "RM 12 4 3 'CAMERA7' 0"}},
        {"details",
         R"(<setting id="editHardware/Details" value="details"/>)",
         nullptr,
         nullptr,
         "new details",
         {"RM 12 4 3 'new details' 0"}},
        {"third field hidden",
         R"(<setting id="editHardware/Details" value="false"/>)",
         "VTR B",
         nullptr,
         nullptr,
         {"RM 12 0 3 'VTR B' 0"}},
        {"soft names fixed",
         R"(<setting id="editSourceSoftName" value="false"/>)",
         "VTR B",
         nullptr,
         nullptr,
         {"RM 12 0 3 'VTR B' 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.settings);
        const std::pair<const char*, const char*> edits[] = {{"btnButtonName", c.buttonName},
                                                             {"btnSoftName", c.softName},
                                                             {"btnHardwareName", c.thirdField}};
        for (const auto& [button, text] : edits) {
            if (text == nullptr) continue;
            press("4", button, "pressed");
            host.answerTextGet("4", "keyboard", "text", std::string("text=") + text);
            press("4", "keyboard", "typed");
        }
        forgetSent();
        forgetDebug();
        press("4", "save", "pressed");
        const texts commands = sent();
        texts writes;
        for (const auto& command : commands) {
            if (command.starts_with("RM")) writes.push_back(command);
        }
        EXPECT_EQ(writes, c.writes);
        ASSERT_GE(commands.size(), 3u);
        EXPECT_EQ(texts(commands.end() - 3, commands.end()), kSource3SavedBack);
        EXPECT_EQ(debugLines().size(), c.writes.size());  // each RM is also logged
    }
}

TEST_F(MatrixPanelRename, SavingReadsTheStoredAndEditedTexts) {
    open("");
    forgetSent();
    press("4", "save", "pressed");
    EXPECT_EQ(sent(), joined({kSource3NamesRead, kEditsRead, kSource3SavedBack}));
}

TEST_F(MatrixPanelRename, SavingADestinationSortedByNameHighlightsItByName) {
    writeRenameOptions("");
    listRouters();
    pressMain("sortDest");
    pickDest("MON 1");
    pressMain("renameDest");
    press("4", "btnButtonName", "pressed");
    host.answerTextGet("4", "keyboard", "text", "text=MON 2");
    press("4", "keyboard", "typed");
    forgetSent();
    press("4", "save", "pressed");
    EXPECT_EQ(
        sent(),
        joined({kDest1NamesRead,
                kEditsRead,
                {"RM 12 1 1 'MON 2' 0", "RN 12 1 1", "TP 'selected.text.exact=MON 1' '1' 'dests'"},
                kBackToMain}));
}

TEST_F(MatrixPanelRename, CancellingGoesBackWithoutWriting) {
    open("");
    press("4", "btnButtonName", "pressed");
    press("4", "keyboard", "typed");
    forgetSent();
    press("4", "cancel", "pressed");
    EXPECT_EQ(sent(), kBackToMain);
}

TEST_F(MatrixPanelRename, KeyboardPopupWritesTheButtonNameEvenUnchanged) {
    struct popup_case {
        const char* target;
        const char* typed;
        texts expected;
    };
    const popup_case cases[] = {
        {"renameSource",
         "VTR|A",
         {"TG '3' 'keyboard' 'text'", "RM 12 0 3 'VTR|A' 0",
          "TP 'selected.text.begins=0003' '1' 'sources'", "PD '3'"}},
        {"renameDest",
         "MON 9",
         {"TG '3' 'keyboard' 'text'", "RM 12 1 1 'MON 9' 0",
          "TP 'selected.text.begins=0001' '1' 'dests'", "PD '3'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        open("", c.target);
        host.answerTextGet("3", "keyboard", "text", std::string("text=") + c.typed);
        forgetSent();
        press("3", "keyboard", "done");
        EXPECT_EQ(sent(), c.expected);
    }
    press("3", "close", "pressed");
    EXPECT_EQ(sent(), texts{"PD '3'"});
}

}  // namespace
