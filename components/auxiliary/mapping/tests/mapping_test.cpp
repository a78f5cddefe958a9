#include "components/auxiliary/mapping/mapping.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "testing/component_test.h"
#include "testing/loaded_component.h"
#include "testing/scripted_host.h"

namespace {

// Plays the grid child as a panel host does: a press the editor sends to the grid comes back at
// once, from inside that TP, as the grid's own "button.<n>=released" event.
class grid_echo_host final : public orvo_host {
public:
    intptr_t execute(const char* text, int code) override {
        const intptr_t answer = scripted.execute(text, code);
        constexpr std::string_view kPress = "TP 'button.";
        constexpr std::string_view kGrid = "' '1' 'grid'";
        const std::string_view command = text != nullptr ? text : "";
        if (code == kExecutePerform && editor != nullptr && command.starts_with(kPress) &&
            command.ends_with(kGrid)) {
            const std::string_view event = command.substr(4, command.size() - 4 - kGrid.size());
            editor->button("1", "grid", std::string(event));
        }
        return answer;
    }

    scripted_host scripted;
    loaded_component* editor = nullptr;
};

// The mapping editor on a scripted host, loaded for instance "map1".
class Mapping : public component_test {
protected:
    Mapping() : component_test(ORVO_MAPPING) { load(); }

    // Names the instance and the panel, runs the timer that shows the editor, and forgets the
    // commands that took.
    void showEditor(const char* panel) {
        parent("instance=map1");
        parent(panel);
        timer(1);
        forgetSent();
    }

    // The commands one event of control on panel 1 caused.
    texts editorEvent(const std::string& control, const std::string& event) {
        forgetSent();
        press("1", control, event);
        return sent();
    }
};

// An edit has begun: save and cancel become possible.
const texts kSaveAndCancelEnabled = {"CE '1' 'save'", "CE '1' 'cancel'"};
// A grid entry changed: both selectors are marked dirty and the edit has begun.
const texts kGridChanged =
    texts{"TP 'dirty' '1' 'page'", "TP 'dirty' '1' 'pagepage'"} + kSaveAndCancelEnabled;

const texts kAudioInstances = {
    "TP 'instance=rtr_lattice_shared' '1' 'grid'",
    "TP 'instance=rtr_lattice_shared' '1' 'list'",
    "TP 'instance=rtr_lattice_shared' '1' 'database_details'",
    "TP 'instance.map=map1' '1' 'grid'",
    "TP 'instance.map=map1' '1' 'page'",
    "TP 'instance=map1' '1' 'pagepage'",
    "TP 'instance=map1' '1' 'page'",
    "TP 'instance.map=map1' '1' 'pagepage'",
    "TP 'instance=map1' '1' 'cloneapply'",
};

const texts kOtherInstances = {
    "TP 'instance=map1' '1' 'grid'",       "TP 'instance.map=map1' '1' 'grid'",
    "TP 'instance=map1' '1' 'page'",       "TP 'instance.map=map1' '1' 'page'",
    "TP 'instance=map1' '1' 'pagepage'",   "TP 'instance.map=map1' '1' 'pagepage'",
    "TP 'instance=map1' '1' 'list'",       "TP 'instance=map1' '1' 'database_details'",
    "TP 'instance=map1' '1' 'cloneapply'",
};

TEST_F(Mapping, ShowsNothingAndAnswersTheDefaultPanelBeforeAnyParameter) {
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(parent("return=all"), "panel=default");
    EXPECT_EQ(parent("_events"), "<null>");
}

TEST_F(Mapping, LoadShowsTheNamedEditorAndConfiguresItsChildrenInTheEditorsOrder) {
    struct load_case {
        const char* panelText;  // null: no panel parameter
        const char* panelName;
        const texts* instances;
    };
    const load_case cases[] = {
        {"panel=Audio_Mixer.ORVO_UI", "audio_mixer", &kAudioInstances},
        {"panel=AUDIO", "audio", &kAudioInstances},
        {"panel=video_map.orvo_ui", "video_map", &kOtherInstances},
        {"panel=laudio", "laudio", &kOtherInstances},
        {nullptr, "default", &kOtherInstances},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panelName);
        load();
        forgetSent();  // the AS of the editor before
        parent("instance=map1");
        if (c.panelText) parent(c.panelText);
        EXPECT_EQ(sent(), c.panelText ? (texts{"ET 1 1", "ET 1 1"}) : texts{"ET 1 1"});
        timer(1);
        const texts expected =
            texts{"ET 1", "PR '1'",        "PS '1' '" + std::string(c.panelName) + ".orvo_ui'",
                  "ES 1", "CD '1' 'save'", "CD '1' 'cancel'"} +
            *c.instances +
            texts{"TP 'button.1=released' '1' 'pagepage'", "TP 'button.1=released' '1' 'page'",
                  "TP 'statesheet=enum_selected' '1' 'sources'",
                  "TP 'statesheet=enum_deselected' '1' 'destinations'"};
        EXPECT_EQ(sent(), expected);
        EXPECT_EQ(parent("return=all"), "panel=" + std::string(c.panelName));
    }
}

