#include "components/auxiliary/clone_apply/clone_apply.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"
#include "testing/loaded_component.h"
#include "testing/scripted_host.h"

namespace {

using texts = std::vector<std::string>;

// The copy and paste helper on a scripted host whose instance "map" is device 5.
class CloneApply : public ::testing::Test {
protected:
    void SetUp() override {
        host.answerInstance("map", "5 0");
        probe = std::make_unique<loaded_component>(ORVO_CLONE_APPLY, &host);
    }

    // Sends each parent text in turn and gives the commands they caused.
    texts sendParent(const texts& parentTexts) {
        host.clearCommands();
        for (const std::string& text : parentTexts) probe->parent(text.c_str());
        return host.commands();
    }

    scripted_host host;
    std::unique_ptr<loaded_component> probe;
};

TEST_F(CloneApply, ShowsItsPanelWithPasteDisabled) {
    EXPECT_EQ(host.commands(), (texts{"PS '1' 'clone_apply.orvo_ui'", "CD '1' 'paste'"}));
}

TEST_F(CloneApply, ReturnGivesTheMappingDatabaseSettings) {
    EXPECT_EQ(probe->parent("return=all"), "Mapping_DB_Number=8\nMapping_DB_Offset=0");
    sendParent({"Mapping_DB_Number=12", "Mapping_DB_Offset=100"});
    EXPECT_EQ(probe->parent("return=all"), "Mapping_DB_Number=12\nMapping_DB_Offset=100");
    EXPECT_EQ(probe->parent("index=3"), std::nullopt);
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
        probe = std::make_unique<loaded_component>(ORVO_CLONE_APPLY, &host);
        sendParent(c.settings);
        host.clearCommands();
        probe->timer(1);
        EXPECT_EQ(host.commands(), (texts{"ET 1", c.sent}));
    }
    host.clearCommands();
    probe->timer(2);
    EXPECT_TRUE(host.commands().empty());
}

TEST_F(CloneApply, CopyBeforeAnyIndexOnlyDisablesPaste) {
    sendParent({"instance=map"});
    host.clearCommands();
    debug_capture capture;
    probe->button("1", "copy", "released");
    probe->button("1", "paste", "released");
    EXPECT_EQ(host.commands(), texts{"CD '1' 'paste'"});
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(CloneApply, PasteReadsTheCopiedPageAtTheOffsetAndHandsItToTheParent) {
    struct paste_case {
        texts settings;
        int database;
        int entry;
        const char* mapping;  // null: the host has no such entry
        const char* page;
        const char* debugLine;
    };
    const paste_case cases[] = {
        {{"index=0"},
         8,
         0,
         "a,b,c",
         "0",
         "clone_apply::pagePaste() iDevice:5  iMapDB:8 iMapOffset:0 + m_copyPageIndex:0"},
        {{"Mapping_DB_Offset=10", "index=3"},
         8,
         13,
         "x,,y",
         "3",
         "clone_apply::pagePaste() iDevice:5  iMapDB:8 iMapOffset:10 + m_copyPageIndex:3"},
        {{"Mapping_DB_Number=12", "Mapping_DB_Offset=10", "index=3"},
         12,
         13,
         nullptr,
         "3",
         "clone_apply::pagePaste() iDevice:5  iMapDB:12 iMapOffset:10 + m_copyPageIndex:3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.debugLine);
        scripted_host pasteHost;
        pasteHost.answerInstance("map", "5 0");
        const std::string mapping = c.mapping ? c.mapping : "";
        if (c.mapping) pasteHost.answerName(5, c.database, c.entry, mapping);
        loaded_component clone(ORVO_CLONE_APPLY, &pasteHost);
        clone.parent("instance=map");
        for (const std::string& text : c.settings) clone.parent(text.c_str());
        pasteHost.clearCommands();
        clone.button("1", "copy", "released");
        debug_capture capture;
        clone.button("1", "paste", "released");
        EXPECT_EQ(
            pasteHost.commands(),
            (texts{"TP 'statesheet=enum_selected' '1' 'copy'",
                   "TP 'text=Copied|Page " + std::string(c.page) + "' '1' 'copy'", "CE '1' 'paste'",
                   "RN 5 " + std::to_string(c.database) + " " + std::to_string(c.entry),
                   "TP 'text=Copy' '1' 'copy'", "TP 'statesheet=enum_deselected' '1' 'copy'",
                   "CD '1' 'paste'", "HN 'paste=" + mapping + "'"}));
        EXPECT_EQ(capture.lines(),
                  (texts{c.debugLine, "clone_apply::pagePaste() Mapping:" + mapping}));
    }
}

TEST_F(CloneApply, APageBeyondTheIndexRangeReadsNothingAndPastesAnEmptyMapping) {
    sendParent({"instance=map", "Mapping_DB_Offset=2147483647", "index=5"});
    probe->button("1", "copy", "released");
    host.clearCommands();
    probe->button("1", "paste", "released");
    EXPECT_EQ(host.commands(),
              (texts{"TP 'text=Copy' '1' 'copy'", "TP 'statesheet=enum_deselected' '1' 'copy'",
                     "CD '1' 'paste'", "HN 'paste='"}));
}

TEST_F(CloneApply, EventsOfOtherPanelsAreIgnored) {
    sendParent({"index=2"});
    host.clearCommands();
    probe->button("2", "copy", "released");
    probe->button("2", "paste", "released");
    EXPECT_TRUE(host.commands().empty());
}

}  // namespace
