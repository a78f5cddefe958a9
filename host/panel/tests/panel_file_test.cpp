#include "host/panel/panel_file.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/panel/panel_root.h"
#include "testing/test_folder.h"

namespace {

TEST(PanelFile, ReadsControlsInFileOrderWithTheirProperties) {
    const result<panel_file> parsed =
        panel_file::parse(R"(<panel width="800" height="400" description="Studio 1">
  <control id="src1" class="button" x="10" y="20" w="100" h="50" text="CAM|1" source="1"
           press_release="true" enabled="false"/>
  <control id="dest1" class="component" library="crosspoint_button" x="0" y="80" w="120" h="80">
    <param name="instance" value="rtr_main"/>
    <param name="start"/>
    <param name="alias" value=""/>
  </control>
  <control id="probe" class="component" library="usage_probe" folder="pti/mcr" shown="false"/>
  <control id="later" class="slider"/>
</panel>)");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const panel_file& file = parsed.value();
    EXPECT_EQ(file.width(), 800);
    EXPECT_EQ(file.description(), "Studio 1");
    EXPECT_EQ(file.height(), 400);
    ASSERT_EQ(file.controls().size(), 4u);

    const control_description& button = file.controls()[0];
    EXPECT_EQ(button.id, "src1");
    EXPECT_EQ(button.className, "button");
    EXPECT_EQ(button.x, 10);
    EXPECT_EQ(button.y, 20);
    EXPECT_EQ(button.width, 100);
    EXPECT_EQ(button.height, 50);
    EXPECT_TRUE(button.reportsPressAndRelease);
    EXPECT_FALSE(button.enabled);
    EXPECT_TRUE(button.shown);
    EXPECT_EQ(button.properties, (std::vector<std::pair<std::string, std::string>>{
                                     {"text", "CAM|1"}, {"source", "1"}}));

    const control_description& child = file.controls()[1];
    EXPECT_EQ(child.library, "crosspoint_button");
    EXPECT_EQ(child.folder, "crosspoint_button");
    EXPECT_EQ(child.parameters, (std::vector<std::string>{"instance=rtr_main", "start", "alias="}));
    EXPECT_EQ(file.controls()[2].folder, "pti/mcr");
    EXPECT_FALSE(file.controls()[2].shown);
    // The host decides about classes it does not know.
    EXPECT_EQ(file.controls()[3].className, "slider");
}

TEST(PanelFile, ReadsWires) {
    const result<panel_file> parsed = panel_file::parse(R"(<panel>
  <control id="take" class="component" library="take"/>
  <wire from="dest*" event="selected" mark="dest" send="take" text="dest={value}"/>
  <wire from="dest*" event="selected" send="dest*" others="true" text="deselect"/>
  <wire from="take" event="take" send="@dest" text="take={value}"/>
  <wire from="menu" value="released" navigate="routing.orvo_ui"/>
</panel>)");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const panel_file& file = parsed.value();
    ASSERT_EQ(file.wires().size(), 4u);
    EXPECT_EQ(file.wires()[0].from, "dest*");
    EXPECT_EQ(file.wires()[0].event, "selected");
    EXPECT_EQ(file.wires()[0].mark, "dest");
    EXPECT_EQ(file.wires()[0].send, "take");
    EXPECT_TRUE(file.wires()[0].text.has_value());
    EXPECT_TRUE(file.wires()[1].others);
    EXPECT_EQ(file.wires()[2].send, "@dest");
    EXPECT_EQ(file.wires()[3].event, "");
    EXPECT_EQ(file.wires()[3].value, "released");
    EXPECT_EQ(file.wires()[3].navigate, "routing.orvo_ui");
    EXPECT_FALSE(file.wires()[3].text.has_value());
}

struct bad_file_case {
    const char* xml;
    const char* error;
};

const bad_file_case kBadFiles[] = {
    {"<panel><control id='a' class='button'></panel>",
     "not XML: Start-end tags mismatch at offset 40"},
    {"", "not XML: No document element found at offset 0"},
    {"<panels/>", "the root element is not <panel>"},
    {"<panel width='wide'/>", "panel: width=\"wide\" is not a number"},
    {"<panel><button id='a'/></panel>", "unexpected <button>"},
    {"<panel><control class='button'/></panel>", "a control has no id"},
    {"<panel><control id='a'/></panel>", "control a has no class"},
    {"<panel><control id='a/b' class='label'/></panel>",
     "control id \"a/b\" holds '/', ':' or a blank"},
    {"<panel><control id='2:a' class='label'/></panel>",
     "control id \"2:a\" holds '/', ':' or a blank"},
    {"<panel><control id='a b' class='label'/></panel>",
     "control id \"a b\" holds '/', ':' or a blank"},
    {"<panel><control id='a' class='label'/><control id='a' class='button'/></panel>",
     "control a is defined twice"},
    {"<panel><control id='a' class='label' x='1.5'/></panel>",
     "control a: x=\"1.5\" is not a number"},
    {"<panel><control id='a' class='label' h=''/></panel>", "control a: h=\"\" is not a number"},
    {"<panel><control id='a' class='button' enabled='no'/></panel>",
     "control a: enabled=\"no\" is neither true nor false"},
    {"<panel><control id='a' class='component'/></panel>",
     "control a: library \"\" is not a deliverable name"},
    {"<panel><control id='a' class='component' library='../evil'/></panel>",
     "control a: library \"../evil\" is not a deliverable name"},
    {"<panel><control id='a' class='component' library='take' folder='../other'/></panel>",
     "control a: folder \"../other\" leaves the panel root"},
    {"<panel><control id='a' class='component' library='take' folder='/etc'/></panel>",
     "control a: folder \"/etc\" leaves the panel root"},
    {"<panel><control id='a' class='button' library='take'/></panel>",
     "control a: only a component has a library or folder"},
    {"<panel><control id='a' class='component' library='take'><param value='1'/></control></panel>",
     "control a: a <param> has no name"},
    {"<panel><control id='a' class='button'><param name='x'/></control></panel>",
     "control a: unexpected <param>"},
    {"<panel><wire send='a' text='x'/></panel>", "a wire has no from"},
    {"<panel><wire from='a' send='b'/></panel>", "wire from a: send and text go together"},
    {"<panel><wire from='a' text='x'/></panel>", "wire from a: send and text go together"},
    {"<panel><wire from='a' send='@' text='x'/></panel>", "wire from a: send=\"@\" names no mark"},
    {"<panel><wire from='a' send='{value}' text='x'/></panel>",
     "wire from a: send=\"{value}\" is not a target"},
    {"<panel><wire from='a' send='b' text='{nothing}'/></panel>",
     "wire from a: unknown placeholder {nothing}"},
    {"<panel><wire from='a' navigate='../x.orvo_ui'/></panel>",
     "wire from a: navigate=\"../x.orvo_ui\" leaves the panel root"},
    {"<panel><wire from='a' event='b'/></panel>",
     "wire from a does nothing (no send, mark or navigate)"},
    {"<panel><wire from='a' send='b' text='x' others='yes'/></panel>",
     "wire from a: others=\"yes\" is neither true nor false"},
};

TEST(PanelFile, RefusesWhatTheFormatDoesNotAllow) {
    for (const bad_file_case& c : kBadFiles) {
        SCOPED_TRACE(c.xml);
        // A refused file gives no panel, so none of its controls or wires.
        const result<panel_file> file = panel_file::parse(c.xml);
        EXPECT_FALSE(file.ok());
        EXPECT_EQ(file.error(), c.error);
    }
}

TEST(PanelFile, TellsAMissingFileFromABadOne) {
    const test_folder folder;
    folder.write("bad.orvo_ui", "<panel>");
    EXPECT_EQ(panel_file::read(folder.path() / "missing.orvo_ui").error(), "no such file");
    EXPECT_EQ(panel_file::read(folder.path() / "bad.orvo_ui").error(),
              "not XML: Start-end tags mismatch at offset 6");
    folder.write("good.orvo_ui", "<panel><control id='a' class='label'/></panel>");
    EXPECT_TRUE(panel_file::read(folder.path() / "good.orvo_ui").ok());
}

TEST(PanelFile, MatchesControlPatterns) {
    EXPECT_TRUE(matchesControlPattern("take", "take"));
    EXPECT_FALSE(matchesControlPattern("take", "take2"));
    EXPECT_TRUE(matchesControlPattern("dest*", "dest12"));
    EXPECT_TRUE(matchesControlPattern("dest*", "dest"));
    EXPECT_FALSE(matchesControlPattern("dest*", "des"));
    EXPECT_TRUE(matchesControlPattern("*", "anything"));
}

TEST(PanelRoot, NamesStayBelowTheRoot) {
    const std::pair<const char*, bool> kNames[] = {
        {"main.orvo_ui", true},     {"take/p1.orvo_ui", true},
        {"a\\b.orvo_ui", true},     {"./main.orvo_ui", true},
        {"a..b.orvo_ui", true},     {"", false},
        {"/etc/passwd", false},     {"\\x.orvo_ui", false},
        {"../x.orvo_ui", false},    {"take/../../x", false},
        {"take\\..\\..\\x", false}, {"c:x.orvo_ui", false},
        {"C:\\x.orvo_ui", false},   {"..", false},
    };
    const panel_root root("/panels");
    for (const auto& [name, stays] : kNames) {
        SCOPED_TRACE(name);
        EXPECT_EQ(staysBelowRoot(name), stays);
        EXPECT_EQ(root.resolve(name).has_value(), stays);
    }
    EXPECT_FALSE(staysBelowRoot(std::string_view("a\0b", 3)));
    EXPECT_EQ(root.resolve("take\\p1.orvo_ui"), std::filesystem::path("/panels/take/p1.orvo_ui"));
}

TEST(PanelRoot, ExistsOnlyForFilesBelowIt) {
    const test_folder folder;
    folder.write("panels/main.orvo_ui", "<panel/>");
    folder.write("secret.orvo_ui", "<panel/>");
    const panel_root root(folder.path() / "panels");
    EXPECT_TRUE(root.exists("main.orvo_ui"));
    EXPECT_FALSE(root.exists("other.orvo_ui"));
    EXPECT_FALSE(root.exists("../secret.orvo_ui"));
    EXPECT_FALSE(root.exists("."));
}

TEST(PanelRoot, LinksCountWhereTheyLead) {
    const test_folder folder;
    folder.write("panels/main.orvo_ui", "<panel/>");
    folder.write("secret.orvo_ui", "<panel/>");
    std::filesystem::create_directories(folder.path() / "elsewhere");
    std::filesystem::create_symlink(folder.path() / "secret.orvo_ui",
                                    folder.path() / "panels/out.orvo_ui");
    std::filesystem::create_directory_symlink(folder.path() / "elsewhere",
                                              folder.path() / "panels/away");
    std::filesystem::create_symlink("main.orvo_ui", folder.path() / "panels/in.orvo_ui");
    // The root itself reached through a link: what counts is its real path.
    std::filesystem::create_directory_symlink(folder.path() / "panels", folder.path() / "root");
    const panel_root root(folder.path() / "root");
    EXPECT_FALSE(root.exists("out.orvo_ui"));
    EXPECT_FALSE(root.resolve("out.orvo_ui").has_value());
    EXPECT_FALSE(root.resolve("away/new.orvo_ui").has_value());
    EXPECT_TRUE(root.exists("in.orvo_ui"));
    EXPECT_EQ(root.resolve("in.orvo_ui"),
              std::filesystem::canonical(folder.path() / "panels/main.orvo_ui"));
    EXPECT_TRUE(root.exists("main.orvo_ui"));
}

TEST(DeliverableName, IsLettersDigitsAndUnderscores) {
    EXPECT_TRUE(isDeliverableName("crosspoint_button"));
    EXPECT_TRUE(isDeliverableName("matrixPanel"));
    EXPECT_FALSE(isDeliverableName(""));
    EXPECT_FALSE(isDeliverableName("lib/take"));
    EXPECT_FALSE(isDeliverableName("take.so"));
    EXPECT_FALSE(isDeliverableName(std::string(65, 'a')));
}

}  // namespace
