#include "framework/disklog/orvo_disklog.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"
#include "platform/win32/system_time.h"
#include "testing/scoped_env.h"
#include "testing/test_folder.h"

namespace {

using lines = std::vector<std::string>;

int64_t utc(int year, int month, int day, int hour, int minute, int second = 0, int ms = 0) {
    SYSTEMTIME time{};
    time.wYear = static_cast<uint16_t>(year);
    time.wMonth = static_cast<uint16_t>(month);
    time.wDay = static_cast<uint16_t>(day);
    time.wHour = static_cast<uint16_t>(hour);
    time.wMinute = static_cast<uint16_t>(minute);
    time.wSecond = static_cast<uint16_t>(second);
    time.wMilliseconds = static_cast<uint16_t>(ms);
    int64_t fileTime = 0;
    EXPECT_TRUE(SystemTimeToFileTime(&time, &fileTime));
    return fileTime;
}

// A drive folder of the test's own, with no system named, so logs go below c:\orvologs.
class OrvoDisklog : public ::testing::Test {
protected:
    test_folder folder;
    scoped_env drives{"ORVO_DRIVES", folder.path().string()};
    scoped_env root{"QD_ROOT", nullptr};
    scoped_env system{"QD_SYSTEM", nullptr};
    // Local time is an hour ahead of UTC, so local and UTC dates differ around midnight.
    scoped_system_time clock{utc(2024, 3, 9, 13, 4, 5, 67), 60};
    debug_capture debug;

    std::string drive(const std::string& relative) const { return folder.read(relative); }
};

TEST_F(OrvoDisklog, SingleFileUnderTheDefaultFolderWithItsFoldersCreated) {
    {
        orvo_disklog log("trialRunner", orvo_disklog::kModeSingle);
        EXPECT_EQ(log.path(), "c:\\orvologs\\trialRunner\\trialRunner.log");
        log.write("a", "b", nullptr, "c");
        log.write(nullptr, "only extra");
        log.write("", nullptr, nullptr, nullptr, nullptr, "e5");
    }
    {
        orvo_disklog again("trialRunner", orvo_disklog::kModeSingle);
        again.write("appended");
    }
    EXPECT_EQ(drive("c/orvologs/trialRunner/trialRunner.log"),
              "09/03/2024 14:04:05.067 a, b, c\r\n"
              "09/03/2024 14:04:05.067 , only extra\r\n"
              "09/03/2024 14:04:05.067 , e5\r\n"
              "09/03/2024 14:04:05.067 appended\r\n");
    EXPECT_EQ(debug.lines(), lines{});
}

TEST_F(OrvoDisklog, FolderOfTheSystemWhenBothVariablesAreSet) {
    const std::string qdRoot = (folder.path() / "qd").string();
    scoped_env setRoot("QD_ROOT", qdRoot);
    scoped_env setSystem("QD_SYSTEM", "sys");
    orvo_disklog log("runs", orvo_disklog::kModeSingle);
    EXPECT_EQ(log.path(), qdRoot + "\\sys\\logs\\runs\\runs.log");
    log.write("x");
    EXPECT_EQ(drive("qd/sys/logs/runs/runs.log"), "09/03/2024 14:04:05.067 x\r\n");

    // Only one of them set: the default folder.
    scoped_env noSystem("QD_SYSTEM", nullptr);
    log.open("runs", orvo_disklog::kModeSingle);
    EXPECT_EQ(log.path(), "c:\\orvologs\\runs\\runs.log");
}

TEST_F(OrvoDisklog, DailyLogStartsTheNewLocalDaysFile) {
    clock.set(utc(2024, 3, 9, 22, 59, 59, 900));  // 23:59:59.900 local
    orvo_disklog log("day", orvo_disklog::kModeDaily);
    EXPECT_EQ(log.path(), "c:\\orvologs\\day\\20240309.log");
    log.write("before");
    clock.advanceMs(200);
    log.write("after");
    EXPECT_EQ(log.path(), "c:\\orvologs\\day\\20240310.log");
    EXPECT_EQ(drive("c/orvologs/day/20240309.log"), "09/03/2024 23:59:59.900 before\r\n");
    EXPECT_EQ(drive("c/orvologs/day/20240310.log"), "10/03/2024 00:00:00.100 after\r\n");
}

TEST_F(OrvoDisklog, HourlyLogFollowsTheHourOnlyAndNotTheDate) {
    clock.set(utc(2024, 3, 9, 8, 59, 0));
    orvo_disklog log("hour", orvo_disklog::kModeHourly);
    EXPECT_EQ(log.path(), "c:\\orvologs\\hour\\20240309-09.log");
    log.write("one");
    clock.set(utc(2024, 3, 9, 9, 0, 0));
    log.write("two");
    EXPECT_EQ(log.path(), "c:\\orvologs\\hour\\20240309-10.log");
    // The same hour a day later: the file of that hour is kept.
    clock.set(utc(2024, 3, 10, 9, 30, 0));
    log.write("three");
    EXPECT_EQ(log.path(), "c:\\orvologs\\hour\\20240309-10.log");
    EXPECT_EQ(drive("c/orvologs/hour/20240309-09.log"), "09/03/2024 09:59:00.000 one\r\n");
    EXPECT_EQ(drive("c/orvologs/hour/20240309-10.log"),
              "09/03/2024 10:00:00.000 two\r\n10/03/2024 10:30:00.000 three\r\n");
}

TEST_F(OrvoDisklog, LogThatCannotBeOpenedSaysSoOnceAndDropsItsLines) {
    folder.write("c/orvologs", "a file where the folder should be");
    orvo_disklog log("trialRunner", orvo_disklog::kModeSingle);
    log.write("lost");
    log.write("lost too");
    EXPECT_FALSE(log.isOpen());
    EXPECT_EQ(
        debug.lines(),
        lines{"orvo_disklog: Can't open log file: c:\\orvologs\\trialRunner\\trialRunner.log\n"});

    // Once the folder can be made, a reopen succeeds.
    std::filesystem::remove(folder.path() / "c/orvologs");
    log.open("trialRunner", orvo_disklog::kModeSingle);
    log.write("kept");
    EXPECT_EQ(drive("c/orvologs/trialRunner/trialRunner.log"), "09/03/2024 14:04:05.067 kept\r\n");
}

TEST_F(OrvoDisklog, LogThatCannotBeWrittenSaysSoOnce) {
    std::filesystem::create_directories(folder.path() / "c/orvologs/full");
    std::filesystem::create_symlink("/dev/full", folder.path() / "c/orvologs/full/full.log");
    orvo_disklog log("full", orvo_disklog::kModeSingle);
    ASSERT_TRUE(log.isOpen());
    log.write("a", "b");
    log.write("c");
    EXPECT_EQ(debug.lines(),
              lines{"orvo_disklog: Can't write log file: c:\\orvologs\\full\\full.log\n"});
}

TEST_F(OrvoDisklog, NoLocalTimeOpensNothing) {
    clock.failLocalTime(true);
    orvo_disklog log("trialRunner", orvo_disklog::kModeSingle);
    EXPECT_FALSE(log.isOpen());
    EXPECT_EQ(debug.lines(), lines{"localtime has failed\n"});
    clock.failLocalTime(false);
    orvo_disklog otherMode("trialRunner", 4);
    otherMode.write("nowhere");
    EXPECT_FALSE(otherMode.isOpen());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "c"));
}

}  // namespace
