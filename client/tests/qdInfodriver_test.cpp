#include "client/qdInfodriver.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/qdClient.h"
#include "client/tests/driver_client_test.h"
#include "platform/win32/debug_output.h"
#include "protocol/driver_messages.h"
#include "protocol/orvowm32.h"
#include "protocol/vek_messages.h"
#include "testing/fake_vek_server.h"
#include "testing/pump_messages.h"
#include "testing/recording_infodriver_callback.h"
#include "testing/scoped_env.h"
#include "testing/test_folder.h"

namespace {

using texts = std::vector<std::string>;

class QdInfodriver : public driver_client_test {
protected:
    recording_infodriver_callback m_callback;
};

// Attached in mode 1 to the fake driver, its setup forgotten.
class QdInfodriverAttached : public QdInfodriver {
protected:
    void SetUp() override {
        m_driver.limits = {{VEKM_GET_MAX_SLOTS, 400}, {VEKM_GET_MAX_DEVICES, 900}};
        ASSERT_FALSE(m_infodriver.connect(kDevice, kLinkModeWindow, 0));
        m_driver.plain.clear();
        m_callback.calls.clear();
    }
    // Each text arrives as an NS request over the link; then the queue is drained.
    void deliverNetwork(const texts& requests) {
        for (const std::string& text : requests) {
            EXPECT_EQ(m_driver.sendText(m_infodriver.window(), VEKM_NETWORK_STRING, kDevice, text),
                      1);
        }
        pumpPendingMessages();
    }

    qdInfodriver m_infodriver{&m_callback, "qdInfodriver"};
};

TEST_F(QdInfodriver, ConnectAttachesThroughTheLocatorQueriesLimitsAndRedundancy) {
    m_driver.limits = {{VEKM_GET_MAX_DEVICES, 900},
                       {VEKM_GET_MAX_SLOTS, 400},
                       {VEKM_GET_MAX_SOURCES, 77},
                       {VEKM_GET_DB_COUNT, 3}};
    qdInfodriver infodriver(&m_callback, "qdInfodriver");
    debug_capture capture;
    ASSERT_FALSE(infodriver.connect(kDevice, kLinkModeInterface, 0));
    EXPECT_EQ(capture.lines(),
              texts{"qdInfodriver: Handle for Infodriver 51 is " + hex(m_driver.window())});
    const std::vector<driver_plain_message> expected = {
        {DRVM_ATTACH_IF, word(infodriver.window()), kDevice},
        {VEKM_GET_MAX_DEVICES, 0, 0},
        {VEKM_GET_MAX_SLOTS, 0, 0},
        {VEKM_GET_MAX_SOURCES, 0, 0},
        {VEKM_GET_DB_COUNT, 0, 0},
        {DRVM_GET_REDUNDANCY, 0, 0}};
    EXPECT_EQ(m_driver.plain, expected);
    EXPECT_EQ(m_callback.calls, (texts{"connected 51", "redundancy 51 2"}));
    EXPECT_EQ(infodriver.driverWindow(), m_driver.window());
    EXPECT_EQ(infodriver.mode(), kLinkModeInterface);
    EXPECT_EQ(infodriver.maxDevices(), 900u);
    EXPECT_EQ(infodriver.maxSlots(), 400u);
    EXPECT_EQ(infodriver.maxSources(), 77);
    EXPECT_EQ(infodriver.checkDatabaseCount(), 3);
    EXPECT_EQ(infodriver.maxStringLength(), 256u);  // never queried

    // Mode 1 attaches with DRVM_ATTACH, after detaching from the first attachment.
    m_driver.plain.clear();
    ASSERT_FALSE(infodriver.connect(kDevice, kLinkModeWindow, 0));
    EXPECT_EQ(m_driver.plain[0], (driver_plain_message{DRVM_DETACH, 0, kDevice}));
    EXPECT_EQ(m_driver.plain[1],
              (driver_plain_message{DRVM_ATTACH, word(infodriver.window()), kDevice}));
}

TEST_F(QdInfodriver, RedundancyAnswerGivesTheState) {
    const struct {
        LRESULT answer;
        int state;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 0}, {-1, 0}};
    qdInfodriver infodriver(&m_callback, "qdInfodriver");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        m_driver.redundancyAnswer = c.answer;
        ASSERT_FALSE(infodriver.connect(kDevice, kLinkModeWindow, 0));
        EXPECT_EQ(infodriver.redundancy(), c.state);
        EXPECT_EQ(m_callback.calls.back(), "redundancy 51 " + std::to_string(c.state));
    }
}

