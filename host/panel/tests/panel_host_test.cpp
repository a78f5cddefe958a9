#include "host/panel/panel_host.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "facility/devices/facility.h"
#include "facility/simulation/facility_simulation.h"
#include "host/panel/control.h"
#include "host/panel/headless_session.h"
#include "host/panel/operator_actions.h"
#include "host/panel/panel.h"
#include "platform/win32/debug_output.h"
#include "testing/test_folder.h"

namespace {

using texts = std::vector<std::string>;

// The test component (tests/host_test_component.cpp) and a library without the factory.
const std::string kTestComponent = "orvo_host_test_component";

texts lines(const std::string& text) {
    texts split;
    size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        split.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return split;
}

// A component control of the test component, in a panel file.
std::string testComponent(const std::string& id, const std::string& folder,
                          const std::string& params = "") {
    return "<control id='" + id + "' class='component' library='" + kTestComponent + "' folder='" +
           folder + "'>" + params + "</control>";
}

class PanelHost : public ::testing::Test {
protected:
    PanelHost() {
        folder.write("config/instances.xml",
                     "<instances><instance id='rtr_main' type='router' device='12' offset='0'/>"
                     "<instance id='rtr_main_lock' type='infodriver' device='13' offset='4'/>"
                     "</instances>");
        // The devices' databases, as the device ini files name them.
        folder.write("config/dev_012.ini",
                     "[Database]\nDatabaseSize_0=16\nDatabaseSize_1=16\n"
                     "DatabaseFile_0=dev_012.db0000\nDatabaseFile_1=dev_012.db0001\n");
        folder.write("config/dev_012.db0000", "[Database_0]\n0001=CAM 1\n");
        folder.write("config/dev_012.db0001", "[Database_1]\n0001=MON 1\n0002=MON 2\n");
        folder.write("config/dev_013.ini", "[Database]\nDatabaseSize_0=16\n");
    }

    void writePanel(const std::string& name, const std::string& xml) {
        folder.write("panels/" + name, xml);
    }

    panel_host& host() {
        if (!m_host) {
            devices = std::make_unique<facility>((folder.path() / "config").string());
            const component_path components({
                std::filesystem::path(ORVO_HOST_TEST_COMPONENT).parent_path(),
                std::filesystem::path(ORVO_HOST_NO_FACTORY).parent_path(),
            });
            m_host = std::make_unique<panel_host>(*devices, clock,
                                                  panel_root(folder.path() / "panels"), components);
            m_host->addCommandObserver(
                [this](const std::string& text) { commands.push_back(text); });
        }
        return *m_host;
    }
    // The operator's actions on host().
    operator_actions& actions() {
        if (!m_actions) m_actions = std::make_unique<operator_actions>(host(), *devices);
        return *m_actions;
    }

    // Shows main.orvo_ui with xml as its content.
    void showMain(const std::string& xml) {
        writePanel("main.orvo_ui", "<panel>" + xml + "</panel>");
        ASSERT_TRUE(host().showMainPanel("main.orvo_ui"));
    }

    // Every callback the test component at path has had, in order.
    texts log(const std::string& path) {
        const action_result answer = actions().get(path, "log");
        EXPECT_TRUE(answer.ok()) << answer.error();
        if (!answer.ok()) return {};
        return answer.value() == "log=" ? texts{} : lines(answer.value());
    }
    std::string tell(const std::string& path, const std::string& text) {
        const action_result answer = actions().tell(path, text);
        EXPECT_TRUE(answer.ok()) << answer.error();
        return answer.ok() ? answer.value() : std::string();
    }
    std::string get(const std::string& path, const std::string& property) {
        const action_result answer = actions().get(path, property);
        EXPECT_TRUE(answer.ok()) << answer.error();
        return answer.ok() ? answer.value() : std::string();
    }
    // The panel host's own debug lines.
    texts hostDebugLines() const {
        texts found;
        for (const std::string& line : debug.lines()) {
            if (line.starts_with("panel_host::")) found.push_back(line);
        }
        return found;
    }

