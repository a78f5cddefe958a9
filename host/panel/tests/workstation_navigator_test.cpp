#include "host/panel/workstation_navigator.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "facility/devices/facility.h"
#include "host/panel/headless_session.h"
#include "host/panel/panel_host.h"
#include "platform/win32/debug_output.h"
#include "testing/test_folder.h"

namespace {

using texts = std::vector<std::string>;

constexpr int kWorkstation = 7;

class WorkstationNavigator : public ::testing::Test {
protected:
    WorkstationNavigator() {
        folder.write("config/instances.xml",
                     "<instances><instance id='ws_control' type='infodriver' device='998' "
                     "offset='0'/></instances>");
        folder.write("config/dev_998.ini", "[Database]\n");
        folder.write("panels/main.orvo_ui", "<panel><control id='home' class='label'/></panel>");
        folder.write("panels/routing.orvo_ui",
                     "<panel><control id='routing' class='label'/></panel>");
        folder.write("panels/sub/xy.orvo_ui", "<panel><control id='xy' class='label'/></panel>");
        folder.write("outside.orvo_ui", "<panel><control id='outside' class='label'/></panel>");
        devices = std::make_unique<facility>((folder.path() / "config").string());
        host = std::make_unique<panel_host>(*devices, clock, panel_root(folder.path() / "panels"),
                                            component_path(std::vector<std::filesystem::path>{}));
        EXPECT_TRUE(host->showMainPanel("main"));
    }

    // The slot written as the comms server writes it for a client, then the host's work done.
    texts writeAndSettle(int index, const std::string& text) {
        devices->writeSlot(workstation_navigator::kControlDevice, index, text);
        host->settle();
        return headless_session::dump(*host);
    }

    test_folder folder;
    host_clock clock{host_clock::kind::virtual_time};
    std::unique_ptr<facility> devices;
    std::unique_ptr<panel_host> host;
};

TEST_F(WorkstationNavigator, PanelExchangeOnItsOwnSlotNavigatesTheMainView) {
    struct navigation_case {
        const char* text;
        const char* shown;
    };
    const navigation_case cases[] = {
        {"PX routing", "routing label"},
        {"PX sub/xy.orvo_ui", "xy label"},
        {"PX 'routing'", "routing label"},
        {"  PX   sub/xy  ", "xy label"},
    };
    workstation_navigator navigator(*devices, *host, kWorkstation);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(host->showMainPanel("main"));
        EXPECT_EQ(writeAndSettle(kWorkstation, c.text), texts{c.shown});
    }
}

TEST_F(WorkstationNavigator, OtherSlotsTextsAndPanelsLeaveTheViewWithOneDebugLine) {
    struct refused_case {
        int index;
        const char* text;
        texts debugLines;
    };
    const refused_case cases[] = {
        {kWorkstation + 1, "PX routing", {}},
        {kWorkstation, "", {}},
        {kWorkstation, "PX", {"workstation_navigator: not a navigation: \"PX\""}},
        {kWorkstation, "NA routing", {"workstation_navigator: not a navigation: \"NA routing\""}},
        {kWorkstation, "PX 'routing", {"workstation_navigator: not a navigation: \"PX 'routing\""}},
        {kWorkstation, "PX nowhere", {"panel_host::navigate no panel file for \"nowhere\""}},
        {kWorkstation, "PX ../outside", {"panel_host::navigate no panel file for \"../outside\""}},
    };
    workstation_navigator navigator(*devices, *host, kWorkstation);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        debug_capture debug;
        EXPECT_EQ(writeAndSettle(c.index, c.text), texts{"home label"});
        EXPECT_EQ(debug.lines(), c.debugLines);
    }
}

TEST_F(WorkstationNavigator, NoWorkstationAndAGoneNavigatorHearNothing) {
    {
        workstation_navigator none(*devices, *host, 0);
        EXPECT_EQ(writeAndSettle(0, "PX routing"), texts{"home label"});
        workstation_navigator gone(*devices, *host, kWorkstation);
    }
    EXPECT_EQ(writeAndSettle(kWorkstation, "PX routing"), texts{"home label"});
}

}  // namespace
