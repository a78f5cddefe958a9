#include "client/qdClient.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"
#include "protocol/orvowm32.h"
#include "protocol/vek_messages.h"
#include "testing/fake_vek_server.h"
#include "testing/pump_messages.h"
#include "testing/recording_client_callback.h"
#include "testing/scoped_env.h"

namespace {

using plain_message = fake_vek_server::plain_message;

std::string numberText(HWND window) { return std::to_string(reinterpret_cast<uintptr_t>(window)); }

class QdClient : public ::testing::Test {
protected:
    scoped_env m_libraries{"ORVO_LIBRARY_PATH", ORVO_LOCATOR_FOLDER};
    scoped_env m_root{"QD_ROOT", "d:\\r"};
    scoped_env m_system{"QD_SYSTEM", "s"};
    scoped_env m_workstation{"QD_WORKSTATION", "12"};
    fake_vek_server m_server;
    recording_client_callback m_callback;
};

// Attached in mode 1 with the server's limits set; the setup's messages forgotten.
class QdClientAttached : public QdClient {
protected:
    void SetUp() override {
        m_server.limits = {{VEKM_GET_MAX_DB_INDEX, 100},
                           {VEKM_GET_DB_COUNT, 4},
                           {VEKM_GET_MAX_DEVICES, 50000},
                           {VEKM_GET_MAX_SLOTS, 4096},
                           {VEKM_GET_MAX_STRING, 1000}};
        ASSERT_FALSE(m_client.connect(kLinkModeWindow));
        m_server.plain.clear();
        m_callback.calls.clear();
    }
    // The server sends each text as a revertive; then the client's queue is drained.
    void deliver(const std::vector<std::string>& texts) {
        for (const std::string& text : texts) {
            EXPECT_EQ(m_server.sendText(m_client.window(), VEKM_REVERTIVE_TEXT_2, text), 1);
        }
        pumpPendingMessages();
    }

    qdClient m_client{&m_callback, "qdClient"};
};

TEST_F(QdClient, ConnectAttachesRegistersAndQueriesTheLimitsInOrder) {
    m_server.pingAnswer = 0xAAAB;  // portalSwap's window fails the ping: the broadcast follows
    m_server.limits = {{VEKM_GET_MAX_DB_INDEX, 500},
                       {VEKM_GET_DB_COUNT, 4},
                       {VEKM_GET_MAX_DEVICES, 1000},
                       {VEKM_GET_MAX_SLOTS, 4096},
                       {VEKM_GET_MAX_SOURCES, 64}};  // no text limit: 256 stays
    qdClient client(&m_callback, "qdClient");
    debug_capture capture;
    EXPECT_FALSE(client.connect(kLinkModeWindow));
    EXPECT_EQ(client.serverWindow(), m_server.window());
    EXPECT_EQ(client.mode(), kLinkModeWindow);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "qdClient: REQUESTING VEK handle from Broadcast Windows Message",
                                   "qdClient: VEK handle from Broadcast Windows Message",
                                   "++ number of databases is 4"}));
    const auto own = reinterpret_cast<WPARAM>(client.window());
    EXPECT_EQ(m_server.plain, (std::vector<plain_message>{{VEKM_PING, 0x5555, 0},
                                                          {VEKM_FIND_SERVER, own, 0},
                                                          {VEKM_CLIENT_STATE, own, 4},
                                                          {VEKM_REGISTER, own, 0},
                                                          {VEKM_GET_MAX_DB_INDEX, 0, 0},
                                                          {VEKM_GET_DB_COUNT, 0, 0},
                                                          {VEKM_GET_MAX_DEVICES, 0, 0},
                                                          {VEKM_GET_MAX_SLOTS, 0, 0},
                                                          {VEKM_GET_MAX_SOURCES, 0, 0},
                                                          {VEKM_GET_DB_COUNT, 0, 0},
                                                          {VEKM_GET_MAX_STRING, 0, 0}}));
    EXPECT_EQ(m_callback.calls, std::vector<std::string>{"connected"});
    EXPECT_EQ(client.maxDatabaseIndex(), 500);
    EXPECT_EQ(client.databaseCount(), 4);
    EXPECT_EQ(client.maxDevices(), 1000u);
    EXPECT_EQ(client.maxSlots(), 4096u);
    EXPECT_EQ(client.maxSources(), 64);
    EXPECT_EQ(client.checkDatabaseCount(), 4);
    EXPECT_EQ(client.maxStringLength(), 256u);
    EXPECT_EQ(client.workstation(), 12);
}