    debug_capture debug;
    test_folder folder;
    host_clock clock{host_clock::kind::virtual_time};
    std::unique_ptr<facility> devices;
    texts commands;

private:
    std::unique_ptr<panel_host> m_host;
    std::unique_ptr<operator_actions> m_actions;
};

TEST_F(PanelHost, CreatesChildrenWithTheirFolderAndParametersInOrder) {
    showMain(testComponent("a", "folder_a",
                           "<param name='set.x' value='1'/><param name='hello' value='2'/>"
                           "<param name='start'/>"));
    EXPECT_EQ(host().componentCount(), 1u);
    EXPECT_EQ(log("a"), (texts{"parent:set.x=1", "parent:hello=2", "parent:start="}));
    EXPECT_EQ(get("a", "data"), "data=folder_a");
    EXPECT_EQ(get("a", "x"), "x=1");
    // A child that answers nothing reads as the property with an empty value.
    EXPECT_EQ(get("a", "nothing"), "nothing=");
}

TEST_F(PanelHost, ComponentsThatCannotBeCreatedLeaveAnErrorControlAndOneDebugLine) {
    struct failing_case {
        std::string control;
        std::string reason;
    };
    const failing_case kCases[] = {
        {"<control id='x' class='component' library='nothere' x='5' y='6' w='7' h='8'/>",
         "no nothere.so in the component path"},
        {testComponent("x", "it_will_decline"),
         kTestComponent + " declined to create the component"},
    };
    for (const failing_case& c : kCases) {
        SCOPED_TRACE(c.reason);
        debug.clear();
        showMain(c.control + testComponent("after", "after"));
        EXPECT_EQ(hostDebugLines(), texts{"panel_host::createComponent x: " + c.reason});
        const texts dump = headless_session::dump(host());
        ASSERT_GE(dump.size(), 2u);
        EXPECT_EQ(dump[0], "x error text='" + c.reason + "'");
        // The host goes on with the rest of the panel.
        EXPECT_EQ(dump[1], "after component library='" + kTestComponent + "'");
        EXPECT_EQ(host().componentCount(), 1u);
        EXPECT_FALSE(actions().press("x").ok());
    }
}

TEST_F(PanelHost, ALibraryWithoutTheFactoryIsNoComponent) {
    showMain("<control id='x' class='component' library='orvo_host_no_factory'/>");
    const texts found = hostDebugLines();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].starts_with("panel_host::createComponent x: ")) << found[0];
    EXPECT_NE(found[0].find("has no load_orvo_client_script"), std::string::npos) << found[0];
    EXPECT_EQ(headless_session::dump(host())[0].substr(0, 8), "x error ");
    EXPECT_EQ(host().componentCount(), 0u);
}

TEST_F(PanelHost, ControlsOfAnUnknownClassBecomeErrorControls) {
    showMain("<control id='s' class='slider'/><control id='l' class='label' text='still here'/>");
    EXPECT_EQ(hostDebugLines(),
              texts{"panel_host::loadPanel main.orvo_ui: control s has an unknown class slider"});
    EXPECT_EQ(headless_session::dump(host()),
              (texts{"s error text='unknown class slider'", "l label text='still here'"}));
}

TEST_F(PanelHost, PanelFilesAreReadOnlyBelowThePanelRoot) {
    folder.write("secret.orvo_ui", "<panel/>");
    showMain(testComponent("a", "a"));
    debug.clear();
    EXPECT_FALSE(host().showMainPanel("../secret.orvo_ui"));
    EXPECT_EQ(tell("a", "send.number=PS '1' '../secret.orvo_ui'"), "0");
    EXPECT_EQ(tell("a", "send.number=PP '2' '/etc/passwd' 0 0 ''"), "0");
    EXPECT_EQ(
        hostDebugLines(),
        (texts{"panel_host::loadPanel refused panel file \"../secret.orvo_ui\": it leaves the "
               "panel root",
               "panel_host::loadPanel refused panel file \"../secret.orvo_ui\": it leaves the "
               "panel root",
               "panel_host::loadPanel refused panel file \"/etc/passwd\": it leaves the panel "
               "root"}));
    // A link below the root counts where it leads.
    std::filesystem::create_symlink(folder.path() / "secret.orvo_ui",
                                    folder.path() / "panels/linked.orvo_ui");
    debug.clear();
    EXPECT_FALSE(host().showMainPanel("linked.orvo_ui"));
    EXPECT_EQ(hostDebugLines(), texts{"panel_host::loadPanel refused panel file "
                                      "\"linked.orvo_ui\": it leaves the panel root"});
    // A refused or bad file leaves what was shown.
    writePanel("bad.orvo_ui", "<panel><control id='a'/></panel>");
    debug.clear();
    EXPECT_FALSE(host().showMainPanel("bad.orvo_ui"));
    EXPECT_FALSE(host().showMainPanel("missing.orvo_ui"));
    EXPECT_EQ(hostDebugLines(), (texts{"panel_host::loadPanel bad.orvo_ui: control a has no class",
                                       "panel_host::loadPanel missing.orvo_ui: no such file"}));
    EXPECT_EQ(host().componentCount(), 1u);
    // A link that stays below the root is read like the file it names.
    writePanel("shown.orvo_ui", "<panel><control id='l' class='label' text='shown'/></panel>");
    std::filesystem::create_symlink("shown.orvo_ui", folder.path() / "panels/alias.orvo_ui");
    ASSERT_TRUE(host().showMainPanel("alias"));
    EXPECT_EQ(headless_session::dump(host()), texts{"l label text='shown'"});
}

TEST_F(PanelHost, TheMainPanelMayBeNamedWithoutItsExtension) {
    // A folder of the same name (a component's panel folder) is no panel file.
    writePanel("take.orvo_ui", "<panel><control id='l' class='label' text='take panel'/></panel>");
    writePanel("take/p1.orvo_ui", "<panel/>");
    ASSERT_TRUE(host().showMainPanel("take"));
    EXPECT_EQ(headless_session::dump(host()), texts{"l label text='take panel'"});
    EXPECT_FALSE(host().showMainPanel("missing"));
    EXPECT_EQ(hostDebugLines(), texts{"panel_host::loadPanel missing: no such file"});
}

