#include "facility/comms_server/vek_server.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "facility/comms_server/tests/raw_client.h"
#include "facility/devices/facility.h"
#include "platform/win32/debug_output.h"
#include "protocol/orvowm32.h"
#include "protocol/vek_messages.h"
#include "testing/test_folder.h"

namespace {

using texts = std::vector<std::string>;

constexpr int kRouter = 12;
constexpr int kInfo = 50;

struct short_range {
    uint16_t device;
    uint16_t first;
    uint16_t last;
};
struct wide_range {
    int32_t device;
    int32_t first;
    int32_t last;
    int32_t flag;
};

class VekServer : public ::testing::Test {
protected:
    VekServer() {
        folder.write("config/instances.xml",
                     "<instances><instance id='rtr' type='router' device='12' offset='0'/>"
                     "<instance id='info' type='infodriver' device='50' offset='0'/></instances>");
        folder.write("config/dev_012.ini",
                     "[Database]\nDatabaseSize_0=16\nDatabaseSize_1=16\n"
                     "DatabaseFile_0=dev_012.db0000\nDatabaseFile_1=dev_012.db0001\n");
        folder.write("config/dev_012.db0000", "[Database_0]\n0001=CAM 1\n0007=CAM 7\n");
        folder.write("config/dev_012.db0001", "[Database_1]\n0001=MON 1\n");
        folder.write("config/dev_050.ini", "[Database]\n");
        devices = std::make_unique<facility>((folder.path() / "config").string());
        server = std::make_unique<vek_server>(*devices);
    }

    HWND serverWindow() const { return server->window(); }
    void registerShort(raw_client& client, uint16_t device, uint16_t first, uint16_t last,
                       bool flag) {
        const short_range record{static_cast<uint16_t>(flag ? device : device | kRangeUnflagged),
                                 first, last};
        EXPECT_EQ(client.sendRecord(serverWindow(), VEKM_REGISTER_RANGE, &record, 6), 1);
    }

    test_folder folder;
    std::unique_ptr<facility> devices;
    std::unique_ptr<vek_server> server;
};

// Any client can send WM_CREATE; only the window's creation keeps the server as its owner.
TEST_F(VekServer, AWmCreateFromAClientLeavesTheServerAnswering) {
    CREATESTRUCTA create{};  // its creation parameter names no server
    EXPECT_EQ(SendMessageA(serverWindow(), WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)), 0);
    EXPECT_EQ(SendMessageA(serverWindow(), VEKM_PING, 0, 0), kPingAnswer);
}

TEST_F(VekServer, IsFoundAnswersThePingAndTakesClientsInBothModes) {
    ASSERT_NE(serverWindow(), nullptr);
    EXPECT_EQ(FindWindowA("vekServerWindow", nullptr), serverWindow());
    EXPECT_EQ(FindWindowA("vekServerWindow", "VEK"), serverWindow());
    raw_client first;
    raw_client second;
    SendMessageA(HWND_BROADCAST, VEKM_FIND_SERVER, first.word(), 0);
    SendMessageA(HWND_BROADCAST, VEKM_FIND_SERVER_ALT, second.word(), 0);
    EXPECT_EQ(first.serverIs, serverWindow());
    EXPECT_EQ(second.serverIs, serverWindow());
    EXPECT_EQ(SendMessageA(serverWindow(), VEKM_PING, kPingWord, 0) & 0xFFFF, kPingAnswer);

    SendMessageA(serverWindow(), VEKM_CLIENT_STATE, first.word(), kClientStateAttach);
    SendMessageA(serverWindow(), VEKM_ATTACH_IF, second.word(), kClientStateAttach);
    // Neither the server itself nor a handle that names no window is a client.
    SendMessageA(serverWindow(), VEKM_ATTACH_IF, reinterpret_cast<WPARAM>(serverWindow()),
                 kClientStateAttach);
    SendMessageA(serverWindow(), VEKM_CLIENT_STATE, 0x7777, kClientStateAttach);
    EXPECT_EQ(server->clientCount(), 2u);
    SendMessageA(serverWindow(), VEKM_CLIENT_STATE, first.word(), kClientStateDetach);
    SendMessageA(serverWindow(), VEKM_UNREGISTER, first.word(), 0);
    EXPECT_EQ(server->clientCount(), 1u);
}

