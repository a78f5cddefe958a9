#include "framework/orvo_script_helper.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"
#include "testing/loaded_component.h"
#include "testing/scoped_env.h"
#include "testing/scripted_host.h"
#include "testing/test_folder.h"

namespace {

using texts = std::vector<std::string>;

// A probe component on a scripted host; the component goes before the host.
class ScriptHelper : public ::testing::Test {
protected:
    void load(const std::string& data) {
        probe = std::make_unique<loaded_component>(ORVO_PROBE_COMPONENT, &host, data);
    }
    void SetUp() override { load(""); }

    // Sends a parent text and returns its answer, or "<null>" for none.
    std::string parent(const std::string& text) {
        return probe->parent(text.c_str()).value_or("<null>");
    }

    scripted_host host;
    std::unique_ptr<loaded_component> probe;
};

TEST_F(ScriptHelper, EveryCodeReachesItsCallback) {
    probe->revertive(12, 3, 7, "CAM 1");
    probe->button("1", "btn", "selection.3=0007 CAM");
    probe->timer(7);
    probe->database(12, 1, 5, "NEW NAME");
    probe->extra(42);
    EXPECT_EQ(host.commands(),
              (texts{"HN 'revertive=12|3|7|CAM 1'", "HN 'button=1|btn|selection|3|0007 CAM'",
                     "HN 'timer=7'", "HN 'database=12|1|5|NEW NAME'", "HN 'extra=42'"}));
}

TEST_F(ScriptHelper, UnknownCodesAndNullReleasesDoNothing) {
    for (const int code : {0, 5, 8, -1, 1000}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(probe->dispatch(nullptr, code), nullptr);
    }
    EXPECT_TRUE(host.commands().empty());
}

TEST_F(ScriptHelper, RecordCodesWithoutARecordAreDroppedWithOneDebugLine) {
    debug_capture capture;
    for (const int code : {1, 2, 6}) EXPECT_EQ(probe->dispatch(nullptr, code), nullptr);
    EXPECT_TRUE(host.commands().empty());
    EXPECT_EQ(capture.lines(), (texts{"orvo_script_helper::dispatch code 1 without a record\n",
                                      "orvo_script_helper::dispatch code 2 without a record\n",
                                      "orvo_script_helper::dispatch code 6 without a record\n"}));
}

TEST_F(ScriptHelper, ParentTextsArriveDecoded) {
    struct parent_case {
        const char* text;
        const char* answer;
    };
    const parent_case cases[] = {
        {"a.b=c", "a|b||c"},
        {"instance=rtr_main", "instance|||rtr_main"},
        {"a.b.c=x.y=z", "a|b|c|x.y=z"},
        {"", "|||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parent(c.text), c.answer);
    }
    EXPECT_EQ(probe->parent(nullptr), "|||");
}

TEST_F(ScriptHelper, ParentAnswerIsAFreshAllocationReleasedWithCodeFive) {
    char text[] = "echo=x";
    char* answer = probe->dispatch(text, kDispatchParentText);
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer, "x");
    EXPECT_EQ(probe->dispatch(answer, kDispatchRelease),
              nullptr);  // the sanitizer checks it is freed right
}

TEST_F(ScriptHelper, EmptyParentAnswerIsNull) { EXPECT_EQ(probe->parent("echo="), std::nullopt); }

TEST_F(ScriptHelper, ThrowingCallbackIsReportedAndAnsweredWithNull) {
    debug_capture capture;
    EXPECT_EQ(probe->parent("throw=boom"), std::nullopt);
    EXPECT_EQ(capture.lines(), texts{"orvo_script_helper::dispatch code 3 failed: boom\n"});
}

TEST_F(ScriptHelper, DestructionSendsASLast) {
    parent("call=panelShow|1|p1.orvo_ui");
    probe->destroy();
    EXPECT_EQ(host.commands(), (texts{"PS '1' 'p1.orvo_ui'", "AS"}));
}

TEST(ScriptHelperCreation, AThrowingConstructorGivesNullAndOneDebugLine) {
    scripted_host host;
    debug_capture capture;
    loaded_component probe(ORVO_PROBE_COMPONENT, &host, "throw");
    EXPECT_FALSE(probe.isCreated());
    EXPECT_EQ(capture.lines(),
              texts{"load_orvo_client_script: the component could not be created\n"});
    EXPECT_EQ(host.commands(),
              texts{"AS"});  // the base part was built, so its destructor still sends AS
}

TEST_F(ScriptHelper, AlarmEventsAreDivertedOnlyWhileAlarmHandlingIsOn) {
    struct alarm_case {
        bool alarmHandling;
        const char* id;
        const char* event;
        const char* expected;
    };
    const alarm_case cases[] = {
        {false, "ActionAll", "alarm=ack", "HN 'button=1|ActionAll|alarm||ack'"},
        {false, "AckAll", "press", "HN 'button=1|AckAll|press||'"},
        {true, "ActionAll", "alarm=ack", "XI '1' 'alm_'"},
        {true, "ActionAll", "press", "HN 'button=1|ActionAll|press||'"},
        {true, "AckAll", "anything.at=all", "XI '1' 'alm_'"},
        {true, "other", "alarm=ack", "HN 'button=1|other|alarm||ack'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.event + (c.alarmHandling ? " on" : " off"));
        parent(c.alarmHandling ? "alarmHandling=1" : "alarmHandling=0");
        host.clearCommands();
        probe->button("1", c.id, c.event);
        EXPECT_EQ(host.commands(), texts{c.expected});
    }
}

TEST(ScriptHelperWithoutHost, SendsNothingAndGivesTheDefaults) {
    struct default_case {
        const char* call;
        const char* answer;
    };
    const default_case cases[] = {
        {"call=panelShow|1|p1.orvo_ui", "true"},
        {"call=panelPopup|2|pop.orvo_ui|0|0|", "true"},
        {"call=panelRemove|2", "true"},
        {"call=panelDestroy|2", "true"},
        {"call=navigateAvailable|x", "false"},
        {"call=routerIndex|1|0|CAM", "0"},
        {"call=routerName|1|0|1", "untouched"},
        {"call=resolveInstance|rtr", "false 0 0"},
        {"call=textGet|text|1|btn", "[]"},
        {"call=matchControlIds|1|alm_", "0:"},
        {"call=controlCreate|1|b|button|0|0|1|1|", "<null>"},
        {"call=textPut|text|x|1|btn", "<null>"},
        {"call=timerStart|1|1", "<null>"},
    };
    loaded_component probe(ORVO_PROBE_COMPONENT, nullptr);
    ASSERT_TRUE(probe.isCreated());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(probe.parent(c.call).value_or("<null>"), c.answer);
    }
    probe.button("1", "btn", "press");  // its HN goes nowhere
    probe.destroy();
}

struct command_case {
    const char* call;
    const char* sent;
};

TEST_F(ScriptHelper, EveryOperationSendsItsCommandText) {
    const command_case cases[] = {
        {"call=controlCreate|1|b1|button|10|20|30|40|x=1",
         "CC '1' 'b1' 'button' 10 20 30 40 'x=1'"},
        {"call=controlDisable|1|btn", "CD '1' 'btn'"},
        {"call=controlEnable|1|btn", "CE '1' 'btn'"},
        {"call=controlHide|1|btn", "CH '1' 'btn'"},
        {"call=controlShow|1|btn", "CS '1' 'btn'"},
        {"call=panelShown|1", "ES 1"},
        {"call=timerStart|3|500", "ET 3 500"},
        {"call=timerStart|3|0", "ET 3"},
        {"call=timerStop|3", "ET 3"},
        {"call=hostNotify|log=Already running", "HN 'log=Already running'"},
        {"call=infoPoll|12|1|64", "IP 12 1 64"},
        {"call=infoRegister|12|1|64|1", "IR 12 1 64 'ADD'"},
        {"call=infoRegister|12|1|64|0", "IR 12 1 64"},
        {"call=infoUnregister|12", "IU 12"},
        {"call=infoWrite|998|PX a|5|0", "IW 998 'PX a' 5 0"},
        {"call=infoWrite|998|PX a|5|1", "IW 998 'PX a' 5 1"},
        {"call=navigate|main", "NA 'main'"},
        {"call=navigateAvailable|main", "NIA 'main'"},
        {"call=panelDestroy|2", "PD '2'"},
        {"call=panelPopup|2|pop.orvo_ui|10|20|x", "PP '2' 'pop.orvo_ui' 10 20 'x'"},
        {"call=panelPopup|2||10|20|", "PP '2' '' 10 20 ''"},
        {"call=panelRemove|2", "PR '2'"},
        {"call=panelShow|1|p1.orvo_ui", "PS '1' 'p1.orvo_ui'"},
        {"call=panelShow|1|p1.orvo_ui|x", "PS '1' 'p1.orvo_ui' 'x'"},
        {"call=routerCrosspoint|12|5|7||0", "RC 12 5 7 ',' 0"},
        {"call=routerCrosspoint|12|5|7|x|1", "RC 12 5 7 ',x' 1"},
        {"call=routerIndex|12|0|CAM 1", "RI 12 0 'CAM 1'"},
        {"call=routerModify|12|0|5|CAM 1|0", "RM 12 0 5 'CAM 1' 0"},
        {"call=routerName|12|0|5", "RN 12 0 5"},
        {"call=routerPoll|12|1|8", "RP 12 1 8"},
        {"call=routerRegister|12|1|8|1", "RR 12 1 8 'ADD'"},
        {"call=routerRegister|12|1|8|0", "RR 12 1 8"},
        {"call=routerUnregister|12", "RU 12"},
        {"call=resolveInstance|rtr_main", "SD 'rtr_main'"},
        {"call=textGet|text|1|btn", "TG '1' 'btn' 'text'"},
        {"call=textPut|text|Hello|1|btn", "TP 'text=Hello' '1' 'btn'"},
        {"call=textPutText|Hello|1|btn", "TP 'Hello' '1' 'btn'"},
        {"call=matchControlIds|1|alm_", "XI '1' 'alm_'"},
        // A quote inside a quoted value is doubled, so it stays inside that value.
        {"call=infoWrite|998|x' 999 0|5|0", "IW 998 'x'' 999 0' 5 0"},
        {"call=textPut|text|it's|1|b'n", "TP 'text=it''s' '1' 'b''n'"},
        {"call=resolveInstance|a'b", "SD 'a''b'"},
        {"call=routerCrosspoint|12|5|7|'|0", "RC 12 5 7 ',''' 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        host.clearCommands();
        parent(c.call);
        EXPECT_EQ(host.commands(), texts{c.sent});
    }
}

TEST_F(ScriptHelper, PanelFilesAreFoundBelowThePanelPath) {
    probe.reset();
    load("folder/sub");
    host.clearCommands();
    parent("call=panelShow|1|p1.orvo_ui");
    parent("call=panelPopup|2|pop.orvo_ui|1|2|");
    parent("call=panelPopup|2||1|2|");
    EXPECT_EQ(host.commands(),
              (texts{"PS '1' 'folder/sub/p1.orvo_ui'", "PP '2' 'folder/sub/pop.orvo_ui' 1 2 ''",
                     "PP '2' '' 1 2 ''"}));
}

TEST_F(ScriptHelper, SuccessCommandsReportTheHostsAnswer) {
    host.failVerb("PS");
    host.answerNavigate("main", true);
    EXPECT_EQ(parent("call=panelShow|1|p1.orvo_ui"), "false");
    EXPECT_EQ(parent("call=panelRemove|2"), "true");
    EXPECT_EQ(parent("call=navigateAvailable|main"), "true");
    EXPECT_EQ(parent("call=navigateAvailable|other"), "false");
}

TEST_F(ScriptHelper, TextGetKeepsOnlyTheValueOfTheRequestedProperty) {
    struct text_get_case {
        const char* property;
        const char* answer;  // null: the host has no answer
        const char* value;
        const char* debugLine;
    };
    const text_get_case cases[] = {
        {"text", "text=Hello", "[Hello]", nullptr},
        {"text", "text=a=b", "[a=b]", nullptr},
        {"text", "text", "[]", nullptr},
        {"text", "caption=Hello", "[]",
         "textGet: value returned \"caption\" was not the value requested \"text\" (value "
         "returned was \"caption=Hello\" from control \"btn\", on panel \"1\")"},
        {"Text", "text=Hello", "[]",
         "textGet: value returned \"text\" was not the value requested \"Text\" (value returned "
         "was \"text=Hello\" from control \"btn\", on panel \"1\")"},
        {"all", "caption=Hello", "[caption=Hello]", nullptr},
        {"text", nullptr, "[]", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + (c.answer ? c.answer : "null"));
        scripted_host textHost;
        if (c.answer) textHost.answerTextGet("1", "btn", c.property, c.answer);
        loaded_component textProbe(ORVO_PROBE_COMPONENT, &textHost);
        debug_capture capture;
        EXPECT_EQ(textProbe.parent(("call=textGet|" + std::string(c.property) + "|1|btn").c_str()),
                  c.value);
        EXPECT_EQ(capture.lines(), c.debugLine ? texts{c.debugLine} : texts{});
        EXPECT_EQ(textHost.outstandingTexts(), 0u);
    }
}

TEST_F(ScriptHelper, ResolveInstanceReadsDeviceAndOffset) {
    host.answerInstance("both", "27 100");
    host.answerInstance("device", "27");
    host.answerInstance("words", "abc def");
    host.answerInstance("quoted", "'27' 100");
    host.answerInstance("empty", "");
    EXPECT_EQ(parent("call=resolveInstance|both"), "true 27 100");
    EXPECT_EQ(parent("call=resolveInstance|device"), "true 27 0");
    EXPECT_EQ(parent("call=resolveInstance|words"), "true 0 0");
    EXPECT_EQ(parent("call=resolveInstance|quoted"), "true 0 27");  // token 0 is empty
    EXPECT_EQ(parent("call=resolveInstance|empty"), "true 0 0");
    EXPECT_EQ(parent("call=resolveInstance|unknown"), "false 0 0");
    EXPECT_EQ(host.outstandingTexts(), 0u);
}

TEST_F(ScriptHelper, TextAnswersAreCopiedAndReleased) {
    host.answerName(12, 0, 5, "CAM 1");
    host.answerControlIds("1", "alm_", "alm_1,alm_2,alm_3");
    host.answerControlCreate("1", "b1", "created");
    host.answerIndex(12, 0, "CAM 1", 5);
    EXPECT_EQ(parent("call=routerName|12|0|5"), "CAM 1");
    EXPECT_EQ(parent("call=matchControlIds|1|alm_"), "3:alm_1,alm_2,alm_3");
    EXPECT_EQ(parent("call=controlCreate|1|b1|button|0|0|1|1|"), "created");
    EXPECT_EQ(parent("call=routerIndex|12|0|CAM 1"), "5");
    EXPECT_EQ(host.outstandingTexts(), 0u);
    EXPECT_EQ(host.nullReleases(), 0);
}

TEST_F(ScriptHelper, RouterNameLeavesTheNameAndReleasesAMissingAnswer) {
    EXPECT_EQ(parent("call=routerName|12|0|5"), "untouched");
    EXPECT_EQ(host.nullReleases(), 1);
    EXPECT_EQ(parent("call=matchControlIds|1|x"), "0:");
    EXPECT_EQ(parent("call=controlCreate|1|b1|button|0|0|1|1|"), "<null>");
}

TEST_F(ScriptHelper, RouterModifyAlsoWritesTheCommandToTheDebugOutput) {
    debug_capture capture;
    parent("call=routerModify|12|0|5|CAM 1|0");
    EXPECT_EQ(capture.lines(), texts{"RM 12 0 5 'CAM 1' 0\n"});
}

TEST_F(ScriptHelper, DebugFillsTheLowestRemainingMarkerWithEachArgument) {
    debug_capture capture;
    parent("call=debug|%3 %1 %2 %9|a|b|c|d|e|f|g|h|i");  // d, not i, reaches %9
    parent("call=debug|x=%1|only");
    parent("call=debugText|%1 as it is");
    EXPECT_EQ(capture.lines(), (texts{"c a b d", "x=only", "%1 as it is"}));
}

TEST_F(ScriptHelper, DebugNeverFillsTheMarkersAnArgumentBringsIn) {
    std::string markers;
    for (int i = 0; i < 3000; ++i) markers += "%1";
    const std::string value(100000, 'v');
    debug_capture capture;
    parent("call=debug|<%1> <%2> <%3>|" + markers + "|" + value + "|%2%3");
    const std::string expected = "<" + markers + "> <" + value + "> <%2%3>";
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].size(),
              std::string("<> <> <>").size() + markers.size() + value.size() + 4);
    EXPECT_EQ(capture.lines()[0], expected);
}