TEST_F(PanelHost, PerformsThePanelAndControlCommandsOfAComponent) {
    writePanel("a/p1.orvo_ui",
               "<panel><control id='btn_1' class='button' text='One'/>"
               "<control id='btn_2' class='button'/><control id='t' class='label'/></panel>");
    writePanel("a/pop.orvo_ui", "<panel><control id='close' class='button'/></panel>");
    showMain(testComponent("a", "a"));

    EXPECT_EQ(tell("a", "send.number=PS '1' 'a/p1.orvo_ui'"), "1");
    EXPECT_EQ(tell("a", "send.text=XI '1' 'btn_'"), "text:btn_1,btn_2");
    EXPECT_EQ(tell("a", "send.text=XI '1' 'none_'"), "null");
    tell("a", "send=TP 'text=Hi|there' '1' 't'");
    tell("a", "send=TP 'pixmap=' '1' 'btn_1'");
    EXPECT_EQ(get("a/t", "text"), "text=Hi|there");
    EXPECT_EQ(tell("a", "send.text=TG '1' 't' 'text'"), "text:text=Hi|there");
    EXPECT_EQ(tell("a", "send.text=TG '1' 'btn_2' 'text'"), "text:text=");
    EXPECT_EQ(tell("a", "send.text=TG '1' 'gone' 'text'"), "null");

    tell("a", "send=CD '1' 'btn_1'");
    EXPECT_EQ(actions().press("a/btn_1").error(), "a/btn_1 is disabled or hidden");
    tell("a", "send=CE '1' 'btn_1'");
    EXPECT_TRUE(actions().press("a/btn_1").ok());
    tell("a", "send=CH '1' 'btn_2'");
    EXPECT_FALSE(actions().press("a/btn_2").ok());
    EXPECT_EQ(headless_session::dump(host()),
              (texts{"a component library='" + kTestComponent + "'",
                     "a/btn_1 button pixmap='' text='One'", "a/t label text='Hi|there'"}));
    tell("a", "send=CS '1' 'btn_2'");

    EXPECT_EQ(tell("a", "send.number=PP '2' 'a/pop.orvo_ui' 10 20 ''"), "1");
    EXPECT_TRUE(actions().press("a/2:close").ok());
    EXPECT_EQ(tell("a", "send.number=PR '2'"), "1");
    EXPECT_EQ(tell("a", "send.number=PR '2'"), "0");
    EXPECT_EQ(tell("a", "send.number=PP '2' '' 0 0 ''"), "0");
    EXPECT_EQ(actions().press("a/2:close").error(), "no panel 2 at a/2:close");

    EXPECT_EQ(tell("a", "send.text=CC '1' 'made' 'label' 1 2 3 4 'text=Made\nstatesheet=x'"),
              "text:made");
    EXPECT_EQ(get("a/made", "text"), "text=Made");
    EXPECT_EQ(get("a/made", "statesheet"), "statesheet=x");
    EXPECT_EQ(tell("a", "send.text=CC '1' 'made' 'label' 1 2 3 4 ''"), "null");
    EXPECT_EQ(tell("a", "send.text=CC '1' 'other' 'slider' 1 2 3 4 ''"), "null");
    // A created component control loads the library its last argument names.
    EXPECT_EQ(tell("a", "send.text=CC '1' 'kid' 'component' 0 0 9 9 '" + kTestComponent + "'"),
              "text:kid");
    EXPECT_EQ(get("a/kid", "data"), "data=" + kTestComponent);
    EXPECT_EQ(tell("a", "send.text=CC '1' 'bad' 'component' 0 0 9 9 '../x'"), "null");
    tell("a", "send=PD '1'");
    EXPECT_EQ(host().componentCount(), 1u);
    tell("a", "send=PS '1' 'a/p1.orvo_ui'");

    EXPECT_EQ(tell("a", "send.number=PD '1'"), "1");
    EXPECT_EQ(tell("a", "send.number=PD '1'"), "0");
    EXPECT_EQ(headless_session::dump(host()),
              texts{"a component library='" + kTestComponent + "'"});

    // Only the presses of live buttons reached the component, each as one released event.
    texts events;
    for (const std::string& entry : log("a")) {
        if (entry.starts_with("button:")) events.push_back(entry);
    }
    EXPECT_EQ(events,
              (texts{"button:1|btn_1|button||released", "button:2|close|button||released"}));
}

