#include "components/auxiliary/sound_roster/sound_roster.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testing/component_test.h"
#include "testing/test_system_folder.h"

namespace {

texts greyLamps() {
    texts lamps;
    for (int lamp = 1; lamp <= 9; ++lamp) {
        lamps.push_back("TP 'colour.background=#888888' '1' 'Leg" + std::to_string(lamp) + "'");
    }
    return lamps;
}

// The list without a selection, reported to the parent as index 0.
const texts kNothingSelected = {"TP 'selected=none' '1' 'list'", "HN 'audioType=L'",
                                "HN 'index=0'"};
const texts kParkCommands = texts{"TP 'text=NONE' '1' 'indexNo'"} + greyLamps() + kNothingSelected +
                            texts{"TP 'statesheet=enum_selected' '1' 'park'"};

// Port names in database 0, areas in database 1, audio legs in database 2 of device 12.
constexpr const char* kNames =
    "[Database_0]\n0001=CAM 1\n0002=MIC 2\n0003=N_U_spare\n0004=---\n0005=\n0006=Stereo|Mix\n"
    "0007=LEG SEVEN\n0008=NO LEG\n0009=UNUSABLE\n0010=P10\n0011=P11\n0012=DESK 12\n0013=LOWER R\n"
    "0014=EIGHT\n4096=Silence\n";
constexpr const char* kAreas = "[Database_1]\n0003=STUDIO A\n0004=STUDIO B\n";
constexpr const char* kLegs =
    "[Database_2]\n0001=L\n0002=R\n0003=M\n0004=1\n0005=2\n0006=3\n0007=7\n0009=X\n0010=4\n"
    "0011=5\n0012=6\n0013=r\n0014=8\n4096=M\n";

// The listbox on a scripted host, with the database files of device 12 in a folder of its own.
// Each test loads the component once its files are written.
class SoundRoster : public component_test {
protected:
    SoundRoster() : component_test(ORVO_SOUND_ROSTER) {
        host.answerInstance("audio_main", "12 0");
        host.answerTextGet("1", "Jump_18", "text", "text=ALL|AREAS");
        writeFile("dev_012.db0000", kNames);
        writeFile("dev_012.db0001", kAreas);
        writeFile("dev_012.db0002", kLegs);
    }

    void writeFile(const std::string& name, const std::string& contents) {
        folder.write(name, contents);
    }

    // Loads the listbox, sends the parameters and runs the load; sent() then gives the load.
    void loadList(const texts& parameters) {
        load();
        for (const std::string& parameter :
             texts{"instance=audio_main", "DB_index=0", "DB_index_names=0", "DB_index_areas=1",
                   "DB_audio_leg=2"} +
                 parameters) {
            parent(parameter);
        }
        forgetSent();
        timer(1);
    }
    // The rows the commands added to the list, in order.
    static texts rows(const texts& commands) {
        const std::string prefix = "TP 'add=";
        const std::string suffix = "' '1' 'list'";
        texts added;
        for (const std::string& command : commands) {
            if (command.starts_with(prefix) && command.ends_with(suffix)) {
                added.push_back(
                    command.substr(prefix.size(), command.size() - prefix.size() - suffix.size()));
            }
        }
        return added;
    }
    // The lines of the return answer.
    texts settingLines() {
        texts lines;
        std::string answer = parent("return=all") + "\n";
        for (std::size_t end; (end = answer.find('\n')) != std::string::npos;) {
            lines.push_back(answer.substr(0, end));
            answer.erase(0, end + 1);
        }
        return lines;
    }
    void select(const std::string& row) { press("1", "list", "selection.3=" + row); }

    test_system_folder folder;
};

TEST_F(SoundRoster, ShowsItsPanelAndEndsWithAS) {
    load();
    EXPECT_EQ(host.commands(), texts{"PS '1' 'sound_roster.orvo_ui'"});
    unload();
    EXPECT_EQ(sent(), (texts{"PS '1' 'sound_roster.orvo_ui'", "AS"}));
}

TEST_F(SoundRoster, ParametersStoreAndScheduleALoad) {
    struct parameter_case {
        const char* text;
        texts commands;
    };
    const parameter_case cases[] = {
        {"instance=audio_main", {"SD 'audio_main'", "IR 12 1 1", "ET 1 1"}},
        {"instance=", {"ET 1 1"}},
        {"DB_index_names=3", {"ET 1 1"}},
        {"Selected_Namespace=News", {"ET 1 1"}},
        {"Show_Unused_Ports=true", {"ET 1 1"}},
        {"Alpha_Sorted=yes", {"ET 1 1"}},
        {"Silence_Index=4096", {"ET 1 1"}},
        {"Silence_Index=4096", {}},  // unchanged
        {"Useable_Legs=L,R", {}},
        {"Listed_Namespaces=News,Sport", {}},
        {"unknown=1", {}},
    };
    load();
    forgetSent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parent(c.text), "<null>");
        EXPECT_EQ(sent(), c.commands);
    }
}

