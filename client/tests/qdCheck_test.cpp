#include "client/qdCheck.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"

namespace {

// The limits are the server's to set; the tests set them as qdClient does when it attaches.
class limited_check final : public qdCheck {
public:
    limited_check() : qdCheck("qdClient") {}
    void setLimits(unsigned devices, unsigned slots, unsigned stringLength) {
        m_maxDevices = devices;
        m_maxSlots = slots;
        m_maxStringLength = stringLength;
    }
};

struct check_case {
    const char* name;
    std::function<bool(const qdCheck&)> check;
    std::vector<std::string> lines;  // empty: the value is good
};

TEST(QdCheck, EveryCheckWritesItsLineOnlyWhenBad) {
    limited_check limits;
    limits.setLimits(100, 50, 256);
    const std::string longest(255, 'x');
    const check_case cases[] = {
        {"device 1", [](const qdCheck& c) { return c.checkDevice(1); }, {}},
        {"device 0",
         [](const qdCheck& c) { return c.checkDevice(0); },
         {"qdClient: Device Number of out range (less than 1)\n"}},
        {"device 101",
         [](const qdCheck& c) { return c.checkDevice(101); },
         {"qdClient: Device Number of out range (> MAX_DEVICES)\n"}},
        {"device -1",
         [](const qdCheck& c) { return c.checkDevice(static_cast<unsigned>(-1)); },
         {"qdClient: Device Number of out range (> MAX_DEVICES)\n"}},
        {"index 50", [](const qdCheck& c) { return c.checkIndex(50); }, {}},
        {"index 0",
         [](const qdCheck& c) { return c.checkIndex(0); },
         {"qdClient: Index Number of out range (less than 1)\n"}},
        {"index 51",
         [](const qdCheck& c) { return c.checkIndex(51); },
         {"qdClient: Index Number of out range (> MAX_SLOTS)\n"}},
        {"255 characters", [&](const qdCheck& c) { return c.checkString(longest); }, {}},
        {"256 characters",
         [&](const qdCheck& c) { return c.checkString(longest + "y"); },
         {"qdClient: Note: string exceeds maximum: " + longest + "y\n"}},
        {"workstation 65535", [](const qdCheck& c) { return c.checkWorkstation(65535); }, {}},
        {"workstation 65536",
         [](const qdCheck& c) { return c.checkWorkstation(65536); },
         {"qdClient: Workstation number invalid (> MAX_WORKSTATIONS): 65536\n"}},
        {"workstation 0",
         [](const qdCheck& c) { return c.checkWorkstation(0); },
         {"qdClient: Workstation number invalid (< 1): 0\n"}},
        {"database 9 of 10", [](const qdCheck& c) { return c.checkDatabase(9, 10); }, {}},
        {"database 10 of 10",
         [](const qdCheck& c) { return c.checkDatabase(10, 10); },
         {"qdClient: Invalid database (10>=10)\n"}},
        {"database -1",
         [](const qdCheck& c) { return c.checkDatabase(~0u, 10); },
         {"qdClient: Invalid database (-1>=10)\n"}},
        {"range 3-3", [](const qdCheck& c) { return c.checkRange(3, 3); }, {}},
        {"range 10-9",
         [](const qdCheck& c) { return c.checkRange(10, 9); },
         {"qdClient: Invalid range (start>end)\n"}},
        {"range 0-0 reports both ends",
         [](const qdCheck& c) { return c.checkRange(0, 0); },
         {"qdClient: Index Number of out range (less than 1)\n",
          "qdClient: Index Number of out range (less than 1)\n"}},
        {"range 0-60",
         [](const qdCheck& c) { return c.checkRange(0, 60); },
         {"qdClient: Index Number of out range (less than 1)\n",
          "qdClient: Index Number of out range (> MAX_SLOTS)\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        debug_capture capture;
        EXPECT_EQ(c.check(limits), !c.lines.empty());
        EXPECT_EQ(capture.lines(), c.lines);
    }
}

TEST(QdCheck, LongLimitLineCarriesTheWholeText) {
    limited_check limits;
    limits.setLimits(100, 50, 1000);
    const std::string text(1200, 'q');
    debug_capture capture;
    EXPECT_TRUE(limits.checkString(text));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "qdClient: Note: string exceeds maximum: " + text + "\n");
}

TEST(QdCheck, DefaultLimits) {
    const qdCheck check("qdInfodriver");
    EXPECT_EQ(check.maxDevices(), 0x7FFFFFFFu);
    EXPECT_EQ(check.maxSlots(), 0x7FFFFFFFu);
    EXPECT_EQ(check.checkDatabaseCount(), 10);
    EXPECT_EQ(check.maxStringLength(), 256u);
    debug_capture capture;
    EXPECT_TRUE(check.checkDevice(0x80000000u));
    EXPECT_EQ(capture.lines(), std::vector<std::string>{
                                   "qdInfodriver: Device Number of out range (> MAX_DEVICES)\n"});
}

}  // namespace