TEST_F(PanelHost, ControlsCreatedAtRunTimeGoWithThePanelAndComeBackWhereTheyAreAskedFor) {
    writePanel("f/form.orvo_ui",
               "<panel width='300' height='200'><control id='layout_1' class='button'/></panel>");
    showMain(testComponent("f", "f"));
    // The extension may be left off, as in navigation; a name that finds no file still fails.
    EXPECT_EQ(tell("f", "send.number=PS '1' 'f/form'"), "1");
    EXPECT_EQ(tell("f", "send.number=PS '2' 'f/missing'"), "0");
    EXPECT_EQ(tell("f", "send.text=CC '1' 'button_01' 'orvo_control' 0 0 100 100 ''"),
              "text:button_01");
    tell("f", "send=TP 'stylesheet=enum_alarm' '1' 'button_01'");
    EXPECT_EQ(headless_session::dump(host()),
              (texts{"f component library='" + kTestComponent + "'", "f/layout_1 button",
                     "f/button_01 button stylesheet='enum_alarm'"}));
    // The generic control is a button: it gives the component its events.
    EXPECT_TRUE(actions().press("f/button_01").ok());
    EXPECT_EQ(log("f").back(), "button:1|button_01|button||released");

    const auto geometry = [this](const std::string& path) {
        std::string found = "none";
        host().visitView([&](const panel_host::view_panel& view) {
            for (const std::unique_ptr<control>& item : view.shown.controls()) {
                if (view.pathPrefix + item->id() != path) continue;
                found = std::to_string(item->x()) + " " + std::to_string(item->y()) + " " +
                        std::to_string(item->width()) + " " + std::to_string(item->height());
            }
        });
        return found;
    };
    EXPECT_EQ(geometry("f/button_01"), "0 0 100 100");

    // A new layout: the panel goes with its created controls, and comes back from its file.
    EXPECT_EQ(tell("f", "send.number=PD '1'"), "1");
    EXPECT_EQ(tell("f", "send.number=PS '1' 'f/form'"), "1");
    EXPECT_EQ(geometry("f/button_01"), "none");
    EXPECT_EQ(actions().press("f/button_01").error(), "no control f/button_01");
    EXPECT_EQ(tell("f", "send.text=CC '1' 'button_01' 'orvo_control' 100 0 100 100 ''"),
              "text:button_01");
    EXPECT_EQ(geometry("f/button_01"), "100 0 100 100");
    EXPECT_EQ(headless_session::dump(host()), (texts{"f component library='" + kTestComponent + "'",
                                                     "f/layout_1 button", "f/button_01 button"}));
}

TEST_F(PanelHost, ButtonsThatReportPressAndReleaseGiveBoth) {
    writePanel("a/p1.orvo_ui",
               "<panel><control id='b' class='button' press_release='true'/></panel>");
    showMain(testComponent("a", "a", "<param name='send' value=\"PS '1' 'a/p1.orvo_ui'\"/>"));
    tell("a", "send=ET 2 1000");
    ASSERT_TRUE(actions().press("a/b", 1500).ok());
    EXPECT_EQ(log("a"),
              (texts{"parent:send=PS '1' 'a/p1.orvo_ui'", "parent:send=ET 2 1000",
                     "button:1|b|button||pressed", "timer:2", "button:1|b|button||released"}));
    EXPECT_EQ(clock.now(), 1500);
}

TEST_F(PanelHost, PressAndReleaseApartLetGoOnlyOfTheButtonThatWentDown) {
    writePanel("a/p1.orvo_ui",
               "<panel><control id='b' class='button' press_release='true'/>"
               "<control id='c' class='button'/></panel>");
    showMain(testComponent("a", "a", "<param name='send' value=\"PS '1' 'a/p1.orvo_ui'\"/>"));
    const uint64_t observer = host().addCommandObserver(
        [this](const std::string& text) { commands.push_back("+" + text); });
    // Nothing went down: letting go gives nothing.
    ASSERT_TRUE(actions().pressUp("a/b").ok());
    ASSERT_TRUE(actions().pressDown("a/b").ok());
    ASSERT_TRUE(actions().pressDown("a/c").ok());
    ASSERT_TRUE(actions().pressUp("a/b").ok());
    ASSERT_TRUE(actions().pressUp("a/b").ok());
    ASSERT_TRUE(actions().pressUp("a/c").ok());
    EXPECT_EQ(log("a"), (texts{"parent:send=PS '1' 'a/p1.orvo_ui'", "button:1|b|button||pressed",
                               "button:1|b|button||released", "button:1|c|button||released"}));
    EXPECT_FALSE(actions().pressDown("a/nothing").ok());
    commands.clear();
    tell("a", "send=CD '1' 'b'");
    EXPECT_EQ(actions().pressDown("a/b").error(), "a/b is disabled or hidden");
    host().removeCommandObserver(observer);
    tell("a", "send=CE '1' 'b'");
    // Both observers hear each command, the one added after the first.
    EXPECT_EQ(commands, (texts{"CD '1' 'b'", "+CD '1' 'b'", "CE '1' 'b'"}));
}