class AlarmAction : public ScriptHelper {
protected:
    void SetUp() override {
        ScriptHelper::SetUp();
        host.answerControlIds("1", "alm_", "alm_a,alm_b,alm_c,alm_d");
        const char* values[] = {"value=0", "value=1", "value=3", "value=9"};
        const char* ids[] = {"alm_a", "alm_b", "alm_c", "alm_d"};
        for (int i = 0; i < 4; ++i) host.answerTextGet("1", ids[i], "value", values[i]);
    }
};

TEST_F(AlarmAction, AckRaisesOnlyRaisedAndOutOfRangeValuesToFour) {
    parent("call=alarmAction|ack");
    EXPECT_EQ(
        host.commands(),
        (texts{"XI '1' 'alm_'", "TP 'alarm=ack' '1' 'alm_a'", "TG '1' 'alm_a' 'value'",
               "TP 'alarm=ack' '1' 'alm_b'", "TG '1' 'alm_b' 'value'", "TP 'value=4' '1' 'alm_b'",
               "TP 'alarm=ack' '1' 'alm_c'", "TG '1' 'alm_c' 'value'", "TP 'alarm=ack' '1' 'alm_d'",
               "TG '1' 'alm_d' 'value'", "TP 'value=4' '1' 'alm_d'"}));
}