TEST_F(QdClient, PortalSwapHandleCountsOnlyWhenThePingsLowWordIsAAAA) {
    struct ping_case {
        LRESULT answer;
        bool fromPortal;
    };
    for (const ping_case& c : {ping_case{0x1234AAAA, true}, ping_case{0xAAAB, false}}) {
        SCOPED_TRACE(c.answer);
        m_server.pingAnswer = c.answer;
        m_server.plain.clear();
        qdClient client(nullptr, "qdClient");
        debug_capture capture;
        EXPECT_FALSE(client.connect(kLinkModeWindow));
        EXPECT_EQ(client.serverWindow(), m_server.window());
        ASSERT_FALSE(capture.lines().empty());
        EXPECT_EQ(capture.lines()[0],
                  c.fromPortal ? "qdClient: VEK handle from portalSwap.dll"
                               : "qdClient: REQUESTING VEK handle from Broadcast Windows Message");
        EXPECT_EQ(m_server.plain[1].message, c.fromPortal ? VEKM_CLIENT_STATE : VEKM_FIND_SERVER);
    }
}

TEST_F(QdClient, SecondBroadcastFormIsTriedAndNoServerLeavesDefaults) {
    m_server.pingAnswer = 0;
    m_server.answersFind = false;
    qdClient client(&m_callback, "qdClient");
    EXPECT_FALSE(client.connect(kLinkModeWindow));
    EXPECT_EQ(client.serverWindow(), m_server.window());

    m_server.answersFindAlt = false;
    m_server.limits = {{VEKM_GET_DB_COUNT, 3}};
    EXPECT_TRUE(client.connect(kLinkModeWindow));  // detaches first, then finds nobody
    EXPECT_EQ(client.serverWindow(), nullptr);
    EXPECT_EQ(client.maxDatabaseIndex(), 0x7FFFFFFF);
    EXPECT_EQ(client.databaseCount(), 10);
    m_server.linked.clear();
    EXPECT_FALSE(client.infoWrite(5, 1, "x", false, 0));  // handed to the link, reaching nobody
    EXPECT_TRUE(m_server.linked.empty());
    EXPECT_EQ(m_callback.calls, (std::vector<std::string>{"connected", "disconnected"}));
}

TEST_F(QdClient, DisconnectAndDestructionTellTheServer) {
    std::optional<qdClient> client(std::in_place, &m_callback, "qdClient");
    ASSERT_FALSE(client->connect(kLinkModeWindow));
    const auto own = reinterpret_cast<WPARAM>(client->window());
    m_server.plain.clear();
    EXPECT_FALSE(client->disconnect());
    EXPECT_TRUE(client->disconnect());
    EXPECT_EQ(client->mode(), kLinkModeNone);
    ASSERT_FALSE(client->connect(kLinkModeWindow));
    m_server.plain.clear();
    client.reset();
    EXPECT_EQ(m_server.plain,
              (std::vector<plain_message>{{VEKM_CLIENT_STATE, own, 2}, {VEKM_UNREGISTER, own, 0}}));
    EXPECT_EQ(m_callback.calls,
              (std::vector<std::string>{"connected", "disconnected", "connected", "disconnected"}));
}

TEST_F(QdClient, ClientBuiltAgainAtTheSameAddressGetsAWorkingWindow) {
    alignas(qdClient) unsigned char storage[sizeof(qdClient)];
    std::string className;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        debug_capture capture;
        auto* client = new (storage) qdClient(&m_callback, "qdClient");
        ASSERT_NE(client->window(), nullptr);
        EXPECT_EQ(capture.lines(), std::vector<std::string>{"qdclient message window " +
                                                            numberText(client->window())});
        EXPECT_FALSE(client->connect(kLinkModeWindow));
        m_server.sendText(client->window(), VEKM_REVERTIVE_TEXT_1, "RR 5 1 2");
        pumpPendingMessages();
        EXPECT_EQ(client->receivedCount(), 1);
        char name[64];
        std::snprintf(name, sizeof name, "qdClientMessageWindow_%p", static_cast<void*>(storage));
        className = name;
        client->~qdClient();
        EXPECT_EQ(UnregisterClassA(className.c_str(), nullptr), 0);  // already gone
    }
}