TEST_F(PanelHost, ListAndKeyboardEventsReachTheComponentAfterItsCall) {
    writePanel(
        "a/p1.orvo_ui",
        "<panel><control id='l' class='listbox'/><control id='k' class='keyboard'/></panel>");
    showMain(testComponent("a", "a", "<param name='send' value=\"PS '1' 'a/p1.orvo_ui'\"/>"));
    tell("a", "send=TP 'add=0001 CAM' '1' 'l'");
    tell("a", "send=TP 'add=0002 VT' '1' 'l'");
    tell("a", "send=TP 'selected=next' '1' 'l'");
    ASSERT_TRUE(actions().pick("a/l", 1).ok());
    EXPECT_EQ(actions().pick("a/l", 2).error(), "row 2 is outside the 2 rows of a/l");
    EXPECT_EQ(actions().pick("a/k", 0).error(), "a/k is no list box");
    tell("a", "send=TP 'maxLength=3' '1' 'k'");
    tell("a", "send=TP 'numpadValidation=Length' '1' 'k'");
    EXPECT_EQ(actions().type("a/k", "CAMERA").error(),
              "the entry must be at most 3 characters long");
    ASSERT_TRUE(actions().type("a/k", "VT").ok());
    EXPECT_EQ(tell("a", "send.text=TG '1' 'k' 'text'"), "text:text=VT");
    EXPECT_EQ(tell("a", "send.text=TG '1' 'l' 'selectedindex'"), "text:selectedindex=1");
    texts events;
    for (const std::string& entry : log("a")) {
        if (entry.starts_with("button:")) events.push_back(entry);
    }
    EXPECT_EQ(events, (texts{"button:1|l|selection|0|0001 CAM", "button:1|l|selection|1|0002 VT",
                             "button:1|k|text||VT"}));
    // The event of selected=next came after the call that caused it.
    const texts all = log("a");
    const auto sent = std::find(all.begin(), all.end(), "parent:send=TP 'selected=next' '1' 'l'");
    ASSERT_NE(sent, all.end());
    EXPECT_EQ(sent[1], "button:1|l|selection|0|0001 CAM");
}

TEST_F(PanelHost, ChildComponentsTalkToTheirParentThroughTheHost) {
    writePanel("p/panel.orvo_ui", "<panel>" + testComponent("c", "c") + "</panel>");
    showMain(testComponent("p", "p", "<param name='send' value=\"PS '1' 'p/panel.orvo_ui'\"/>") +
             "<control id='log' class='listbox'/>"
             "<wire from='p' send='log' text='add={event}'/>");
    ASSERT_EQ(host().componentCount(), 2u);

    // TP to a child's control is a parent text; TG asks the child with return=.
    tell("p", "send=TP 'hello.x=1' '1' 'c'");
    EXPECT_EQ(log("p/c"), texts{"parent:hello.x=1"});
    EXPECT_EQ(tell("p", "send.text=TG '1' 'c' 'data'"), "text:data=c");
    EXPECT_EQ(tell("p", "send.text=TG '1' 'c' 'unset'"), "null");

    // HN reaches the parent component as an event of the child's control...
    tell("p/c", "send=HN 'took.5=12'");
    EXPECT_EQ(log("p").back(), "button:1|c|took|5|12");
    // ...and, on the main view, the panel file's wiring.
    tell("p", "send=HN 'index=3'");
    EXPECT_EQ(get("log", "row.0"), "row.0=index=3");
}

// The demo routing panel's wiring, with test components in the places of the destination and
// take buttons.
class PanelHostWiring : public PanelHost {
protected:
    void SetUp() override {
        showMain(
            "<control id='src1' class='button' source='1'/>"
            "<control id='src2' class='button' source='2'/>" +
            testComponent("dest1", "d1") + testComponent("dest2", "d2") +
            testComponent("take", "t") +
            "<control id='menu' class='button'/>"
            "<wire from='src*' event='button' send='take' text='source={from.source}'/>"
            "<wire from='src*' event='button' send='src*' text='statesheet=source_deselected'/>"
            "<wire from='src*' event='button' send='{from}' text='statesheet=source_selected'/>"
            "<wire from='dest*' event='selected' mark='dest' send='take' text='dest={value}'/>"
            "<wire from='dest*' event='selected' send='{from}' text='select.{sub0}={value}'/>"
            "<wire from='dest*' event='selected' send='dest*' others='true' text='deselect'/>"
            "<wire from='take' event='take' send='@dest' text='take={value}'/>"
            "<wire from='take' event='undo' send='@dest' text='undo'/>"
            "<wire from='menu' event='button' value='released' navigate='other'/>");
        writePanel("other.orvo_ui", "<panel><control id='back' class='button'/></panel>");
    }

    texts parentTexts(const std::string& path) {
        texts found;
        for (const std::string& entry : log(path)) {
            if (entry.starts_with("parent:") && !entry.starts_with("parent:send")) {
                found.push_back(entry.substr(7));
            }
        }
        return found;
    }
};