TEST_F(SoundRoster, AnswersItsSettingsEventsAndCommands) {
    load();
    EXPECT_EQ(parent("return=all"),
              "DB_index=0\nDB_index_names=0\nDB_index_areas=0\nDB_audio_leg=0\n"
              "Listed_Namespaces=all\nSelected_Namespace=\nUseable_Legs=L,R,M,1,2,3,4,5,6,7,8\n"
              "Show_Unused_Ports=false\nAlpha_Sorted=false\nSilence_Index=");
    for (const char* parameter :
         {"DB_index=4", "DB_index_names=5", "DB_index_areas=6", "DB_audio_leg=7",
          "Listed_Namespaces=News", "Selected_Namespace=Sport", "Useable_Legs=L,,R",
          "Show_Unused_Ports=true", "Alpha_Sorted=true", "Silence_Index=04096"}) {
        parent(parameter);
    }
    EXPECT_EQ(parent("return=all"),
              "DB_index=4\nDB_index_names=5\nDB_index_areas=6\nDB_audio_leg=7\n"
              "Listed_Namespaces=all\nSelected_Namespace=Sport\nUseable_Legs=L,,R\n"
              "Show_Unused_Ports=true\nAlpha_Sorted=true\nSilence_Index=4096");
    EXPECT_EQ(parent("_events"), "index=<Router Index>");
    EXPECT_EQ(parent("_commands"), "selected=next\nselected=previous\nselected=none");
}

TEST_F(SoundRoster, StoresTheSelectedNamespaceAndSilenceIndexInTheirForms) {
    struct stored_case {
        const char* parameter;
        const char* line;
    };
    const stored_case cases[] = {
        {"Selected_Namespace=", "Selected_Namespace=all"},
        {"Selected_Namespace=ALL", "Selected_Namespace=all"},
        {"Selected_Namespace=News", "Selected_Namespace=News"},
        {"Silence_Index=0012", "Silence_Index=12"},
        {"Silence_Index=abc", "Silence_Index=0"},
        {"Silence_Index=", "Silence_Index="},  // takes the silence row away again
    };
    load();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        parent(c.parameter);
        const texts lines = settingLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end());
    }
}

TEST_F(SoundRoster, LoadFillsTheListAndParks) {
    writeFile("dev_012.db0002", "[Database_2]\n0002=R\n0012=6\n");
    load();
    for (const char* parameter : {"instance=audio_main", "DB_audio_leg=2"}) parent(parameter);
    forgetSent();
    forgetDebug();
    timer(1);
    const texts expected =
        texts{"ET 1", "TP 'statesheet=enum_selected' '1' 'Jump_18'", "TG '1' 'Jump_18' 'text'",
              "TP 'text=ALL AREAS' '1' 'area'"} +
        greyLamps() + texts{"TP 'sort=false' '1' 'list'",        "TP 'clear' '1' 'list'",
                            "TP 'text=' '1' 'indexNo'",          "TP 'add=00002 MIC 2' '1' 'list'",
                            "TP 'add=00012 DESK 12' '1' 'list'", "TP 'sort=true' '1' 'list'"} +
        kNothingSelected + kParkCommands;
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(debugLines(),
              (texts{"sound_roster::loadNames Called",
                     "sound_roster::loadNames m_intIndxStart(1) m_intIndxEndm_intDBIndex(65536) ",
                     "sound_roster::loadNames Area min:1 max:65536"}));

    // The next load deselects the jump area before it selects it again.
    timer(1);
    const texts reload = sent();
    EXPECT_EQ(texts(reload.begin(), reload.begin() + 4),
              (texts{"ET 1", "TP 'statesheet=enum_deselected' '1' 'Jump_18'",
                     "TP 'text=' '1' 'area'", "TP 'statesheet=enum_selected' '1' 'Jump_18'"}));
}

