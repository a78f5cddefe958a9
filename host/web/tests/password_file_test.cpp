#include "host/web/password_file.h"

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "testing/test_folder.h"

namespace {

TEST(PasswordFile, ReadsTheFirstLineOfAFileOnlyItsOwnerCanRead) {
    EXPECT_EQ(passwordFromText("open sesame\r\nsecond line"), "open sesame");
    EXPECT_EQ(passwordFromText("no line end"), "no line end");
    EXPECT_EQ(passwordFromText("\nsecond"), "");

    test_folder folder;
    const std::string path = (folder.path() / "password").string();
    folder.write("password", " spaced  pass \n");
    chmod(path.c_str(), 0600);
    const result<std::string> password = readPasswordFile(path);
    ASSERT_TRUE(password.ok()) << password.error();
    EXPECT_EQ(password.value(), " spaced  pass ");
}

TEST(PasswordFile, RefusesAFileOpenToOthersAndSaysWhatToDo) {
    test_folder folder;
    const std::string path = (folder.path() / "password").string();
    folder.write("password", "s3cret\n");
    folder.write("empty", "\n");
    chmod((folder.path() / "empty").c_str(), 0600);
    folder.write("large", std::string(kMaxPasswordFileBytes + 1, 'x'));
    chmod((folder.path() / "large").c_str(), 0600);
    struct refusal {
        std::string path;
        mode_t mode;
        std::string error;
    };
    const refusal kRefusals[] = {
        {path, 0640,
         "the password file " + path +
             " is open to others (mode 0640): make it readable by its owner only (chmod 600 " +
             path + ")"},
        {path, 0604,
         "the password file " + path +
             " is open to others (mode 0604): make it readable by its owner only (chmod 600 " +
             path + ")"},
        {path, 0620,
         "the password file " + path +
             " is open to others (mode 0620): make it readable by its owner only (chmod 600 " +
             path + ")"},
        {(folder.path() / "empty").string(), 0600,
         "the password file " + (folder.path() / "empty").string() +
             " holds no password on its first line"},
        {(folder.path() / "large").string(), 0600,
         "the password file " + (folder.path() / "large").string() + " is over 4096 bytes: it " +
             "holds the password on its first line"},
        {folder.path().string(), 0700,
         "the password file " + folder.path().string() + " is not a regular file"},
        {(folder.path() / "missing").string(), 0600,
         "cannot read the password file " + (folder.path() / "missing").string() +
             ": No such file or directory"},
    };
    for (const refusal& r : kRefusals) {
        SCOPED_TRACE(r.error);
        chmod(r.path.c_str(), r.mode);
        const result<std::string> password = readPasswordFile(r.path);
        EXPECT_FALSE(password.ok());
        EXPECT_EQ(password.error(), r.error);
        EXPECT_EQ(password.error().find("s3cret"), std::string::npos);
    }
}

}  // namespace
