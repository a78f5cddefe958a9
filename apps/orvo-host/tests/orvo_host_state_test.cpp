// orvo-host keeps the devices' state across a restart: what one run routes and locks, the next
// run's panel shows from its first revertives.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/child_process.h"
#include "testing/test_folder.h"

namespace {

// Runs the headless host on the demo's routing panel over config with script as its input, and
// gives what it answered once it has ended.
std::string runHost(const test_folder& folder, const std::string& script) {
    folder.write("script", script);
    const std::string command = std::string("'") + ORVO_HOST_PROGRAM + "' --config '" +
                                (folder.path() / "config").string() + "' --panels '" +
                                ORVO_DEMO_FOLDER "/panels' --panel routing --headless < '" +
                                (folder.path() / "script").string() + "'";
    child_process host({"/bin/sh", "-c", command}, child_process::captured::output);
    while (!host.exitStatus()) host.readLine();
    EXPECT_EQ(host.exitStatus(), 0);
    return host.output();
}

TEST(OrvoHostState, RoutesAndLocksSurviveARestart) {
    const test_folder folder;
    std::filesystem::copy(ORVO_DEMO_FOLDER "/config", folder.path() / "config",
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(folder.path() / "config" / "demo" / "data");

    EXPECT_EQ(runHost(folder,
                      "wait 100\nget dest2/lblTally text\nroute 12 3 874\nslot 14 874 1\n"
                      "get dest2/lblTally text\n"),
              "ok\ntext=BLACK\nok\nok\ntext=ST1 CAM 03\n");
    EXPECT_EQ(runHost(folder, "wait 100\nget dest2/lblTally text\nget dest2/btnDest led\n"),
              "ok\ntext=ST1 CAM 03\nled=true\n");
}

}  // namespace
