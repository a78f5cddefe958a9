// The comms server against the client library in one process: what a qdClient asks and hears.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "client/qdClient.h"
#include "facility/comms_server/tests/raw_client.h"
#include "facility/comms_server/vek_server.h"
#include "facility/devices/facility.h"
#include "testing/pump_messages.h"
#include "testing/recording_client_callback.h"
#include "testing/test_folder.h"

namespace {

using texts = std::vector<std::string>;

class VekServerWithClient : public ::testing::Test {
protected:
    VekServerWithClient() {
        folder.write("config/instances.xml",
                     "<instances><instance id='rtr' type='router' device='12' offset='0'/>"
                     "<instance id='info' type='infodriver' device='50' offset='0'/>"
                     "<instance id='wide' type='infodriver' device='40000' offset='0'/>"
                     "</instances>");
        folder.write("config/dev_012.ini", "[Database]\nDatabaseSize_0=16\nDatabaseSize_1=16\n");
        folder.write("config/dev_050.ini", "[Database]\n");
        folder.write("config/dev_40000.ini", "[Database]\n");
        devices = std::make_unique<facility>((folder.path() / "config").string());
        vek_limits limits;
        limits.maxStringLength = 0;
        limits.maxSlots = 70000;
        server = std::make_unique<vek_server>(*devices, limits);
    }

    test_folder folder;
    std::unique_ptr<facility> devices;
    std::unique_ptr<vek_server> server;
    recording_client_callback callback;
};

TEST_F(VekServerWithClient, AttachesWithItsLimitsAndHearsWhatItRegistered) {
    qdClient client(&callback, "qdClient");
    ASSERT_FALSE(client.connect(kLinkModeInterface));
    EXPECT_EQ(client.serverWindow(), server->window());
    EXPECT_EQ(server->clientCount(), 1u);
    EXPECT_EQ(client.queryMaxSlots(), 70000);
    EXPECT_EQ(client.queryMaxStringLength(), 256);  // answered 0: the client's default
    EXPECT_EQ(client.queryDatabaseCount(), 10);

    EXPECT_FALSE(client.registerRange(50, 1, 3, true));
    EXPECT_FALSE(client.registerRange(40000, 65536, 65536, true));  // the 16-byte form
    EXPECT_FALSE(client.registerRange(12, 2, 2, false));
    EXPECT_FALSE(client.infoWrite(50, 2, "it's x", false, 0));
    EXPECT_EQ(devices->slot(50, 2), "it's x");
    devices->writeSlot(40000, 65536, "far");
    devices->route(12, 9, 2);
    pumpPendingMessages();
    // The doubled quote reads back cut at the quote; what follows it cannot become a field.
    EXPECT_EQ(callback.take(),
              (texts{"connected", "IR 50 2 [it]", "IR 40000 65536 [far]", "RR 12 2 9"}));

    EXPECT_FALSE(client.sendNetworkString(3, 60, "hello", 5));
    pumpPendingMessages();
    EXPECT_EQ(callback.take(), texts{"NS 3 60 [hello] 5"});

    server.reset();
    EXPECT_EQ(callback.take(), texts{"disconnected"});
    EXPECT_TRUE(client.connect(kLinkModeInterface));
}

// A status display's request reaches the service registered on the link device, and the
// service's answer, addressed back to the display's window, passes the display's filter.
TEST_F(VekServerWithClient, ARequestReachesTheDevicesServiceAndItsAnswerTheRequester) {
    qdClient display(&callback, "qdClient");
    ASSERT_FALSE(display.connect(kLinkModeInterface));
    raw_client service;
    service.attach(server->window());
    EXPECT_EQ(service.addRange(server->window(), 50, 4096, 4096), 1);
    callback.take();

    EXPECT_FALSE(display.sendNetworkString(3, 50, "?=?", 0));
    pumpPendingMessages();
    const std::string signature = std::to_string(display.workstation()) + " " +
                                  std::to_string(reinterpret_cast<uintptr_t>(display.window()));
    EXPECT_EQ(service.take(), texts{"NS 50 3 '?=?' " + signature + " 0"});
    EXPECT_EQ(callback.take(), texts{"NS 3 50 [?=?] 0"});

    const std::string answer = "NS 50 3 'address=10.0.0.3' " + signature + " 0";
    EXPECT_EQ(service.sendText(server->window(), VEKM_NETWORK_STRING, 50, answer), 1);
    pumpPendingMessages();
    EXPECT_EQ(callback.take(), texts{"NS 3 50 [address=10.0.0.3] 0"});

    // Addressed to another window, an answer does not pass the display's filter.
    EXPECT_EQ(service.sendText(server->window(), VEKM_NETWORK_STRING, 50,
                               "NS 50 3 'address=x' 0 " + std::to_string(service.word()) + " 0"),
              1);
    pumpPendingMessages();
    EXPECT_EQ(callback.take(), texts{});
}

}  // namespace
