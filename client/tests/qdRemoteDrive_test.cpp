#include "client/qdRemoteDrive.h"

#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/tests/driver_client_test.h"
#include "platform/win32/debug_output.h"
#include "protocol/driver_messages.h"
#include "protocol/orvowm32.h"
#include "protocol/vek_messages.h"
#include "testing/pump_messages.h"
#include "testing/recording_remote_drive_callback.h"
#include "testing/scoped_env.h"
#include "testing/test_folder.h"

namespace {

using texts = std::vector<std::string>;

class QdRemoteDrive : public driver_client_test {
protected:
    QdRemoteDrive() { m_callback.swallow = true; }

    recording_remote_drive_callback m_callback;
};

// Attached in mode 1 to the fake infodriver, its setup forgotten.
class QdRemoteDriveAttached : public QdRemoteDrive {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_controller.connect('I', kDevice, kLinkModeWindow, 0));
        m_driver.plain.clear();
        m_callback.calls.clear();
    }
    qdRemoteDrive m_controller{&m_callback, "qdRemoteDrive"};
};

TEST_F(QdRemoteDrive, ConnectFindsTheDriverByKind) {
    fake_driver router(12, true);
    const struct {
        char kind;
        int device;
        fake_driver* driver;
        const char* line;  // without the handle; null: none
    } cases[] = {
        {'I', kDevice, &m_driver, "qdRemoteDrive: Handle for Infodriver 51 is "},
        {'i', kDevice, &m_driver, "qdRemoteDrive: Handle for Infodriver 51 is "},
        {'R', 12, &router, "qdRemoteDrive: Handle for MXD 12 is "},
        {'r', 12, &router, "qdRemoteDrive: Handle for MXD 12 is "},
        {'x', 12, &router, nullptr},  // only the broadcast finds it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        qdRemoteDrive controller(&m_callback, "qdRemoteDrive");
        c.driver->plain.clear();
        m_callback.calls.clear();
        debug_capture capture;
        ASSERT_FALSE(controller.connect(c.kind, c.device, kLinkModeInterface, 0));
        EXPECT_EQ(capture.lines(),
                  c.line != nullptr ? texts{c.line + hex(c.driver->window())} : texts{});
        const std::vector<driver_plain_message> expected = {
            {XCM_ATTACH_IF, word(controller.window()), c.device}, {DRVM_GET_REDUNDANCY, 0, 0}};
        EXPECT_EQ(c.driver->plain, expected);
        EXPECT_EQ(controller.driverWindow(), c.driver->window());
        const std::string device = std::to_string(c.device);
        EXPECT_EQ(m_callback.calls, (texts{"connected " + device, "redundancy " + device + " 2"}));
    }
}

// Without the locators on the path no locator is asked, so no handle line is written; the
// broadcast still finds each driver.
TEST_F(QdRemoteDrive, WithoutTheLocatorsTheAttachIsBroadcastAndNoHandleIsTold) {
    fake_driver router(12, true);
    const test_folder empty;
    const scoped_env noLocator{"ORVO_LIBRARY_PATH", empty.path().string()};
    const struct {
        char kind;
        int device;
        fake_driver* driver;
    } cases[] = {{'I', kDevice, &m_driver}, {'R', 12, &router}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        qdRemoteDrive controller(&m_callback, "qdRemoteDrive");
        debug_capture capture;
        ASSERT_FALSE(controller.connect(c.kind, c.device, kLinkModeWindow, 0));
        EXPECT_EQ(capture.lines(), texts{});
        EXPECT_EQ(controller.driverWindow(), c.driver->window());
    }
}

TEST_F(QdRemoteDrive, ConnectFailsAndCallsNothingWithoutAnAnsweringDriver) {
    qdRemoteDrive controller(&m_callback, "qdRemoteDrive");
    EXPECT_TRUE(controller.connect('R', 52, kLinkModeWindow, 0));  // no driver of 52
    m_driver.answersAttach = false;  // the locator's window does not answer
    EXPECT_TRUE(controller.connect('I', kDevice, kLinkModeWindow, 0));
    EXPECT_EQ(controller.driverWindow(), nullptr);
    EXPECT_TRUE(controller.disconnect());
    EXPECT_TRUE(m_callback.calls.empty());
}