TEST_F(PanelHostWiring, CarriesTheTypicalTake) {
    // Before any destination is selected, a take goes nowhere.
    tell("take", "send=HN 'take.0=2'");
    EXPECT_EQ(parentTexts("dest1"), texts{});

    ASSERT_TRUE(actions().press("src2").ok());
    EXPECT_EQ(parentTexts("take"), texts{"source=2"});
    EXPECT_EQ(get("src1", "statesheet"), "statesheet=source_deselected");
    EXPECT_EQ(get("src2", "statesheet"), "statesheet=source_selected");

    tell("dest2", "send=HN 'selected.rtr_main=2'");
    EXPECT_EQ(parentTexts("take"), (texts{"source=2", "dest=2"}));
    EXPECT_EQ(parentTexts("dest2"), texts{"select.rtr_main=2"});
    EXPECT_EQ(parentTexts("dest1"), texts{"deselect="});

    tell("take", "send=HN 'take.2=2'");
    tell("take", "send=HN 'undo=2'");
    EXPECT_EQ(parentTexts("dest2"), (texts{"select.rtr_main=2", "take=2", "undo="}));
    EXPECT_EQ(parentTexts("dest1"), texts{"deselect="});
}

TEST_F(PanelHostWiring, NavigatesTheMainViewAfterTheCall) {
    ASSERT_EQ(host().componentCount(), 3u);
    ASSERT_TRUE(actions().press("menu").ok());
    EXPECT_EQ(host().componentCount(), 0u);
    EXPECT_EQ(headless_session::dump(host()), texts{"back button"});
}

TEST_F(PanelHost, NavigationTargetsArePanelFilesBelowTheRoot) {
    writePanel("routing.orvo_ui", "<panel><control id='x' class='label'/></panel>");
    showMain(testComponent("a", "a"));
    EXPECT_EQ(tell("a", "send.number=NIA 'routing.orvo_ui'"), "1");
    EXPECT_EQ(tell("a", "send.number=NIA 'routing'"), "1");
    EXPECT_EQ(tell("a", "send.number=NIA 'nowhere'"), "0");
    EXPECT_EQ(tell("a", "send.number=NIA '../panels/routing.orvo_ui'"), "0");
    // The component that navigates is deleted only once its call has returned.
    tell("a", "send=NA 'routing'");
    EXPECT_EQ(headless_session::dump(host()), texts{"x label"});
}

TEST_F(PanelHost, TimersRunOnHostTime) {
    showMain(testComponent("a", "a") + testComponent("b", "b"));
    tell("a", "send=ET 3 100");
    tell("b", "send=ET 1 1");
    tell("b", "set.once=true");
    EXPECT_EQ(host().nextTimerDue(), 1);

    host().advance(99);
    EXPECT_EQ(log("a").back(), "parent:send=ET 3 100");
    EXPECT_EQ(log("b").back(), "timer:1");
    host().advance(1);
    EXPECT_EQ(log("a").back(), "timer:3");
    host().advance(250);
    const texts a = log("a");
    EXPECT_EQ(std::count(a.begin(), a.end(), "timer:3"), 3);  // at 100, 200 and 300
    EXPECT_EQ(clock.now(), 350);
    tell("a", "send=ET 3");
    host().advance(1000);
    EXPECT_EQ(log("a").back(), "parent:send=ET 3");
    // The timer that stopped itself fired once.
    const texts b = log("b");
    EXPECT_EQ(std::count(b.begin(), b.end(), "timer:1"), 1);
}

TEST_F(PanelHost, DeletesChildrenBeforeParents) {
    writePanel("p/panel.orvo_ui",
               "<panel>" + testComponent("c1", "c1") + testComponent("c2", "c2") + "</panel>");
    showMain(testComponent("p", "p", "<param name='send' value=\"PS '1' 'p/panel.orvo_ui'\"/>") +
             testComponent("q", "q"));
    ASSERT_EQ(host().componentCount(), 4u);
    debug.clear();
    host().close();
    EXPECT_EQ(host().componentCount(), 0u);
    texts deleted;
    for (const std::string& line : debug.lines()) {
        if (line.starts_with("host_test_component::~"))
            deleted.push_back(line.substr(line.find(" ") + 1));
    }
    EXPECT_EQ(deleted, (texts{"c1", "c2", "p", "q"}));
    // Each base destructor's AS reached the host.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "AS"), 4);
}

TEST_F(PanelHost, APanelThatHoldsItselfStopsNesting) {
    const std::string showSelf = "<param name='send' value=\"PS '1' 'p/self.orvo_ui'\"/>";
    writePanel("p/self.orvo_ui", "<panel>" + testComponent("again", "p", showSelf) + "</panel>");
    showMain(testComponent("p", "p", showSelf));
    EXPECT_EQ(host().componentCount(), 16u);
    EXPECT_EQ(hostDebugLines(),
              texts{"panel_host::createComponent again: components nest more than 16 deep"});
    std::string deepest = "p";
    for (int level = 1; level < 16; ++level) deepest += "/again";
    EXPECT_EQ(get(deepest + "/again", "text"), "text=components nest more than 16 deep");
    host().close();
    EXPECT_EQ(host().componentCount(), 0u);
}

