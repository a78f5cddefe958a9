#include "facility/link_service/network_link_service.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/vek_messages.h"
#include "testing/fake_vek_server.h"
#include "testing/pump_messages.h"
#include "testing/test_system_folder.h"

namespace {

using texts = std::vector<std::string>;

constexpr const char* kInstances = R"(<instances>
  <instance id="net_link" type="network_link" device="60" offset="0"/>
  <instance id="net_link_b" type="network_link" device="61" offset="0"/>
  <instance id="rtr" type="Router" device="12" offset="0"/>
  <instance id="bad" type="network_link" device="x"/>
</instances>
)";

constexpr const char* kWorkstations = R"(<workstations>
  <workstation id="1" name="Desk" link_address="10.0.0.1" link_peer="10.0.0.2" link_port="5004"
               link_alt="10.1.0.1" link_status="4"/>
  <workstation id="3" link_address="10.0.0.3" link_alt="it's" link_status="3"/>
  <workstation id="4" name="no link service"/>
</workstations>
)";

// The service against a comms server in the process, on a configuration of the test's own.
class NetworkLinkService : public ::testing::Test {
protected:
    NetworkLinkService() {
        folder.write("instances.xml", kInstances);
        folder.write("workstations.xml", kWorkstations);
    }

    // The NS texts the service sent since the last call.
    texts answers() {
        texts found;
        for (const auto& request : server.linked) {
            if (request.message == VEKM_NETWORK_STRING) found.push_back(request.block);
        }
        server.linked.clear();
        return found;
    }
    // The server delivers text to the service; the service's posted answers then go out.
    void deliver(const network_link_service& service, const std::string& text) {
        EXPECT_EQ(server.sendText(service.window(), text), 1);
        pumpPendingMessages();
    }

    test_system_folder folder;
    fake_vek_server server;
};

TEST_F(NetworkLinkService, AttachesAndRegistersTheLinkSlotOfEveryLinkDevice) {
    network_link_service service;
    ASSERT_TRUE(service.isAttached());
    EXPECT_EQ(service.linkDevices(), (std::vector<int>{60, 61}));
    EXPECT_EQ(server.lastClient(), service.window());
    ASSERT_EQ(server.linked.size(), 2u);
    for (const auto& [request, device] :
         {std::pair{server.linked[0], '\x3c'}, std::pair{server.linked[1], '\x3d'}}) {
        EXPECT_EQ(request.message, VEKM_REGISTER_RANGE);
        EXPECT_EQ(request.block, std::string({device, 0, 0, 0x10, 0, 0x10}));
    }
}

TEST_F(NetworkLinkService, AnswersAQueryWithTheWorkstationsStateAddressedToTheRequester) {
    network_link_service service;
    answers();
    deliver(service, "NS 60 1 '?=?' 2 4242 0");
    EXPECT_EQ(answers(), (texts{"NS 60 1 'address=10.0.0.1' 2 4242 0",
                                "NS 60 1 'peer=10.0.0.2' 2 4242 0", "NS 60 1 'port=5004' 2 4242 0",
                                "NS 60 1 'alt=10.1.0.1' 2 4242 0", "NS 60 1 'status=4' 2 4242 0"}));

    // Missing attributes answer empty; a quote in a value stays inside its part.
    deliver(service, "NS 61 3 '?=?' 1 77 5");
    EXPECT_EQ(answers(), (texts{"NS 61 3 'address=10.0.0.3' 1 77 0", "NS 61 3 'peer=' 1 77 0",
                                "NS 61 3 'port=' 1 77 0", "NS 61 3 'alt=it''s' 1 77 0",
                                "NS 61 3 'status=3' 1 77 0"}));
}

TEST_F(NetworkLinkService, IgnoresEverythingButAQueryItCanAnswer) {
    network_link_service service;
    answers();
    for (const char* text : {
             "NS 60 4 '?=?' 2 4242 0",               // a workstation without a link service
             "NS 60 9 '?=?' 2 4242 0",               // not configured at all
             "NS 12 1 '?=?' 2 4242 0",               // not a link device
             "NS 60 1 'address=10.0.0.1' 2 4242 0",  // an answer, heard back
             "NS 60 1 '?=?' 2 4242",                 // too short
             "NS 60 1 '?=?' 2 -1 0",                 // no window to answer
             "NS 60 x '?=?' 2 4242 0",
             "IR 60 4096 0 '?=?'",
             "NS 60 1 '?=? 2 4242 0",  // quote not closed
             "",
         }) {
        SCOPED_TRACE(text);
        deliver(service, text);
        EXPECT_EQ(answers(), texts{});
    }
}

TEST_F(NetworkLinkService, DestructionDetachesFromTheServer) {
    {
        network_link_service service;
        server.plain.clear();
    }
    ASSERT_EQ(server.plain.size(), 2u);
    EXPECT_EQ(server.plain[0].message, VEKM_CLIENT_STATE);
    EXPECT_EQ(server.plain[0].lParam, kClientStateDetach);
    EXPECT_EQ(server.plain[1].message, VEKM_UNREGISTER);
}

TEST(NetworkLinkServiceAlone, WithoutAServerAnswersNothing) {
    test_system_folder folder;
    folder.write("instances.xml", kInstances);
    folder.write("workstations.xml", kWorkstations);
    network_link_service service;
    EXPECT_FALSE(service.isAttached());
    EXPECT_EQ(service.workstations().size(), 2u);
}

}  // namespace
