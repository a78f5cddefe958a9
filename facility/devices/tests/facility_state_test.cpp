#include "facility/devices/facility_state.h"

#include <unistd.h>  // for getpid

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "facility/devices/facility_state_file.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/tick_count.h"
#include "testing/test_folder.h"

namespace {

// A system folder: a router on device 12 (16 sources, 4 destinations) and its lock infodriver on
// device 13, whose slots are the destinations' locks.
class FacilityState : public ::testing::Test {
protected:
    FacilityState() {
        folder.write("config/system/instances.xml",
                     "<instances>\n"
                     "  <instance id=\"rtr\" type=\"router\" device=\"12\" offset=\"0\"/>\n"
                     "  <instance id=\"rtr_lock\" type=\"infodriver\" device=\"13\"/>\n"
                     "</instances>\n");
        folder.write("config/system/dev_012.ini",
                     "[Database]\nDatabaseSize_0=16\nDatabaseSize_1=4\n");
        folder.write("config/system/dev_013.ini", "[Database]\n");
    }

    std::unique_ptr<facility> freshDevices() const {
        return std::make_unique<facility>((folder.path() / "config" / "system").string());
    }
    std::string stateFile() const { return folder.read("data/facility_state"); }

    test_folder folder;
    scoped_tick_count clock{1000};
};

// Every byte a text can hold: quotes, backslashes, line ends, control bytes, DEL and UTF-8.
const std::string kAwkwardText = std::string("it's \"a\" \\x41\r\n\x01\x7f caf\xc3\xa9 ") + '\0';

TEST_F(FacilityState, RoutesSlotsAndLocksSurviveARestart) {
    {
        const std::unique_ptr<facility> devices = freshDevices();
        facility_state_file state(*devices, folder.path());
        state.read();  // no file yet: nothing changes
        ASSERT_TRUE(devices->route(12, 3, 2));
        ASSERT_TRUE(devices->route(12, 8, 4));
        ASSERT_TRUE(devices->writeSlot(13, 2, "1"));  // destination 2 locked
        ASSERT_TRUE(devices->writeSlot(12, 5, kAwkwardText));
        ASSERT_TRUE(devices->writeSlot(13, 65536, "last"));
        ASSERT_TRUE(devices->writeSlot(13, 9, ""));  // emptied: nothing to keep
        state.tick();
    }
    EXPECT_EQ(stateFile(),
              "route 12 2 3\n"
              "route 12 4 8\n"
              "slot 12 5 \"it's \\x22a\\x22 \\x5cx41\\x0d\\x0a\\x01\\x7f caf\xc3\xa9 \\x00\"\n"
              "slot 13 2 \"1\"\n"
              "slot 13 65536 \"last\"\n");

    const std::unique_ptr<facility> devices = freshDevices();
    facility_state_file state(*devices, folder.path());
    state.read();
    EXPECT_EQ(devices->routedSource(12, 2), 3);
    EXPECT_EQ(devices->routedSource(12, 4), 8);
    EXPECT_EQ(devices->routedSource(12, 1), 0);
    EXPECT_EQ(devices->slot(13, 2), "1");
    EXPECT_EQ(devices->slot(12, 5), kAwkwardText);
    EXPECT_EQ(devices->slot(13, 65536), "last");
    // What was read is written already: nothing new to write.
    std::filesystem::remove(folder.path() / "data" / "facility_state");
    state.tick();
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "data" / "facility_state"));
}

// The first change after a quiet spell is taken at the next tick; what follows within the
// interval waits for it, and a clean stop writes what is left.
TEST_F(FacilityState, WritesAtMostOncePerInterval) {
    const std::unique_ptr<facility> devices = freshDevices();
    {
        facility_state_file state(*devices, folder.path());
        devices->route(12, 1, 1);
        state.tick();
        clock.advance(facility_state_file::kWriteIntervalMs - 1);
        devices->route(12, 2, 1);
        state.tick();
    }  // the writer finishes what it was handed: the first route only
    EXPECT_EQ(stateFile(), "route 12 1 1\n");

    {
        facility_state_file state(*devices, folder.path());
        devices->route(12, 3, 1);
        state.tick();
        devices->route(12, 4, 1);
        clock.advance(facility_state_file::kWriteIntervalMs - 1);
        state.tick();
        clock.advance(1);
        state.tick();
    }
    EXPECT_EQ(stateFile(), "route 12 1 4\n");

    facility_state_file state(*devices, folder.path());
    devices->writeSlot(13, 1, "1");
    ASSERT_TRUE(state.flush());  // on the disk when it returns, without a tick
    EXPECT_EQ(stateFile(), "route 12 1 4\nslot 13 1 \"1\"\n");
}

