#include "host/web/panel_view.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "facility/devices/facility.h"
#include "host/panel/operator_actions.h"
#include "host/panel/panel.h"
#include "host/panel/panel_host.h"
#include "platform/win32/host_clock.h"
#include "testing/test_folder.h"

namespace {

class PanelView : public ::testing::Test {
protected:
    PanelView() {
        folder.write("config/instances.xml", "<instances/>");
        folder.write("panels/probe/p1.orvo_ui",
                     "<panel width='200' height='50'><control id='label' class='label'/></panel>");
        folder.write("panels/other.orvo_ui", "<panel><control id='back' class='button'/></panel>");
        folder.write(
            "panels/main.orvo_ui",
            "<panel width='400' height='300'>"
            "<control id='go' class='button' x='1' y='2' w='30' h='40' text='Go|Now'/>"
            "<control id='hold' class='button' press_release='true' enabled='false'/>"
            "<control id='note' class='label' shown='false' stylesheet='enum_ok'/>"
            "<control id='list' class='listbox'/>"
            "<control id='add' class='button'/><control id='pick' class='button'/>"
            "<control id='away' class='button'/>"
            "<control id='probe' class='component' library='orvo_host_test_component' x='100'>"
            "<param name='send' value=\"PS '1' 'probe/p1.orvo_ui'\"/></control>"
            "<wire from='go' event='button' send='note' text='text=after'/>"
            "<wire from='add' event='button' send='list' text='add=row {from}'/>"
            "<wire from='pick' event='button' send='list' text='selected=0'/>"
            "<wire from='away' event='button' navigate='other.orvo_ui'/>"
            "</panel>");
        devices = std::make_unique<facility>((folder.path() / "config").string());
        host = std::make_unique<panel_host>(
            *devices, clock, panel_root(folder.path() / "panels"),
            component_path({std::filesystem::path(ORVO_HOST_TEST_COMPONENT).parent_path()}));
        actions = std::make_unique<operator_actions>(*host, *devices);
        EXPECT_TRUE(host->showMainPanel("main.orvo_ui"));
        host->settle();
    }

    // The serial of the panel whose controls' paths begin with prefix.
    std::string serialOf(const std::string& prefix) {
        std::string serial;
        host->visitView([&](const panel_host::view_panel& view) {
            if (view.pathPrefix == prefix) serial = std::to_string(view.shown.serial());
        });
        return serial;
    }

