#include "components/router/matrixRoster/matrixRoster.h"

#include <algorithm>
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "testing/component_test.h"
#include "testing/test_system_folder.h"

namespace {

// Router 12 has three source names (the second one blank) and two destination names; router 13
// has one source name.
class MatrixRoster : public component_test {
protected:
    MatrixRoster() : component_test(ORVO_MATRIXROSTER) {
        folder.write("dev_012.ini", "[Database]\r\nDatabaseSize_0=3\r\nDatabaseSize_1=2\r\n");
        folder.write("dev_013.ini", "[Database]\r\nDatabaseSize_0=1\r\n");
        host.answerInstance("rtr_main", "12 0");
        host.answerInstance("rtr_b", "13 0");
        host.answerName(12, 0, 1, "CAM 1");
        host.answerName(12, 0, 3, "VTR 3");
        host.answerName(12, 1, 1, "MON 1");
        host.answerName(12, 1, 2, "MON 2");
        host.answerName(13, 0, 1, "GFX 1");
        host.answerIndex(12, 0, "VTR 3", 3);
        load();
    }
    // The roster goes while its configuration folder is still there.

    test_system_folder folder;
};

const texts kFilledWithSources = {"TP 'clear' '1' 'Listbox'",
                                  "RU 12",
                                  "RR 12 4094 4094",
                                  "RN 12 0 1",
                                  "TP 'add=CAM 1' '1' 'Listbox'",
                                  "RN 12 0 2",
                                  "TP 'add=' '1' 'Listbox'",  // no stale name in the gap
                                  "RN 12 0 3",
                                  "TP 'add=VTR 3' '1' 'Listbox'"};

TEST_F(MatrixRoster, ShowsItsPanelWhenCreated) { EXPECT_EQ(sent(), texts{"PS '1' 'p1.orvo_ui'"}); }

TEST_F(MatrixRoster, ListIsFilledOnceRouterAndDatabaseAreKnown) {
    forgetSent();
    struct fill_case {
        const char* text;
        texts expected;
    };
    texts withInstance = kFilledWithSources;
    withInstance.insert(withInstance.begin(), "SD 'rtr_main'");
    const fill_case cases[] = {
        {"database=0", {"TP 'clear' '1' 'Listbox'"}},
        {"instance=rtr_main", withInstance},
        {"instance=rtr_main", {}},
        {"database=1",
         {"TP 'clear' '1' 'Listbox'", "RU 12", "RR 12 4094 4094", "RN 12 1 1",
          "TP 'add=MON 1' '1' 'Listbox'", "RN 12 1 2", "TP 'add=MON 2' '1' 'Listbox'"}},
        {"database=-1", {"TP 'clear' '1' 'Listbox'", "RU 12"}},
        {"instance=unknown", {"SD 'unknown'", "TP 'clear' '1' 'Listbox'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parent(c.text), "<null>");
        EXPECT_EQ(sent(), c.expected);
    }
}

// A size the device file cannot mean (too large for an int, or negative) fills at most the
// largest database, and none at all for a negative one.
TEST_F(MatrixRoster, SizeFromTheFileIsNeverTrustedPastTheLargestDatabase) {
    struct size_case {
        const char* size;
        std::ptrdiff_t rows;
        texts last;  // the last two commands
    };
    const size_case cases[] = {
        {"99999999999", 65536, {"RN 12 0 65536", "TP 'add=' '1' 'Listbox'"}},
        {"-1", 0, {"RU 12", "RR 12 4094 4094"}},
    };
    parent("database=0");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        folder.write("dev_012.ini", std::string("[Database]\r\nDatabaseSize_0=") + c.size + "\r\n");
        parent("instance=rtr_b");
        host.clearCommands();
        parent("instance=rtr_main");
        const texts commands = sent();
        EXPECT_EQ(std::count_if(
                      commands.begin(), commands.end(),
                      [](const std::string& command) { return command.starts_with("TP 'add="); }),
                  c.rows);
        ASSERT_GE(commands.size(), 2u);
        EXPECT_EQ(texts(commands.end() - 2, commands.end()), c.last);
    }
}

TEST_F(MatrixRoster, PickedEntryIsReportedAsItsDatabaseIndex) {
    parent("instance=rtr_main");
    parent("database=0");
    struct pick_case {
        const char* setting;  // sent before the pick; null for none
        const char* id;
        const char* event;
        texts expected;
    };
    const pick_case cases[] = {
        {nullptr, "Listbox", "selection.2=VTR 3", {"HN 'index=3'"}},
        {nullptr, "Other", "selection.2=VTR 3", {}},
        {"remove_begins=CAM", "Listbox", "selection.0=VTR 3", {"RI 12 0 'VTR 3'", "HN 'index=3'"}},
        {"remove_begins=-1", "Listbox", "selection.0=CAM 1", {"HN 'index=1'"}},
        {"remove_exact=CAM 1", "Listbox", "selection.0=VTR 3", {"RI 12 0 'VTR 3'", "HN 'index=3'"}},
        {"sort=0", "Listbox", "selection.1=", {"HN 'index=2'"}},
        {nullptr, "Listbox", "selection.2147483647=", {"HN 'index=2147483648'"}},
        {"sort=1", "Listbox", "selection.0=VTR 3", {"RI 12 0 'VTR 3'", "HN 'index=3'"}},
        {"sort=1", "Listbox", "selection.0=unknown", {"RI 12 0 'unknown'", "HN 'index=0'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting ? c.setting : "-") + " " + c.event);
        if (c.setting) parent(c.setting);
        forgetSent();
        press("2", c.id, c.event);  // the panel is not examined
        EXPECT_EQ(sent(), c.expected);
    }
}

TEST_F(MatrixRoster, RenamesReplaceTheEntryOrRefillASortedList) {
    parent("instance=rtr_b");
    parent("instance=rtr_main");
    parent("database=0");
    forgetSent();
    struct rename_case {
        const char* what;
        int device;
        int database;
        int index;
        texts expected;
    };
    const rename_case cases[] = {
        {"shown database", 12, 0, 3, {"TP 'replace.id.2=VTR 3B' '1' 'Listbox'"}},
        {"lowest index", 12, 0, INT_MIN, {"TP 'replace.id.-2147483649=VTR 3B' '1' 'Listbox'"}},
        {"another database", 12, 1, 3, {}},
        {"the router shown before", 13, 0, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        database(c.device, c.database, c.index, "VTR 3B");
        EXPECT_EQ(sent(), c.expected);
    }

    parent("sort=1");
    forgetSent();
    database(12, 0, 3, "VTR 3B");
    EXPECT_EQ(sent(), texts{"ET 1 1"});
    timer(1);
    texts refill = kFilledWithSources;
    refill.insert(refill.begin(), "ET 1");
    EXPECT_EQ(sent(), refill);
    timer(2);
    EXPECT_EQ(sent(), texts{"ET 2"});
}

TEST_F(MatrixRoster, ParametersSetListBoxProperties) {
    forgetSent();
    struct property_case {
        const char* text;
        texts expected;
    };
    const property_case cases[] = {
        {"size=0", {}},
        {"size=14", {"TP 'font.size=14' '1' 'Listbox'"}},
        {"size=-2", {"TP 'font.size=-2' '1' 'Listbox'"}},
        {"deselect", {"TP 'selected=none' '1' 'Listbox'"}},
        {"select=CAM 1", {"TP 'selected.text.exact=CAM 1' '1' 'Listbox'"}},
        {"remove_begins=N_U_", {"TP 'remove.text.begins.all=N_U_' '1' 'Listbox'"}},
        {"remove_exact=VTR 3", {"TP 'remove.text.exact.all=VTR 3' '1' 'Listbox'"}},
        {"remove_exact=-1", {"TP 'clear' '1' 'Listbox'"}},
        {"sort=1", {"TP 'sort=true' '1' 'Listbox'"}},
        {"sort=0", {"TP 'sort=false' '1' 'Listbox'", "TP 'clear' '1' 'Listbox'"}},
        {"unknown=1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parent(c.text), "<null>");
        EXPECT_EQ(sent(), c.expected);
    }
    revertive(12, 4094, 5, "");
    EXPECT_EQ(sent(), texts{});
}

TEST_F(MatrixRoster, AnswersItsSettingsAndVocabulary) {
    EXPECT_EQ(parent("return=all"), "database=-1\nsort=0\nremove_begins=-1");
    for (const char* text : {"database=1", "sort=1", "remove_begins=CAM", "remove_exact=X"}) {
        parent(text);
    }
    EXPECT_EQ(parent("return=all"), "database=1\nsort=1\nremove_begins=CAM");
    EXPECT_EQ(parent("return=database"), "<null>");
    EXPECT_EQ(parent("return"), "<null>");
    EXPECT_EQ(parent("_events"), "selection.[id]=[value]");
    EXPECT_EQ(parent("_commands"),
              "database=[value]\nsort=[value]\nsize=<relative size>\nremove_begins=[value]\n"
              "remove_exact=[value]\ndeselect\nselect=[text]");
}

}  // namespace
