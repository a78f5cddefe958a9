#include "facility/shared/shared_messages.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(SharedMessages, FacilityAddressReadsOrSaysWhichPartIsWrong) {
    const result<facility_address> plain = parseFacilityAddress("mqtt://127.0.0.1:1883/demo");
    ASSERT_TRUE(plain.ok()) << plain.error();
    EXPECT_EQ(plain.value().host, "127.0.0.1");
    EXPECT_EQ(plain.value().port, 1883);
    EXPECT_EQ(plain.value().name, "demo");
    const result<facility_address> v6 = parseFacilityAddress("mqtt://[::1]:9/studio_1");
    ASSERT_TRUE(v6.ok()) << v6.error();
    EXPECT_EQ(v6.value().host, "::1");

    struct refused_case {
        const char* text;
        const char* error;
    };
    const refused_case cases[] = {
        {"tcp://h:1/x", "a facility is mqtt://HOST:PORT/NAME, not tcp://h:1/x"},
        {"mqtt://h:1", "a facility is mqtt://HOST:PORT/NAME: mqtt://h:1 names no facility"},
        {"mqtt://h/x", "a facility is mqtt://HOST:PORT/NAME: mqtt://h/x has no HOST:PORT"},
        {"mqtt://h:0/x", "the broker's port in mqtt://h:0/x is no number from 1 to 65535"},
        {"mqtt://h:65536/x", "the broker's port in mqtt://h:65536/x is no number from 1 to 65535"},
        {"mqtt://h:+1/x", "the broker's port in mqtt://h:+1/x is no number from 1 to 65535"},
        {"mqtt://[::1:1/x", "the broker's IPv6 address in mqtt://[::1:1/x lacks its closing ]"},
        {"mqtt://h:1/a/b",
         "the facility's name in mqtt://h:1/a/b is not 1 to 64 letters, digits, - and _"},
        {"mqtt://h:1/#",
         "the facility's name in mqtt://h:1/# is not 1 to 64 letters, digits, - and _"},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.text);
        const result<facility_address> read = parseFacilityAddress(c.text);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), c.error);
    }
}

TEST(SharedMessages, EveryTopicReadsBackAsBuilt) {
    const auto make = [](topic_kind kind, int device, int index, int database, const char* host) {
        shared_topic topic;
        topic.kind = kind;
        topic.facility = "demo";
        topic.device = device;
        topic.index = index;
        topic.database = database;
        topic.host = host;
        return topic;
    };
    struct topic_case {
        shared_topic topic;
        const char* text;
    };
    const topic_case cases[] = {
        {make(topic_kind::crosspoint, 12, 4096, 0, ""), "orvo/demo/dev/12/xpt/4096"},
        {make(topic_kind::slot, 13, 1, 0, ""), "orvo/demo/dev/13/slot/1"},
        {make(topic_kind::name, 12, 7, 0, ""), "orvo/demo/dev/12/db/0/7"},
        {make(topic_kind::meta, 12, 0, 0, ""), "orvo/demo/dev/12/meta"},
        {make(topic_kind::device_online, 12, 0, 0, ""), "orvo/demo/dev/12/online"},
        {make(topic_kind::command, 40, 0, 0, ""), "orvo/demo/cmd/40"},
        {make(topic_kind::host_online, 0, 0, 0, "ws1"), "orvo/demo/host/ws1/online"},
        {make(topic_kind::reply, 0, 0, 0, "ws2"), "orvo/demo/host/ws2/reply"},
    };
    for (const topic_case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(topicText(c.topic), c.text);
        std::string why;
        const std::optional<shared_topic> read = parseTopic(c.text, why);
        ASSERT_TRUE(read) << why;
        EXPECT_EQ(read->kind, c.topic.kind);
        EXPECT_EQ(read->facility, "demo");
        EXPECT_EQ(read->device, c.topic.device);
        EXPECT_EQ(read->index, c.topic.index);
        EXPECT_EQ(read->database, c.topic.database);
        EXPECT_EQ(read->host, c.topic.host);
    }
}