TEST_F(AlarmAction, AckAllActsAsLevelFour) {
    parent("alarmHandling=1");
    host.clearCommands();
    probe->button("1", "AckAll", "press");
    EXPECT_EQ(host.commands().size(), 11u);
    EXPECT_EQ(host.commands()[1], "TP 'alarm=4' '1' 'alm_a'");
    EXPECT_EQ(host.commands()[5], "TP 'value=4' '1' 'alm_b'");
}

TEST_F(AlarmAction, ADigitSetsEveryAlarmToIt) {
    parent("call=alarmAction|2");
    EXPECT_EQ(host.commands(),
              (texts{"XI '1' 'alm_'", "TP 'alarm=2' '1' 'alm_a'", "TP 'value=2' '1' 'alm_a'",
                     "TP 'alarm=2' '1' 'alm_b'", "TP 'value=2' '1' 'alm_b'",
                     "TP 'alarm=2' '1' 'alm_c'", "TP 'value=2' '1' 'alm_c'",
                     "TP 'alarm=2' '1' 'alm_d'", "TP 'value=2' '1' 'alm_d'"}));
}

TEST_F(AlarmAction, LongerActionsOnlyPassTheAlarmText) {
    parent("call=alarmAction|reset");
    EXPECT_EQ(
        host.commands(),
        (texts{"XI '1' 'alm_'", "TP 'alarm=reset' '1' 'alm_a'", "TP 'alarm=reset' '1' 'alm_b'",
               "TP 'alarm=reset' '1' 'alm_c'", "TP 'alarm=reset' '1' 'alm_d'"}));
}