// No locator was asked, so no handle line is written: none is on the path, or the library of
// that name does not export infoHwnd (the router's locator in its place).
TEST_F(QdInfodriver, WithoutTheLocatorTheAttachIsBroadcastAndNoHandleIsTold) {
    const struct {
        const char* name;
        const char* standIn;  // copied into the path as drvLocator.so; null: an empty path
    } cases[] = {{"no library", nullptr}, {"no infoHwnd", "rtrLocator.so"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_folder path;
        if (c.standIn != nullptr) {
            std::filesystem::copy_file(std::filesystem::path(ORVO_LOCATOR_FOLDER) / c.standIn,
                                       path.path() / "drvLocator.so");
        }
        scoped_env noLocator{"ORVO_LIBRARY_PATH", path.path().string()};
        qdInfodriver infodriver(&m_callback, "qdInfodriver");
        m_driver.plain.clear();
        debug_capture capture;
        ASSERT_FALSE(infodriver.connect(kDevice, kLinkModeWindow, 0));
        EXPECT_EQ(capture.lines(), texts{});
        EXPECT_EQ(m_driver.plain[0],
                  (driver_plain_message{DRVM_ATTACH, word(infodriver.window()), kDevice}));
        EXPECT_EQ(infodriver.driverWindow(), m_driver.window());
    }
}

TEST_F(QdInfodriver, ConnectFailsAndCallsNothingWithoutAnAnsweringDriver) {
    qdInfodriver infodriver(&m_callback, "qdInfodriver");
    // Another device: nobody answers the broadcast.
    EXPECT_TRUE(infodriver.connect(52, kLinkModeWindow, 0));
    // The located window exists but does not answer the attach: not taken on trust.
    m_driver.answersAttach = false;
    EXPECT_TRUE(infodriver.connect(kDevice, kLinkModeWindow, 0));
    EXPECT_EQ(infodriver.driverWindow(), nullptr);
    EXPECT_TRUE(infodriver.disconnect());
    EXPECT_TRUE(m_callback.calls.empty());
    // Nothing but the two attaches reached the driver.
    const WPARAM own = word(infodriver.window());
    EXPECT_EQ(m_driver.plain,
              (std::vector<driver_plain_message>{{DRVM_ATTACH, own, 52}, {DRVM_ATTACH, own, 51}}));
}

TEST_F(QdInfodriver, DisconnectAndDestructionDetach) {
    std::optional<qdInfodriver> infodriver(std::in_place, &m_callback, "qdInfodriver");
    ASSERT_FALSE(infodriver->connect(kDevice, kLinkModeWindow, 0));
    m_driver.plain.clear();
    EXPECT_FALSE(infodriver->disconnect());
    EXPECT_EQ(infodriver->redundancy(), 0);
    EXPECT_EQ(infodriver->mode(), kLinkModeNone);
    EXPECT_TRUE(infodriver->disconnect());
    ASSERT_FALSE(infodriver->connect(kDevice, kLinkModeWindow, 0));
    m_driver.plain.clear();
    infodriver.reset();
    EXPECT_EQ(m_driver.plain, (std::vector<driver_plain_message>{{DRVM_DETACH, 0, kDevice}}));
    EXPECT_EQ(m_callback.calls, (texts{"connected 51", "redundancy 51 2", "disconnected 51",
                                       "connected 51", "redundancy 51 2", "disconnected 51"}));
}

TEST_F(QdInfodriver, BuiltAgainAtTheSameAddressGetsAWorkingWindow) {
    alignas(qdInfodriver) unsigned char storage[sizeof(qdInfodriver)];
    char name[64];
    std::snprintf(name, sizeof name, "qdInfodriverMessageWindow_%p", static_cast<void*>(storage));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        debug_capture capture;
        auto* infodriver = new (storage) qdInfodriver(&m_callback, "qdInfodriver");
        ASSERT_NE(infodriver->window(), nullptr);
        EXPECT_TRUE(capture.lines().empty());
        ASSERT_FALSE(infodriver->connect(kDevice, kLinkModeWindow, 0));
        m_driver.sendText(infodriver->window(), DRVM_SLOT_CHANGED, 4, "on");
        pumpPendingMessages();
        EXPECT_EQ(infodriver->receivedCount(), 1);
        infodriver->~qdInfodriver();
        EXPECT_EQ(UnregisterClassA(name, nullptr), 0);  // already gone
    }
}