// A file cut short or spoilt is read as far as each line is sound; every refused line says why.
TEST_F(FacilityState, BadLinesAreRefusedAndTheRestIsKept) {
    struct bad_case {
        const char* line;
        const char* debug;  // empty: refused by the facility with a line of its own
    };
    const bad_case cases[] = {
        {"rout 12 1 1", "neither a route nor a slot"},
        {"route 12 1", "no destination"},
        {"route 12 1 1 ", "no source"},
        {"route  12 1 1", "no device number"},
        {"route 012 1 1", "no device number"},
        {"route -12 1 1", "no device number"},
        {"route 12 1 +1", "no source"},
        {"route 12 1 99999999999", "no source"},
        {"route 12 1 1\r", "no source"},
        {"slot 13 1 1", "no quoted text"},
        {"slot 13 1 \"a\"b\"", "no quoted text"},
        {"slot 13 1 \"tab\there\"", "no quoted text"},
        {"slot 13 1 \"\\x4\"", "no quoted text"},
        {"slot 13 1 \"\\x41\"", "no quoted text"},  // A is written as itself
        {"slot 13 1 \"\\X0a\"", "no quoted text"},
        {"slot 13 1 \"\\x0A\"", "no quoted text"},
        {"slot 13 1 \"unended", "no quoted text"},
        {"", "neither a route nor a slot"},
        {"route 99 1 1", ""},   // no such device
        {"route 12 5 1", ""},   // no such destination
        {"route 12 1 17", ""},  // no such source
        {"slot 13 65537 \"x\"", ""},
        {"slot 99 1 \"x\"", ""},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::unique_ptr<facility> devices = freshDevices();
        const debug_capture debug;
        const std::string text = std::string("route 12 2 3\n") + c.line + "\nslot 13 4 \"kept\"\n";
        const facility_state_lines lines = restoreFacilityState(*devices, text, "here");
        EXPECT_EQ(lines.applied, 2);
        EXPECT_EQ(lines.refused, 1);
        EXPECT_EQ(devices->routedSource(12, 2), 3);
        EXPECT_EQ(devices->slot(13, 4), "kept");
        ASSERT_EQ(debug.lines().size(), 1u);
        if (*c.debug != '\0') {
            EXPECT_EQ(debug.lines()[0],
                      std::string("facility_state: here line 2 refused: ") + c.debug);
        } else {
            EXPECT_TRUE(debug.lines()[0].starts_with("facility::")) << debug.lines()[0];
        }
    }
}

TEST_F(FacilityState, AFileCutShortKeepsItsWholeLines) {
    const std::string whole = "route 12 2 3\nroute 12 3 14\nslot 13 1 \"locked\"\n";
    struct cut_case {
        std::size_t length;
        int routedToThree;
    };
    // Cut inside the source 14 (not to be read as 1) and inside the text.
    const cut_case cases[] = {{whole.find("14") + 1, 0}, {whole.size() - 5, 14}};
    for (const cut_case& c : cases) {
        SCOPED_TRACE(whole.substr(0, c.length));
        const std::unique_ptr<facility> devices = freshDevices();
        folder.write("data/facility_state", whole.substr(0, c.length));
        facility_state_file state(*devices, folder.path());
        const debug_capture debug;
        state.read();
        EXPECT_EQ(devices->routedSource(12, 2), 3);
        EXPECT_EQ(devices->routedSource(12, 3), c.routedToThree);
        EXPECT_EQ(devices->slot(13, 1), "");
        ASSERT_EQ(debug.lines().size(), 1u);
        EXPECT_TRUE(debug.lines()[0].ends_with("refused: cut short")) << debug.lines()[0];
    }
}

// A temporary that a killed write left beside the file goes at the next write; those of other
// files and of processes still running stay.
TEST_F(FacilityState, AWriteRemovesTemporariesOfKilledWrites) {
    const std::vector<std::string> stray = {
        "facility_state.999999999.0.tmp",
        "facility_state." + std::to_string(::getpid()) + ".7.tmp"};
    const std::vector<std::string> kept = {"facility_state.1.0.tmp", "other_state.999999999.0.tmp",
                                           "facility_state.tmp", "facility_state.x.0.tmp"};
    for (const std::string& name : stray) folder.write("data/" + name, "route 12 1 1\n");
    for (const std::string& name : kept) folder.write("data/" + name, "route 12 1 1\n");
    const std::unique_ptr<facility> devices = freshDevices();
    facility_state_file state(*devices, folder.path());
    devices->route(12, 2, 2);
    ASSERT_TRUE(state.flush());
    EXPECT_EQ(stateFile(), "route 12 2 2\n");
    for (const std::string& name : stray) {
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "data" / name)) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_TRUE(std::filesystem::exists(folder.path() / "data" / name)) << name;
    }
}