TEST_F(SoundRoster, ListsPortsWithUsableLegs) {
    struct rows_case {
        const char* what;
        texts parameters;
        texts rows;
    };
    const texts used = {"00001 CAM 1",     "00002 MIC 2", "00006 Stereo|Mix",
                        "00007 LEG SEVEN", "00010 P10",   "00011 P11",
                        "00012 DESK 12",   "00014 EIGHT", "04096 Silence"};
    const rows_case cases[] = {
        {"numeric", {}, used},
        {"alphabetic",
         {"Alpha_Sorted=true"},
         {"CAM 1", "MIC 2", "Stereo|Mix", "LEG SEVEN", "P10", "P11", "DESK 12", "EIGHT",
          "Silence"}},
        {"numeric with unused ports",
         {"Show_Unused_Ports=true"},
         {"00001 CAM 1", "00002 MIC 2", "00003 STUDIO A:N_U_spare", "00004 STUDIO B:N_U_00004",
          "00005 ---:N_U_00005", "00006 Stereo|Mix", "00007 LEG SEVEN", "00010 P10", "00011 P11",
          "00012 DESK 12", "00014 EIGHT", "04096 Silence"}},
        {"alphabetic with unused ports",
         {"Show_Unused_Ports=true", "Alpha_Sorted=true"},
         {"CAM 1", "MIC 2", "STUDIO A:N_U_spare", "STUDIO B:N_U_00004", "---:N_U_00005",
          "Stereo|Mix", "LEG SEVEN", "P10", "P11", "DESK 12", "EIGHT", "Silence"}},
        {"chosen legs", {"Useable_Legs=R,3,x"}, {"00002 MIC 2", "00006 Stereo|Mix"}},
        {"no legs", {"Useable_Legs="}, {}},
        {"numeric silence row", {"Silence_Index=4096"}, texts{"4096 :Silence"} + used},
        {"alphabetic silence row",
         {"Silence_Index=12", "Alpha_Sorted=true"},
         {" DESK 12", "CAM 1", "MIC 2", "Stereo|Mix", "LEG SEVEN", "P10", "P11", "DESK 12", "EIGHT",
          "Silence"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        loadList(c.parameters);
        EXPECT_EQ(rows(sent()), c.rows);
    }
}

TEST_F(SoundRoster, LegsOfMoreThanOneCharacterAreComparedWhole) {
    // Index 8 has no leg entry and reads as "!!!", as does every index past the file's last.
    const std::pair<const char*, texts> cases[] = {
        {"Useable_Legs=!!!,R", {"00002 MIC 2", "00008 NO LEG"}},
        {"Useable_Legs=!!,RR,MIC", {}},
        {"Useable_Legs=X,!!!", {"00008 NO LEG", "00009 UNUSABLE"}},
    };
    for (const auto& [parameter, expected] : cases) {
        SCOPED_TRACE(parameter);
        loadList({parameter});
        EXPECT_EQ(rows(sent()), expected);
    }
}

TEST_F(SoundRoster, SelectingARowReportsItsIndexAndLeg) {
    struct selection_case {
        const char* row;
        int index;
        const char* leg;
        const char* lamp;  // null: no lamp lit
    };
    const selection_case cases[] = {
        {"00001 CAM 1", 1, "L", "Leg1"},
        {"00002 MIC 2", 2, "R", "Leg2"},
        {"00003 STUDIO A:N_U_spare", 3, "M", "Leg3"},
        {"00004 x", 4, "1", "Leg4"},
        {"00005 x", 5, "2", "Leg5"},
        {"00006 x", 6, "3", "Leg6"},
        {"00010 x", 10, "4", "Leg7"},
        {"00011 x", 11, "5", "Leg8"},
        {"00012 DESK 12", 12, "6", "Leg9"},
        {"00007 LEG SEVEN", 7, "7", nullptr},
        {"00014 EIGHT", 14, "8", nullptr},
        {"00013 LOWER R", 13, "R", "Leg2"},  // lamps read the leg in upper case
        {"00008 NO LEG", 8, "!!!", nullptr},
        {"4096 :Silence", 4096, "M", "Leg3"},
        {"12 :DESK 12", 12, "6", "Leg9"},  // a silence row: its index is the leading digits
    };
    loadList({});
    select("00001 CAM 1");  // leaves the park
    forgetSent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        select(c.row);
        texts expected =
            texts{"TP 'text=" + std::to_string(c.index) + "' '1' 'indexNo'"} + greyLamps();
        if (c.lamp != nullptr) {
            expected.push_back("TP 'colour.background=#eeee77' '1' '" + std::string(c.lamp) + "'");
        }
        expected = expected + texts{"HN 'audioType=" + std::string(c.leg) + "'",
                                    "HN 'index=" + std::to_string(c.index) + "'"};
        EXPECT_EQ(sent(), expected);
    }
}

TEST_F(SoundRoster, TheFirstSelectionAfterParkingReleasesThePark) {
    loadList({});
    forgetSent();
    forgetDebug();
    select("00012 DESK 12");
    const texts released = sent();
    ASSERT_FALSE(released.empty());
    EXPECT_EQ(released.front(), "TP 'statesheet=enum_deselected' '1' 'park'");
    EXPECT_EQ(debugLines(),
              texts{"sound_roster::buttonCallback selected name=DESK 12 from (00012 DESK 12) "
                    "index=12 dbsrcnum=0 \n"});
    select("00002 MIC 2");
    EXPECT_EQ(sent().front(), "TP 'text=2' '1' 'indexNo'");

    press("1", "park", "pressed");
    EXPECT_EQ(sent(), kParkCommands);
    select("00002 MIC 2");
    EXPECT_EQ(sent().front(), "TP 'statesheet=enum_deselected' '1' 'park'");
}

TEST_F(SoundRoster, AlphabeticRowsAreLookedUpByName) {
    struct alpha_case {
        const char* silenceIndex;
        const char* row;
        const char* index;
        const char* leg;
    };
    const alpha_case cases[] = {
        {"", "MIC 2", "2", "R"},
        {"4096", " Silence", "4096", "M"},
        {"12", " DESK 12", "12", "6"},  // the silence row stands for the silence index
        {"", " Silence", "0", "!!!"},   // without a silence index there is no silence row
        {"", "STUDIO A:N_U_spare", "0", "!!!"},
        {"", "mic 2", "0", "!!!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        loadList({"Alpha_Sorted=true", std::string("Silence_Index=") + c.silenceIndex});
        forgetDebug();
        select(c.row);
        const texts commands = sent();
        ASSERT_GE(commands.size(), 2u);
        EXPECT_EQ(commands[commands.size() - 2], "HN 'audioType=" + std::string(c.leg) + "'");
        EXPECT_EQ(commands.back(), "HN 'index=" + std::string(c.index) + "'");
        EXPECT_EQ(debugLines(),
                  texts{"sound_roster::buttonCallback selected name=" + std::string(c.row) +
                        " from (" + c.row + ") index=" + c.index + " dbsrcnum=0 \n"});
    }
}

TEST_F(SoundRoster, SortSwitchesModeAndKeepsTheSelection) {
    loadList({});
    select("00002 MIC 2");
    forgetSent();
    forgetDebug();
    press("1", "sort", "pressed");
    const texts commands = sent();
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands.front(), "TP 'text=NUMERIC|SORT' '1' 'sort'");
    EXPECT_EQ(texts(commands.end() - 2, commands.end()),
              (texts{"TP 'sort=true' '1' 'list'", "TP 'selected.text.contains=MIC 2' '1' 'list'"}));
    EXPECT_EQ(rows(commands).front(), "CAM 1");
    EXPECT_EQ(debugLines().back(), "sound_roster::setListboxSelectedItem name=MIC 2 \n");
    EXPECT_NE(parent("return").find("Alpha_Sorted=true"), std::string::npos);

    forgetSent();
    press("1", "sort", "pressed");
    const texts again = sent();
    EXPECT_EQ(again.front(), "TP 'text=ALPHA|SORT' '1' 'sort'");
    EXPECT_EQ(rows(again).front(), "00001 CAM 1");
    EXPECT_EQ(again.back(), "TP 'selected.text.contains=MIC 2' '1' 'list'");
}

TEST_F(SoundRoster, SelectedMovesOrParksTheSelection) {
    struct selected_case {
        const char* selectedIndex;  // the list's answer
        const char* value;
        texts then;  // after the TG
    };
    const selected_case cases[] = {
        {"selectedindex=3", "next", {"TP 'selected=next' '1' 'list'"}},
        {"selectedindex=0", "PREVIOUS", {"TP 'selected=previous' '1' 'list'"}},
        {"selectedindex=-1", "next", {}},
        {"selectedindex=2", "up", {}},
        {"selectedindex=-1", "none", kParkCommands},
        {"selectedindex=2", "None", kParkCommands},
    };
    loadList({});
    forgetSent();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.selectedIndex) + " " + c.value);
        host.answerTextGet("1", "list", "selectedindex", c.selectedIndex);
        EXPECT_EQ(parent(std::string("selected=") + c.value), "<null>");
        EXPECT_EQ(sent(), texts{"TG '1' 'list' 'selectedindex'"} + c.then);
    }
}

