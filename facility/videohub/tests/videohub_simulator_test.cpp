#include "facility/videohub/videohub_simulator.h"

#include <memory>

#include <gtest/gtest.h>

#include "facility/videohub/tests/raw_client.h"

namespace {

videohub_simulator_settings smallHub() {
    videohub_simulator_settings settings;
    settings.model.version = "2.3";
    settings.model.modelName = "Sim";
    settings.model.inputs = 3;
    settings.model.outputs = 2;
    return settings;
}

constexpr const char* kDump23 =
    "PROTOCOL PREAMBLE:\nVersion: 2.3\n\n"
    "VIDEOHUB DEVICE:\nDevice present: true\nModel name: Sim\nVideo inputs: 3\n"
    "Video processing units: 0\nVideo outputs: 2\nVideo monitoring outputs: 0\nSerial ports: 0\n\n"
    "INPUT LABELS:\n0 Input 1\n1 Input 2\n2 Input 3\n\n"
    "OUTPUT LABELS:\n0 Output 1\n1 Output 2\n\n"
    "VIDEO OUTPUT LOCKS:\n0 U\n1 U\n\n"
    "VIDEO OUTPUT ROUTING:\n0 0\n1 0\n\n";

struct served {
    explicit served(videohub_simulator_settings settings)
        : hub(std::make_unique<videohub_simulator>(std::move(settings))) {
        const result<uint16_t> bound = hub->listen("127.0.0.1", 0);
        port = bound.ok() ? bound.value() : 0;
    }
    std::unique_ptr<videohub_simulator> hub;
    uint16_t port = 0;
};

TEST(VideohubSimulator, DumpsThenAnswersAndUpdatesEveryClient) {
    served sim(smallHub());
    raw_client first(sim.port);
    raw_client second(sim.port);
    EXPECT_EQ(first.readUntil("ROUTING:\n0 0\n1 0\n\n"), kDump23);
    second.readUntil("ROUTING:\n0 0\n1 0\n\n");

    first.write("VIDEO OUTPUT LOCKS:\n1 O\n\n");
    EXPECT_EQ(first.readUntil("1 O\n\n"), "ACK\n\nVIDEO OUTPUT LOCKS:\n1 O\n\n");
    EXPECT_EQ(second.readUntil("1 L\n\n"), "VIDEO OUTPUT LOCKS:\n1 L\n\n");
    second.write("VIDEO OUTPUT ROUTING:\n1 2\n\n");
    EXPECT_EQ(second.readUntil("NAK\n\n"), "NAK\n\n");
    // Several routes in one block are one update.
    first.write("VIDEO OUTPUT ROUTING:\n0 2\n1 1\n\n");
    EXPECT_EQ(first.readUntil("1 1\n\n"), "ACK\n\nVIDEO OUTPUT ROUTING:\n0 2\n1 1\n\n");
    EXPECT_EQ(second.readUntil("1 1\n\n"), "VIDEO OUTPUT ROUTING:\n0 2\n1 1\n\n");
    first.write("PING:\n\n");
    EXPECT_EQ(first.readUntil("ACK\n\n"), "ACK\n\n");
    first.write("OUTPUT LABELS:\n\n");
    EXPECT_EQ(first.readUntil("Output 2\n\n"), "ACK\n\nOUTPUT LABELS:\n0 Output 1\n1 Output 2\n\n");
    EXPECT_EQ(sim.hub->routes(), (std::vector<int>{2, 1}));
}

TEST(VideohubSimulator, MisbehavesAsItsSwitchesSay) {
    videohub_simulator_settings settings = smallHub();
    settings.shape = {true, true};
    settings.nakUnknown = true;
    settings.quietNoOp = true;
    settings.maxClients = 1;
    served sim(settings);
    raw_client client(sim.port);
    const std::string dump = client.readUntil("  1 0\r\n\r\n");
    EXPECT_GT(client.reads(), 1u);
    videohub_reader reader;
    videohub_reader plain;
    EXPECT_EQ(reader.read(dump), plain.read(kDump23));
    EXPECT_NE(dump.find("\r\n  Version: 2.3\r\n"), std::string::npos);

    raw_client refused(sim.port);
    EXPECT_TRUE(refused.readToEnd());
    EXPECT_EQ(refused.bytes(), "");

    client.write("FROBNICATE:\n1 2\n\n");
    EXPECT_EQ(client.readUntil("NAK\r\n\r\n"), "  NAK\r\n\r\n");
    client.write("VIDEO OUTPUT ROUTING:\n0 0\n\n");
    EXPECT_EQ(client.readUntil("ACK\r\n\r\n"), "  ACK\r\n\r\n");
    EXPECT_TRUE(client.quietFor(50));  // no update: nothing changed
}

TEST(VideohubSimulator, DeviceAwayThenBackSendsAllButThePreamble) {
    served sim(smallHub());
    raw_client client(sim.port);
    client.readUntil("1 0\n\n");
    sim.hub->setPresent(false);
    EXPECT_EQ(client.readUntil("false\n\n"), "VIDEOHUB DEVICE:\nDevice present: false\n\n");
    client.write("VIDEO OUTPUT ROUTING:\n0 1\n\n");
    EXPECT_EQ(client.readUntil("NAK\n\n"), "NAK\n\n");
    sim.hub->setPresent(true);
    const std::string again = client.readUntil("ROUTING:\n0 0\n1 0\n\n");
    EXPECT_EQ(again, std::string(kDump23).substr(std::string(kDump23).find("VIDEOHUB")));
}

TEST(VideohubSimulator, FallsSilentAndResetsInTheMiddleOfABlock) {
    videohub_simulator_settings settings = smallHub();
    settings.ackDelayMs = 30;
    served sim(settings);
    raw_client client(sim.port);
    client.readUntil("1 0\n\n");
    client.write("PING:\n\n");
    EXPECT_TRUE(client.quietFor(10));  // the ACK comes late
    EXPECT_EQ(client.readUntil("ACK\n\n"), "ACK\n\n");
    sim.hub->setSilent(true);
    client.write("PING:\n\n");
    EXPECT_TRUE(client.quietFor(100));
    sim.hub->route(0, 1);
    EXPECT_TRUE(client.quietFor(50));
    sim.hub->setSilent(false);
    sim.hub->resetMidBlock();
    EXPECT_TRUE(client.readToEnd());
    EXPECT_EQ(client.bytes(), "VIDEO OUTPUT RO");  // half of "...:\n0 1\n1 0\n\n"
}

}  // namespace