TEST_F(FacilityState, AFileThatCannotBeWrittenSaysSoOnce) {
    folder.write("data", "a file where the folder should be");
    const std::unique_ptr<facility> devices = freshDevices();
    facility_state_file state(*devices, folder.path());
    const debug_capture debug;
    devices->route(12, 1, 1);
    EXPECT_FALSE(state.flush());
    devices->route(12, 2, 1);
    EXPECT_FALSE(state.flush());
    EXPECT_EQ(debug.lines(), (std::vector<std::string>{"facility_state_file: cannot write " +
                                                       state.path().string()}));
}

}  // namespace

namespace {

// The routing a router starts from, stated in its crosspoints file beside its ini file.
class Crosspoints : public FacilityState {
protected:
    void writeCrosspoints(const std::string& text) {
        folder.write("config/system/crosspoints_012.txt", text);
    }
    // What the crosspoints file said of itself (the devices' name files are missing here, which
    // the facility says too).
    static std::vector<std::string> crosspointLines(const debug_capture& debug) {
        std::vector<std::string> lines;
        for (const std::string& line : debug.lines()) {
            if (line.starts_with("crosspoints: ")) lines.push_back(line);
        }
        return lines;
    }
    std::vector<int> routes(const facility& devices) const {
        std::vector<int> sources;
        for (int destination = 1; destination <= 4; ++destination) {
            sources.push_back(devices.routedSource(12, destination));
        }
        return sources;
    }
};

TEST_F(Crosspoints, ARouterStartsFromItsStatedRouting) {
    struct good_case {
        const char* text;
        std::vector<int> sources;
    };
    const good_case cases[] = {
        {"1-4 = 16\n", {16, 16, 16, 16}},
        {"1-4 = 1-4\n", {1, 2, 3, 4}},
        {"# a comment\n\n2-3 = 10-11\n4 = 5\n", {0, 10, 11, 5}},
        {"1-4 = 9\n2 = 1\n", {9, 1, 9, 9}},  // later rules win
    };
    for (const good_case& c : cases) {
        SCOPED_TRACE(c.text);
        writeCrosspoints(c.text);
        const debug_capture debug;
        EXPECT_EQ(routes(*freshDevices()), c.sources);
        EXPECT_EQ(crosspointLines(debug), std::vector<std::string>{});
    }
}

// A rule that is not sound is refused whole with one line, and the rules around it still hold.
TEST_F(Crosspoints, ABadRuleIsRefusedWholeAndTheOthersHold) {
    struct bad_case {
        const char* rule;
        const char* reason;
    };
    const bad_case cases[] = {
        {"1-4", "not DESTINATIONS = SOURCES"},
        {"1-4=1-4", "not DESTINATIONS = SOURCES"},
        {"4-1 = 1-4", "not DESTINATIONS = SOURCES"},
        {"01 = 1", "not DESTINATIONS = SOURCES"},
        {"1 = -1", "not DESTINATIONS = SOURCES"},
        {"1-2 = 1-3", "the sources are not one, nor as many as the destinations"},
        {"0-2147483647 = 1", "beyond the device"},
        {"3-5 = 1", "beyond the device"},
        {"0 = 1", "beyond the device"},
        {"3 = 17", "beyond the device"},
        {"3-4 = 15-16\r", "not DESTINATIONS = SOURCES"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.rule);
        writeCrosspoints(std::string("1-4 = 7\n") + c.rule + "\n2 = 8\n");
        const debug_capture debug;
        EXPECT_EQ(routes(*freshDevices()), (std::vector<int>{7, 8, 7, 7}));
        EXPECT_EQ(crosspointLines(debug),
                  std::vector<std::string>{
                      "crosspoints: " + (folder.path() / "config" / "system").string() +
                      "\\crosspoints_012.txt line 2 refused: " + c.reason});
    }
    writeCrosspoints("1-4 = 7\n2 = 8");  // cut short: the last rule had no line end
    const debug_capture debug;
    EXPECT_EQ(routes(*freshDevices()), (std::vector<int>{7, 7, 7, 7}));
    const std::vector<std::string> lines = crosspointLines(debug);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("line 2 refused: cut short")) << lines[0];
}

// The state saved at the last stop wins over the stated routing: a real router keeps what was
// routed on it.
TEST_F(Crosspoints, TheSavedStateWinsOverTheStatedRouting) {
    writeCrosspoints("1-4 = 16\n");
    {
        const std::unique_ptr<facility> devices = freshDevices();
        facility_state_file state(*devices, folder.path());
        state.read();
        ASSERT_TRUE(devices->route(12, 3, 2));
        state.flush();
    }
    const std::unique_ptr<facility> devices = freshDevices();
    facility_state_file state(*devices, folder.path());
    state.read();
    EXPECT_EQ(routes(*devices), (std::vector<int>{16, 3, 16, 16}));
}

}  // namespace
