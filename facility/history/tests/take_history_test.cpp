#include "facility/history/take_history.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "facility/devices/facility.h"
#include "facility/history/take_recorder.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/system_time.h"
#include "testing/test_folder.h"

namespace {

// 1 January 2025, 12:00 UTC, as a file time.
constexpr std::int64_t kNoon = 133802064000000000;
constexpr std::int64_t kDayMs = 86400000;

// A system folder with a router on device 12 (16 sources, 4 destinations), and its history.
class TakeHistory : public ::testing::Test {
protected:
    TakeHistory() {
        folder.write("config/system/instances.xml",
                     "<instances><instance id=\"rtr\" type=\"router\" device=\"12\"/></instances>");
        folder.write("config/system/dev_012.ini",
                     "[Database]\nDatabaseSize_0=16\nDatabaseSize_1=4\n");
    }

    std::filesystem::path file() const { return takeHistoryFile(folder.path()); }
    std::unique_ptr<take_history> record(history_bound bound = {}) const {
        result<std::unique_ptr<take_history>> opened = take_history::openToRecord(file(), bound);
        EXPECT_TRUE(opened.ok()) << opened.error();
        return opened.ok() ? std::move(opened).value() : nullptr;
    }
    std::unique_ptr<facility> devices() const {
        return std::make_unique<facility>((folder.path() / "config" / "system").string());
    }
    // "id:destination:before>after:confirmed" of each take, newest first.
    static std::vector<std::string> summary(const std::vector<take_record>& takes) {
        std::vector<std::string> lines;
        for (const take_record& take : takes) {
            lines.push_back(std::to_string(take.id) + ":" + std::to_string(take.destination) + ":" +
                            std::to_string(take.sourceBefore) + ">" +
                            std::to_string(take.sourceAfter) + (take.confirmed ? ":yes" : ":no"));
        }
        return lines;
    }
    static void sql(const std::filesystem::path& path, const char* text) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, text, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    test_folder folder;
    scoped_system_time clock{kNoon};
};

TEST_F(TakeHistory, TakesSurviveARestartNewestFirst) {
    {
        const std::unique_ptr<facility> routers = devices();
        const std::unique_ptr<take_history> history = record();
        take_recorder recorder(*routers, *history);
        std::vector<std::int64_t> changed;
        recorder.onChange([&](const take_record& take) { changed.push_back(take.id); });
        ASSERT_TRUE(routers->take({3, "routing"}, 12, 5, 2));
        clock.advanceMs(1500);
        ASSERT_TRUE(routers->take({3, "routing"}, 12, 7, 2));
        // Made at the router itself, or asked beyond the router: no take.
        ASSERT_TRUE(routers->route(12, 9, 1));
        EXPECT_FALSE(routers->take({3, "routing"}, 12, 99, 2));
        EXPECT_EQ(changed, (std::vector<std::int64_t>{1, 2}));
    }
    const result<std::unique_ptr<take_history>> reread = take_history::openToRead(file());
    ASSERT_TRUE(reread.ok()) << reread.error();
    const std::vector<take_record> takes = reread.value()->records({});
    EXPECT_EQ(summary(takes), (std::vector<std::string>{"2:2:5>7:yes", "1:2:0>5:yes"}));
    ASSERT_EQ(takes.size(), 2u);
    EXPECT_EQ(takes[0].workstation, 3);
    EXPECT_EQ(takes[0].panel, "routing");
    EXPECT_EQ(takes[0].device, 12);
    EXPECT_EQ(takes[1].timeMs, 1735732800000);
    EXPECT_EQ(takes[0].timeMs, 1735732801500);
    // A query names the destination, a limit and the takes after one already shown.
    take_query query;
    query.destination = 2;
    query.afterId = 1;
    EXPECT_EQ(summary(reread.value()->records(query)), (std::vector<std::string>{"2:2:5>7:yes"}));
    query.destination = 3;
    EXPECT_TRUE(reread.value()->records(query).empty());
}

TEST_F(TakeHistory, BoundByCountAndAgeHolds) {
    history_bound bound;
    bound.maxRecords = 3;
    bound.maxAgeDays = 2;
    {
        const std::unique_ptr<take_history> history = record(bound);
        for (int source = 1; source <= 5; ++source) {
            ASSERT_TRUE(history->append({0, 0, 1, "p", 12, 1, source - 1, source, true}));
        }
        EXPECT_EQ(summary(history->records({})),
                  (std::vector<std::string>{"5:1:4>5:yes", "4:1:3>4:yes", "3:1:2>3:yes"}));
        // Three days on, one take: the older ones are past the age bound.
        clock.advanceMs(3 * kDayMs);
        ASSERT_TRUE(history->append({0, 0, 1, "p", 12, 2, 0, 9, true}));
        EXPECT_EQ(summary(history->records({})), (std::vector<std::string>{"6:2:0>9:yes"}));
    }
    // A bound that is off keeps everything; one made smaller holds from the next start.
    {
        const std::unique_ptr<take_history> history = record({0, 0});
        for (int n = 0; n < 4; ++n) ASSERT_TRUE(history->append({0, 0, 1, "p", 12, 3, 0, 1, true}));
        EXPECT_EQ(history->records({}).size(), 5u);
    }
    EXPECT_EQ(summary(record({1, 0})->records({})), (std::vector<std::string>{"10:3:0>1:yes"}));
}

TEST_F(TakeHistory, LinkedDeviceTakeWaitsForTheOwnersReport) {
    class quiet_link final : public device_link {
    public:
        void route(int, int, int, const route_origin& origin) override {
            panels.push_back(origin.panel);
        }
        void changeSlot(int, int, const std::string&) override {}
        void rename(int, int, int, const std::string&) override {}
        std::vector<std::string> panels;
    } link;
    const std::unique_ptr<facility> routers = devices();
    const std::unique_ptr<take_history> history = record();
    take_recorder recorder(*routers, *history);
    ASSERT_TRUE(routers->setLink(12, &link));
    ASSERT_TRUE(routers->take({1, "xy"}, 12, 4, 1));
    EXPECT_EQ(link.panels, (std::vector<std::string>{"xy"}));
    EXPECT_EQ(summary(history->records({})), (std::vector<std::string>{"1:1:0>4:no"}));
    // Another source reported (someone else's take won), or another destination: still waiting.
    ASSERT_TRUE(routers->reportRoute(12, 1, 6));
    ASSERT_TRUE(routers->reportRoute(12, 2, 4));
    EXPECT_EQ(summary(history->records({})), (std::vector<std::string>{"1:1:0>4:no"}));
    ASSERT_TRUE(routers->reportRoute(12, 1, 4));
    EXPECT_EQ(summary(history->records({})), (std::vector<std::string>{"1:1:0>4:yes"}));
    ASSERT_TRUE(routers->setLink(12, nullptr));
}

TEST_F(TakeHistory, SpoiltFileIsMovedAsideWhenRecordingAndRefusedWhenReading) {
    struct spoilt_case {
        const char* name;
        std::string contents;  // empty: a database with a takes table of another shape
    };
    const std::vector<spoilt_case> cases = {
        {"not a database", "this is no database at all, just text that fills a page......."},
        {"a damaged header", std::string("SQLite format 3\0", 16) + std::string(4080, '\x7f')},
        {"a table of another shape", ""},
    };
    for (const spoilt_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.path() / "data");
        if (c.contents.empty()) {
            std::filesystem::create_directories(file().parent_path());
            sql(file(), "CREATE TABLE takes (who TEXT);");
        } else {
            folder.write("data/take_history.sqlite", c.contents);
        }
        const result<std::unique_ptr<take_history>> read = take_history::openToRead(file());
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(
            read.error().rfind("the take history " + file().string() + " cannot be read: ", 0), 0u)
            << read.error();
        debug_capture debug;
        const std::unique_ptr<take_history> history = record();
        ASSERT_NE(history, nullptr);
        const std::string aside = file().string() + ".corrupt-1";
        EXPECT_TRUE(std::filesystem::exists(aside));
        EXPECT_EQ(history->movedAside().rfind(
                      "the take history " + file().string() + " could not be read (", 0),
                  0u)
            << history->movedAside();
        EXPECT_TRUE(
            history->movedAside().ends_with("): moved aside to " + aside + "; a new one is begun"));
        ASSERT_EQ(debug.lines().size(), 1u);
        EXPECT_EQ(debug.lines()[0], "take_history: " + history->movedAside());
        EXPECT_TRUE(history->append({0, 0, 1, "p", 12, 1, 0, 2, true}));
        EXPECT_EQ(history->records({}).size(), 1u);
    }
    // A second spoilt file does not take the place of the first one moved aside.
    folder.write("data/take_history.sqlite", "spoilt again");
    EXPECT_NE(record(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(file().string() + ".corrupt-2"));
}

TEST_F(TakeHistory, RowsThatHoldNoTakeAreLeftOut) {
    record()->append({0, 0, 1, "routing", 12, 1, 0, 2, true});
    sql(file(),
        "INSERT INTO takes VALUES (2, 0, 70000, 'p', 12, 1, 0, 1, 1);"   // workstation
        "INSERT INTO takes VALUES (3, 0, 1, X'00', 12, 1, 0, 1, 1);"     // panel a blob
        "INSERT INTO takes VALUES (4, 0, 1, 'p', 12, 0, 0, 1, 1);"       // destination 0
        "INSERT INTO takes VALUES (5, 0, 1, 'p', 12, 1, -1, 1, 1);"      // source before
        "INSERT INTO takes VALUES (6, 0, 1, 'p', 12, 1, 0, 1, 2);"       // confirmed 2
        "INSERT INTO takes VALUES (7, 'noon', 1, 'p', 12, 1, 0, 1, 1);"  // time a text
        "INSERT INTO takes VALUES (8, -5, 1, 'p', 12, 1, 0, 1, 1);"      // time before 1970
        "INSERT INTO takes VALUES (9, 0, 1, 'a' || X'00' || 'b', 12, 1, 0, 1, 0);"  // NUL
        "INSERT INTO takes VALUES (10, 0, 1, 'ok', 12, 1, 0, 1, 0);");
    const result<std::unique_ptr<take_history>> reread = take_history::openToRead(file());
    ASSERT_TRUE(reread.ok()) << reread.error();
    debug_capture debug;
    EXPECT_EQ(summary(reread.value()->records({})),
              (std::vector<std::string>{"10:1:0>1:no", "1:1:0>2:yes"}));
    EXPECT_EQ(debug.lines(),
              (std::vector<std::string>{"take_history: 8 rows of " + file().string() +
                                        " hold no take; left out"}));
}

TEST_F(TakeHistory, BoundComesFromTheSystemIni) {
    struct bound_case {
        const char* ini;
        int maxRecords;
        int maxAgeDays;
        std::size_t debugLines;
    };
    const std::vector<bound_case> cases = {
        {nullptr, 10000, 90, 0},
        {"[History]\nMaxRecords=500\nMaxAgeDays=0\n", 500, 0, 0},
        {"[Network]\nWorkstation=1\n[History]\nMaxAgeDays=7\n", 10000, 7, 0},
        {"[History]\nMaxRecords=-3\nMaxAgeDays=lots\n", 10000, 90, 2},
    };
    for (const bound_case& c : cases) {
        SCOPED_TRACE(c.ini == nullptr ? "no file" : c.ini);
        std::filesystem::remove_all(folder.path() / "config" / "config");
        if (c.ini != nullptr) folder.write("config/config/system/orvo_system.ini", c.ini);
        debug_capture debug;
        const history_bound bound = readHistoryBound(folder.path());
        EXPECT_EQ(bound.maxRecords, c.maxRecords);
        EXPECT_EQ(bound.maxAgeDays, c.maxAgeDays);
        EXPECT_EQ(debug.lines().size(), c.debugLines);
    }
}

TEST_F(TakeHistory, NoFolderForTheFileFailsSayingWhy) {
    folder.write("data", "a file where the folder should be");
    const result<std::unique_ptr<take_history>> opened = take_history::openToRecord(file(), {});
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().rfind("cannot make the folder " + file().parent_path().string(), 0),
              0u)
        << opened.error();
    EXPECT_EQ(take_history::openToRead(file()).error(), "no take history at " + file().string());
}

}  // namespace
