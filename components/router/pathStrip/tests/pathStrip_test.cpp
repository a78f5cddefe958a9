#include "components/router/pathStrip/pathStrip.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "testing/component_test.h"
#include "testing/test_system_folder.h"

namespace {

// Sources of router 10 are fed from destinations of 10 or 20, sources of 20 from 20 or 30.
constexpr const char* kTieGroups = R"(<?xml version="1.0"?>
<object_settings>
  <object id="PathStrip">
    <setting id="Index_001" value="10,20"/>
    <setting id="Index_002" value="20,30"/>
    <!-- reading stops at the missing Index_003, so router 30 has no group -->
    <setting id="Index_004" value="30,10"/>
  </object>
</object_settings>
)";

// One revertive: the source now routed to destination index of device.
struct route {
    int device;
    int index;
    int source;
};

// The path to destination 3 (MON 1) of router 10: fed by source 7 (TIE AB 1), which comes in on
// destination 12 of router 20 (named with line breaks), fed by source 4 (TIE BC 2), which comes
// in on destination 5 of router 30, fed by source 9 (CAM 9).
constexpr route kPathToMon1[] = {{10, 3, 7}, {20, 12, 4}, {30, 5, 9}};

class PathStrip : public component_test {
protected:
    PathStrip() : component_test(ORVO_PATHSTRIP) {
        folder.write("object_settings.xml", kTieGroups);
        host.answerInstance("rtr_a", "10 0");
        host.answerInstance("rtr_package", "40 0");
        name(10, 1, 3, "MON 1");
        host.answerName(10, 7, 3, "mon_page");
        host.answerNavigate("mon_page", true);
        name(10, 0, 7, "TIE AB 1");
        name(10, 0, 8, "CAM 8");
        host.answerIndex(20, 1, "TIE|AB|1", 12);
        name(20, 0, 4, "TIE BC 2");
        name(20, 0, 6, "CAM 6");
        host.answerIndex(30, 1, "TIE BC 2", 5);
        name(30, 0, 9, "CAM 9");
        host.answerName(30, 6, 9, "cam_page");
        host.answerNavigate("cam_page", true);
        name(30, 0, 2, "CAM 2");  // no navigation target
        name(40, 1, 2, "PKG 2");
        load();
    }
    // The strip goes while its configuration folder is still there.
    ~PathStrip() override { unload(); }

    // An entry that the router answers both ways: by index (RN) and by name (RI).
    void name(int device, int database, int index, const std::string& text) {
        host.answerName(device, database, index, text);
        host.answerIndex(device, database, text, index);
    }

    // Shows a panel with buttonCount buttons and sets the instance; forgets what that sent.
    void start(int buttonCount, const std::string& instance = "rtr_a") {
        std::string ids;
        for (int number = 1; number <= buttonCount; ++number) {
            ids += (number > 1 ? ",button_" : "button_") + std::to_string(number);
        }
        host.answerControlIds("1", "button_", ids);
        parent("panel=strip.orvo_ui");
        parent("instance=" + instance);
        timer(1);
        forgetSent();
    }

    // Starts at destination 3 and answers the first hops revertives of the path to MON 1.
    void trace(int hops) {
        parent("dest=3");
        timer(1);
        for (int hop = 0; hop < hops; ++hop) {
            const route& r = kPathToMon1[hop];
            revertive(r.device, r.index, r.source);
            timer(1);
        }
    }

    // Each button as text|stylesheet|pixmap.
    texts bar(int buttonCount) const {
        texts buttons;
        for (int number = 1; number <= buttonCount; ++number) {
            const std::string id = "button_" + std::to_string(number);
            buttons.push_back(host.property("1", id, "text") + "|" +
                              host.property("1", id, "stylesheet") + "|" +
                              host.property("1", id, "pixmap"));
        }
        return buttons;
    }

    test_system_folder folder;
};

const char* const kNavigable = "/images/navigateAvailable.png";

