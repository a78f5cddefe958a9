// The driver clients against the driver stand-ins of facility/drivers, in one process: what a
// panel component sees of a real facility through qdInfodriver and qdRemoteDrive.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/qdInfodriver.h"
#include "client/qdRemoteDrive.h"
#include "facility/devices/facility.h"
#include "facility/drivers/driver_window.h"
#include "testing/pump_messages.h"
#include "testing/recording_infodriver_callback.h"
#include "testing/recording_remote_drive_callback.h"
#include "testing/scoped_env.h"
#include "testing/test_folder.h"

namespace {

using texts = std::vector<std::string>;
constexpr int kInfo = 51;
constexpr int kRouter = 12;

struct stand_in_folder {
    stand_in_folder() {
        folder.write("instances.xml",
                     "<instances>\n"
                     "  <instance id=\"info\" type=\"infodriver\" device=\"51\"/>\n"
                     "  <instance id=\"rtr\" type=\"router\" device=\"12\"/>\n"
                     "</instances>\n");
        folder.write("dev_051.ini", "[Database]\n");
        folder.write("dev_012.ini", "[Database]\nDatabaseSize_0=4\nDatabaseSize_1=4\n");
    }
    test_folder folder;
};

class DriverStandIns : public ::testing::Test, protected stand_in_folder {
protected:
    scoped_env m_libraries{"ORVO_LIBRARY_PATH", ORVO_LOCATOR_FOLDER};
    scoped_env m_root{"QD_ROOT", "d:\\r"};
    scoped_env m_system{"QD_SYSTEM", "s"};
    scoped_env m_workstation{"QD_WORKSTATION", "12"};
    facility m_devices{folder.path().string()};
    std::unique_ptr<driver_window> m_info =
        std::make_unique<driver_window>(m_devices, driver_kind::infodriver, kInfo, 7);
    driver_window m_router{m_devices, driver_kind::router, kRouter, 7};
};

TEST_F(DriverStandIns, InfodriverWritesReadsAndHearsItsSlots) {
    recording_infodriver_callback callback;
    qdInfodriver infodriver(&callback, "qdInfodriver");
    ASSERT_FALSE(infodriver.connect(kInfo, kLinkModeInterface, 0));
    EXPECT_EQ(infodriver.driverWindow(), m_info->window());
    EXPECT_FALSE(infodriver.writeSlot(3, "it's on", false));
    EXPECT_EQ(m_devices.slot(kInfo, 3), "it's on");
    std::string answer;
    EXPECT_FALSE(infodriver.readSlot(3, answer));
    EXPECT_EQ(answer, "it's on");
    m_devices.changeSlot(kInfo, 4, "from the device");
    pumpPendingMessages();
    EXPECT_EQ(callback.calls, (texts{"connected 51", "redundancy 51 2", "slot 51 3 [it's on]",
                                     "slot 51 4 [from the device]"}));

    callback.calls.clear();
    m_info->setRedundancy(1);
    EXPECT_EQ(infodriver.redundancy(), 1);
    m_info.reset();  // the driver goes
    EXPECT_EQ(callback.calls, (texts{"redundancy 51 1", "disconnected 51"}));
    EXPECT_TRUE(infodriver.connect(kInfo, kLinkModeInterface, 0));
}

TEST_F(DriverStandIns, ControllerDecidesOnWritesAndSendsItsOwn) {
    recording_remote_drive_callback callback;
    qdRemoteDrive controller(&callback, "qdRemoteDrive");
    ASSERT_FALSE(controller.connect('I', kInfo, kLinkModeInterface, 0));
    EXPECT_TRUE(m_info->hasController());

    // A station's write is held and handed over; let through, it reaches the slot.
    EXPECT_TRUE(m_devices.writeSlot(kInfo, 2, "5 on"));
    EXPECT_EQ(m_devices.slot(kInfo, 2), "");
    pumpPendingMessages();
    EXPECT_EQ(m_devices.slot(kInfo, 2), "5 on");
    // Swallowed, it never does.
    callback.swallow = true;
    m_devices.writeSlot(kInfo, 2, "later");
    pumpPendingMessages();
    EXPECT_EQ(m_devices.slot(kInfo, 2), "5 on");

    EXPECT_FALSE(controller.sendInfoWrite(kInfo, 6, "x' 1 0"));
    EXPECT_EQ(m_devices.slot(kInfo, 6), "x' 1 0");
    EXPECT_EQ(m_devices.slot(kInfo, 1), "");
    int value = 0;
    std::string text;
    EXPECT_FALSE(controller.readSlot(6, value, text));
    EXPECT_EQ(text, "x' 1 0");
    pumpPendingMessages();
    EXPECT_EQ(callback.calls, (texts{"connected 51", "redundancy 51 2", "command 51 2 5 [5 on] 7",
                                     "revertive 51 2 0 [5 on]", "command 51 2 0 [later] 7",
                                     "revertive 51 6 0 [x' 1 0]"}));

    callback.calls.clear();
    const HWND own = controller.window();
    m_info.reset();
    EXPECT_EQ(callback.calls, texts{"disconnected 51"});
    EXPECT_FALSE(IsWindow(own));
    EXPECT_EQ(controller.window(), nullptr);
}

TEST_F(DriverStandIns, RouterControllerHearsCrosspointsAndReadsThem) {
    recording_remote_drive_callback callback;
    qdRemoteDrive controller(&callback, "qdRemoteDrive");
    ASSERT_FALSE(controller.connect('R', kRouter, kLinkModeInterface, 0));
    EXPECT_EQ(controller.driverWindow(), m_router.window());
    EXPECT_FALSE(controller.sendText("RC 12 3 2"));
    EXPECT_EQ(m_devices.routedSource(kRouter, 2), 3);
    int value = 0;
    std::string text;
    EXPECT_FALSE(controller.readSlot(2, value, text));
    EXPECT_EQ(value, 3);
    pumpPendingMessages();
    EXPECT_EQ(callback.calls, (texts{"connected 12", "redundancy 12 2", "revertive 12 2 3 []"}));
    EXPECT_FALSE(controller.disconnect());
    EXPECT_FALSE(m_router.hasController());
}

}  // namespace