TEST_F(QdClient, InterfaceModeAttachesWithAttachIfAndSendsTheSameLinkMessage) {
    qdClient client(&m_callback, "qdClient");
    ASSERT_FALSE(client.connect(kLinkModeInterface));
    EXPECT_EQ(m_server.plain[1],
              (plain_message{VEKM_ATTACH_IF, reinterpret_cast<WPARAM>(client.window()), 4}));
    EXPECT_FALSE(client.infoWrite(998, 5, "PX a", true, 0));
    EXPECT_FALSE(client.registerRange(100, 1, 2, true));
    ASSERT_EQ(m_server.linked.size(), 2u);
    EXPECT_EQ(m_server.linked[0].message, VEKM_INFO_WRITE);
    EXPECT_EQ(m_server.linked[0].word, 33766u);
    EXPECT_EQ(m_server.linked[0].bytes.substr(0, 20), std::string("IW 998 'PX a' 5 12\0\0", 20));
    EXPECT_EQ(m_server.linked[1].bytes.substr(0, 6), std::string("\x64\0\x01\0\x02\0", 6));
    // It came from the interface library's own window, which took the reply.
    EXPECT_NE(m_server.linked[0].sender, client.window());
    EXPECT_TRUE(IsWindow(m_server.linked[0].sender));

    // A notice of the interface library reaches the callback as a server notice.
    m_callback.calls.clear();
    EXPECT_EQ(SendMessageA(client.window(), VEKM_IF_DATA, 7, 99), 0);
    EXPECT_EQ(m_callback.calls, std::vector<std::string>{"notify 7 99"});
}

