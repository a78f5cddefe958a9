#include "platform/win32/replace_file.h"

#include <sys/stat.h>  // for stat
#include <unistd.h>    // for getpid

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/test_folder.h"

namespace {

TEST(ReplaceFile, ReplacesTheFileWholeAndLeavesNoTemporary) {
    const test_folder folder;
    const std::filesystem::path file = folder.write("state", "old and longer");
    ASSERT_TRUE(replaceFile(file, "new", 0600));
    EXPECT_EQ(folder.read("state"), "new");
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);

    EXPECT_FALSE(replaceFile(folder.path() / "missing" / "state", "x"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

// Only "<name>.<pid>.<n>.tmp" of a process that is gone, or of this one, is a stray temporary.
TEST(ReplaceFile, RemovesOnlyTheStrayTemporariesOfItsFile) {
    const test_folder folder;
    const std::string own = "state." + std::to_string(::getpid()) + ".3.tmp";
    for (const char* name :
         {"state.999999999.0.tmp", "state.1.0.tmp", "state.tmp", "state.x.0.tmp",
          "state.999999999..tmp", "states.999999999.0.tmp", "state.999999999.0.tmpx"}) {
        folder.write(name, "");
    }
    folder.write(own, "");
    EXPECT_EQ(removeStrayTemporaries(folder.path() / "state"), 2);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "state.999999999.0.tmp"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / own));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              6);
}

}  // namespace
