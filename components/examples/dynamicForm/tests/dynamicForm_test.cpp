#include "components/examples/dynamicForm/dynamicForm.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/component_test.h"
#include "testing/scoped_env.h"

namespace {

const std::string kLayout1 =
    R"({"buttons":[{"name":"button_01","class":"orvo_control","x":0,"y":0,"w":100,"h":100},)"
    R"({"name":"button_02","class":"orvo_control","x":100,"y":100,"w":100,"h":100}]})";
const std::string kLayout2 =
    R"({"buttons":[{"name":"button_01","class":"orvo_control","x":100,"y":0,"w":100,"h":100},)"
    R"({"name":"button_02","class":"orvo_control","x":0,"y":100,"w":100,"h":100}]})";

const texts kShown = {"PD '1'", "PS '1' 'dynamicForm'"};
const texts kStyles = {"TP 'stylesheet=enum_alarm' '1' 'button_01'",
                       "TP 'stylesheet=enum_ok' '1' 'button_02'"};

// Workstation 3; myInfodriver is device 51.
class DynamicForm : public component_test {
protected:
    DynamicForm() : component_test(ORVO_DYNAMICFORM) {
        host.answerInstance("myInfodriver", "51 0");
        host.answerControlCreate("1", "button_01", "button_01");
        host.answerControlCreate("1", "button_02", "button_02");
    }

    void loadQuietly() {
        load();
        forgetSent();
    }

    scoped_env m_workstation{"QD_WORKSTATION", "3"};
};

TEST_F(DynamicForm, ShowsItsPanelAndRegistersTheWorkstationsSlot) {
    load();
    EXPECT_EQ(sent(), (texts{"PS '1' 'dynamicForm'", "SD 'myInfodriver'", "IR 51 3 3"}));
}

TEST_F(DynamicForm, WithoutAWorkstationItUsesSlotZero) {
    const scoped_env unset("QD_WORKSTATION", nullptr);
    load();
    EXPECT_EQ(sent(), (texts{"PS '1' 'dynamicForm'", "SD 'myInfodriver'", "IR 51 0 0"}));
    press("1", "layout_1");
    EXPECT_EQ(sent(), (texts{"IW 51 '" + kLayout1 + "' 0 0"}));
}

class DynamicFormWithoutInstance : public component_test {
protected:
    DynamicFormWithoutInstance() : component_test(ORVO_DYNAMICFORM) {}
    scoped_env m_workstation{"QD_WORKSTATION", "3"};
};

TEST_F(DynamicFormWithoutInstance, RegistersAndWritesDeviceZero) {
    load();
    EXPECT_EQ(sent(), (texts{"PS '1' 'dynamicForm'", "SD 'myInfodriver'", "IR 0 3 3"}));
    press("1", "layout_2");
    EXPECT_EQ(sent(), (texts{"IW 0 '" + kLayout2 + "' 3 0"}));
}

TEST_F(DynamicForm, TheTwoButtonsWriteTheirLayoutIntoTheSlot) {
    loadQuietly();
    press("1", "layout_1");
    press("1", "layout_2");
    press("1", "button_01");
    press("2", "layout_1");  // another panel's control of the same name
    EXPECT_EQ(sent(), (texts{"IW 51 '" + kLayout1 + "' 3 0", "IW 51 '" + kLayout2 + "' 3 0"}));
}

TEST_F(DynamicForm, ARevertiveRebuildsThePanelFromTheLayout) {
    loadQuietly();
    revertive(51, 3, 0, kLayout2);
    EXPECT_EQ(sent(), (kShown +
                       texts{"CC '1' 'button_01' 'orvo_control' 100 0 100 100 ''",
                             "CC '1' 'button_02' 'orvo_control' 0 100 100 100 ''"} +
                       kStyles));
    EXPECT_EQ(debugLines(), texts{});
}

TEST_F(DynamicForm, ARefusedControlIsReportedAndTheRestAreStillMade) {
    host.answerControlCreate("1", "button_01", "");
    loadQuietly();
    revertive(51, 3, 0, kLayout1);
    EXPECT_EQ(sent(), (kShown +
                       texts{"CC '1' 'button_01' 'orvo_control' 0 0 100 100 ''",
                             "CC '1' 'button_02' 'orvo_control' 100 100 100 100 ''"} +
                       kStyles));
    EXPECT_EQ(debugLines(), texts{"Didn't create control: button_01 orvo_control 0 0 100 100"});
}

// Texts that create nothing, and what each writes to the debug output.
TEST_F(DynamicForm, TextsThatAreNoLayoutLeaveThePanelEmpty) {
    struct text_case {
        std::string text;
        bool styled;  // the two TP commands follow: the text was a JSON object
        const char* debugLine;
    };
    const std::string deep = "{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}";
    const text_case cases[] = {
        {"", false, nullptr},
        {"[]", false, nullptr},
        {" {}", false, nullptr},  // must begin with the brace
        {"{", false, "Json parse error"},
        {"{\"buttons\":[]} trailing", false, "Json parse error"},
        {deep, false, "Json parse error"},
        {"{}", true, nullptr},
        {R"({"buttons":{"name":"button_01"}})", true, nullptr},
        {R"({"buttons":[]})", true, nullptr},
    };
    loadQuietly();
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        forgetDebug();
        revertive(51, 3, 0, c.text);
        EXPECT_EQ(sent(), c.styled ? kShown + kStyles : kShown);
        EXPECT_EQ(debugLines(), c.debugLine ? texts{c.debugLine} : texts{});
    }
}