TEST_F(SoundRoster, NameChangesUpdateTheCache) {
    loadList({});
    select("00002 MIC 2");
    forgetSent();
    forgetDebug();
    database(12, 0, 2, "MIC TWO");
    EXPECT_EQ(debugLines().front(),
              "sound_xy_roster::databaseCallback device=12 database 0 dindx 2 sinfo MIC TWO\n");
    const texts renamed = sent();
    EXPECT_EQ(rows(renamed)[1], "00002 MIC TWO");
    EXPECT_EQ(renamed.back(), "TP 'selected.text.contains=MIC TWO' '1' 'list'");

    // A leg change is kept without a reload; the next load lists the port.
    database(12, 2, 9, "L");
    EXPECT_TRUE(sent().empty());
    timer(1);
    EXPECT_EQ(rows(sent())[4], "00009 UNUSABLE");
}

TEST_F(SoundRoster, IgnoresChangesOutsideItsDatabases) {
    struct ignored_case {
        int device;
        int database;
        int index;
    };
    const ignored_case cases[] = {{13, 0, 2}, {12, 5, 2}, {12, 0, 0}, {12, 0, -2}};
    loadList({});
    forgetSent();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.device) + " " + std::to_string(c.database) + " " +
                     std::to_string(c.index));
        forgetDebug();
        database(c.device, c.database, c.index, "CHANGED");
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(debugLines().size(), 1u);
    }
    timer(1);
    EXPECT_EQ(rows(sent())[1], "00002 MIC 2");
}