TEST_F(VekServer, AnswersTheLimitsOfItsIniFileWithZeroForNoValue) {
    const std::string ini =
        folder.write("vek.ini", "[Limits]\nMaxDatabaseIndex=4096\nMaxString=0\nMaxSlots=65536\n")
            .string();
    const vek_limits limits = readVekLimits(ini);
    server.reset();
    server = std::make_unique<vek_server>(*devices, limits);
    struct limit_case {
        UINT message;
        LRESULT answer;
    };
    const limit_case cases[] = {
        {VEKM_GET_MAX_DB_INDEX, 4096},      {VEKM_GET_DB_COUNT, 10},
        {VEKM_GET_MAX_DEVICES, 0x7FFFFFFF}, {VEKM_GET_MAX_SLOTS, 65536},
        {VEKM_GET_MAX_SOURCES, 0x7FFFFFFF}, {VEKM_GET_MAX_STRING, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(SendMessageA(serverWindow(), c.message, 0, 0), c.answer);
    }
    EXPECT_EQ(readVekLimits((folder.path() / "none.ini").string()).maxStringLength, 256);
}

TEST_F(VekServer, RangesInBothFormsBringSlotsCrosspointsAndNames) {
    raw_client client;
    client.attach(serverWindow());
    registerShort(client, kInfo, 3, 4, true);
    const wide_range wide{kRouter, 5, 5, 1};
    EXPECT_EQ(client.sendRecord(serverWindow(), VEKM_REGISTER_RANGE_WIDE, &wide, sizeof wide), 1);

    devices->writeSlot(kInfo, 3, "hello world");
    devices->writeSlot(kInfo, 5, "not registered");
    devices->route(kRouter, 7, 5);
    devices->route(kRouter, 7, 6);
    devices->rename(kRouter, 0, 2, "CAM 2");
    EXPECT_EQ(client.take(), (texts{"IR 50 3 0 'hello world'", "RR 12 5 7", "DC 12 2 0"}));

    // Without the flag the range replaces the earlier ones on the device; with it, it adds.
    registerShort(client, kInfo, 9, 9, false);
    devices->writeSlot(kInfo, 3, "gone");
    devices->writeSlot(kInfo, 9, "it's");
    registerShort(client, kInfo, 3, 3, true);
    devices->writeSlot(kInfo, 3, "back");
    devices->writeSlot(kInfo, 9, "kept");
    EXPECT_EQ(client.take(), (texts{"IR 50 9 0 'it''s'", "IR 50 3 0 'back'", "IR 50 9 0 'kept'"}));
}

// A router with more slots (32) than destinations (16): a range of slots past the destinations
// registers and polls only the crosspoints the router has, and the facility has nothing to say.
TEST_F(VekServer, ARangePastTheDestinationsOfARouterBringsOnlyItsCrosspoints) {
    folder.write("config/dev_012.ini",
                 "[Database]\nDatabaseSize_0=16\nDatabaseSize_1=16\nDatabaseSize_2=32\n"
                 "DatabaseFile_0=dev_012.db0000\nDatabaseFile_1=dev_012.db0001\n");
    server.reset();
    devices = std::make_unique<facility>((folder.path() / "config").string());
    server = std::make_unique<vek_server>(*devices);
    raw_client client;
    client.attach(serverWindow());
    debug_capture debug;
    registerShort(client, kRouter, 14, 20, true);
    registerShort(client, kRouter, 20, 24, true);  // no crosspoint at all, yet names still come
    devices->route(kRouter, 3, 16);
    devices->writeSlot(kRouter, 20, "x");
    devices->rename(kRouter, 0, 2, "CAM 2");
    EXPECT_EQ(client.take(), (texts{"RR 12 16 3", "IR 12 20 0 'x'", "DC 12 2 0"}));

    SendMessageA(serverWindow(), VEKM_POLL_DEVICE, kRouter, 0);
    texts crosspoints;
    for (const std::string& text : client.take()) {
        if (text.starts_with("RR ")) crosspoints.push_back(text);
    }
    EXPECT_EQ(crosspoints, (texts{"RR 12 14 0", "RR 12 15 0", "RR 12 16 3"}));
    EXPECT_EQ(debug.lines(), texts{});
}

TEST_F(VekServer, InfoWriteReadsADoubledQuoteAsOneAndEveryClientHearsIt) {
    raw_client writer;
    raw_client watcher;
    writer.attach(serverWindow());
    watcher.attach(serverWindow());
    registerShort(watcher, kInfo, 1, 10, true);
    EXPECT_EQ(writer.sendText(serverWindow(), VEKM_INFO_WRITE, kInfo, "IW 50 'it''s '' 999 0' 4 1"),
              1);
    EXPECT_EQ(devices->slot(kInfo, 4), "it's ' 999 0");
    EXPECT_EQ(devices->slot(kInfo, 999), "");
    EXPECT_EQ(watcher.take(), texts{"IR 50 4 0 'it''s '' 999 0'"});
    EXPECT_EQ(writer.take(), texts{});
    // The flag bit of the word changes nothing.
    EXPECT_EQ(
        writer.sendText(serverWindow(), VEKM_INFO_WRITE, kInfo | kInfoWriteFlag, "IW 50 '' 4 0"),
        1);
    EXPECT_EQ(watcher.take(), texts{"IR 50 4 0 ''"});
}

TEST_F(VekServer, BadTextsAndRecordsAreDroppedWithOneDebugLine) {
    raw_client client;
    client.attach(serverWindow());
    registerShort(client, kInfo, 1, 10, true);
    struct text_case {
        UINT message;
        const char* text;
        const char* line;
    };
    const text_case cases[] = {
        {VEKM_INFO_WRITE, "IW 50 'open 1 1", "vek_server: not an IW text: \"IW 50 'open 1 1\""},
        {VEKM_INFO_WRITE, "IW 50 'a'b 1 1", "vek_server: not an IW text: \"IW 50 'a'b 1 1\""},
        {VEKM_INFO_WRITE, "IW x 'a' 1 1", "vek_server: not an IW text: \"IW x 'a' 1 1\""},
        {VEKM_INFO_WRITE, "IW 50 'a' 0 1", "vek_server: not an IW text: \"IW 50 'a' 0 1\""},
        {VEKM_INFO_WRITE, "IW 50 'a' 1", "vek_server: not an IW text: \"IW 50 'a' 1\""},
        {VEKM_INFO_WRITE, "IW 50 'a' 1x 1", "vek_server: not an IW text: \"IW 50 'a' 1x 1\""},
        {VEKM_INFO_WRITE, "NS 50 'a' 1 1", "vek_server: not an IW text: \"NS 50 'a' 1 1\""},
        {VEKM_INFO_WRITE, "", "vek_server: not an IW text: \"\""},
        {VEKM_INFO_WRITE, "IW 77 'a' 1 1", "facility::writeSlot no device 77"},
        {VEKM_NETWORK_STRING, "NS 50 1 'a' 1 -5 0",
         "vek_server: not an NS text: \"NS 50 1 'a' 1 -5 0\""},
        {VEKM_NETWORK_STRING, "NS 50 1 'a' 1 1", "vek_server: not an NS text: \"NS 50 1 'a' 1 1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        debug_capture debug;
        EXPECT_EQ(client.sendText(serverWindow(), c.message, kInfo, c.text), 0);
        EXPECT_EQ(debug.lines(), texts{c.line});
    }

    struct record_case {
        UINT message;
        std::vector<unsigned char> record;
        const char* line;
    };
    const record_case records[] = {
        {VEKM_REGISTER_RANGE,
         {50, 0, 5, 0, 4, 0},
         "vek_server: range record device 50 slots 5 to 4"},
        {VEKM_REGISTER_RANGE, {0, 0, 1, 0, 1, 0}, "vek_server: range record device 0 slots 1 to 1"},
        {VEKM_REGISTER_RANGE,
         {77, 0, 1, 0, 1, 0},
         "vek_server: range record for device 77, which is not there"},
        {VEKM_REGISTER_RANGE_WIDE,
         {50, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0},
         "vek_server: wide range record with flag 2"},
        {VEKM_REGISTER_RANGE_WIDE,
         {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
         "vek_server: wide range record device -1 slots 1 to 1"},
    };
    for (const auto& c : records) {
        SCOPED_TRACE(c.line);
        debug_capture debug;
        EXPECT_EQ(client.sendRecord(serverWindow(), c.message, c.record.data(), c.record.size()),
                  0);
        EXPECT_EQ(debug.lines(), texts{c.line});
    }

    // What the link does not carry, or carries short: a pointer in a plain message, a block of
    // four bytes, a link message that is no request.
    debug_capture debug;
    const short_range record{kInfo, 1, 1};
    EXPECT_EQ(SendMessageA(serverWindow(), VEKM_REGISTER_RANGE, client.word(),
                           reinterpret_cast<LPARAM>(&record)),
              0);
    EXPECT_EQ(SendMessageA(serverWindow(), VEKM_INFO_WRITE, kInfo,
                           reinterpret_cast<LPARAM>("IW 50 'a' 1 1")),
              0);
    unsigned char four[4] = {50, 0, 1, 0};
    COPYDATASTRUCT shortBlock{static_cast<ULONG_PTR>(VEKM_REGISTER_RANGE) << 16, 4, four};
    SendMessageA(serverWindow(), WM_COPYDATA, client.word(), reinterpret_cast<LPARAM>(&shortBlock));
    COPYDATASTRUCT destroy{static_cast<ULONG_PTR>(WM_DESTROY) << 16, 4, four};
    SendMessageA(serverWindow(), WM_COPYDATA, client.word(), reinterpret_cast<LPARAM>(&destroy));
    EXPECT_EQ(debug.lines(), (texts{"vek_server: range record not carried by the link",
                                    "vek_server: IW not carried by the link",
                                    "vek_server: range record of 4 bytes, not 6",
                                    "vek_server: link message 2 is no request"}));
    EXPECT_TRUE(IsWindow(serverWindow()));
    EXPECT_EQ(client.take(), texts{});
    EXPECT_EQ(devices->slot(kInfo, 1), "");
}

TEST_F(VekServer, NetworkStringsReachTheAddressedRegisteredClients) {
    raw_client a;
    raw_client b;
    raw_client attachedOnly;
    a.attach(serverWindow());
    b.attach(serverWindow());
    SendMessageA(serverWindow(), VEKM_ATTACH_IF, attachedOnly.word(), kClientStateAttach);
    const std::string toB = std::to_string(b.word());
    struct ns_case {
        std::string text;
        std::string forwarded;
        texts atA;
        texts atB;
    };
    const ns_case cases[] = {
        {"NS 60 3 'a''b' 0 0 7",
         "NS 60 3 'a''b' 0 0 7",
         {"NS 60 3 'a''b' 0 0 7"},
         {"NS 60 3 'a''b' 0 0 7"}},
        {"NS 60 3 'x' 2 " + toB + " -1", "", {}, {"NS 60 3 'x' 2 " + toB + " -1"}},
        {"NS 60 3 'x' 2 65000 1", "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(a.sendText(serverWindow(), VEKM_NETWORK_STRING, 60, c.text), 1);
        EXPECT_EQ(a.take(), c.atA);
        EXPECT_EQ(b.take(), c.atB);
        EXPECT_EQ(attachedOnly.take(), texts{});
    }
}

TEST_F(VekServer, NetworkStringsAlsoReachTheClientsRegisteredOnTheirDeviceEachOnce) {
    raw_client requester;
    raw_client service;
    raw_client elsewhere;
    raw_client bystander;
    for (raw_client* client : {&requester, &service, &elsewhere, &bystander}) {
        client->attach(serverWindow());
    }
    EXPECT_EQ(service.addRange(serverWindow(), kInfo, 4096, 4096), 1);
    EXPECT_EQ(elsewhere.addRange(serverWindow(), kRouter, 1, 1), 1);
    elsewhere.take();
    const std::string request = "NS 50 3 '?=?' 2 " + std::to_string(requester.word()) + " 0";
    EXPECT_EQ(requester.sendText(serverWindow(), VEKM_NETWORK_STRING, kInfo, request), 1);
    EXPECT_EQ(requester.take(), texts{request});
    EXPECT_EQ(service.take(), texts{request});
    EXPECT_EQ(elsewhere.take(), texts{});
    EXPECT_EQ(bystander.take(), texts{});

    // The requester registered on the device too: it still hears the answer once.
    EXPECT_EQ(requester.addRange(serverWindow(), kInfo, 4096, 4096), 1);
    requester.take();
    const std::string answer = "NS 50 3 'status=4' 2 " + std::to_string(requester.word()) + " 0";
    EXPECT_EQ(service.sendText(serverWindow(), VEKM_NETWORK_STRING, kInfo, answer), 1);
    EXPECT_EQ(requester.take(), texts{answer});
    EXPECT_EQ(service.take(), texts{answer});
    EXPECT_EQ(bystander.take(), texts{});

    // Window 0: every registered client, the ones on the device once.
    const std::string everyone = "NS 50 3 'x' 2 0 0";
    EXPECT_EQ(bystander.sendText(serverWindow(), VEKM_NETWORK_STRING, kInfo, everyone), 1);
    for (raw_client* client : {&requester, &service, &elsewhere, &bystander}) {
        EXPECT_EQ(client->take(), texts{everyone});
    }

    // A service that ends its registrations no longer hears the device's requests.
    EXPECT_EQ(SendMessageA(serverWindow(), VEKM_UNREGISTER_ALL, service.word(), 0), 1);
    EXPECT_EQ(bystander.sendText(serverWindow(), VEKM_NETWORK_STRING, kInfo,
                                 "NS 50 3 'x' 2 " + std::to_string(bystander.word()) + " 0"),
              1);
    EXPECT_EQ(service.take(), texts{});
}

TEST_F(VekServer, PollSendsTheRegisteredSlotsAndUnregisterAllEndsThem) {
    raw_client client;
    raw_client other;
    client.attach(serverWindow());
    other.attach(serverWindow());
    devices->writeSlot(kInfo, 2, "two");
    devices->route(kRouter, 1, 1);
    registerShort(client, kInfo, 1, 2, true);
    registerShort(client, kInfo, 1, 2, true);
    registerShort(client, kRouter, 1, 1, true);
    registerShort(other, kRouter, 1, 1, true);
    client.take();
    other.take();

    SendMessageA(serverWindow(), VEKM_POLL_DEVICE, kInfo, 0);
    EXPECT_EQ(client.take(), (texts{"IR 50 1 0 ''", "IR 50 2 0 'two'"}));
    EXPECT_EQ(other.take(), texts{});
    SendMessageA(serverWindow(), VEKM_POLL_DEVICE, kRouter, 0);
    EXPECT_EQ(client.take(), (texts{"IR 12 1 0 ''", "RR 12 1 1"}));
    EXPECT_EQ(other.take(), (texts{"IR 12 1 0 ''", "RR 12 1 1"}));

    EXPECT_EQ(SendMessageA(serverWindow(), VEKM_UNREGISTER_ALL, client.word(), 0), 1);
    devices->writeSlot(kInfo, 2, "later");
    devices->route(kRouter, 7, 1);
    SendMessageA(serverWindow(), VEKM_POLL_DEVICE, kInfo, 0);
    EXPECT_EQ(client.take(), texts{});
    EXPECT_EQ(other.take(), texts{"RR 12 1 7"});
}

TEST_F(VekServer, TellsEveryAttachedClientWhenItGoesAndForgetsClientsThatWent) {
    raw_client stays;
    raw_client leaves;
    stays.attach(serverWindow());
    registerShort(stays, kInfo, 1, 1, true);
    {
        raw_client vanishes;
        vanishes.attach(serverWindow());
        registerShort(vanishes, kInfo, 1, 1, true);
    }
    leaves.attach(serverWindow());
    SendMessageA(serverWindow(), VEKM_CLIENT_STATE, leaves.word(), kClientStateDetach);
    EXPECT_EQ(server->clientCount(), 2u);
    devices->writeSlot(kInfo, 1, "x");
    EXPECT_EQ(server->clientCount(), 1u);
    EXPECT_EQ(stays.take(), texts{"IR 50 1 0 'x'"});

    server.reset();
    EXPECT_EQ(stays.serverGone, 1);
    EXPECT_EQ(leaves.serverGone, 0);
    EXPECT_EQ(FindWindowA("vekServerWindow", nullptr), nullptr);
    devices->writeSlot(kInfo, 1, "after");
    EXPECT_EQ(stays.take(), texts{});
}

}  // namespace