TEST_F(QdRemoteDrive, DisconnectAndDestructionDetach) {
    std::optional<qdRemoteDrive> controller(std::in_place, &m_callback, "qdRemoteDrive");
    ASSERT_FALSE(controller->connect('I', kDevice, kLinkModeWindow, 0));
    m_driver.plain.clear();
    EXPECT_FALSE(controller->disconnect());
    EXPECT_TRUE(controller->disconnect());
    EXPECT_EQ(controller->redundancy(), 0);
    ASSERT_FALSE(controller->connect('I', kDevice, kLinkModeWindow, 0));
    controller.reset();
    EXPECT_EQ(m_driver.plain[0], (driver_plain_message{XCM_DETACH, 0, kDevice}));
    EXPECT_EQ(m_driver.plain.back(), (driver_plain_message{XCM_DETACH, 0, kDevice}));
    EXPECT_EQ(m_callback.calls, (texts{"connected 51", "redundancy 51 2", "disconnected 51",
                                       "connected 51", "redundancy 51 2", "disconnected 51"}));
}

TEST_F(QdRemoteDrive, BuiltAgainAtTheSameAddressGetsAWorkingWindow) {
    alignas(qdRemoteDrive) unsigned char storage[sizeof(qdRemoteDrive)];
    char name[64];
    std::snprintf(name, sizeof name, "qdRemoteDriveMessageWindow_%p", static_cast<void*>(storage));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto* controller = new (storage) qdRemoteDrive(&m_callback, "qdRemoteDrive");
        ASSERT_NE(controller->window(), nullptr);
        ASSERT_FALSE(controller->connect('I', kDevice, kLinkModeWindow, 0));
        SendMessageA(controller->window(), XCM_ROUTE_REVERTIVE_A, 0, 0x00010001);
        EXPECT_EQ(controller->receivedCount(), 1);
        controller->~qdRemoteDrive();
        EXPECT_EQ(UnregisterClassA(name, nullptr), 0);  // already gone
    }
}

TEST_F(QdRemoteDriveAttached, ReadSlotAnswersWithinTheBufferAndNeverAnEarlierAnswer) {
    for (const LinkMode mode : {kLinkModeWindow, kLinkModeInterface}) {
        SCOPED_TRACE(mode);
        ASSERT_FALSE(m_controller.connect('I', kDevice, mode, 0));
        m_driver.answersLink = true;
        m_driver.linked.clear();
        int value = -1;
        std::string text;
        m_driver.readAnswer = "42 on";
        EXPECT_FALSE(m_controller.readSlot(9, value, text));
        EXPECT_EQ(text, "42 on");
        EXPECT_EQ(value, 42);
        ASSERT_EQ(m_driver.linked.size(), 1u);
        EXPECT_EQ(m_driver.linked[0].message, XCM_READ_SLOT);
        EXPECT_EQ(m_driver.linked[0].word, 9u);

        m_driver.readAnswer = std::string(600, '7');
        EXPECT_FALSE(m_controller.readSlot(9, value, text));
        EXPECT_EQ(text, std::string(512, '7'));

        m_driver.answersLink = false;
        EXPECT_FALSE(m_controller.readSlot(9, value, text));
        EXPECT_EQ(text, "");
        EXPECT_EQ(value, 0);
    }
    debug_capture capture;
    int value = 0;
    std::string text;
    EXPECT_TRUE(m_controller.readSlot(0x10001, value, text));
    EXPECT_EQ(capture.lines(), texts{"qdRemoteDrive: Index 65537 does not fit a slot read\n"});
}