TEST_F(SoundRoster, IgnoresOtherEvents) {
    loadList({});
    forgetSent();
    revertive(12, 1, 0, "slot");
    timer(2);
    press("2", "list", "selection.1=00001 CAM 1");
    press("1", "list", "pressed");
    press("1", "Jump_3", "pressed");
    EXPECT_TRUE(sent().empty());
}

TEST_F(SoundRoster, MissingOrDamagedFilesStillLoad) {
    struct files_case {
        const char* what;
        const char* names;  // null: no file
        const char* legs;
        texts rows;
        texts unreadable;  // the files the cache reports, in order
    };
    const files_case cases[] = {
        {"no files", nullptr, nullptr, {"4096 :---"}, {"dev_012.db0000", "dev_012.db0002"}},
        {"binary files",
         "\x7f"
         "ELF\x02\x01\x01\n\xff\xfe[Database_0]\n0001=\xff\n",
         "[Database_2]\n\x01\x02\x03\x04=L\n0001=L",
         {"4096 :---"},
         {}},
        {"no legs file", kNames, nullptr, {"4096 :Silence"}, {"dev_012.db0002"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const test_system_folder fresh;
        if (c.names != nullptr) fresh.write("dev_012.db0000", c.names);
        if (c.legs != nullptr) fresh.write("dev_012.db0002", c.legs);
        const auto fileLines = [](const texts& debug) {
            texts lines;
            for (const std::string& line : debug) {
                if (line.starts_with("database::")) lines.push_back(line);
            }
            return lines;
        };
        forgetDebug();
        loadList({"Silence_Index=4096"});
        EXPECT_EQ(rows(sent()), c.rows);
        texts expected;
        for (const std::string& file : c.unreadable) {
            expected.push_back("database::load - can't open file: " + fresh.root().string() +
                               "\\sys\\config\\system\\" + file + "\n");
        }
        EXPECT_EQ(fileLines(debugLines()), expected);

        // Each file is tried once: a reload reports nothing more.
        forgetDebug();
        timer(1);
        EXPECT_EQ(rows(sent()), c.rows);
        EXPECT_EQ(fileLines(debugLines()), texts{});
    }
}

}  // namespace