TEST_F(PanelHost, RemovingAPanelDeletesTheComponentsOnIt) {
    writePanel("p/panel.orvo_ui", "<panel>" + testComponent("c", "c") + "</panel>");
    showMain(testComponent("p", "p", "<param name='send' value=\"PS '1' 'p/panel.orvo_ui'\"/>"));
    ASSERT_EQ(host().componentCount(), 2u);
    tell("p", "send=PD '1'");
    EXPECT_EQ(host().componentCount(), 1u);
    // Loading a panel again into the same place replaces it and its children.
    tell("p", "send=PS '1' 'p/panel.orvo_ui'");
    tell("p", "send=PS '1' 'p/panel.orvo_ui'");
    EXPECT_EQ(host().componentCount(), 2u);
}

TEST_F(PanelHost, APanelTakenAwayComesBackAsItWasWithTheSameFile) {
    writePanel("p/main.orvo_ui",
               "<panel><control id='t' class='label'/>" + testComponent("c", "c") + "</panel>");
    writePanel("p/other.orvo_ui", "<panel><control id='t' class='label'/></panel>");
    showMain(testComponent("p", "p", "<param name='send' value=\"PS '1' 'p/main.orvo_ui'\"/>"));
    tell("p", "send=TP 'text=kept' '1' 't'");
    EXPECT_EQ(tell("p", "send.number=PR '1'"), "1");
    EXPECT_EQ(actions().press("p/t").error(), "no panel 1 at p/t");
    EXPECT_EQ(host().componentCount(), 2u);  // the child waits with its panel
    tell("p", "send=PS '1' 'p/main.orvo_ui'");
    EXPECT_EQ(get("p/t", "text"), "text=kept");
    EXPECT_EQ(host().componentCount(), 2u);

    // Another file, or PD, starts afresh.
    tell("p", "send=PR '1'");
    tell("p", "send=PS '1' 'p/other.orvo_ui'");
    EXPECT_EQ(get("p/t", "text"), "text=");
    EXPECT_EQ(host().componentCount(), 1u);
    tell("p", "send=PS '1' 'p/main.orvo_ui'");
    tell("p", "send=TP 'text=kept' '1' 't'");
    tell("p", "send=PR '1'");
    tell("p", "send=PD '1'");
    tell("p", "send=PS '1' 'p/main.orvo_ui'");
    EXPECT_EQ(get("p/t", "text"), "text=");
}

TEST_F(PanelHost, AChildOfADisabledControlGivesNoEvents) {
    writePanel("p/panel.orvo_ui", "<panel>" + testComponent("c", "c") + "</panel>");
    writePanel("c/p1.orvo_ui", "<panel><control id='b' class='button'/></panel>");
    showMain(testComponent("p", "p", "<param name='send' value=\"PS '1' 'p/panel.orvo_ui'\"/>"));
    tell("p/c", "send=PS '1' 'c/p1.orvo_ui'");
    EXPECT_TRUE(actions().press("p/c/b").ok());
    tell("p", "send=CD '1' 'c'");
    EXPECT_EQ(actions().press("p/c/b").error(), "p/c/b is disabled or hidden");
    tell("p", "send=CE '1' 'c'");
    tell("p", "send=CH '1' 'c'");
    EXPECT_FALSE(actions().press("p/c/b").ok());
    EXPECT_EQ(log("p/c").back(), "button:1|b|button||released");
}

TEST_F(PanelHost, UnknownPathsSayWhatIsMissing) {
    showMain(testComponent("a", "a") + "<control id='b' class='button'/>");
    const std::pair<const char*, const char*> kPaths[] = {
        {"nothere", "no control nothere"},    {"a/x", "no panel 1 at a/x"},
        {"b/x", "b is no component"},         {"a/", "no control named in \"a/\""},
        {"", "no control named in \"\""},     {"2:b", "no panel 2 at 2:b"},
        {":b", "no control named in \":b\""},
    };
    for (const auto& [path, reason] : kPaths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(actions().press(path).error(), reason);
    }
    EXPECT_EQ(actions().press("a").error(), "a is no button");
    EXPECT_EQ(actions().tell("b", "x").error(), "b is no component");
}

// A component's RC is a take of this workstation from the panel that holds the component; a
// route made at the router itself is none.
TEST_F(PanelHost, ATakeNamesTheWorkstationAndThePanelOfItsComponent) {
    struct origins final : take_observer {
        void taken(const route_origin& origin, int device, int destination, int before, int source,
                   bool applied) override {
            heard.push_back(std::to_string(origin.workstation) + " " + origin.panel + " " +
                            std::to_string(device) + " " + std::to_string(destination) + " " +
                            std::to_string(before) + ">" + std::to_string(source) +
                            (applied ? " applied" : " linked"));
        }
        void routeReported(int, int, int) override {}
        texts heard;
    } observer;
    host().setWorkstation(4);
    devices->setTakeObserver(&observer);
    showMain(testComponent("a", "a"));
    tell("a", "send=RC 12 7 3 ',' 0");
    tell("a", "send=RC 12 9 3 ',' 0");
    devices->route(12, 1, 2);
    EXPECT_EQ(observer.heard, (texts{"4 main 12 3 0>7 applied", "4 main 12 3 7>9 applied"}));
    devices->setTakeObserver(nullptr);
}