TEST_F(QdRemoteDriveAttached, SendInfoWriteAndSendTextSendTheirTexts) {
    const std::string fits(511, 'f');
    const struct {
        const char* name;
        bool infoWrite;
        std::string text;
        const char* sent;  // null: refused
    } cases[] = {
        {"info write", true, "PX a", "IW 77 'PX a' 3 0"},
        // Doubled, so the quote cannot end the text and name another slot.
        {"quote inside", true, "x' 999 0", "IW 77 'x'' 999 0' 3 0"},
        {"raw text", false, "RC 12 4 5", "RC 12 4 5"},
        {"text filling the block", false, fits, fits.c_str()},
        {"text beyond the block", false, fits + "g", nullptr},
        {"info write beyond the block", true, std::string(500, 'w'), nullptr},
    };
    for (const LinkMode mode : {kLinkModeWindow, kLinkModeInterface}) {
        ASSERT_FALSE(m_controller.connect('I', kDevice, mode, 0));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(mode));
            m_driver.linked.clear();
            const int sent = m_controller.sentCount();
            debug_capture capture;
            const bool refused = c.infoWrite ? m_controller.sendInfoWrite(77, 3, c.text)
                                             : m_controller.sendText(c.text);
            EXPECT_EQ(refused, c.sent == nullptr);
            if (c.sent == nullptr) {
                EXPECT_EQ(capture.lines().size(), 1u);
                EXPECT_TRUE(m_driver.linked.empty());
                EXPECT_EQ(m_controller.sentCount(), sent);
                continue;
            }
            ASSERT_EQ(m_driver.linked.size(), 1u);
            EXPECT_EQ(m_driver.linked[0].message, XCM_SEND_TEXT);
            EXPECT_EQ(m_driver.linked[0].word, 0u);
            EXPECT_EQ(m_driver.linked[0].text(), c.sent);
            EXPECT_EQ(m_controller.sentCount(), sent + 1);
        }
    }
}

TEST_F(QdRemoteDriveAttached, RevertivesAreQueuedAndDrained) {
    const HWND own = m_controller.window();
    EXPECT_EQ(m_driver.sendText(own, XCM_INFO_REVERTIVE, 12, "3,hello, world"), 1);
    EXPECT_EQ(m_driver.sendText(own, XCM_INFO_REVERTIVE, 12, "no comma"), 1);
    EXPECT_EQ(SendMessageA(own, XCM_ROUTE_REVERTIVE_A, 99, 0x00050002), 1);
    EXPECT_EQ(m_driver.sendNumber(own, XCM_ROUTE_REVERTIVE_B, 99, 0xFFFF0007), 1);
    EXPECT_TRUE(m_callback.calls.empty());  // never inside the driver's call
    EXPECT_EQ(m_controller.receivedCount(), 4);
    pumpPendingMessages();
    EXPECT_EQ(m_callback.calls, (texts{"revertive 12 3 0 [hello, world]", "revertive 51 2 5 []",
                                       "revertive 51 7 65535 []"}));
}

TEST_F(QdRemoteDriveAttached, MessagesWithoutTheirKindOfPayloadAreDroppedWithOneLine) {
    const HWND own = m_controller.window();
    debug_capture capture;
    EXPECT_EQ(m_driver.sendNumber(own, XCM_COMMAND, 0, 0x41414141), 0);
    EXPECT_EQ(SendMessageA(own, XCM_INFO_REVERTIVE, 12, 0), 0);
    EXPECT_EQ(m_driver.sendText(own, XCM_ROUTE_REVERTIVE_A, 0, "1,2"), 0);
    EXPECT_EQ(capture.lines(),
              (texts{"qdRemoteDrive: driver message 2776 without a text dropped\n",
                     "qdRemoteDrive: driver message 2722 without a text dropped\n",
                     "qdRemoteDrive: driver message 2742 with a block dropped\n"}));
    EXPECT_EQ(m_controller.queuedRecords(), 0u);
    EXPECT_EQ(m_controller.receivedCount(), 0);
    // Blocks numbered as window records are not read as those records.
    EXPECT_EQ(m_driver.sendText(own, WM_CREATE, 0, std::string(512, 'A')), 0);
    EXPECT_EQ(m_driver.sendText(own, WM_COPYDATA, 0, std::string(512, 'A')), 0);
    EXPECT_EQ(SendMessageA(own, XCM_ROUTE_REVERTIVE_A, 0, 1), 1);
}