    test_folder folder;
    host_clock clock{host_clock::kind::virtual_time};
    std::unique_ptr<facility> devices;
    std::unique_ptr<panel_host> host;
    std::unique_ptr<operator_actions> actions;
};

TEST_F(PanelView, TheWholePictureHasEveryPanelWithItsControls) {
    panel_view view(*host);
    const std::string full = view.full();
    const std::string main = serialOf("");
    const std::string probe = serialOf("probe/");
    const std::string start =
        R"({"t":"full","panels":[{"serial":)" + main +
        R"(,"id":"1","file":"main.orvo_ui","parent":0,"control":"","prefix":"",)"
        R"("popup":false,"x":0,"y":0,"w":400,"h":300,"controls":[)";
    EXPECT_EQ(full.substr(0, start.size()), start);
    const std::vector<std::string> expected = {
        R"({"panel":)" + main +
            R"(,"id":"go","k":"button","x":1,"y":2,"w":30,"h":40,"en":true,"sh":true,)"
            R"("p":{"text":"Go|Now"},"pr":false})",
        R"({"panel":)" + main +
            R"(,"id":"hold","k":"button","x":0,"y":0,"w":0,"h":0,"en":false,"sh":true,"p":{},)"
            R"("pr":true})",
        R"("id":"note","k":"label","x":0,"y":0,"w":0,"h":0,"en":true,"sh":false,)"
        R"("p":{"stylesheet":"enum_ok"}})",
        R"("id":"list","k":"listbox","x":0,"y":0,"w":0,"h":0,"en":true,"sh":true,"p":{},)"
        R"("sel":-1,"rows":[]})",
        R"("id":"probe","k":"component","x":100,"y":0,"w":0,"h":0,"en":true,"sh":true,"p":{},)"
        R"("lib":"orvo_host_test_component"})",
        // A child's panel comes after the panel that holds it, and says where it sits.
        R"({"serial":)" + probe + R"(,"id":"1","file":"probe/p1.orvo_ui","parent":)" + main +
            R"(,"control":"probe","prefix":"probe/","popup":false,"x":0,"y":0,"w":200,"h":50,)"
            R"("controls":[{"panel":)" +
            probe + R"(,"id":"label","k":"label")",
    };
    size_t at = 0;
    for (const std::string& part : expected) {
        SCOPED_TRACE(part);
        const size_t found = full.find(part, at);
        ASSERT_NE(found, std::string::npos) << full;
        at = found;
    }
    EXPECT_EQ(view.update(), "");
}

TEST_F(PanelView, AnUpdateSaysOnlyWhatChanged) {
    panel_view view(*host);
    view.full();
    ASSERT_TRUE(actions->press("go").ok());
    const std::string main = serialOf("");
    EXPECT_EQ(view.update(),
              R"({"t":"update","panels":[],"controls":[{"panel":)" + main +
                  R"(,"id":"note","k":"label","x":0,"y":0,"w":0,"h":0,"en":true,"sh":false,)"
                  R"("p":{"stylesheet":"enum_ok","text":"after"}}],"gone":[]})");
    EXPECT_EQ(view.update(), "");
    // The same text again is still a change the page hears of: the component said it.
    ASSERT_TRUE(actions->press("go").ok());
    EXPECT_NE(view.update(), "");
}

TEST_F(PanelView, AControlCreatedAtRunTimeGoesInTheNextUpdate) {
    panel_view view(*host);
    view.full();
    ASSERT_TRUE(actions->tell("probe", "send=CC '1' 'made' 'orvo_control' 5 6 70 80 ''").ok());
    EXPECT_EQ(view.update(),
              R"({"t":"update","panels":[],"controls":[{"panel":)" + serialOf("probe/") +
                  R"(,"id":"made","k":"button","x":5,"y":6,"w":70,"h":80,"en":true,"sh":true,)"
                  R"("p":{},"pr":false}],"gone":[]})");
}

TEST_F(PanelView, ListRowsGoAlongOnlyWhenTheyChange) {
    panel_view view(*host);
    view.full();
    ASSERT_TRUE(actions->press("add").ok());
    ASSERT_TRUE(actions->press("add").ok());
    const std::string added = view.update();
    EXPECT_NE(added.find(R"("sel":-1,"rows":["row add","row add"]})"), std::string::npos) << added;
    ASSERT_TRUE(actions->press("pick").ok());
    const std::string picked = view.update();
    EXPECT_NE(picked.find(R"("id":"list")"), std::string::npos) << picked;
    EXPECT_NE(picked.find(R"("sel":0})"), std::string::npos) << picked;
    EXPECT_EQ(picked.find("rows"), std::string::npos) << picked;
}

TEST_F(PanelView, PanelsThatGoAreNamedAndTheirSuccessorsSentWhole) {
    panel_view view(*host);
    view.full();
    const std::string main = serialOf("");
    const std::string probe = serialOf("probe/");
    ASSERT_TRUE(actions->press("away").ok());
    host->settle();
    const std::string update = view.update();
    const std::string other = serialOf("");
    EXPECT_NE(
        update.find(R"("panels":[{"serial":)" + other + R"(,"id":"1","file":"other.orvo_ui")"),
        std::string::npos)
        << update;
    EXPECT_NE(update.find(R"("gone":[)" + main + "," + probe + "]}"), std::string::npos) << update;
}

}  // namespace