TEST_F(QdClientAttached, RequestsSendTheirTextsAndRecords) {
    struct request_case {
        const char* name;
        std::function<bool(qdClient&)> request;
        UINT message;
        WPARAM word;
        std::string payload;  // the front of the block, its zero bytes included
    };
    const std::string own = numberText(m_client.window());
    const WPARAM ownWord = reinterpret_cast<WPARAM>(m_client.window()) & 0xFFFF;
    const request_case cases[] = {
        {"IW", [](qdClient& c) { return c.infoWrite(998, 5, "PX a", false, 0); }, VEKM_INFO_WRITE,
         998, std::string("IW 998 'PX a' 5 12\0", 19)},
        {"IW flagged", [](qdClient& c) { return c.infoWrite(998, 5, "PX a", true, 0); },
         VEKM_INFO_WRITE, 33766, std::string("IW 998 'PX a' 5 12\0", 19)},
        {"IW quote doubled", [](qdClient& c) { return c.infoWrite(5, 1, "' 999 0", false, 3); },
         VEKM_INFO_WRITE, 5, std::string("IW 5 ''' 999 0' 1 3\0", 20)},
        {"NS", [](qdClient& c) { return c.sendNetworkString(3, 7, "it's", 9); },
         VEKM_NETWORK_STRING, 7, "NS 7 3 'it''s' 12 " + own + " 9" + std::string(1, '\0')},
        {"NS to every station", [](qdClient& c) { return c.sendNetworkString(0, 7, "go", -1); },
         VEKM_NETWORK_STRING, 7, "NS 7 0 'go' 12 " + own + " -1" + std::string(1, '\0')},
        {"range", [](qdClient& c) { return c.registerRange(100, 4096, 4096, true); },
         VEKM_REGISTER_RANGE, ownWord, std::string("\x64\0\0\x10\0\x10", 6)},
        {"range unflagged", [](qdClient& c) { return c.registerRange(100, 1, 2, false); },
         VEKM_REGISTER_RANGE, ownWord, std::string("\x64\x80\x01\0\x02\0", 6)},
        {"wide range", [](qdClient& c) { return c.registerRange(40000, 1, 1, true); },
         VEKM_REGISTER_RANGE_WIDE, ownWord,
         std::string("\x40\x9c\0\0\x01\0\0\0\x01\0\0\0\x01\0\0\0", 16)},
        {"wide range unflagged", [](qdClient& c) { return c.registerRange(0x8000, 1, 2, false); },
         VEKM_REGISTER_RANGE_WIDE, ownWord,
         std::string("\0\x80\0\0\x01\0\0\0\x02\0\0\0\0\0\0\0", 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.linked.clear();
        debug_capture capture;
        EXPECT_FALSE(c.request(m_client));
        EXPECT_TRUE(capture.lines().empty());
        ASSERT_EQ(m_server.linked.size(), 1u);
        EXPECT_EQ(m_server.linked[0].message, c.message);
        EXPECT_EQ(m_server.linked[0].word, c.word);
        EXPECT_EQ(m_server.linked[0].sender, m_client.window());
        EXPECT_EQ(m_server.linked[0].bytes.size(), kLinkBlockSize);
        EXPECT_EQ(m_server.linked[0].bytes.substr(0, c.payload.size()), c.payload);
    }
    EXPECT_EQ(m_client.sentCount(), 5);  // ranges are not counted

    m_client.unregisterAll();
    EXPECT_FALSE(m_client.pollDevice(12));
    EXPECT_EQ(m_server.plain,
              (std::vector<plain_message>{
                  {VEKM_UNREGISTER_ALL, reinterpret_cast<WPARAM>(m_client.window()), 0},
                  {VEKM_POLL_DEVICE, 12, 0}}));
}

TEST_F(QdClientAttached, RefusedRequestsWriteTheirLinesAndSendNothing) {
    struct refusal_case {
        const char* name;
        std::function<bool(qdClient&)> request;
        std::vector<std::string> lines;
    };
    const std::string quotes(300, '\'');  // 300 characters pass the limit, 600 do not fit
    const refusal_case cases[] = {
        {"IW device",
         [](qdClient& c) { return c.infoWrite(0, 5, "x", false, 0); },
         {"qdClient: Device Number of out range (less than 1)\n"}},
        {"IW index",
         [](qdClient& c) { return c.infoWrite(5, 4097, "x", false, 0); },
         {"qdClient: Index Number of out range (> MAX_SLOTS)\n"}},
        {"IW workstation",
         [](qdClient& c) { return c.infoWrite(5, 1, "x", false, 65536); },
         {"qdClient: Workstation number invalid (> MAX_WORKSTATIONS): 65536\n"}},
        {"IW too long for a block",
         [&](qdClient& c) { return c.infoWrite(5, 1, quotes, false, 0); },
         {"qdClient: request of 613 bytes does not fit one link block of 512; not sent\n"}},
        {"NS workstation",
         [](qdClient& c) { return c.sendNetworkString(-1, 7, "x", 0); },
         {"qdClient: Workstation number invalid (> MAX_WORKSTATIONS): -1\n"}},
        {"NS text",
         [](qdClient& c) { return c.sendNetworkString(1, 7, std::string(1000, 'n'), 0); },
         {"qdClient: Note: string exceeds maximum: " + std::string(1000, 'n') + "\n"}},
        {"range reversed",
         [](qdClient& c) { return c.registerRange(5, 10, 9, true); },
         {"qdClient: Invalid range (start>end)\n"}},
        {"range of zeros",
         [](qdClient& c) { return c.registerRange(5, 0, 0, true); },
         {"qdClient: Index Number of out range (less than 1)\n",
          "qdClient: Index Number of out range (less than 1)\n"}},
        {"poll",
         [](qdClient& c) { return c.pollDevice(50001); },
         {"qdClient: Device Number of out range (> MAX_DEVICES)\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        debug_capture capture;
        EXPECT_TRUE(c.request(m_client));
        EXPECT_EQ(capture.lines(), c.lines);
    }
    EXPECT_TRUE(m_server.linked.empty());
    EXPECT_TRUE(m_server.plain.empty());
    EXPECT_EQ(m_client.sentCount(), 0);
}

TEST_F(QdClientAttached, LiveLimitQueriesUseTheDefaultForZero) {
    m_server.limits = {{VEKM_GET_DB_COUNT, 6}, {VEKM_GET_MAX_SOURCES, 32}};
    EXPECT_EQ(m_client.queryDatabaseCount(), 6);
    EXPECT_EQ(m_client.queryMaxSources(), 32);
    EXPECT_EQ(m_client.queryMaxDevices(), 0x7FFFFFFF);
    EXPECT_EQ(m_client.queryMaxSlots(), 0x7FFFFFFF);
    EXPECT_EQ(m_client.queryMaxStringLength(), 256);
    EXPECT_EQ(m_client.maxDevices(), 50000u);  // nothing stored
}

TEST_F(QdClientAttached, ServerTextsReachTheirCallbacksAfterTheirChecks) {
    struct text_case {
        std::string text;
        std::vector<std::string> calls;  // empty: rejected or skipped
    };
    const std::string own = numberText(m_client.window());
    const text_case cases[] = {
        {"IR 7 3 x 'hello world'", {"IR 7 3 [hello world]"}},
        {"IR 7 3 'hello world'", {"IR 7 3 []"}},
        {"RR 5 2 17", {"RR 5 2 17"}},
        {"GR 5 2 x 1", {"GR 5 2 on"}},
        {"GR 5 2 x 0", {"GR 5 2 off"}},
        {"NS 7 3 'hi there' 0 0 4", {"NS 3 7 [hi there] 4"}},
        {"NS 7 3 hi 12 " + own + " 4", {"NS 3 7 [hi] 4"}},
        {"NS 7 3 hi 13 0 4", {}},     // for another workstation
        {"NS 7 3 hi 0 99999 4", {}},  // for another window
        {"NS 7 0 hi 0 0 4", {}},      // workstation check
        {"DC 12 5 3", {"DC 12 5 3"}},
        {"DC 12 101 3", {}},  // above maxDatabaseIndex
        {"DC 12 5 4", {}},    // the server has 4 databases
        {"RR 50001 1 1", {}},
        {"XX 1 2 3", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_callback.calls.clear();
        const int before = m_client.receivedCount();
        deliver({c.text});
        EXPECT_EQ(m_callback.calls, c.calls);
        EXPECT_EQ(m_client.receivedCount() - before, static_cast<int>(c.calls.size()));
        EXPECT_EQ(m_client.queuedTexts(), 0u);
    }
}

TEST_F(QdClientAttached, DrainStopsAtARejectedTextAndResumesAtTheNextQueuedOne) {
    // Every queued text posts one drain; they are handled here one at a time.
    const auto drainOnce = [&] {
        MSG message;
        ASSERT_TRUE(PeekMessageA(&message, m_client.window(), VEKM_DRAIN_QUEUE, VEKM_DRAIN_QUEUE,
                                 PM_REMOVE));
        DispatchMessageA(&message);
    };
    debug_capture capture;
    for (const char* text : {"RR 0 1 1", "RR 5 1 2", "XX skipped", "IR 7 3 x 'hello world'"}) {
        m_server.sendText(m_client.window(), VEKM_REVERTIVE_TEXT_4, text);
    }
    drainOnce();
    EXPECT_TRUE(m_callback.calls.empty());
    EXPECT_EQ(m_client.queuedTexts(), 3u);
    EXPECT_EQ(capture.lines(),
              std::vector<std::string>{"qdClient: Device Number of out range (less than 1)\n"});
    drainOnce();
    EXPECT_EQ(m_callback.calls, (std::vector<std::string>{"RR 5 1 2", "IR 7 3 [hello world]"}));
    EXPECT_EQ(m_client.queuedTexts(), 0u);
    pumpPendingMessages();  // the drains left find nothing
    EXPECT_EQ(m_callback.calls.size(), 2u);
}

TEST_F(QdClientAttached, DatabaseChangesAreCheckedOnArrivalAndQueuedAsDcTexts) {
    debug_capture capture;
    // wParam 12, lParam 0x00030005 through the link's number block.
    EXPECT_EQ(linkSend(m_server.window(), m_client.window(), VEKM_DATABASE_CHANGE, 12,
                       linkNumber(0x00030005), 0, 2),
              1);
    EXPECT_EQ(m_client.queuedTexts(), 1u);
    EXPECT_EQ(SendMessageA(m_client.window(), VEKM_DATABASE_CHANGE, 12, 0x00010065), 0);
    const uint32_t wide[3] = {60000, 7, 2};
    EXPECT_EQ(m_server.sendBytes(m_client.window(), VEKM_DATABASE_CHANGE_WIDE,
                                 std::string(reinterpret_cast<const char*>(wide), 12)),
              1);
    EXPECT_EQ(m_server.sendBytes(m_client.window(), VEKM_DATABASE_CHANGE_WIDE,
                                 std::string(reinterpret_cast<const char*>(wide), 8)),
              1);
    const uint32_t wideIndex[3] = {5, 0xFFFFFFFF, 1};
    SendMessageA(m_client.window(), VEKM_DATABASE_CHANGE_WIDE, 0,
                 reinterpret_cast<LPARAM>(wideIndex));
    pumpPendingMessages();
    EXPECT_EQ(m_callback.calls, (std::vector<std::string>{"DC 12 5 3"}));
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{
                  "shim: database modify index <1 or > maxDatabaseIndex\n",
                  "qdClient: Device Number of out range (> MAX_DEVICES)\n",
                  "qdClient: database change record shorter than 12 bytes dropped\n",
                  "shim: database modify index <1 or > maxDatabaseIndex\n"}));
}

TEST_F(QdClientAttached, NoticesEventsAndTheServerGoingAreCalledAtOnce) {
    m_server.sendText(m_client.window(), VEKM_NETWORK_EVENT, "NA 4 9");
    m_server.sendText(m_client.window(), VEKM_NETWORK_EVENT, "NI 4 9");
    m_server.sendText(m_client.window(), VEKM_NETWORK_EVENT, "NB 4 9");
    m_server.sendText(m_client.window(), VEKM_NETWORK_EVENT, "NX 4 9");
    m_server.sendText(m_client.window(), VEKM_NOTIFY_TEXT, "going down");
    linkSend(m_server.window(), m_client.window(), VEKM_NOTIFY, 3, linkNumber(77), 0, 2);
    SendMessageA(m_client.window(), VEKM_SERVER_GONE, 0, 0);
    EXPECT_EQ(m_callback.calls,
              (std::vector<std::string>{"event 9 4 2", "event 9 4 1", "event 9 4 5",
                                        "text [going down]", "notify 3 77", "disconnected"}));
    EXPECT_EQ(m_client.serverWindow(), m_server.window());  // still formally attached
    EXPECT_EQ(m_client.receivedCount(), 0);
}

TEST_F(QdClientAttached, LinkMessagesAreAnsweredAtTheSendersLow16Bits) {
    m_server.replies.clear();
    std::string block(kLinkBlockSize, '\0');
    std::memcpy(block.data(), "RR 5 1 2", 8);
    COPYDATASTRUCT copyData{ULONG_PTR{VEKM_REVERTIVE_TEXT_3} << 16, kLinkBlockSize, block.data()};
    const WPARAM sender = (reinterpret_cast<WPARAM>(m_server.window()) & 0xFFFF) | 0x7ABC0000;
    EXPECT_EQ(
        SendMessageA(m_client.window(), WM_COPYDATA, sender, reinterpret_cast<LPARAM>(&copyData)),
        1);
    EXPECT_EQ(m_server.replies, std::vector<WPARAM>{1});
}

TEST_F(QdClientAttached, LinkCannotSendTheWindowSystemsOwnMessages) {
    m_server.sendBytes(m_client.window(), WM_CREATE, std::string(64, '\x11'));
    m_server.sendBytes(m_client.window(), WM_COPYDATA, std::string(24, '\x22'));
    deliver({"RR 5 1 2"});
    EXPECT_EQ(m_callback.calls, std::vector<std::string>{"RR 5 1 2"});
}

TEST_F(QdClientAttached, NumberWhereATextBelongsIsDropped) {
    debug_capture capture;
    linkSend(m_server.window(), m_client.window(), VEKM_REVERTIVE_TEXT_1, 0, linkNumber(0x1234), 0,
             2);
    linkSend(m_server.window(), m_client.window(), VEKM_NOTIFY_TEXT, 0, linkNumber(0x1234), 0, 2);
    linkSend(m_server.window(), m_client.window(), VEKM_DATABASE_CHANGE_WIDE, 0, linkNumber(0x1234),
             0, 2);
    EXPECT_EQ(m_client.queuedTexts(), 0u);
    EXPECT_TRUE(m_callback.calls.empty());
    EXPECT_EQ(capture.lines().size(), 2u);
}

}  // namespace
