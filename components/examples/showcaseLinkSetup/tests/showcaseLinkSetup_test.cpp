#include "components/examples/showcaseLinkSetup/showcaseLinkSetup.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"
#include "testing/test_system_folder.h"

namespace {

// showcaseLink.ini of the test's configuration directory (QD_ROOT\sys\config).
void writeTable(const test_system_folder& system, std::string_view contents) {
    const std::filesystem::path folder = system.root() / "sys" / "config";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "showcaseLink.ini", std::ios::binary) << contents;
}

struct expected_item {
    int id;
    int destA;
    int destB;
    const char* firstDeviceA;
    const char* secondDeviceA;
    const char* firstDeviceB;
    const char* secondDeviceB;
    const char* twoByOne;
};

void expectItem(const showcaseLinkItem& item, const expected_item& expected) {
    EXPECT_EQ(item.id, expected.id);
    EXPECT_EQ(item.isValid(), expected.id != 0);
    EXPECT_EQ(item.destA, expected.destA);
    EXPECT_EQ(item.destB, expected.destB);
    EXPECT_EQ(item.firstDeviceA.str(), expected.firstDeviceA);
    EXPECT_EQ(item.secondDeviceA.str(), expected.secondDeviceA);
    EXPECT_EQ(item.firstDeviceB.str(), expected.firstDeviceB);
    EXPECT_EQ(item.secondDeviceB.str(), expected.secondDeviceB);
    EXPECT_EQ(item.twoByOne.str(), expected.twoByOne);
}

constexpr expected_item kInvalid = {0, 0, 0, "", "", "", "", ""};

TEST(ShowcaseLinkSetup, ReadsEveryNumberedSectionFirstOneWinning) {
    test_system_folder system;
    writeTable(system,
               "; chains\n"
               "[7]\r\n"
               "DestA=12\r\n"
               "destb=13\r\n"
               "firstDeviceA=rtrA\r\n"
               "secondDeviceA=rtrB\r\n"
               "firstDeviceB=rtrC\r\n"
               "secondDeviceB=rtrD\r\n"
               "twoByOne=rtrE\r\n"
               "[5]\n"
               "DestA=1\n"
               "[notes]\n"
               "DestA=99\n"
               "[05]\n"
               "DestA=2\n"
               "firstDeviceA=late\n"
               "[3]\n"
               "DestB=x4\n"
               "twoByOne=\n"
               "[0]\n"
               "DestA=50\n"
               "[7]\n"
               "DestA=70\n");
    debug_capture debug;
    const showcaseLinkSetup table;

    EXPECT_EQ(debug.lines(), (std::vector<std::string>{"7", "5", "notes", "05", "3", "0", "7",
                                                       "Can't add item - already exists: 5\n"
                                                       "Can't add item - already exists: 7\n"}));
    const expected_item cases[] = {
        {7, 12, 13, "rtrA", "rtrB", "rtrC", "rtrD", "rtrE"},
        {5, 1, 0, "", "", "", "", ""},  // [05] came later and is dropped
        {3, 0, 0, "", "", "", "", ""},  // missing keys and a value that is no number read as 0
    };
    for (const expected_item& expected : cases) {
        SCOPED_TRACE(expected.id);
        expectItem(table.getChainById(expected.id), expected);
    }
    for (const int absent : {0, 1, 4, 99}) {
        SCOPED_TRACE(absent);
        expectItem(table.getChainById(absent), kInvalid);
    }
}

TEST(ShowcaseLinkSetup, MissingOrEmptyFileGivesAnEmptyTable) {
    const char* const files[] = {nullptr, "", "DestA=1\n[no close\nDestA=2\n"};
    for (const char* contents : files) {
        SCOPED_TRACE(contents == nullptr ? "<missing>" : contents);
        test_system_folder system;
        if (contents != nullptr) writeTable(system, contents);
        debug_capture debug;
        const showcaseLinkSetup table;
        EXPECT_TRUE(debug.lines().empty());
        expectItem(table.getChainById(1), kInvalid);
    }
}

TEST(ShowcaseLinkSetup, TheProcessHasOneObjectFromItsLoad) {
    // The test program links the library, so it was loaded once before main.
    EXPECT_EQ(showcaseLinkSetup::g_refCount, 1u);
    debug_capture debug;
    showcaseLinkSetup* object = showcaseLinkSetup::getObject();
    EXPECT_NE(object, nullptr);
    EXPECT_EQ(object, showcaseLinkSetup::g_showcaseLinkSetupObj);
    EXPECT_EQ(debug.lines(), std::vector<std::string>{"showcaseLinkSetup::getObject"});
}

}  // namespace
