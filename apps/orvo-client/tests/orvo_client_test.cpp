// orvo-client against a comms server and a driver in this process, across the desktop bus, and
// a client in this process against a server process that dies while it handles a request.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/qdClient.h"
#include "facility/comms_server/vek_server.h"
#include "facility/devices/facility.h"
#include "facility/drivers/driver_window.h"
#include "facility/history/take_history.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/desktop_bus_member.h"
#include "platform/win32/desktop_bus_server.h"
#include "platform/win32/system_time.h"
#include "platform/win32/window_messages.h"
#include "testing/child_process.h"
#include "testing/pump_messages.h"
#include "testing/scoped_env.h"
#include "testing/test_folder.h"

namespace {

constexpr int kInfo = 50;

class OrvoClient : public ::testing::Test {
protected:
    void SetUp() override {
        leaveDesktopBus();
        folder.write("config/instances.xml",
                     "<instances><instance id='info' type='infodriver' device='50' "
                     "offset='0'/></instances>");
        folder.write("config/dev_050.ini", "[Database]\n");
        m_socket = (folder.path() / "desktop").string();
        m_desktop = std::make_unique<scoped_env>("ORVO_DESKTOP", m_socket);
        ASSERT_TRUE(m_bus.start(m_socket).ok());
        devices = std::make_unique<facility>((folder.path() / "config").string());
    }
    void TearDown() override {
        server.reset();
        leaveDesktopBus();
        m_bus.stop();
    }

    std::string configFolder() const { return (folder.path() / "config").string(); }