TEST_F(QdInfodriverAttached, WriteSlotSendsTheTextInA300ByteBuffer) {
    EXPECT_FALSE(m_infodriver.writeSlot(3, "it's on", false));
    EXPECT_FALSE(m_infodriver.writeSlot(400, "x", true));
    ASSERT_EQ(m_driver.linked.size(), 2u);
    EXPECT_EQ(m_driver.linked[0].message, DRVM_WRITE_SLOT);
    EXPECT_EQ(m_driver.linked[0].word, 3u);
    EXPECT_EQ(m_driver.linked[0].block, std::string("it's on") + std::string(505, '\0'));
    EXPECT_EQ(m_driver.linked[1].word, 400u | 0x8000u);
    EXPECT_EQ(m_infodriver.sentCount(), 2);

    // Mode 2 sends the same through the interface library.
    ASSERT_FALSE(m_infodriver.connect(kDevice, kLinkModeInterface, 0));
    EXPECT_FALSE(m_infodriver.writeSlot(5, "five", false));
    ASSERT_EQ(m_driver.linked.size(), 3u);
    EXPECT_EQ(m_driver.linked[2].word, 5u);
    EXPECT_EQ(m_driver.linked[2].text(), "five");
}

TEST_F(QdInfodriverAttached, RefusedWritesAndReadsWriteTheirLineAndSendNothing) {
    const std::string longText(256, 'a');
    const struct {
        const char* name;
        int index;
        std::string text;
        bool read;
        std::string line;
    } cases[] = {
        {"index 0", 0, "x", false, "qdInfodriver: Index Number of out range (less than 1)\n"},
        {"index above the driver's", 401, "x", false,
         "qdInfodriver: Index Number of out range (> MAX_SLOTS)\n"},
        {"text at the limit", 1, longText, false,
         "qdInfodriver: Note: string exceeds maximum: " + longText + "\n"},
        {"read of index -1", -1, "", true,
         "qdInfodriver: Index Number of out range (> MAX_SLOTS)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        debug_capture capture;
        std::string answer = "kept";
        EXPECT_TRUE(c.read ? m_infodriver.readSlot(c.index, answer)
                           : m_infodriver.writeSlot(c.index, c.text, false));
        EXPECT_EQ(capture.lines(), texts{c.line});
        EXPECT_TRUE(m_driver.linked.empty());
    }
    EXPECT_EQ(m_infodriver.sentCount(), 0);
}

TEST(QdInfodriverWord, IndexesTheWordCannotCarryAreRefused) {
    // With the default slot limit, 0x8001 would reach the driver as slot 1 with the flag set,
    // and 0x10001 would read slot 1.
    fake_driver driver(kDevice);
    scoped_env libraries{"ORVO_LIBRARY_PATH", ORVO_LOCATOR_FOLDER};
    qdInfodriver infodriver(nullptr, "qdInfodriver");
    ASSERT_FALSE(infodriver.connect(kDevice, kLinkModeWindow, 0));
    debug_capture capture;
    EXPECT_TRUE(infodriver.writeSlot(0x8001, "x", false));
    std::string answer;
    EXPECT_TRUE(infodriver.readSlot(0x10001, answer));
    EXPECT_EQ(capture.lines(), (texts{"qdInfodriver: Index 32769 does not fit a slot write\n",
                                      "qdInfodriver: Index 65537 does not fit a slot read\n"}));
    EXPECT_TRUE(driver.linked.empty());
    EXPECT_FALSE(infodriver.writeSlot(0x7FFF, "x", false));
    EXPECT_FALSE(infodriver.readSlot(0xFFFF, answer));
}

TEST_F(QdInfodriverAttached, ReadSlotAnswersWithinTheBufferAndNeverAnEarlierAnswer) {
    for (const LinkMode mode : {kLinkModeWindow, kLinkModeInterface}) {
        SCOPED_TRACE(mode);
        ASSERT_FALSE(m_infodriver.connect(kDevice, mode, 0));
        m_driver.answersLink = true;
        m_driver.linked.clear();
        std::string answer;
        m_driver.readAnswer = "on air";
        EXPECT_FALSE(m_infodriver.readSlot(7, answer));
        EXPECT_EQ(answer, "on air");
        ASSERT_EQ(m_driver.linked.size(), 1u);
        EXPECT_EQ(m_driver.linked[0].message, DRVM_READ_SLOT);
        EXPECT_EQ(m_driver.linked[0].word, 7u);
        EXPECT_EQ(m_driver.linked[0].block, std::string(512, '\0'));

        // An answer filling the whole buffer, with no zero: the buffer and no more.
        m_driver.readAnswer = std::string(512, 'z');
        EXPECT_FALSE(m_infodriver.readSlot(7, answer));
        EXPECT_EQ(answer, std::string(300, 'z'));

        // A driver that does not reply: empty, not the previous exchange's answer.
        m_driver.answersLink = false;
        EXPECT_FALSE(m_infodriver.readSlot(7, answer));
        EXPECT_EQ(answer, "");
    }
}

TEST_F(QdInfodriverAttached, DriverMessagesGetTheirAnswers) {
    const struct {
        UINT message;
        LRESULT answer;
        int redundancy;
        const char* call;
    } cases[] = {
        {DRVM_ASK_A, 0, 2, nullptr},
        {DRVM_GO_RXONLY, 0, 1, "redundancy 51 1"},
        {DRVM_ASK_B, 1, 1, nullptr},
        {DRVM_GO_TXRX, 1, 2, "redundancy 51 2"},
        {VEKM_SERVER_GONE, 0, 2, "disconnected 51"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        m_callback.calls.clear();
        EXPECT_EQ(SendMessageA(m_infodriver.window(), c.message, 0, 0), c.answer);
        EXPECT_EQ(m_infodriver.redundancy(), c.redundancy);
        EXPECT_EQ(m_callback.calls, c.call != nullptr ? texts{c.call} : texts{});
    }
}

TEST_F(QdInfodriverAttached, SlotChangesAreQueuedAndDrainedWithTheirTexts) {
    const HWND own = m_infodriver.window();
    EXPECT_EQ(m_driver.sendText(own, DRVM_SLOT_CHANGED, 3, "on air"), 1);
    // A text that fills its block ends at the block's end; a short one without a zero at its
    // last byte.
    EXPECT_EQ(m_driver.sendText(own, DRVM_SLOT_CHANGED, 4, std::string(512, 'q')), 1);
    EXPECT_EQ(m_driver.sendRaw(own, DRVM_SLOT_CHANGED, 5, "abc"), 1);
    EXPECT_TRUE(m_callback.calls.empty());  // never inside the driver's call
    EXPECT_EQ(m_infodriver.queuedRecords(), 3u);
    pumpPendingMessages();
    EXPECT_EQ(m_callback.calls,
              (texts{"slot 51 3 [on air]", "slot 51 4 [" + std::string(512, 'q') + "]",
                     "slot 51 5 [abc]"}));
    EXPECT_EQ(m_infodriver.receivedCount(), 3);
}

TEST_F(QdInfodriverAttached, TextMessagesWithoutATextAreDroppedWithOneLine) {
    debug_capture capture;
    EXPECT_EQ(m_driver.sendNumber(m_infodriver.window(), DRVM_SLOT_CHANGED, 3, 0x41414141), 0);
    EXPECT_EQ(SendMessageA(m_infodriver.window(), VEKM_NETWORK_STRING, kDevice, 0), 0);
    EXPECT_EQ(capture.lines(), (texts{"qdInfodriver: slot change without a text dropped\n",
                                      "qdInfodriver: NS request without a text dropped\n"}));
    EXPECT_EQ(m_infodriver.queuedRecords(), 0u);
}

TEST_F(QdInfodriverAttached, LinkMessagesNumberedAsWindowRecordsAreIgnored) {
    // Their blocks would be read as a creation record or another link message.
    const HWND own = m_infodriver.window();
    for (const UINT message : {WM_CREATE, WM_COPYDATA}) {
        SCOPED_TRACE(message);
        EXPECT_EQ(m_driver.sendText(own, message, 0, std::string(512, 'A')), 0);
        EXPECT_EQ(m_driver.sendNumber(own, message, 0, 0x41414141), 0);
    }
    m_driver.sendText(own, DRVM_SLOT_CHANGED, 2, "still here");
    pumpPendingMessages();
    EXPECT_EQ(m_callback.calls, texts{"slot 51 2 [still here]"});
}

TEST_F(QdInfodriverAttached, NetworkRequestsPassOnlyForThisDeviceAndWorkstation) {
    const struct {
        const char* text;
        const char* call;  // null: rejected
    } cases[] = {
        {"NS 51 12 'hello world' 7 123456 9", "NS 7 51 [hello world] 123456 9"},
        {"NS 51 12 'x' 7 0 0", "NS 7 51 [x] 0 0"},
        {"NS 51 12 'x' 7 123456", nullptr},  // six tokens
        {"NS 52 12 'x' 7 1 1", nullptr},     // another device
        {"NS 51 13 'x' 7 1 1", nullptr},     // another workstation
        {"NS 0 12 'x' 7 1 1", nullptr},
        {"NS 51 12 'x' 0 1 1", nullptr},      // no sender
        {"NS 51 12 'x' 65536 1 1", nullptr},  // no such sender
        {"NS 901 12 'x' 7 1 1", nullptr},     // above the driver's device limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_callback.calls.clear();
        const int before = m_infodriver.receivedCount();
        deliverNetwork({c.text});
        EXPECT_EQ(m_callback.calls, c.call != nullptr ? texts{c.call} : texts{});
        EXPECT_EQ(m_infodriver.receivedCount(), before + (c.call != nullptr ? 1 : 0));
    }
}

TEST_F(QdInfodriverAttached, RejectedRequestEndsTheDrainUntilTheNextRecord) {
    const HWND own = m_infodriver.window();
    m_driver.sendText(own, VEKM_NETWORK_STRING, kDevice, "NS 51 12 'x' 7 1");
    m_driver.sendText(own, DRVM_SLOT_CHANGED, 1, "first");
    m_driver.sendText(own, DRVM_SLOT_CHANGED, 2, "second");
    // Only the first drain message runs; the rejected request ends it.
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, own, VEKM_DRAIN_QUEUE, VEKM_DRAIN_QUEUE, PM_REMOVE));
    DispatchMessageA(&message);
    EXPECT_TRUE(m_callback.calls.empty());
    EXPECT_EQ(m_infodriver.queuedRecords(), 2u);
    pumpPendingMessages();
    EXPECT_EQ(m_callback.calls, (texts{"slot 51 1 [first]", "slot 51 2 [second]"}));
}

