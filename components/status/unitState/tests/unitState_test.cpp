#include "components/status/unitState/unitState.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/component_test.h"
#include "testing/loaded_component.h"
#include "testing/test_system_folder.h"

namespace {

constexpr const char* kWorkstations = R"(<workstations>
  <workstation id="12" name="Gallery A"/>
  <workstation id="13"/>
  <workstation id="x" name="not a number"/>
  <workstation id="15" name="Studio, East"/>
</workstations>
)";

// The component on a scripted host, with the system folder in a folder of the test's own. The
// instance "unitState" resolves to device 40 and the watched instance "drv_main" to device 41,
// slot 7. Debug output is captured for every test.
class UnitState : public component_test {
protected:
    UnitState() : component_test(ORVO_UNITSTATE) {
        host.answerInstance("unitState", "40 0");
        host.answerInstance("drv_main", "41 7");
    }

    void writeWorkstations(const std::string& contents) const {
        folder.write("workstations.xml", contents);
    }
    // Loads the component, watches drv_main, and forgets the commands that took.
    void loadWatching() {
        load();
        parent("instance=drv_main");
        forgetSent();
    }
    // The two commands that show status text in style.
    static texts shown(const std::string& text, const std::string& style) {
        return {"TP 'text=" + text + "' '1' '1'", "TP 'stylesheet=" + style + "' '1' '1'"};
    }

    test_system_folder folder;
};

TEST_F(UnitState, ConstructionShowsThePanelAndResolvesItsOwnInstance) {
    load();
    EXPECT_EQ(sent(), (texts{"PS '1' 'unitState.orvo_ui'", "SD 'unitState'"}));
}

TEST_F(UnitState, InstanceMovesTheRegistrationToItsSlot) {
    host.answerInstance("drv_backup", "42 9");
    load();
    forgetSent();

    parent("instance=drv_main");
    parent("instance=drv_main");  // the same instance again changes nothing
    parent("instance=drv_backup");
    EXPECT_EQ(sent(), (texts{"IU 40", "SD 'drv_main'", "IR 41 7 7", "IP 41 7 7", "IU 41",
                             "SD 'drv_backup'", "IR 42 9 9", "IP 42 9 9"}));
}

TEST_F(UnitState, InstanceWithoutADeviceOrSlotRegistersNothing) {
    host.answerInstance("no_slot", "41");
    host.answerInstance("unitState", "0");
    load();
    forgetSent();

    parent("instance=unknown");  // SD answers nothing: device and slot stay 0
    parent("instance=no_slot");
    EXPECT_EQ(sent(), (texts{"SD 'unknown'", "SD 'no_slot'"}));

    revertive(41, 0, 0, "12T");  // nor is slot 0 watched
    EXPECT_TRUE(sent().empty());
}

TEST_F(UnitState, ParametersAreAnsweredWithEmpty) {
    load();
    for (const char* text :
         {"return=all", "_events", "_commands", "instance=drv_main", "other=1"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parent(text), "<null>");
    }
}

struct status_case {
    const char* slotText;
    std::string text;
    const char* style;
};

TEST_F(UnitState, SlotTextShowsRolesByName) {
    writeWorkstations(kWorkstations);
    loadWatching();
    const status_case cases[] = {
        {"12T,14R", "Running on: Gallery A (TX), workstation14 (rx)", "background_discrete"},
        {"14R,12T,", "Running on: workstation14 (rx), Gallery A (TX)", "background_discrete"},
        {"12T,14T", "Driver Error Gallery A (TX), workstation14 (TX)", "enum_alarm"},
        {"12B,14R", "Driver Error Gallery A (Broken!), workstation14 (rx)", "enum_alarm"},
        {"12X,,15T", "Running on: Gallery A (), Studio, East (TX)", "background_discrete"},
        {"13T", "Running on: workstation13 (TX)", "background_discrete"},  // entry without a name
        {"T", "Running on: workstation0 (TX)", "background_discrete"},     // id "x" is not 0
        {"", "Driver Error ", "enum_alarm"},
        {",", "Driver Error ", "enum_alarm"},
        {"starting", "Wait...", "background_discrete"},
        {"starting driver 12T", "Wait...", "background_discrete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slotText);
        revertive(41, 7, 0, c.slotText);
        EXPECT_EQ(sent(), shown(c.text, c.style));
    }
    EXPECT_TRUE(debugLines().empty());
}

TEST_F(UnitState, WithoutConfiguredNamesWorkstationsShowTheirNumbers) {
    const struct {
        const char* name;
        const char* contents;  // null: no file
    } configurations[] = {
        {"no file", nullptr},
        {"no children", "<workstations/>"},
    };
    for (const auto& configuration : configurations) {
        SCOPED_TRACE(configuration.name);
        if (configuration.contents != nullptr) writeWorkstations(configuration.contents);
        loadWatching();
        revertive(41, 7, 0, "12T,14R");
        EXPECT_EQ(sent(), shown("Running on: workstation12 (TX), workstation14 (rx)",
                                "background_discrete"));
        unload();
    }
    EXPECT_TRUE(debugLines().empty());
}

TEST_F(UnitState, UnreadableNamesAreReportedOnceAndShowNumbers) {
    writeWorkstations("<workstations><workstation id=\"12\"");
    loadWatching();
    revertive(41, 7, 0, "12T");
    EXPECT_EQ(sent(), shown("Running on: workstation12 (TX)", "background_discrete"));
    ASSERT_EQ(debugLines().size(), 1u);
    EXPECT_EQ(debugLines()[0].rfind("orvo_config: cannot read \"", 0), 0u);
}

TEST_F(UnitState, RevertivesOfOtherSlotsOrDevicesChangeNothing) {
    loadWatching();
    revertive(41, 8, 0, "12T");
    revertive(40, 7, 0, "12T");
    EXPECT_TRUE(sent().empty());
}

TEST_F(UnitState, NamesAreReadOnceAndSharedByLaterInstances) {
    // A first instance without names leaves the table empty, so the next one reads it. The
    // fixture holds one instance; the first and third are more on its host, alive together.
    loaded_component first(ORVO_UNITSTATE, &host);
    writeWorkstations(kWorkstations);
    loadWatching();
    writeWorkstations(R"(<workstations>
  <workstation id="12" name="Renamed"/><workstation id="14" name="Added later"/>
</workstations>)");
    loaded_component third(ORVO_UNITSTATE, &host);
    third.parent("instance=drv_main");
    forgetSent();

    revertive(41, 7, 0, "12T,14R");
    third.revertive(41, 7, 0, "12T,14R");
    const texts once =
        shown("Running on: Gallery A (TX), workstation14 (rx)", "background_discrete");
    texts twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(sent(), twice);
}

TEST_F(UnitState, TimerStopsItself) {
    load();
    forgetSent();
    timer(3);
    EXPECT_EQ(sent(), texts{"ET 3"});
}

}  // namespace