// Configuration files live in a test folder that QD_ROOT points at.
class ScriptHelperConfiguration : public ScriptHelper {
protected:
    test_folder folder;
    scoped_env root{"QD_ROOT", folder.path().string()};
    scoped_env system{"QD_SYSTEM", "sys"};
    scoped_env workstation{"QD_WORKSTATION", "3"};
};

TEST_F(ScriptHelperConfiguration, DatabaseSizeComesFromTheDevicesIniFile) {
    folder.write("sys/config/system/dev_007.ini",
                 "[Database]\r\nDatabaseSize_0=4096\r\nDatabaseSize_2 = 512 \r\n");
    EXPECT_EQ(parent("call=getDatabaseSize|7|2"), "512");
    EXPECT_EQ(parent("call=getDatabaseSize|7|0"), "4096");
    EXPECT_EQ(parent("call=getDatabaseSize|7|1"), "0");
    EXPECT_EQ(parent("call=getDatabaseSize|8|0"), "0");  // no dev_008.ini
    {
        scoped_env noSystem("QD_SYSTEM", nullptr);
        EXPECT_EQ(parent("call=getDatabaseSize|7|2"), "0");
    }
    {
        scoped_env noRoot("QD_ROOT", nullptr);
        EXPECT_EQ(parent("call=getDatabaseSize|7|2"), "0");
    }
}

