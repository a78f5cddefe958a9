#include "components/examples/remoteDrive/remoteDrive.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "facility/devices/facility.h"
#include "facility/drivers/driver_window.h"
#include "testing/component_test.h"
#include "testing/fake_vek_server.h"
#include "testing/pump_messages.h"
#include "testing/test_folder.h"

namespace {

texts shown(const std::string& control, const std::string& text) {
    return {"TP 'text=" + text + "' '1' '" + control + "'"};
}

// Infodrivers 71 and 72, their drivers in the test's process (on workstation 9, the number they
// put in the writes they hand over).
class RemoteDrive : public component_test {
protected:
    RemoteDrive() : component_test(ORVO_REMOTEDRIVE) {
        m_folder.write("instances.xml",
                       "<instances>\n"
                       "  <instance id=\"remote_info\" type=\"infodriver\" device=\"71\"/>\n"
                       "  <instance id=\"other_info\" type=\"infodriver\" device=\"72\"/>\n"
                       "</instances>\n");
        m_folder.write("dev_071.ini", "[Database]\n");
        m_folder.write("dev_072.ini", "[Database]\n");
        devices = std::make_unique<facility>(m_folder.path().string());
        driver = std::make_unique<driver_window>(*devices, driver_kind::infodriver, 71, 9);
        other = std::make_unique<driver_window>(*devices, driver_kind::infodriver, 72, 9);
        host.answerInstance("remote_info", "71 0");
        host.answerInstance("other_info", "72 0");
    }

    void loadAttached() {
        load();
        parent("instance=remote_info");
        forgetSent();
    }

private:
    test_folder m_folder;

protected:
    std::unique_ptr<facility> devices;
    std::unique_ptr<driver_window> driver;
    std::unique_ptr<driver_window> other;
};

TEST_F(RemoteDrive, InstanceAttachesAsTheDriversController) {
    load();
    EXPECT_EQ(sent(), (texts{"PS '1' 'remoteDrive.orvo_ui'"}));
    EXPECT_EQ(parent("instance=remote_info"), "<null>");
    EXPECT_EQ(sent(), (texts{"SD 'remote_info'"} + shown("status", "Device 71 connected")));
    EXPECT_TRUE(driver->hasController());

    parent("instance=remote_info");  // the same one: nothing happens
    EXPECT_EQ(sent(), (texts{}));

    parent("instance=other_info");
    EXPECT_EQ(sent(), (texts{"SD 'other_info'"} + shown("status", "Device 71 disconnected") +
                       shown("status", "Device 72 connected")));
    EXPECT_FALSE(driver->hasController());
    EXPECT_TRUE(other->hasController());

    parent("instance=nowhere");  // no driver answers: no callback
    EXPECT_EQ(sent(), (texts{"SD 'nowhere'"} + shown("status", "Device 72 disconnected")));

    unload();
    EXPECT_EQ(sent(), (texts{"AS"}));
}

TEST_F(RemoteDrive, EveryQueryAnswersEmpty) {
    loadAttached();
    for (const char* text : {"return=all", "_events", "_commands", "return=instance", "x=1"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parent(text), "<null>");
    }
}

TEST_F(RemoteDrive, StationWritesAreShownAndGoThrough) {
    struct write_case {
        int index;
        const char* text;
        const char* command;    // what the command control shows
        const char* revertive;  // and the revertive once it went through
    };
    const write_case cases[] = {
        {3, "on air", "71 3 0 on air 9", "71 3 0 on air"},
        {4, "12", "71 4 12 12 9", "71 4 0 12"},
        {6, "%1", "71 6 0 %1 9", "71 6 0 %1"},  // a marker in the text takes no number
    };
    loadAttached();
    for (const write_case& c : cases) {
        SCOPED_TRACE(c.text);
        devices->writeSlot(71, c.index, c.text);
        EXPECT_EQ(devices->slot(71, c.index), "");  // held by the controller
        pumpPendingMessages();
        EXPECT_EQ(sent(), shown("command", c.command) + shown("revertive", c.revertive));
        EXPECT_EQ(devices->slot(71, c.index), c.text);
    }
}

TEST_F(RemoteDrive, GetReadsAndSetWritesTheSlotNamedOnThePanel) {
    load();
    press("1", "get");  // nothing attached yet
    press("1", "set");
    EXPECT_EQ(sent(), (texts{"PS '1' 'remoteDrive.orvo_ui'"}));

    parent("instance=remote_info");
    host.answerTextGet("1", "slot", "text", "text=4");
    host.answerTextGet("1", "setValue", "text", "text=live 'now'");
    forgetSent();
    devices->changeSlot(71, 4, "12 apples");
    pumpPendingMessages();
    press("1", "get");
    EXPECT_EQ(sent(), (shown("revertive", "71 4 0 12 apples") + texts{"TG '1' 'slot' 'text'"} +
                       shown("value", "12 12 apples")));

    press("1", "set");
    EXPECT_EQ(sent(), (texts{"TG '1' 'slot' 'text'", "TG '1' 'setValue' 'text'"}));
    EXPECT_EQ(devices->slot(71, 4), "live 'now'");
    pumpPendingMessages();
    EXPECT_EQ(sent(), shown("revertive", "71 4 0 live ''now''"));

    press("1", "other");
    EXPECT_EQ(sent(), (texts{}));
}

TEST_F(RemoteDrive, DriverGoingIsShownAndANewInstanceAttachesAgain) {
    loadAttached();
    driver.reset();
    EXPECT_EQ(sent(), shown("status", "Device 71 disconnected"));
    parent("instance=other_info");
    EXPECT_EQ(sent(), (texts{"SD 'other_info'"} + shown("status", "Device 72 connected")));
}

}  // namespace