texts joined(std::initializer_list<texts> parts) {
    texts all;
    for (const texts& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// What a reset of the bar sends for button_<number>, whose unused style is style.
texts resetButton(int number, const std::string& style) {
    const std::string id = "button_" + std::to_string(number);
    return {"TP 'text=' '1' '" + id + "'", "TP 'stylesheet=" + style + "' '1' '" + id + "'",
            "TP 'pixmapalign=topright' '1' '" + id + "'", "TP 'pixmap=' '1' '" + id + "'"};
}

// What a re-trace in dynamic mode sends for the buttons first to last, past the redrawn hop.
texts clearedButtons(int first, int last) {
    texts commands;
    for (int number = first; number <= last; ++number) {
        const std::string id = "button_" + std::to_string(number);
        commands.insert(commands.end(),
                        {"TP 'text=' '1' '" + id + "'", "TP 'stylesheet=default' '1' '" + id + "'",
                         "TP 'pixmap=' '1' '" + id + "'"});
    }
    return commands;
}

TEST_F(PathStrip, PanelIsReplacedAndItsButtonsListed) {
    host.answerControlIds("1", "button_", "button_1,button_2");
    parent("panel=strip.orvo_ui");
    EXPECT_EQ(sent(),
              (texts{"PD '1'", "PS '1' 'strip.orvo_ui'", "ES 1", "XI '1' 'button_'", "ET 1 1"}));
}

TEST_F(PathStrip, NewInstanceClearsTheBarAndAsksForATraceStep) {
    host.answerControlIds("1", "button_", "button_1");
    parent("panel=strip.orvo_ui");
    forgetSent();
    parent("instance=rtr_a");
    EXPECT_EQ(sent(), joined({{"SD 'rtr_a'", "RU 0"}, resetButton(1, "default"), {"ET 1 1"}}));
}

TEST_F(PathStrip, EveryTraceStartsFromAClearedBar) {
    start(2);
    parent("stylesheet.unused=off");
    parent("dest=3");
    EXPECT_EQ(sent(), joined({{"SD 'rtr_a'", "RU 0"},
                              resetButton(1, "off"),
                              resetButton(2, "off"),
                              {"RN 10 1 3", "ET 1 1"}}));
}

TEST_F(PathStrip, DestinationTraceFollowsTiesAcrossThreeRouters) {
    start(5);
    parent("stylesheet.route=via");
    parent("dest=3");
    forgetSent();
    struct step {
        const char* what;
        std::function<void()> act;
        texts expected;
    };
    const step steps[] = {
        {"destination hop",
         [&] { timer(1); },
         {"ET 1", "TP 'text=MON 1' '1' 'button_1'", "TP 'stylesheet=dest_selected' '1' 'button_1'",
          "RI 10 1 'MON 1'", "RN 10 7 3", "NIA 'mon_page'",
          "TP 'pixmap=/images/navigateAvailable.png' '1' 'button_1'", "RI 10 1 'MON 1'",
          "RR 10 3 3 'ADD'", "RP 10 3 3"}},
        {"another destination's revertive", [&] { revertive(10, 4, 7); }, {}},
        {"source of the destination", [&] { revertive(10, 3, 7); }, {"RN 10 0 7", "ET 1 1"}},
        {"tie found on the second router with the blanks as line breaks",
         [&] { timer(1); },
         {"ET 1", "TP 'text=TIE AB 1' '1' 'button_2'",
          "TP 'stylesheet=source_selected' '1' 'button_2'", "RI 10 0 'TIE AB 1'", "RN 10 6 7",
          "NIA ''", "TP 'pixmap=' '1' 'button_2'", "RI 10 1 'TIE AB 1'", "RI 10 1 'TIE|AB|1'",
          "RI 20 1 'TIE AB 1'", "RI 20 1 'TIE|AB|1'", "RR 20 12 12 'ADD'", "RP 20 12 12"}},
        {"source of the tie", [&] { revertive(20, 12, 4); }, {"RN 20 0 4", "ET 1 1"}},
        {"tie found in the second group; the hop before becomes a route",
         [&] { timer(1); },
         {"ET 1", "TP 'text=TIE BC 2' '1' 'button_3'",
          "TP 'stylesheet=source_selected' '1' 'button_3'", "RI 20 0 'TIE BC 2'", "RN 20 6 4",
          "NIA ''", "TP 'pixmap=' '1' 'button_3'", "TP 'stylesheet=via' '1' 'button_2'",
          "RI 20 1 'TIE BC 2'", "RI 20 1 'TIE|BC|2'", "RI 30 1 'TIE BC 2'", "RR 30 5 5 'ADD'",
          "RP 30 5 5"}},
        {"source on the third router", [&] { revertive(30, 5, 9); }, {"RN 30 0 9", "ET 1 1"}},
        {"no group for the third router ends the trace",
         [&] { timer(1); },
         {"ET 1", "TP 'text=CAM 9' '1' 'button_4'",
          "TP 'stylesheet=source_selected' '1' 'button_4'", "RI 30 0 'CAM 9'", "RN 30 6 9",
          "NIA 'cam_page'", "TP 'pixmap=/images/navigateAvailable.png' '1' 'button_4'",
          "TP 'stylesheet=via' '1' 'button_3'"}},
        {"ended trace", [&] { timer(1); }, {"ET 1"}},
        {"re-route after the end, without dynamic mode", [&] { revertive(20, 12, 6); }, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(sent(), s.expected);
    }
    EXPECT_EQ(bar(5), (texts{std::string("MON 1|dest_selected|") + kNavigable, "TIE AB 1|via|",
                             "TIE BC 2|via|", std::string("CAM 9|source_selected|") + kNavigable,
                             "|default|"}));
}

TEST_F(PathStrip, SourceTraceStartsWithTheSourceHop) {
    start(4);
    parent("source=7");
    timer(1);
    revertive(20, 12, 4);
    timer(1);
    revertive(30, 5, 9);
    timer(1);
    EXPECT_EQ(bar(4), (texts{"TIE AB 1|source_selected|", "TIE BC 2|default|",
                             std::string("CAM 9|source_selected|") + kNavigable, "|default|"}));
}

TEST_F(PathStrip, FullBarEndsTheTraceAfterItsLastButton) {
    start(3);
    trace(2);
    const texts commands = sent();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), "TP 'stylesheet=default' '1' 'button_2'");  // no tie search
    EXPECT_EQ(bar(3), (texts{std::string("MON 1|dest_selected|") + kNavigable, "TIE AB 1|default|",
                             "TIE BC 2|source_selected|"}));
    revertive(20, 12, 6);
    timer(1);
    EXPECT_EQ(sent(), texts{"ET 1"});
}

TEST_F(PathStrip, TraceWaitsOnlyForANamedSource) {
    struct source_case {
        const char* what;
        int source;
        texts expected;
        bool laterRouteContinues;
    };
    const source_case cases[] = {
        {"nothing routed ends the trace", 0, {"ET 1"}, false},
        // The previous name is not traced again; the hop stays awaited.
        {"a source without a name draws nothing", 99, {"RN 10 0 99", "ET 1 1", "ET 1"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(4);
        trace(0);
        forgetSent();
        revertive(10, 3, c.source);
        timer(1);
        EXPECT_EQ(sent(), c.expected);
        EXPECT_EQ(bar(2), (texts{std::string("MON 1|dest_selected|") + kNavigable, "|default|"}));
        revertive(10, 3, 7);
        timer(1);
        EXPECT_EQ(bar(2)[1], c.laterRouteContinues ? "TIE AB 1|source_selected|" : "|default|");
    }
}

TEST_F(PathStrip, NegativeNumbersLeaveTheBarEmpty) {
    for (const char* text : {"dest=-1", "source=-2"}) {
        SCOPED_TRACE(text);
        start(3);
        trace(1);
        forgetSent();
        parent(text);
        parent("panel=strip.orvo_ui");  // its trace step finds nothing to draw
        timer(1);
        const texts commands = sent();
        EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                                [](const std::string& c) { return c.starts_with("RN"); }),
                  0);
        EXPECT_EQ(bar(3), (texts{"|default|", "|default|", "|default|"}));
    }
}

TEST_F(PathStrip, DynamicModeRetracesFromTheHopThatChanged) {
    struct reroute_case {
        route change;
        int shownSource;
        texts afterChange;
        texts bar;
        bool lastHopLeavesThePath;  // router 30's hop, the last one, is cut off by the change
    };
    const std::string mon1 = std::string("MON 1|dest_selected|") + kNavigable;
    const reroute_case cases[] = {
        {{20, 12, 6},
         4,
         joined({clearedButtons(4, 5), {"RN 20 0 6", "ET 1 1"}}),
         {mon1, "TIE AB 1|default|", "CAM 6|source_selected|", "|default|", "|default|"},
         true},
        {{10, 3, 8},
         7,
         joined({clearedButtons(3, 5), {"RN 10 0 8", "ET 1 1"}}),
         {mon1, "CAM 8|source_selected|", "|default|", "|default|", "|default|"},
         true},
        // The last hop itself is redrawn: button_4 had CAM 9's target, CAM 2 has none.
        {{30, 5, 2},
         9,
         joined({clearedButtons(5, 5), {"RN 30 0 2", "ET 1 1"}}),
         {mon1, "TIE AB 1|default|", "TIE BC 2|default|", "CAM 2|source_selected|", "|default|"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change.device);
        start(5);
        parent("dynamic=1");
        trace(3);
        forgetSent();

        revertive(c.change.device, c.change.index, c.shownSource);
        EXPECT_EQ(sent(), texts{});  // the source it already shows

        revertive(c.change.device, c.change.index, c.change.source);
        EXPECT_EQ(sent(), c.afterChange);
        timer(1);
        EXPECT_EQ(bar(5), c.bar);
        forgetSent();

        revertive(c.change.device, c.change.index, c.change.source);
        if (c.lastHopLeavesThePath) revertive(30, 5, 1);  // a hop no longer on the path
        press("1", "button_4", "press");
        EXPECT_EQ(sent(), texts{"NIA ''"});  // the target of the hop it showed went with it
    }
}

TEST_F(PathStrip, PackageInstancesWatchSlotsAndReadTheSourceFromTheText) {
    start(3, "rtr_package");
    parent("dest=2");
    timer(1);
    const texts commands = sent();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(texts(commands.end() - 2, commands.end()), (texts{"IR 40 2 2 'ADD'", "IP 40 2 2"}));
    revertive(40, 2, 99, "level=3,index=5");
    EXPECT_EQ(sent(), (texts{"RN 40 0 5", "ET 1 1"}));
}

TEST_F(PathStrip, PressingAHopNavigatesToItsTarget) {
    start(5);
    trace(3);
    forgetSent();
    struct press_case {
        const char* id;
        texts expected;
    };
    const press_case cases[] = {
        {"button_1", {"NIA 'mon_page'", "NA 'mon_page'"}},
        {"button_2", {"NIA ''"}},
        {"button_4", {"NIA 'cam_page'", "NA 'cam_page'"}},
        {"button_5", {"NIA ''"}},
        {"button_0", {"NIA ''"}},
        {"button_-2147483648", {"NIA ''"}},  // no position before the lowest int
        {"label", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        press("1", c.id, "press");
        EXPECT_EQ(sent(), c.expected);
    }
    host.answerNavigate("mon_page", false);
    press("1", "button_1", "press");
    EXPECT_EQ(sent(), texts{"NIA 'mon_page'"});
}

TEST_F(PathStrip, ReadOnlyTurnsButtonsIntoLabelsThatIgnorePresses) {
    start(2);
    trace(0);
    parent("readonly=false");
    forgetSent();
    press("1", "button_1", "press");
    EXPECT_EQ(sent(), (texts{"NIA 'mon_page'", "NA 'mon_page'"}));
    parent("readonly=true");
    EXPECT_EQ(sent(),
              (texts{"TP 'style=label' '1' 'button_1'", "TP 'style=label' '1' 'button_2'"}));
    press("1", "button_1", "press");
    EXPECT_EQ(sent(), texts{});
}

TEST_F(PathStrip, AnswersItsSettingsAndVocabulary) {
    EXPECT_EQ(parent("return=all"),
              "panel=\nstylesheet.destination=dest_selected\nstylesheet.source=source_selected\n"
              "stylesheet.route=default\nstylesheet.unused=default\ndynamic=0");
    host.answerControlIds("1", "button_", "button_1");
    for (const char* text : {"panel=strip.orvo_ui", "stylesheet.destination=d",
                             "stylesheet.source=s", "stylesheet.route=r", "stylesheet.unused=u",
                             "stylesheet=ignored", "stylesheet.other=x", "dynamic=1"}) {
        EXPECT_EQ(parent(text), "<null>");
    }
    EXPECT_EQ(parent("return"),
              "panel=strip.orvo_ui\nstylesheet.destination=d\nstylesheet.source=s\n"
              "stylesheet.route=r\nstylesheet.unused=u\ndynamic=1");
    EXPECT_EQ(parent("_commands"), "dest=<dest index>\nsource=<source index>");
    EXPECT_EQ(parent("_events"), "<null>");
    EXPECT_EQ(parent("unknown=1"), "<null>");
}

TEST_F(PathStrip, DynamicIsOnForOneOrTrue) {
    struct dynamic_case {
        const char* value;
        bool isDynamic;
    };
    const dynamic_case cases[] = {{"1", true},  {"true", true}, {"0", false},
                                  {"2", false}, {"yes", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        parent(std::string("dynamic=") + c.value);
        const std::string settings = parent("return");
        EXPECT_EQ(settings.substr(settings.rfind('\n') + 1),
                  c.isDynamic ? "dynamic=1" : "dynamic=0");
    }
}

}  // namespace