TEST_F(QdRemoteDriveAttached, CommandsGoThroughOnlyWhenTheCallbackDoesNotHandleThem) {
    const std::string command = "IW 51 '17 on' 4 9";
    for (const bool swallow : {true, false}) {
        SCOPED_TRACE(swallow);
        m_callback.swallow = swallow;
        m_callback.calls.clear();
        m_driver.linked.clear();
        EXPECT_EQ(m_driver.sendText(m_controller.window(), XCM_COMMAND, 0, command), 1);
        pumpPendingMessages();
        EXPECT_EQ(m_callback.calls, texts{"command 51 4 17 [17 on] 9"});
        if (swallow) {
            EXPECT_TRUE(m_driver.linked.empty());
        } else {
            ASSERT_EQ(m_driver.linked.size(), 1u);
            EXPECT_EQ(m_driver.linked[0].message, XCM_SEND_TEXT);
            EXPECT_EQ(m_driver.linked[0].text(), command);  // unchanged
        }
    }
    // A text of another form splits into zeros and empty texts and is passed on all the same.
    m_callback.calls.clear();
    m_driver.sendText(m_controller.window(), XCM_COMMAND, 0, "junk");
    pumpPendingMessages();
    EXPECT_EQ(m_callback.calls, texts{"command 0 0 0 [] 0"});
}

TEST_F(QdRemoteDrive, DefaultCallbackNeverForwardsACommand) {
    IqdRemoteDriveCallback quiet;
    qdRemoteDrive controller(&quiet, "qdRemoteDrive");
    ASSERT_FALSE(controller.connect('I', kDevice, kLinkModeWindow, 0));
    m_driver.sendText(controller.window(), XCM_COMMAND, 0, "IW 51 'x' 1 9");
    pumpPendingMessages();
    EXPECT_TRUE(m_driver.linked.empty());
}

TEST_F(QdRemoteDriveAttached, DrainRemovesOnePostedDuplicate) {
    const HWND own = m_controller.window();
    SendMessageA(own, XCM_ROUTE_REVERTIVE_A, 0, 0x00010002);
    PostMessageA(own, VEKM_DRAIN_QUEUE, 0, 0);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, own, VEKM_DRAIN_QUEUE, VEKM_DRAIN_QUEUE, PM_REMOVE));
    DispatchMessageA(&message);
    EXPECT_EQ(m_callback.calls, texts{"revertive 51 2 1 []"});
    EXPECT_FALSE(PeekMessageA(&message, own, 0, 0, PM_NOREMOVE));
}

TEST_F(QdRemoteDriveAttached, RedundancySwitchesAnswerWithDefaultProcessing) {
    EXPECT_EQ(SendMessageA(m_controller.window(), DRVM_GO_RXONLY, 0, 0), 0);
    EXPECT_EQ(m_controller.redundancy(), 1);
    EXPECT_EQ(SendMessageA(m_controller.window(), DRVM_GO_TXRX, 0, 0), 0);
    EXPECT_EQ(m_controller.redundancy(), 2);
    EXPECT_EQ(m_callback.calls, (texts{"redundancy 51 1", "redundancy 51 2"}));
}

TEST_F(QdRemoteDrive, DriverGoingDestroysTheWindowOnce) {
    std::optional<qdRemoteDrive> controller(std::in_place, &m_callback, "qdRemoteDrive");
    ASSERT_FALSE(controller->connect('I', kDevice, kLinkModeWindow, 0));
    const HWND own = controller->window();
    // A record waiting when the driver goes is never handled.
    SendMessageA(own, XCM_ROUTE_REVERTIVE_A, 0, 0x00010002);
    m_driver.plain.clear();
    m_callback.calls.clear();
    SendMessageA(own, VEKM_SERVER_GONE, 0, 0);
    EXPECT_EQ(m_callback.calls, texts{"disconnected 51"});
    EXPECT_FALSE(IsWindow(own));
    EXPECT_EQ(controller->window(), nullptr);
    EXPECT_EQ(controller->driverWindow(), nullptr);
    EXPECT_EQ(controller->mode(), kLinkModeNone);
    pumpPendingMessages();
    // Destruction neither detaches again nor touches the old handle.
    debug_capture capture;
    const HWND other = m_driver.window();
    controller.reset();
    EXPECT_TRUE(IsWindow(other));
    EXPECT_EQ(m_callback.calls, texts{"disconnected 51"});
    EXPECT_TRUE(m_driver.plain.empty());
}

}  // namespace