TEST_F(Mapping, ChildEventsArePassedOnAndChangesEnableSaveAndCancel) {
    showEditor("panel=video");
    struct event_case {
        const char* control;
        const char* event;
        texts sent;
    };
    const event_case cases[] = {
        {"list", "index=17", {"TP 'index=17' '1' 'grid'", "TP 'index=17' '1' 'database_details'"}},
        {"grid", "button.4=released", texts{"TP 'selected=next' '1' 'list'"} + kGridChanged},
        {"grid", "button.4=pressed", kGridChanged},
        {"page", "index=3", {"TP 'page=3' '1' 'grid'", "TP 'index=3' '1' 'cloneapply'"}},
        {"page", "dirty=1", kSaveAndCancelEnabled},
        {"page", "name=News", {}},
        {"pagepage", "index=2", {"TP 'page=2' '1' 'page'", "TP 'button.1=released' '1' 'page'"}},
        {"pagepage", "dirty=1", kSaveAndCancelEnabled},
        {"pagepage", "name=Studios", {}},
        {"cloneapply", "copied=1", {}},
        {"unknown", "index=1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.event);
        EXPECT_EQ(editorEvent(c.control, c.event), c.sent);
    }
}

TEST_F(Mapping, SaveAndCancelEndTheEditOnEveryChild) {
    showEditor("panel=video");
    for (const std::string verb : {"save", "cancel"}) {
        SCOPED_TRACE(verb);
        EXPECT_EQ(
            editorEvent(verb, "released"),
            (texts{"CD '1' 'save'", "CD '1' 'cancel'", "CE '1' 'renamegroups'", "CE '1' 'rename'",
                   "TP '" + verb + "' '1' 'grid'", "TP '" + verb + "' '1' 'page'",
                   "TP '" + verb + "' '1' 'pagepage'", "TP 'selected=none' '1' 'list'"}));
    }
}

TEST_F(Mapping, RenameOpensTheKeyboardAndEntryRenamesOnlyTheChosenSelector) {
    struct rename_case {
        const char* button;
        texts opened;
        texts entered;
    };
    const rename_case cases[] = {
        {"rename",
         {"PP '2' 'keyboard.orvo_ui' 0 0 ''", "TP 'text=News' '2' 'keyboard'",
          "TP 'dirty' '1' 'pagepage'", "TP 'text=Rename Page' '2' 'rename'"},
         {"TG '2' 'keyboard' 'text'", "TP 'rename=Late News' '1' 'page'", "CD '1' 'renamegroups'",
          "PR '2'"}},
        {"renamegroups",
         {"PP '2' 'keyboard.orvo_ui' 0 0 ''", "TP 'text=Studios' '2' 'keyboard'",
          "TP 'dirty' '1' 'page'", "TP 'text=Rename Group' '2' 'rename'"},
         {"TG '2' 'keyboard' 'text'", "TP 'rename=Late News' '1' 'pagepage'", "CD '1' 'rename'",
          "PR '2'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        load();
        showEditor("panel=video");
        press("1", "page", "name=News");
        press("1", "pagepage", "name=Studios");
        EXPECT_EQ(editorEvent(c.button, "released"), c.opened);
        host.answerTextGet("2", "keyboard", "text", "text=Late News");
        press("2", "keyboard", "return");
        EXPECT_EQ(sent(), c.entered);
    }
}

TEST_F(Mapping, AnEntryNamingAnotherPropertyIsLoggedAsItCame) {
    std::string markers;
    for (int i = 0; i < 3000; ++i) markers += "%5";
    showEditor("panel=video");
    press("1", "rename");
    host.answerTextGet("2", "keyboard", "text", markers + "=x");
    forgetDebug();
    press("2", "keyboard", "return");
    const std::string answer = markers + "=x";
    EXPECT_EQ(debugLines(), texts{"textGet: value returned \"" + markers +
                                  "\" was not the value requested \"text\" (value returned was \"" +
                                  answer + "\" from control \"keyboard\", on panel \"2\")"});
    EXPECT_EQ(host.property("1", "page", "rename"), "");
}

TEST_F(Mapping, DismissingTheKeyboardCancelsTheRenameAndEnablesBothRenameButtons) {
    showEditor("panel=video");
    press("1", "rename");
    forgetSent();
    press("2", "close");
    EXPECT_EQ(sent(), (texts{"TP 'cancel' '1' 'pagepage'", "TP 'cancel' '1' 'page'",
                             "CE '1' 'renamegroups'", "CE '1' 'rename'", "PR '2'"}));
}

// The grid must answer from inside the editor's own TP, which the fixture's host cannot do, so
// this test wraps a scripted host of its own.
TEST(MappingPaste, ReplaysEveryEntryAsAGridPressWithoutAdvancingTheList) {
    grid_echo_host host;
    loaded_component editor(ORVO_MAPPING, &host);
    host.editor = &editor;
    editor.parent("instance=map1");
    editor.timer(1);
    host.scripted.clearCommands();

    editor.button("1", "cloneapply", "paste=12,,7");
    texts expected;
    const char* entries[] = {"12", "", "7"};
    for (int i = 0; i < 3; ++i) {
        const std::string button = std::to_string(i);
        expected = expected + texts{"TP 'button." + button + "=released' '1' 'grid'"} +
                   kGridChanged + texts{"TP 'index=" + std::string(entries[i]) + "' '1' 'grid'"};
    }
    EXPECT_EQ(host.scripted.commands(), expected);

    // The operator's own press afterwards advances the list again.
    host.scripted.clearCommands();
    editor.button("1", "grid", "button.0=released");
    EXPECT_EQ(host.scripted.commands().front(), "TP 'selected=next' '1' 'list'");

    host.scripted.clearCommands();
    editor.button("1", "cloneapply", "paste=");
    EXPECT_TRUE(host.scripted.commands().empty());
}

}  // namespace