TEST_F(DynamicForm, BadElementsAreSkippedWithTheirParameters) {
    struct element_case {
        const char* element;
        const char* debugLine;
    };
    const element_case cases[] = {
        {R"({"name":"a","class":"button","x":-5,"y":7,"w":0,"h":20})",
         "Invalid control params a button -5 7 0 20"},
        {R"({"name":"a","class":"button","w":10})", "Invalid control params a button 0 0 10 0"},
        {R"({"class":"button","w":10,"h":10})", "Invalid control params  button 0 0 10 10"},
        {R"({"name":"a","w":10,"h":10})", "Invalid control params a  0 0 10 10"},
        // Members of the wrong type read as missing, and skip the element.
        {R"({"name":7,"class":"button","w":10,"h":10})",
         "Invalid control params  button 0 0 10 10"},
        {R"({"name":"a","class":["x"],"w":10,"h":10})", "Invalid control params a  0 0 10 10"},
        {R"({"name":"a","class":"button","x":"12","w":10,"h":10})",
         "Invalid control params a button 0 0 10 10"},
        {R"({"name":"a","class":"button","x":1.5,"w":10,"h":10})",
         "Invalid control params a button 0 0 10 10"},
        {R"({"name":"a","class":"button","w":true,"h":10})",
         "Invalid control params a button 0 0 0 10"},
        {R"({"name":"a","class":"button","w":4294967396,"h":10})",
         "Invalid control params a button 0 0 0 10"},
        {R"("button_01")", "Invalid control params   0 0 0 0"},
        {R"(null)", "Invalid control params   0 0 0 0"},
    };
    loadQuietly();
    for (const element_case& c : cases) {
        SCOPED_TRACE(c.element);
        forgetDebug();
        // The good element after the bad one is still made.
        revertive(51, 3, 0,
                  std::string(R"({"buttons":[)") + c.element +
                      R"(,{"name":"button_02","class":"label","x":1,"y":2,"w":3,"h":4}]})");
        EXPECT_EQ(sent(), kShown + texts{"CC '1' 'button_02' 'label' 1 2 3 4 ''"} + kStyles);
        EXPECT_EQ(debugLines(), texts{c.debugLine});
    }
}

TEST_F(DynamicForm, WholeNumbersWrittenAsRealsAndNullsAreTaken) {
    loadQuietly();
    revertive(51, 3, 0,
              R"({"buttons":[{"name":"b","class":"button","x":null,"y":2.0,"w":3e1,"h":-4,)"
              R"("extra":{"deep":[1]}}]})");
    EXPECT_EQ(sent(), kShown + texts{"CC '1' 'b' 'button' 0 2 30 -4 ''"} + kStyles);
}

TEST_F(DynamicForm, EveryQueryAnswersEmptyAndATimerIsStopped) {
    loadQuietly();
    for (const char* text : {"return=all", "return=instance", "_events", "_commands", "x=1"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parent(text), "<null>");
    }
    timer(4);
    EXPECT_EQ(sent(), (texts{"ET 4"}));
}

}  // namespace
