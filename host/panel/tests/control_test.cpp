#include "host/panel/control.h"

#include <string>

#include <gtest/gtest.h>

#include "host/panel/button_control.h"
#include "host/panel/component_control.h"
#include "host/panel/keyboard_control.h"
#include "host/panel/panel_file.h"

namespace {

control_description described(const char* className) {
    control_description description;
    description.id = "c";
    description.className = className;
    return description;
}

TEST(Control, CreatesEveryKnownClassAndNoOther) {
    const std::pair<const char*, control_kind> kClasses[] = {
        {"button", control_kind::button},     {"label", control_kind::label},
        {"listbox", control_kind::listbox},   {"keyboard", control_kind::keyboard},
        {"progress", control_kind::progress}, {"component", control_kind::component},
    };
    for (const auto& [name, kind] : kClasses) {
        SCOPED_TRACE(name);
        const std::unique_ptr<control> created = control::create(described(name));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->kind(), kind);
        EXPECT_STREQ(control::className(kind), name);
    }
    EXPECT_EQ(control::create(described("slider")), nullptr);
    EXPECT_EQ(control::create(described("error")), nullptr);
}

struct put_case {
    const char* className;
    const char* text;
    const char* property;
    const char* value;
};

// Properties are stored as given; a text without "=" is the control's text.
const put_case kPutCases[] = {
    {"button", "text=CAM|12", "text", "CAM|12"},
    {"button", "statesheet=dest_selected", "statesheet", "dest_selected"},
    {"button", "led.align=bottomleft", "led.align", "bottomleft"},
    {"button", "colour.led=red", "colour.led", "red"},
    {"button", "pixmap=", "pixmap", ""},
    {"button", "pixmapalign=topright", "pixmapalign", "topright"},
    {"button", "style=label", "style", "label"},
    {"button", "Hello", "text", "Hello"},
    {"button", "text=a=b", "text", "a=b"},
    {"label", "colour.background=#888888", "colour.background", "#888888"},
    {"label", "stylesheet=enum_alarm", "stylesheet", "enum_alarm"},
    {"progress", "left=0", "left", "0"},
    {"progress", "value=40", "value", "40"},
    {"keyboard", "maxLength=16", "maxLength", "16"},
};

TEST(Control, StoresWhatItIsGiven) {
    for (const put_case& c : kPutCases) {
        SCOPED_TRACE(std::string(c.className) + " " + c.text);
        const std::unique_ptr<control> created = control::create(described(c.className));
        EXPECT_EQ(created->put(c.text), std::nullopt);
        EXPECT_EQ(created->get(c.property), c.value);
    }
}

TEST(Control, StartsWithTheFilesPropertiesAndTellsEnabledAndShown) {
    control_description description = described("label");
    description.properties = {{"text", "Hi"}, {"statesheet", "a"}};
    description.enabled = false;
    const std::unique_ptr<control> created = control::create(description);
    EXPECT_EQ(created->get("text"), "Hi");
    EXPECT_EQ(created->get("never"), "");
    EXPECT_EQ(created->get("enabled"), "false");
    EXPECT_EQ(created->get("shown"), "true");
    created->setEnabled(true);
    created->setShown(false);
    EXPECT_EQ(created->get("enabled"), "true");
    EXPECT_EQ(created->get("shown"), "false");
    EXPECT_EQ(created->describe(), (std::vector<std::pair<std::string, std::string>>{
                                       {"statesheet", "a"}, {"text", "Hi"}}));
}

TEST(Control, AnErrorControlShowsItsReason) {
    control_description description = described("component");
    description.properties = {{"text", "replaced"}};
    description.enabled = false;
    const control error(description, "no take.so in the component path");
    EXPECT_EQ(error.kind(), control_kind::error);
    EXPECT_EQ(error.get("text"), "no take.so in the component path");
    EXPECT_TRUE(error.isEnabled());
    EXPECT_TRUE(error.isShown());
}

TEST(ButtonControl, ReportsPressAndReleaseOnlyWhenItsFileSaysSo) {
    control_description description = described("button");
    EXPECT_FALSE(button_control(description).reportsPressAndRelease());
    description.reportsPressAndRelease = true;
    EXPECT_TRUE(button_control(description).reportsPressAndRelease());
}

TEST(KeyboardControl, AnEntryBecomesItsTextAndItsEvent) {
    keyboard_control keyboard(described("keyboard"));
    EXPECT_EQ(keyboard.enter("CAM 1").value(), "text=CAM 1");
    EXPECT_EQ(keyboard.get("text"), "CAM 1");
    EXPECT_EQ(keyboard.enter("").value(), "text=");
}

TEST(KeyboardControl, LengthValidationRefusesEntriesOutsideTheBounds) {
    struct entry_case {
        const char* minLength;
        const char* maxLength;
        const char* entry;
        bool accepted;
    };
    const entry_case kEntries[] = {
        {"1", "16", "", false},
        {"1", "16", "a", true},
        {"1", "16", "0123456789abcdef", true},
        {"1", "16", "0123456789abcdefg", false},
        {"0", "32", "", true},
        {"", "3", "abcd", false},
        {"2", "", "abcdefgh", true},
    };
    for (const entry_case& c : kEntries) {
        SCOPED_TRACE(std::string(c.minLength) + " to " + c.maxLength + ": " + c.entry);
        keyboard_control keyboard(described("keyboard"));
        keyboard.put("text=before");
        keyboard.put("numpadValidation=Length");
        keyboard.put(std::string("minLength=") + c.minLength);
        keyboard.put(std::string("maxLength=") + c.maxLength);
        const result<std::string> event = keyboard.enter(c.entry);
        EXPECT_EQ(event.ok(), c.accepted);
        EXPECT_EQ(keyboard.get("text"), c.accepted ? c.entry : "before");
        EXPECT_EQ(event.error().empty(), c.accepted);
    }
}

TEST(ComponentControl, KnowsItsLibraryFolderAndParameters) {
    control_description description = described("component");
    description.library = "crosspoint_button";
    description.folder = "buttons";
    description.parameters = {"instance=rtr_main", "dest_index=3", "start", "dest_index=4"};
    const component_control place(description);
    EXPECT_EQ(place.library(), "crosspoint_button");
    EXPECT_EQ(place.folder(), "buttons");
    EXPECT_EQ(place.parameters().size(), 4u);
    EXPECT_EQ(place.parameter("dest_index"), "4");
    EXPECT_EQ(place.parameter("start"), "");
    EXPECT_EQ(place.child(), 0u);
}

}  // namespace
