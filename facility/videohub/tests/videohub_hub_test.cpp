#include "facility/videohub/videohub_hub.h"

#include <gtest/gtest.h>

namespace {

videohub_model smallModel(const char* version) {
    videohub_model model;
    model.version = version;
    model.modelName = "Test Hub";
    model.inputs = 3;
    model.outputs = 2;
    return model;
}

TEST(VideohubHub, DumpsAsRealHubsDoLocksBeforeRouting) {
    videohub_hub hub(smallModel("2.8"));
    hub.setRoute(1, 2);
    hub.setLockOwner(0, 1);
    hub.setLockOwner(1, videohub_hub::kElsewhere);
    EXPECT_EQ(hub.dump(1),
              "PROTOCOL PREAMBLE:\nVersion: 2.8\n\n"
              "VIDEOHUB DEVICE:\nDevice present: true\nModel name: Test Hub\n"
              "Friendly name: Videohub\nUnique ID: 7C2E0D000000\nVideo inputs: 3\n"
              "Video processing units: 0\nVideo outputs: 2\nVideo monitoring outputs: 0\n"
              "Serial ports: 0\n\n"
              "INPUT LABELS:\n0 Input 1\n1 Input 2\n2 Input 3\n\n"
              "OUTPUT LABELS:\n0 Output 1\n1 Output 2\n\n"
              "VIDEO OUTPUT LOCKS:\n0 O\n1 L\n\n"
              "VIDEO OUTPUT ROUTING:\n0 0\n1 2\n\n"
              "CONFIGURATION:\nTake Mode: false\n\n"
              "TAKE MODE:\n0 false\n1 false\n\n"
              "END PRELUDE:\n\n");
    // Each connection sees its own locks as O, the others' as L.
    EXPECT_EQ(hub.locksText({0, 1}, 2), "VIDEO OUTPUT LOCKS:\n0 L\n1 L\n\n");
    hub.setPresent(false);
    EXPECT_EQ(hub.dump(1),
              "PROTOCOL PREAMBLE:\nVersion: 2.8\n\nVIDEOHUB DEVICE:\nDevice present: false\n\n");
}

TEST(VideohubHub, OlderVersionsLeaveOutTheirLaterBlocks) {
    videohub_model model = smallModel("2.3");
    model.monitoringOutputs = 1;
    const std::string dump = videohub_hub(model).dump(1);
    EXPECT_EQ(dump.find("Friendly name"), std::string::npos);
    EXPECT_EQ(dump.find("END PRELUDE"), std::string::npos);
    EXPECT_EQ(dump.find("CONFIGURATION"), std::string::npos);
    EXPECT_NE(dump.find("MONITORING OUTPUT LABELS:\n0 Monitor 1\n\n"), std::string::npos);
    EXPECT_NE(dump.find("VIDEO MONITORING OUTPUT ROUTING:\n0 0\n\n"), std::string::npos);
    EXPECT_TRUE(videohub_hub(smallModel("2.7")).dump(1).ends_with("END PRELUDE:\n\n"));
}

struct check_case {
    const char* name;
    videohub_block block;
    bool accepted;
};

TEST(VideohubHub, ChecksEachBlockAClientSends) {
    videohub_hub hub(smallModel("2.8"));
    hub.setLockOwner(1, 2);  // connection 2's
    const check_case cases[] = {
        {"ping", {"PING", {}}, true},
        {"route", {"VIDEO OUTPUT ROUTING", {"0 2"}}, true},
        {"route to another's lock", {"VIDEO OUTPUT ROUTING", {"0 1", "1 1"}}, false},
        {"route past the inputs", {"VIDEO OUTPUT ROUTING", {"0 3"}}, false},
        {"route past the outputs", {"VIDEO OUTPUT ROUTING", {"2 0"}}, false},
        {"route not a number", {"VIDEO OUTPUT ROUTING", {"0 x"}}, false},
        {"lock", {"VIDEO OUTPUT LOCKS", {"0 O"}}, true},
        {"unlock another's", {"VIDEO OUTPUT LOCKS", {"1 U"}}, false},
        {"force another's", {"VIDEO OUTPUT LOCKS", {"1 F"}}, true},
        {"lock of no kind", {"VIDEO OUTPUT LOCKS", {"0 X"}}, false},
        {"label", {"INPUT LABELS", {"2 Cam 3"}}, true},
        {"unknown block", {"FROBNICATE", {"1 2"}}, false},
        {"unknown block asked for", {"FROBNICATE", {}}, false},
        {"block asked for", {"VIDEO OUTPUT ROUTING", {}}, true},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hub.check(c.block, 1, true).accepted, c.accepted);
    }
    EXPECT_TRUE(hub.check({"FROBNICATE", {"1 2"}}, 1, false).accepted);
    EXPECT_EQ(hub.check({"VIDEO OUTPUT LOCKS", {}}, 1, true).asked,
              "VIDEO OUTPUT LOCKS:\n0 U\n1 L\n\n");
    const videohub_request routes = hub.check({"VIDEO OUTPUT ROUTING", {"0 2", "0 1"}}, 2, true);
    EXPECT_EQ(routes.routes, (std::vector<std::pair<int, int>>{{0, 2}, {0, 1}}));
    hub.setPresent(false);
    EXPECT_FALSE(hub.check({"VIDEO OUTPUT ROUTING", {"0 1"}}, 1, true).accepted);
    EXPECT_TRUE(hub.check({"PING", {}}, 1, true).accepted);
}

}  // namespace