TEST(SharedMessages, TopicsOutOfShapeAreRefused) {
    const char* const cases[] = {
        "",
        "orvo",
        "other/demo/dev/12/meta",
        "orvo/de mo/dev/12/meta",
        "orvo/demo/dev/012/meta",
        "orvo/demo/dev/0/meta",
        "orvo/demo/dev/-1/meta",
        "orvo/demo/dev/2147483648/meta",
        "orvo/demo/dev/12/xpt/0",
        "orvo/demo/dev/12/xpt/",
        "orvo/demo/dev/12/xpt/1/2",
        "orvo/demo/dev/12/db/01/1",
        "orvo/demo/dev/12/db/1",
        "orvo/demo/dev/12/tally/1",
        "orvo/demo/dev/12",
        "orvo/demo/cmd/12/x",
        "orvo/demo/host/ws+1/online",
        "orvo/demo/host/ws1/state",
        "orvo/demo/what/12",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::string why;
        EXPECT_FALSE(parseTopic(text, why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(SharedMessages, PayloadsReadBackAsBuiltAndTextsKeepEveryByte) {
    const std::string everyByte = [] {
        std::string text;
        for (int byte = 1; byte < 256; ++byte) text += static_cast<char>(byte);
        return text + '\0' + "\"'\\";
    }();
    std::string why;
    const std::optional<state_value> crosspoint =
        readCrosspoint(crosspointPayload({{9007199254740991u, 5}, 674, {}}), why);
    ASSERT_TRUE(crosspoint) << why;
    EXPECT_EQ(crosspoint->stamp.epoch, 9007199254740991u);
    EXPECT_EQ(crosspoint->stamp.sequence, 5u);
    EXPECT_EQ(crosspoint->source, 674);
    EXPECT_EQ(crosspointPayload({{7, 5}, 3, {}}), R"({"epoch":7,"seq":5,"src":3})");

    const std::optional<state_value> slot = readSlot(slotPayload({{7, 1}, 0, everyByte}), why);
    ASSERT_TRUE(slot) << why;
    EXPECT_EQ(slot->text, everyByte);
    const std::optional<state_value> name = readName(namePayload({{7, 2}, 0, "CAM é"}), why);
    ASSERT_TRUE(name) << why;
    EXPECT_EQ(name->text, "CAM é");

    device_meta meta;
    meta.stamp = {7, 3};
    meta.owner = "orvo-facility@studio";
    meta.destinations = 4096;
    meta.sources = 4096;
    meta.slots = 2;
    const std::optional<device_meta> metaRead = readMeta(metaPayload(meta), why);
    ASSERT_TRUE(metaRead) << why;
    EXPECT_EQ(metaRead->owner, meta.owner);
    EXPECT_EQ(metaRead->destinations, 4096);
    EXPECT_EQ(metaRead->slots, 2);

    const std::optional<liveness> down = readLiveness(livenessPayload({false, 0}), why);
    ASSERT_TRUE(down) << why;
    EXPECT_FALSE(down->online);
    const std::optional<liveness> up = readLiveness(livenessPayload({true, 7}), why);
    ASSERT_TRUE(up) << why;
    EXPECT_TRUE(up->online);
    EXPECT_EQ(up->epoch, 7u);
    const std::optional<liveness> host = readLiveness(livenessPayload({false, 0, 2}), why);
    ASSERT_TRUE(host) << why;
    EXPECT_EQ(host->workstation, 2);
    EXPECT_EQ(up->workstation, 0);

    facility_command rename;
    rename.kind = facility_command::op::rename;
    rename.database = 1;
    rename.index = 3;
    rename.text = everyByte;
    rename.workstation = 2;
    rename.host = "ws2";
    const std::optional<facility_command> command = readCommand(commandPayload(rename), why);
    ASSERT_TRUE(command) << why;
    EXPECT_EQ(command->kind, facility_command::op::rename);
    EXPECT_EQ(command->database, 1);
    EXPECT_EQ(command->index, 3);
    EXPECT_EQ(command->text, everyByte);
    EXPECT_EQ(command->workstation, 2);
    EXPECT_EQ(command->host, "ws2");

    sync_answer answer;
    answer.device = 12;
    answer.stamp = {7, 40};
    answer.routes = {1, 0, 3};
    answer.slots = {{2, "locked"}, {9, ""}};
    const std::optional<facility_reply> reply = readReply(replyPayload({answer, 12, {}}), why);
    ASSERT_TRUE(reply && reply->sync) << why;
    EXPECT_EQ(reply->sync->routes, answer.routes);
    EXPECT_EQ(reply->sync->slots, answer.slots);
    EXPECT_EQ(reply->sync->stamp.sequence, 40u);
    const std::optional<facility_reply> refusal =
        readReply(replyPayload({std::nullopt, 12, "no slot 0"}), why);
    ASSERT_TRUE(refusal) << why;
    EXPECT_FALSE(refusal->sync);
    EXPECT_EQ(refusal->refused, "no slot 0");
}

TEST(SharedMessages, PayloadsOutOfShapeAreRefusedSayingWhy) {
    struct refused_case {
        const char* payload;
        const char* why;
    };
    const refused_case crosspoints[] = {
        {"", "not JSON: "},
        {"[1]", "not a JSON object"},
        {R"({"epoch":1,"seq":1,"src":1} x)", "not JSON: "},
        {R"({"epoch":1,"seq":1})", "src is no number from 0 to 2147483647"},
        {R"({"epoch":1,"seq":1,"src":-1})", "src is no number from 0 to 2147483647"},
        {R"({"epoch":1,"seq":1,"src":"1"})", "src is no number from 0 to 2147483647"},
        {R"({"epoch":0,"seq":1,"src":1})", "epoch is no number from 1 to 2^53 - 1"},
        {R"({"epoch":9007199254740992,"seq":1,"src":1})", "epoch is no number from 1 to 2^53 - 1"},
        {R"({"epoch":1,"seq":0,"src":1})", "seq is no number from 1 to 2^53 - 1"},
        {R"({"epoch":1,"seq":1,"src":1,"src":2})", "not JSON: "},
        {R"({"a":[[[[[[[[[[1]]]]]]]]]]})", "nested more than 8 deep"},
    };
    for (const refused_case& c : crosspoints) {
        SCOPED_TRACE(c.payload);
        std::string why;
        EXPECT_FALSE(readCrosspoint(c.payload, why));
        EXPECT_EQ(why.substr(0, std::string(c.why).size()), c.why);
    }
    std::string why;
    EXPECT_FALSE(readSlot(R"({"epoch":1,"seq":1,"text":"\u0100"})", why));
    EXPECT_EQ(why, "text holds a character above U+00FF");
    EXPECT_FALSE(readCommand(R"({"op":"take","host":"ws1","ws":1})", why));
    EXPECT_EQ(why, "op is none of route, write, rename and sync");
    EXPECT_FALSE(readCommand(R"({"op":"sync","host":"ws/1","ws":1})", why));
    EXPECT_EQ(why, "host is not 1 to 64 letters, digits, - and _");
    EXPECT_FALSE(readCommand(R"({"op":"route","host":"ws1","ws":1,"src":1,"dest":0})", why));
    EXPECT_EQ(why, "dest is no number from 1 to 2147483647");
    EXPECT_FALSE(
        readReply(R"({"device":1,"epoch":1,"seq":1,"routes":[],"slots":[[2,""],[2,""]]})", why));
    EXPECT_EQ(why, "a slot is not [INDEX, TEXT] in rising index order from 1");
    EXPECT_FALSE(readLiveness(R"({"online":1})", why));
    EXPECT_EQ(why, "online is no true or false");
    EXPECT_FALSE(readLiveness(R"({"online":true,"ws":0})", why));
    EXPECT_EQ(why, "ws is no number from 1 to 2147483647");
    EXPECT_FALSE(readCrosspoint(std::string(kMaxPayloadBytes + 1, ' '), why));
    EXPECT_EQ(why, "more than 4194304 bytes");
}

}  // namespace