// These use the facility: revertives and database changes for a component's registrations.
TEST_F(PanelHost, DeliversRevertivesAndDatabaseChangesAfterTheCall) {
    showMain(testComponent("a", "a"));
    EXPECT_EQ(tell("a", "send.text=SD 'rtr_main_lock'"), "text:13 4");
    EXPECT_EQ(tell("a", "send.text=SD 'nothing'"), "null");
    tell("a", "send=RR 12 1 4");
    tell("a", "send=RC 12 7 3 ',' 0");
    tell("a", "send=RC 12 7 9 ',' 0");
    tell("a", "send=IR 13 2 2");
    tell("a", "send=IW 13 'LOCKED' 2 0");
    tell("a", "send=RM 12 1 2 'NEW' 0");
    EXPECT_EQ(tell("a", "send.text=RN 12 1 2"), "text:NEW");
    EXPECT_EQ(tell("a", "send.number=RI 12 1 'NEW'"), "2");
    texts heard;
    for (const std::string& entry : log("a")) {
        if (!entry.starts_with("parent:")) heard.push_back(entry);
    }
    EXPECT_EQ(heard,
              (texts{"revertive:12|3|7|", "revertive:13|2|0|LOCKED", "database:12|1|2|NEW"}));

    devices->route(12, 5, 4);
    host().settle();
    EXPECT_EQ(log("a").back(), "revertive:12|4|5|");
    tell("a", "send=RU 12");
    devices->route(12, 6, 4);
    host().settle();
    EXPECT_EQ(log("a").back(), "parent:send=RU 12");

    // IR on a router hears its crosspoints too, until IU.
    tell("a", "send=IR 12 4 4");
    devices->route(12, 7, 4);
    host().settle();
    EXPECT_EQ(log("a").back(), "revertive:12|4|7|");
    tell("a", "send=IU 12");
    devices->route(12, 8, 4);
    host().settle();
    EXPECT_EQ(log("a").back(), "parent:send=IU 12");
}

// A router with more slots (32) than destinations (16): IR of slots past the destinations
// registers only the crosspoints the router has, and the facility has nothing to say.
TEST_F(PanelHost, IROnARouterPastItsDestinationsRegistersOnlyItsCrosspoints) {
    folder.write("config/dev_012.ini",
                 "[Database]\nDatabaseSize_0=16\nDatabaseSize_1=16\nDatabaseSize_2=32\n"
                 "DatabaseFile_0=dev_012.db0000\nDatabaseFile_1=dev_012.db0001\n");
    showMain(testComponent("a", "a"));
    debug_capture debug;
    tell("a", "send=IR 12 14 20");
    tell("a", "send=IR 12 20 24 ADD");
    devices->route(12, 3, 16);
    devices->writeSlot(12, 20, "x");
    host().settle();
    texts heard;
    for (const std::string& entry : log("a")) {
        if (!entry.starts_with("parent:")) heard.push_back(entry);
    }
    EXPECT_EQ(heard, (texts{"revertive:12|16|3|", "revertive:12|20|0|x"}));
    EXPECT_EQ(debug.lines(), texts{});
}

TEST_F(PanelHost, TheSimulationWritesEachSlotItsValuesInTurnOnHostTime) {
    folder.write("config/simulation.xml",
                 "<simulation><slot device='13' index='3' every_ms='100' values='a|b|'/>"
                 "</simulation>");
    const result<std::vector<simulated_slot>> read =
        readFacilitySimulation(folder.path() / "config/simulation.xml");
    ASSERT_EQ(read.error(), "");
    showMain("");
    host().simulate(read.value());
    EXPECT_EQ(devices->slot(13, 3), "a");  // at once
    host().advance(100);
    EXPECT_EQ(devices->slot(13, 3), "b");
    host().advance(100);
    EXPECT_EQ(devices->slot(13, 3), "");  // the workstation has gone quiet
    host().advance(100);
    EXPECT_EQ(devices->slot(13, 3), "a");
}

TEST(FacilitySimulation, RefusesAFileItCannotKeep) {
    test_folder folder;
    EXPECT_TRUE(readFacilitySimulation(folder.path() / "none.xml").value().empty());
    EXPECT_EQ(readFacilitySimulation(folder.path() / "none.xml").error(), "");
    const std::pair<const char*, const char*> cases[] = {
        {"not xml", "not XML"},
        {"<other/>", "the root is not <simulation>"},
        {"<simulation><slot device='1' index='1' every_ms='5' values='x'/></simulation>",
         "every_ms (10 or more)"},
        {"<simulation><slot device='1' index='1' every_ms='50'/></simulation>", "values"},
        {"<simulation><slot device='x' index='1' every_ms='50' values='a'/></simulation>",
         "a slot needs"},
    };
    for (const auto& [contents, reason] : cases) {
        SCOPED_TRACE(contents);
        const result<std::vector<simulated_slot>> read =
            readFacilitySimulation(folder.write("simulation.xml", contents));
        EXPECT_FALSE(read.ok());  // so it keeps no slots
        EXPECT_NE(read.error().find(reason), std::string::npos) << read.error();
    }
}

}  // namespace