TEST_F(QdInfodriver, RecordsWithoutACallbackAreDropped) {
    qdInfodriver infodriver(nullptr, "qdInfodriver");
    ASSERT_FALSE(infodriver.connect(kDevice, kLinkModeWindow, 0));
    m_driver.sendText(infodriver.window(), VEKM_NETWORK_STRING, kDevice, "NS 51 12 'x' 7 1");
    m_driver.sendText(infodriver.window(), DRVM_SLOT_CHANGED, 1, "x");
    pumpPendingMessages();
    EXPECT_EQ(infodriver.queuedRecords(), 0u);
    EXPECT_EQ(infodriver.receivedCount(), 0);
}

TEST_F(QdInfodriverAttached, RequestOfAClientReachesNetworkRequestWithItsReplyAddress) {
    // The server hands the NS request on to the infodriver, as it does for the device it names.
    fake_vek_server server;
    server.networkTarget = m_infodriver.window();
    qdClient client(nullptr, "qdClient");
    ASSERT_FALSE(client.connect(kLinkModeWindow));
    ASSERT_FALSE(client.sendNetworkString(12, kDevice, "on air", 5));
    pumpPendingMessages();
    EXPECT_EQ(m_callback.calls,
              texts{"NS 12 51 [on air] " +
                    std::to_string(reinterpret_cast<uintptr_t>(client.window())) + " 5"});
}

}  // namespace
