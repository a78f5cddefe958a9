#include "components/examples/defect_rig/defect_rig.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/component_test.h"

namespace {

class DefectRig : public component_test {
protected:
    DefectRig() : component_test(ORVO_DEFECT_RIG) {}
};

TEST_F(DefectRig, TextsFromTheLimitOnAreRefusedOneLineEach) {
    load();
    EXPECT_EQ(sent(), texts{"PS '1' 'defect_rig.orvo_ui'"});
    std::vector<std::string> refused;
    for (const std::string& line : debugLines()) {
        if (line.find("string exceeds") != std::string::npos) refused.push_back(line);
    }
    std::vector<std::string> expected;
    for (int length = 256; length <= 260; ++length) {
        expected.push_back(
            "qdInfodriver: Note: string exceeds maximum: " + std::string(length, 'x') + "\n");
    }
    EXPECT_EQ(refused, expected);
}

TEST_F(DefectRig, ParametersAndButtons) {
    const std::pair<const char*, const char*> cases[] = {
        {"instance=a", "<null>"},      {"instance=a", "<null>"},
        {"myParam=red", "<null>"},     {"return=myParam", "myParam=red"},
        {"return=all", "myParam=red"}, {"return=instance", "<null>"},
        {"_events", "notify=*"},       {"_commands", "myParam=[value]"},
        {"anything", "<null>"},
    };
    load();
    forgetSent();
    for (const auto& [text, answer] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parent(text), answer);
    }
    press("1", "3");
    press("1", "0");
    press("2", "1");
    EXPECT_EQ(sent(), texts{"TP 'text=you pressed|control 3' '1' '4'"});
}

}  // namespace