// A size the file gives is never trusted past the largest database: every loop over it stays
// bounded, and a number too long for an int is too large rather than wrapped.
TEST_F(ScriptHelperConfiguration, DatabaseSizeIsBetweenZeroAndTheLargest) {
    struct size_case {
        const char* value;
        const char* answer;
        bool saysTooLarge;
    };
    constexpr size_case cases[] = {
        {"0", "0", false},
        {"65536", "65536", false},
        {"65537", "65536", true},
        {"2147483647", "65536", true},
        {"2147483648", "65536", true},
        {"99999999999", "65536", true},  // atoi would wrap it
        {"18446744073709551617", "65536", true},
        {"-1", "0", false},
        {"-99999999999", "0", false},
        {"+12", "12", false},
        {"\" 300\"", "300", false},
        {"12abc", "12", false},
        {"abc", "0", false},
        {"", "0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        folder.write("sys/config/system/dev_007.ini",
                     std::string("[Database]\r\nDatabaseSize_2=") + c.value + "\r\n");
        debug_capture capture;
        EXPECT_EQ(parent("call=getDatabaseSize|7|2"), c.answer);
        const std::string file = folder.path().string() + "\\sys\\config\\system\\dev_007.ini";
        EXPECT_EQ(capture.lines(),
                  c.saysTooLarge
                      ? texts{"getDatabaseSize - DatabaseSize_2 of " + file + " is " + c.value +
                              ", more than the largest database; using 65536\n"}
                      : texts{});
    }
}

