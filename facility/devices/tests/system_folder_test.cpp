#include "facility/devices/system_folder.h"

#include <gtest/gtest.h>

#include "testing/test_folder.h"

namespace {

TEST(SystemFolder, TheSystemIsTheOnlyFolderInTheConfigFolderThatHoldsAFacility) {
    const test_folder folder;
    result<std::string> system = onlySystemIn(folder.path());
    EXPECT_FALSE(system.ok());
    EXPECT_EQ(system.error(), "no facility in " + folder.path().string() +
                                  ": no folder in it holds SYSTEM/config/system/instances.xml");
    folder.write("demo/config/system/instances.xml", "<instances/>");
    folder.write("readme.txt", "not a system");
    folder.write("other/x", "");
    system = onlySystemIn(folder.path());
    ASSERT_TRUE(system.ok()) << system.error();
    EXPECT_EQ(system.value(), "demo");
    folder.write("other/config/system/instances.xml", "<instances/>");
    system = onlySystemIn(folder.path());
    EXPECT_FALSE(system.ok());
    EXPECT_EQ(system.error(),
              folder.path().string() + " holds 2 systems (demo, other); name one with --system");
}

}  // namespace
