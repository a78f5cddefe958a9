#include "facility/videohub/videohub_server.h"

#include <gtest/gtest.h>

#include "facility/videohub/tests/raw_client.h"
#include "testing/pump_messages.h"
#include "testing/test_folder.h"

namespace {

// Router 12 (3 sources, 2 destinations, named) and its lock infodriver 13.
class VideohubServer : public ::testing::Test {
protected:
    VideohubServer() {
        folder.write("instances.xml",
                     "<instances><instance id='rtr' type='router' device='12'/>"
                     "<instance id='rtr_lock' type='infodriver' device='13'/></instances>");
        folder.write("dev_012.ini", "[Database]\nDatabaseSize_0=3\nDatabaseSize_1=2\n");
        folder.write("dev_012.db0000", "[Database_0]\n0001=CAM 1\n0002=CAM 2\n0003=Caméra 3\n");
        folder.write("dev_012.db0001", "[Database_1]\n0001=MON 1\n0002=MON 2\n");
        folder.write("dev_013.ini", "[Database]\n");
        devices.emplace(folder.path().string());
        devices->route(12, 2, 2);
        server.emplace(*devices, 12);
        const result<uint16_t> bound = server->listen("127.0.0.1", 0);
        port = bound.ok() ? bound.value() : 0;
    }

    std::unique_ptr<raw_client> client() {
        auto made = std::make_unique<raw_client>(port);
        made->whileWaiting = pumpPendingMessages;
        return made;
    }

    test_folder folder;
    std::optional<facility> devices;
    std::optional<videohub_server> server;
    uint16_t port = 0;
};

TEST_F(VideohubServer, DumpsTheRouterAsARealHubDoes) {
    const auto first = client();
    EXPECT_EQ(first->readUntil("END PRELUDE:\n\n"),
              "PROTOCOL PREAMBLE:\nVersion: 2.8\n\n"
              "VIDEOHUB DEVICE:\nDevice present: true\nModel name: orvo router 12\n"
              "Friendly name: orvo router 12\nUnique ID: 000000010012\nVideo inputs: 3\n"
              "Video processing units: 0\nVideo outputs: 2\nVideo monitoring outputs: 0\n"
              "Serial ports: 0\n\n"
              "INPUT LABELS:\n0 CAM 1\n1 CAM 2\n2 Caméra 3\n\n"
              "OUTPUT LABELS:\n0 MON 1\n1 MON 2\n\n"
              "VIDEO OUTPUT LOCKS:\n0 U\n1 U\n\n"
              "VIDEO OUTPUT ROUTING:\n0 0\n1 1\n\n"
              "CONFIGURATION:\nTake Mode: false\n\n"
              "TAKE MODE:\n0 false\n1 false\n\n"
              "END PRELUDE:\n\n");
}

TEST_F(VideohubServer, RoutesLocksAndLabelsReachTheFacilityAndEveryConnection) {
    const auto first = client();
    const auto second = client();
    first->readUntil("END PRELUDE:\n\n");
    second->readUntil("END PRELUDE:\n\n");

    first->write("VIDEO OUTPUT ROUTING:\n0 2\n\n");
    EXPECT_EQ(first->readUntil("0 2\n\n"), "ACK\n\nVIDEO OUTPUT ROUTING:\n0 2\n\n");
    EXPECT_EQ(second->readUntil("0 2\n\n"), "VIDEO OUTPUT ROUTING:\n0 2\n\n");
    EXPECT_EQ(devices->routedSource(12, 1), 3);

    // Each connection has its own view of a lock; a route to another's lock is refused.
    first->write("VIDEO OUTPUT LOCKS:\n1 O\n\n");
    EXPECT_EQ(first->readUntil("1 O\n\n"), "ACK\n\nVIDEO OUTPUT LOCKS:\n1 O\n\n");
    EXPECT_EQ(second->readUntil("1 L\n\n"), "VIDEO OUTPUT LOCKS:\n1 L\n\n");
    EXPECT_EQ(devices->slot(13, 2), "1");
    second->write("VIDEO OUTPUT ROUTING:\n1 0\n\n");
    EXPECT_EQ(second->readUntil("NAK\n\n"), "NAK\n\n");
    EXPECT_EQ(devices->routedSource(12, 2), 2);

    // A panel's lock is L to everybody, and a route made on a panel reaches every connection.
    devices->writeSlot(13, 1, "1");
    EXPECT_EQ(first->readUntil("0 L\n\n"), "VIDEO OUTPUT LOCKS:\n0 L\n\n");
    devices->route(12, 1, 2);
    EXPECT_EQ(second->readUntil("1 0\n\n", true),
              "VIDEO OUTPUT LOCKS:\n0 L\n\nVIDEO OUTPUT ROUTING:\n1 0\n\n");

    second->write("INPUT LABELS:\n0 CAM ONE\n\n");
    EXPECT_EQ(second->readUntil("CAM ONE\n\n"), "ACK\n\nINPUT LABELS:\n0 CAM ONE\n\n");
    EXPECT_EQ(devices->name(12, 0, 1), "CAM ONE");

    second->write("PING:\n\n");
    EXPECT_EQ(second->readUntil("ACK\n\n"), "ACK\n\n");
    second->write("VIDEO OUTPUT LOCKS:\n\n");
    EXPECT_EQ(second->readUntil("1 L\n\n"), "ACK\n\nVIDEO OUTPUT LOCKS:\n0 L\n1 L\n\n");
    second->write("FROBNICATE:\n1\n\n");
    EXPECT_EQ(second->readUntil("NAK\n\n"), "NAK\n\n");
}

}  // namespace
