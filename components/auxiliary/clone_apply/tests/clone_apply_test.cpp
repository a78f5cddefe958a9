#include "components/auxiliary/clone_apply/clone_apply.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/component_test.h"

namespace {

// What a paste ends with: the copy button back to its caption, paste disabled, the mapping handed
// to the parent.
texts pasted(const std::string& mapping) {
    return {"TP 'text=Copy' '1' 'copy'", "TP 'statesheet=enum_deselected' '1' 'copy'",
            "CD '1' 'paste'", "HN 'paste=" + mapping + "'"};
}

// The copy and paste helper on a scripted host whose instance "map" is device 5.
class CloneApply : public component_test {
protected:
    CloneApply() : component_test(ORVO_CLONE_APPLY) {
        host.answerInstance("map", "5 0");
        load();
    }

    // Sends each parent text in turn and gives the commands they caused.
    texts sendParent(const texts& parentTexts) {
        forgetSent();
        for (const std::string& text : parentTexts) parent(text);
        return sent();
    }
};

TEST_F(CloneApply, ShowsItsPanelWithPasteDisabled) {
    EXPECT_EQ(sent(), (texts{"PS '1' 'clone_apply.orvo_ui'", "CD '1' 'paste'"}));
}

TEST_F(CloneApply, ReturnGivesTheMappingDatabaseSettings) {
    EXPECT_EQ(parent("return=all"), "Mapping_DB_Number=8\nMapping_DB_Offset=0");
    sendParent({"Mapping_DB_Number=12", "Mapping_DB_Offset=100"});
    EXPECT_EQ(parent("return=all"), "Mapping_DB_Number=12\nMapping_DB_Offset=100");
    EXPECT_EQ(parent("index=3"), "<null>");
}

TEST_F(CloneApply, OnlyChangedSettingsStartTheCheckTimer) {
    struct setting_case {
        const char* text;
        texts sent;
    };
    const setting_case cases[] = {
        {"Mapping_DB_Number=8", {}},  // the default
        {"Mapping_DB_Number=9", {"ET 1 1"}},
        {"Mapping_DB_Number=9", {}},
        {"Mapping_DB_Offset=0", {}},
        {"Mapping_DB_Offset=10", {"ET 1 1"}},
        {"index=3", {}},
        {"instance=map", {"SD 'map'", "ET 1 1"}},
        {"instance=map", {}},
        {"instance=other", {"SD 'other'", "ET 1 1"}},  // started even when it does not resolve
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sendParent({c.text}), c.sent);
    }
}

TEST_F(CloneApply, TimerEnablesCopyOnlyWithAUsableDeviceAndDatabase) {
    struct timer_case {
        texts settings;
        const char* sent;
    };
    const timer_case cases[] = {
        {{"instance=map"}, "CE '1' 'copy'"},
        {{}, "CD '1' 'copy'"},
        {{"instance=unknown"}, "CD '1' 'copy'"},
        {{"instance=map", "Mapping_DB_Offset=-1"}, "CD '1' 'copy'"},
        {{"instance=map", "Mapping_DB_Number=-1"}, "CD '1' 'copy'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.settings));
        load();
        sendParent(c.settings);
        timer(1);
        EXPECT_EQ(sent(), (texts{"ET 1", c.sent}));
    }
    timer(2);
    EXPECT_TRUE(sent().empty());
}

TEST_F(CloneApply, CopyBeforeAnyIndexOnlyDisablesPaste) {
    sendParent({"instance=map"});
    forgetDebug();
    press("1", "copy");
    press("1", "paste");
    EXPECT_EQ(sent(), texts{"CD '1' 'paste'"});
    EXPECT_TRUE(debugLines().empty());
}

TEST_F(CloneApply, PasteReadsTheCopiedPageAtTheOffsetAndHandsItToTheParent) {
    struct paste_case {
        texts settings;   // before the copy
        texts afterCopy;  // between the copy and the paste
        int database;
        int entry;
        const char* mapping;  // null: the host has no such entry
        const char* page;
        const char* debugLine;
    };
    const paste_case cases[] = {
        {{"index=0"},
         {},
         8,
         0,
         "a,b,c",
         "0",
         "clone_apply::pagePaste() iDevice:5  iMapDB:8 iMapOffset:0 + m_copyPageIndex:0"},
        {{"Mapping_DB_Offset=10", "index=3"},
         {},
         8,
         13,
         "x,,y",
         "3",
         "clone_apply::pagePaste() iDevice:5  iMapDB:8 iMapOffset:10 + m_copyPageIndex:3"},
        {{"Mapping_DB_Number=12", "Mapping_DB_Offset=10", "index=3"},
         {},
         12,
         13,
         nullptr,
         "3",
         "clone_apply::pagePaste() iDevice:5  iMapDB:12 iMapOffset:10 + m_copyPageIndex:3"},
        // Moved on to page 2 (entry 22, a mapping of its own) before pasting page 1.
        {{"Mapping_DB_Offset=20", "index=1"},
         {"index=2"},
         8,
         21,
         "p,q",
         "1",
         "clone_apply::pagePaste() iDevice:5  iMapDB:8 iMapOffset:20 + m_copyPageIndex:1"},
    };
    // One host serves every case; each case reads an entry no other case answers differently.
    host.answerName(5, 8, 22, "current,page");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.debugLine);
        const std::string mapping = c.mapping ? c.mapping : "";
        if (c.mapping) host.answerName(5, c.database, c.entry, mapping);
        load();
        parent("instance=map");
        for (const std::string& text : c.settings) parent(text);
        forgetSent();
        press("1", "copy");
        for (const std::string& text : c.afterCopy) parent(text);
        forgetDebug();
        press("1", "paste");
        texts expected = {"TP 'statesheet=enum_selected' '1' 'copy'",
                          "TP 'text=Copied|Page " + std::string(c.page) + "' '1' 'copy'",
                          "CE '1' 'paste'",
                          "RN 5 " + std::to_string(c.database) + " " + std::to_string(c.entry)};
        const texts end = pasted(mapping);
        expected.insert(expected.end(), end.begin(), end.end());
        EXPECT_EQ(sent(), expected);
        EXPECT_EQ(debugLines(),
                  (texts{c.debugLine, "clone_apply::pagePaste() Mapping:" + mapping}));
    }
}

TEST_F(CloneApply, APageBeyondTheIndexRangeReadsNothingAndPastesAnEmptyMapping) {
    sendParent({"instance=map", "Mapping_DB_Offset=2147483647", "index=5"});
    press("1", "copy");
    forgetSent();
    press("1", "paste");
    EXPECT_EQ(sent(), pasted(""));
}

TEST_F(CloneApply, EventsOfOtherPanelsAreIgnored) {
    sendParent({"index=2"});
    press("2", "copy");
    press("2", "paste");
    EXPECT_TRUE(sent().empty());
}

}  // namespace