    test_folder folder;
    std::unique_ptr<facility> devices;
    std::unique_ptr<vek_server> server;

private:
    std::string m_socket;
    std::unique_ptr<scoped_env> m_desktop;
    desktop_bus_server m_bus;
};

TEST_F(OrvoClient, WritesASlotOfTheServerInAnotherProcessAndWaitsForItsRevertive) {
    server = std::make_unique<vek_server>(*devices);
    child_process writer({ORVO_CLIENT_PROGRAM, "write", "50", "7", "it's here"});
    ASSERT_TRUE(pumpUntil([&] { return writer.exitStatus().has_value(); }));
    EXPECT_EQ(writer.exitStatus(), 0) << writer.output();
    EXPECT_EQ(devices->slot(kInfo, 7), "it's here");
    EXPECT_TRUE(pumpUntil([&] { return server->clientCount() == 0; }));

    // A device the facility does not have: the server refuses its registration.
    child_process refused({ORVO_CLIENT_PROGRAM, "write", "77", "1", "x"});
    ASSERT_TRUE(pumpUntil([&] { return refused.exitStatus().has_value(); }));
    EXPECT_EQ(refused.exitStatus(), 1);
    EXPECT_EQ(refused.output(), "orvo-client: no device 77\n");
}

// A request the server refuses, or one beyond its limits, ends the command at once (well before
// its limit, which the pump's guard would outlast) with the reason, said once.
TEST_F(OrvoClient, ARefusedRequestEndsAtOnceWithTheReasonSaidOnce) {
    vek_limits limits;
    limits.maxSlots = 70000;  // beyond the device's 65536 slots
    server = std::make_unique<vek_server>(*devices, limits);
    const struct {
        std::vector<std::string> arguments;
        const char* output;
    } cases[] = {
        {{"write", "77", "1", "x"}, "orvo-client: no device 77\n"},
        {{"watch", "77", "1", "2"}, "orvo-client: no device 77\n"},
        {{"write", "50", "66000", "x"}, "orvo-client: device 50 has no slot 66000\n"},
        {{"write", "50", "70001", "x"},
         "orvo-client: slot 70001 is beyond the comms server's limit of 70000 slots\n"},
        {{"watch", "50", "1", "70001"},
         "orvo-client: slot 70001 is beyond the comms server's limit of 70000 slots\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1] + " " + c.arguments[2]);
        std::vector<std::string> arguments = {ORVO_CLIENT_PROGRAM, "--timeout", "600000"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        child_process client(arguments);
        ASSERT_TRUE(pumpUntil([&] { return client.exitStatus().has_value(); }));
        EXPECT_EQ(client.exitStatus(), 1);
        EXPECT_EQ(client.output(), c.output);
    }
    EXPECT_TRUE(pumpUntil([&] { return server->clientCount() == 0; }));
}

// A server that stops answering (while it makes the write, or from the start) holds no command
// past its limit: each ends with exit 1 and the limit it broke.
TEST_F(OrvoClient, ACommandTheServerDoesNotAnswerEndsWithinItsLimit) {
    const struct {
        const char* failure;
        std::vector<std::string> arguments;
        const char* output;
    } cases[] = {
        {"stalls",
         {"write", "50", "1", "x"},
         "orvo-client: the comms server did not answer within 300 ms\n"},
        {"mute",
         {"write", "50", "1", "x"},
         "orvo-client: the comms server did not answer within 300 ms\n"},
        {"mute",
         {"watch", "50", "1", "1"},
         "orvo-client: the comms server did not answer within 300 ms\n"},
        {"mute", {"control", "50"}, "orvo-client: no driver of device 50 answered within 300 ms\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.failure) + " " + c.arguments[0]);
        child_process failing({ORVO_DYING_SERVER, configFolder(), c.failure});
        ASSERT_TRUE(pumpUntil([&] { return failing.output() == "ready\n"; })) << failing.output();
        std::vector<std::string> arguments = {ORVO_CLIENT_PROGRAM, "--timeout", "300"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        child_process client(arguments);
        ASSERT_TRUE(pumpUntil([&] { return client.exitStatus().has_value(); })) << client.output();
        EXPECT_EQ(client.exitStatus(), 1);
        EXPECT_EQ(client.output(), c.output);
    }
}

TEST_F(OrvoClient, WatchPrintsTheSlotsNowAndEachChangeUntilItIsStopped) {
    server = std::make_unique<vek_server>(*devices);
    devices->writeSlot(kInfo, 2, "before");
    child_process watcher({ORVO_CLIENT_PROGRAM, "watch", "50", "1", "2"});
    ASSERT_TRUE(pumpUntil([&] {
        return watcher.output().find("slot 50 2 before\n") != std::string::npos;
    })) << watcher.output();
    devices->writeSlot(kInfo, 1, "two\nlines");
    devices->writeSlot(kInfo, 3, "not watched");
    ASSERT_TRUE(pumpUntil(
        [&] { return watcher.output().find("slot 50 1 two\\nlines\n") != std::string::npos; }));
    ::kill(watcher.pid(), SIGTERM);
    ASSERT_TRUE(pumpUntil([&] { return watcher.exitStatus().has_value(); }));
    EXPECT_EQ(watcher.exitStatus(), 0);
    EXPECT_EQ(watcher.output(), "slot 50 1 \nslot 50 2 before\nslot 50 1 two\\nlines\n");
    EXPECT_EQ(server->clientCount(), 0u);
}

TEST_F(OrvoClient, ControlPrintsEachCommandAndRevertiveAndLetsTheCommandsThrough) {
    server = std::make_unique<vek_server>(*devices);
    driver_window driver(*devices, driver_kind::infodriver, kInfo, 1);
    child_process controller({ORVO_CLIENT_PROGRAM, "control", "50"});
    ASSERT_TRUE(pumpUntil([&] { return driver.hasController(); })) << controller.output();

    // Another client's write is held for the controller, printed, and goes through.
    qdClient writer(nullptr, "qdClient");
    ASSERT_FALSE(writer.connect(kLinkModeInterface));
    // The controller may pass the write on while infoWrite still waits on its own link reply,
    // so only the printed command below shows that it was held.
    EXPECT_FALSE(writer.infoWrite(kInfo, 4, "two\nlines", false, 7));
    ASSERT_TRUE(pumpUntil([&] { return devices->slot(kInfo, 4) == "two\nlines"; }))
        << controller.output();
    devices->changeSlot(kInfo, 5, "at the device");
    ASSERT_TRUE(pumpUntil([&] {
        return controller.output().find("slot 50 5 at the device\n") != std::string::npos;
    })) << controller.output();

    ::kill(controller.pid(), SIGTERM);
    ASSERT_TRUE(pumpUntil([&] { return controller.exitStatus().has_value(); }));
    EXPECT_EQ(controller.exitStatus(), 0);
    EXPECT_EQ(controller.output(),
              "command 50 4 two\\nlines 1\nslot 50 4 two\\nlines\nslot 50 5 at the device\n");
    // Detached: the next write is made at once.
    EXPECT_FALSE(driver.hasController());
    EXPECT_TRUE(devices->writeSlot(kInfo, 6, "free"));
    EXPECT_EQ(devices->slot(kInfo, 6), "free");
}

TEST_F(OrvoClient, ControlOfADeviceWithoutADriverFails) {
    driver_window driver(*devices, driver_kind::infodriver, kInfo, 1);
    child_process controller({ORVO_CLIENT_PROGRAM, "control", "51"});
    ASSERT_TRUE(pumpUntil([&] { return controller.exitStatus().has_value(); }));
    EXPECT_EQ(controller.exitStatus(), 1);
    EXPECT_EQ(
        controller.output().rfind("orvo-client: no driver of device 51 took this controller", 0),
        0u)
        << controller.output();
    EXPECT_FALSE(driver.hasController());
}

TEST_F(OrvoClient, AServerThatDiesDuringARequestLeavesTheClientFree) {
    child_process dying({ORVO_DYING_SERVER, configFolder()});
    ASSERT_TRUE(pumpUntil([&] { return dying.output() == "ready\n"; })) << dying.output();
    qdClient client(nullptr, "qdClient");
    ASSERT_FALSE(client.connect(kLinkModeWindow));
    EXPECT_FALSE(client.infoWrite(kInfo, 1, "last words", false, 1));
    ASSERT_TRUE(pumpUntil([&] { return dying.exitStatus().has_value(); }));
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(client.serverWindow()); }));
    EXPECT_TRUE(client.connect(kLinkModeWindow));
}

TEST_F(OrvoClient, WatchEndsWithTheReasonWhenTheServerProcessIsKilled) {
    child_process serving({ORVO_DYING_SERVER, configFolder()});
    ASSERT_TRUE(pumpUntil([&] { return serving.output() == "ready\n"; })) << serving.output();
    child_process watcher({ORVO_CLIENT_PROGRAM, "watch", "50", "1", "1"});
    ASSERT_TRUE(pumpUntil([&] {
        return watcher.output().find("slot 50 1 \n") != std::string::npos;
    })) << watcher.output();
    ASSERT_EQ(::kill(serving.pid(), SIGKILL), 0);
    ASSERT_TRUE(pumpUntil([&] { return watcher.exitStatus().has_value(); })) << watcher.output();
    EXPECT_EQ(watcher.exitStatus(), 1);
    EXPECT_NE(watcher.output().find("orvo-client: the comms server went away\n"), std::string::npos)
        << watcher.output();
}

TEST_F(OrvoClient, AStoppedWatcherHoldsTheServerUpOnlyForTheSendLimitOnce) {
    server = std::make_unique<vek_server>(*devices);
    child_process watcher({ORVO_CLIENT_PROGRAM, "watch", "50", "1", "1"});
    ASSERT_TRUE(pumpUntil([&] {
        return watcher.output().find("slot 50 1 \n") != std::string::npos;
    })) << watcher.output();
    debug_capture capture;
    setDesktopBusSendTimeout(200);
    ASSERT_EQ(::kill(watcher.pid(), SIGSTOP), 0);
    // Each change is a revertive sent to the watcher: the first waits out the limit, the rest
    // are dropped at once.
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(devices->writeSlot(kInfo, 1, std::to_string(i)));
    EXPECT_EQ(std::count_if(capture.lines().begin(), capture.lines().end(),
                            [](const std::string& line) {
                                return line.find("did not answer within 200 ms") !=
                                       std::string::npos;
                            }),
              1);
    ASSERT_EQ(::kill(watcher.pid(), SIGCONT), 0);
    setDesktopBusSendTimeout(kDesktopBusSendTimeoutMs);
    // It is served again once it runs.
    ASSERT_TRUE(pumpUntil([&] {
        devices->writeSlot(kInfo, 1, "again");
        return watcher.output().find("slot 50 1 again\n") != std::string::npos;
    })) << watcher.output();
    ::kill(watcher.pid(), SIGTERM);
    ASSERT_TRUE(pumpUntil([&] { return watcher.exitStatus().has_value(); }));
    EXPECT_EQ(watcher.exitStatus(), 0);
}

TEST(OrvoClientArguments, HelpPrintsTheUsageOnStandardOutput) {
    child_process help({ORVO_CLIENT_PROGRAM, "--help"}, child_process::captured::output);
    ASSERT_TRUE(pumpUntil([&] { return help.exitStatus().has_value(); }));
    EXPECT_EQ(help.exitStatus(), 0);
    EXPECT_EQ(help.output().rfind("usage: orvo-client write DEVICE INDEX TEXT\n", 0), 0u)
        << help.output();
}

TEST(OrvoClientArguments, AnUnknownOptionOrCommandIsSaidFirstAndExitsTwo) {
    const struct {
        std::vector<std::string> arguments;
        const char* reason;
    } cases[] = {
        {{"--verbose", "write", "50", "1", "x"}, "unknown option --verbose"},
        {{"-v"}, "unknown option -v"},
        {{"--timeout", "300", "read"}, "unknown command read"},
        {{"--timeout", "0", "write", "50", "1", "x"},
         "--timeout takes a number of milliseconds from 1"},
        {{"--timeout"}, "--timeout takes a number of milliseconds from 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        std::vector<std::string> arguments = {ORVO_CLIENT_PROGRAM};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        child_process client(arguments);
        ASSERT_TRUE(pumpUntil([&] { return client.exitStatus().has_value(); }));
        EXPECT_EQ(client.exitStatus(), 2);
        EXPECT_EQ(client.output().rfind("orvo-client: " + std::string(c.reason) +
                                            "\nusage: orvo-client write DEVICE INDEX TEXT\n",
                                        0),
                  0u)
            << client.output();
    }
}

// The take history of a configuration folder, read by orvo-client as the host wrote it.
TEST(OrvoClientHistory, PrintsEveryTakeNewestFirstAsLinesOrJson) {
    test_folder folder;
    {
        // 1 January 2025, 12:00 UTC.
        scoped_system_time clock(133802064000000000);
        result<std::unique_ptr<take_history>> opened =
            take_history::openToRecord(takeHistoryFile(folder.path() / "demo"), {});
        ASSERT_TRUE(opened.ok()) << opened.error();
        ASSERT_TRUE(opened.value()->append({0, 0, 1, "routing", 12, 2, 674, 3, true}));
        clock.advanceMs(61250);
        ASSERT_TRUE(opened.value()->append({0, 0, 2, "", 20, 5, 3, 4, false}));
    }
    const struct {
        std::vector<std::string> arguments;
        std::string output;
        int status;
    } cases[] = {
        {{"history"},
         "2025-01-01T12:01:01.250Z workstation 2 panel - device 20 destination 5 source 3 -> 4 "
         "unconfirmed\n"
         "2025-01-01T12:00:00.000Z workstation 1 panel routing device 12 destination 2 source "
         "674 -> 3 confirmed\n",
         0},
        {{"history", "--json", "12"},
         "{\"id\":1,\"time\":1735732800000,\"workstation\":1,\"panel\":\"routing\",\"device\":12,"
         "\"destination\":2,\"sourceBefore\":674,\"sourceAfter\":3,\"confirmed\":true}\n",
         0},
        {{"history", "13"}, "", 0},
        {{"history", "12", "13"},
         "orvo-client: history takes a DEVICE number from 1 and --json, each at most once\nusage:",
         2},
    };
    const scoped_env root("QD_ROOT", folder.path().c_str());
    const scoped_env system("QD_SYSTEM", "demo");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        std::vector<std::string> arguments = {ORVO_CLIENT_PROGRAM};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        child_process client(arguments);
        ASSERT_TRUE(pumpUntil([&] { return client.exitStatus().has_value(); }));
        EXPECT_EQ(client.exitStatus(), c.status);
        EXPECT_EQ(client.output().substr(0, c.output.size()), c.output);
        if (c.status == 0) {
            EXPECT_EQ(client.output(), c.output);
        }
    }
    // Another system: no history there, said with the file looked for.
    const scoped_env other("QD_SYSTEM", "other");
    child_process missing({ORVO_CLIENT_PROGRAM, "history"});
    ASSERT_TRUE(pumpUntil([&] { return missing.exitStatus().has_value(); }));
    EXPECT_EQ(missing.exitStatus(), 1);
    EXPECT_EQ(missing.output(), "orvo-client: no take history at " +
                                    takeHistoryFile(folder.path() / "other").string() + "\n");
}

// orvo-host serving the desktop bus in a folder of its own, on a facility of one infodriver
// (device 50), started and serving its page.
class OrvoClientAndHost : public ::testing::Test {
protected:
    void SetUp() override {
        leaveDesktopBus();
        folder.write("config/demo/config/system/instances.xml",
                     "<instances><instance id='info' type='infodriver' device='50' "
                     "offset='0'/></instances>");
        folder.write("config/demo/config/system/dev_050.ini", "[Database]\n");
        folder.write("panels/main.orvo_ui", "<panel><control id='x' class='label'/></panel>");
        host.emplace(std::vector<std::string>{
            ORVO_HOST_PROGRAM, "--config", (folder.path() / "config").string(), "--panels",
            (folder.path() / "panels").string(), "--panel", "main", "--no-input", "--desktop"});
        ASSERT_TRUE(pumpUntil([&] {
            return host->output().find("orvo-host: open ") != std::string::npos;
        })) << host->output();
    }

    const test_folder folder;
    const scoped_env desktop{"ORVO_DESKTOP", (folder.path() / "desktop").string()};
    std::optional<child_process> host;
};

// The panel host with --desktop serves the bus and its comms server to other processes, and
// handles their messages on its thread while it serves its page.
TEST_F(OrvoClientAndHost, ReachesTheCommsServerOfAPanelHostThatServesTheDesktop) {
    child_process writer({ORVO_CLIENT_PROGRAM, "write", "50", "1", "from outside"});
    ASSERT_TRUE(pumpUntil([&] { return writer.exitStatus().has_value(); }));
    EXPECT_EQ(writer.exitStatus(), 0) << writer.output();

    ::kill(host->pid(), SIGTERM);
    ASSERT_TRUE(pumpUntil([&] { return host->exitStatus().has_value(); }));
    EXPECT_EQ(host->exitStatus(), 0) << host->output();
}

TEST_F(OrvoClientAndHost, WatchEndsWithTheReasonWhenTheHostServingTheDesktopIsKilled) {
    child_process watcher({ORVO_CLIENT_PROGRAM, "watch", "50", "1", "1"});
    ASSERT_TRUE(pumpUntil([&] {
        return watcher.output().find("slot 50 1 \n") != std::string::npos;
    })) << watcher.output();
    ASSERT_EQ(::kill(host->pid(), SIGKILL), 0);
    ASSERT_TRUE(pumpUntil([&] { return watcher.exitStatus().has_value(); })) << watcher.output();
    EXPECT_EQ(watcher.exitStatus(), 1);
    EXPECT_NE(watcher.output().find("orvo-client: the comms server went away\n"), std::string::npos)
        << watcher.output();
}

}  // namespace