TEST_F(ScriptHelperConfiguration, SettingsComeFromTheXmlFiles) {
    folder.write("sys/config/system/object_settings.xml",
                 "<object_settings><object id=\"PathStrip\">"
                 "<setting id=\"Index_001\" value=\"12,13\"/>"
                 "<setting id=\"Index_002\" value=\"first\"/>"
                 "<setting id=\"Index_002\" value=\"second\"/>"
                 "</object></object_settings>");
    folder.write("sys/config/system/workstation_settings.xml",
                 "<workstation_settings><workstation id=\"3\">"
                 "<setting id=\"layout\" value=\"wide\"/></workstation>"
                 "<workstation id=\"4\"><setting id=\"layout\" value=\"narrow\"/></workstation>"
                 "</workstation_settings>");
    EXPECT_EQ(parent("call=getObjectSetting|PathStrip|Index_001"), "[12,13]");
    EXPECT_EQ(parent("call=getObjectSetting|PathStrip|Index_002"), "[first]");
    EXPECT_EQ(parent("call=getObjectSetting|PathStrip|Index_009"), "[]");
    EXPECT_EQ(parent("call=getObjectSetting|Other|Index_001"), "[]");
    EXPECT_EQ(parent("call=getWorkstationSetting|layout"), "[wide]");
    EXPECT_EQ(parent("call=getWorkstationSetting|missing"), "[]");
}

TEST_F(ScriptHelperConfiguration, MissingOrMalformedSettingsAreEmpty) {
    EXPECT_EQ(parent("call=getObjectSetting|PathStrip|Index_001"), "[]");
    folder.write("sys/config/system/object_settings.xml", "<object_settings><object id=");
    debug_capture capture;
    EXPECT_EQ(parent("call=getObjectSetting|PathStrip|Index_001"), "[]");
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST_F(ScriptHelperConfiguration, WorkstationIsTheNumberInQdWorkstation) {
    EXPECT_EQ(parent("call=getWorkstation"), "3");
    scoped_env unset("QD_WORKSTATION", nullptr);
    EXPECT_EQ(parent("call=getWorkstation"), "0");
}

TEST_F(ScriptHelper, LongAndOddParentTextsAreHandled) {
    const std::string longValue(10000, 'v');
    EXPECT_EQ(parent("echo=" + longValue), longValue);
    std::string manySubs = "c";
    for (int i = 0; i < 40; ++i) manySubs += ".s";
    EXPECT_EQ(parent(manySubs + "=v"), "c|s|s|");
    host.answerInstance("long", std::string(10000, 'x') + " 1");
    EXPECT_EQ(parent("call=resolveInstance|long"), "true 0 1");
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += std::to_string(i + 1) + " ";
    host.answerInstance("forty", forty);
    EXPECT_EQ(parent("call=resolveInstance|forty"), "true 1 2");
    host.answerInstance("unclosed", "'27 100");
    EXPECT_EQ(parent("call=resolveInstance|unclosed"), "true 0 27");
}

}  // namespace
