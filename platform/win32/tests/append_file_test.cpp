#include "platform/win32/append_file.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/scoped_env.h"
#include "testing/test_folder.h"

namespace {

TEST(AppendFile, CreatesTheFoldersOfAMissingFileOnAMappedDrive) {
    test_folder folder;
    scoped_env drives("ORVO_DRIVES", folder.path().string());
    append_file file;
    ASSERT_TRUE(file.open("c:\\logs\\day\\a.log"));
    EXPECT_TRUE(file.write("one"));
    file.close();
    EXPECT_EQ(folder.read("c/logs/day/a.log"), "one");
}

TEST(AppendFile, AppendsToAnExistingFileAndReopensInPlace) {
    test_folder folder;
    folder.write("logs/a.log", "old\n");
    const std::string path = (folder.path() / "logs/a.log").string();
    append_file file;
    ASSERT_TRUE(file.open(path));
    EXPECT_TRUE(file.write("new\n"));
    ASSERT_TRUE(file.open(path));  // closes the first handle
    EXPECT_TRUE(file.write("again\n"));
    append_file moved(std::move(file));
    EXPECT_FALSE(file.isOpen());
    EXPECT_TRUE(moved.write("moved\n"));
    EXPECT_EQ(folder.read("logs/a.log"), "old\nnew\nagain\nmoved\n");
}

TEST(AppendFile, FailuresAreReported) {
    test_folder folder;
    folder.write("plain", "x");
    append_file file;
    EXPECT_FALSE(file.write("nothing open"));
    // A folder on the path is a file: nothing can be created below it.
    EXPECT_FALSE(file.open((folder.path() / "plain/a.log").string()));
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(file.open(""));
    // A full disk: the open works, the write does not.
    ASSERT_TRUE(file.open("/dev/full"));
    EXPECT_FALSE(file.write("lost"));
}

}  // namespace
