// The owner and two headless hosts of workstations 1 and 2 on a real mosquitto: what one host
// does reaches the other only through the owner and the broker.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testing/broker_fixture.h"
#include "testing/child_process.h"
#include "testing/test_folder.h"

namespace {

class SharedBroker : public ::testing::Test {
protected:
    SharedBroker() : broker(folder.path(), 2) {
        std::filesystem::copy(std::string(ORVO_DEMO) + "/config", folder.path() / "config",
                              std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(folder.path() / "config" / "demo" / "data");
        owner = std::make_unique<child_process>(std::vector<std::string>{
            ORVO_FACILITY_PROGRAM, "--config", (folder.path() / "config").string(), "--facility",
            broker.facilityAddress("demo"), "--broker-credentials",
            broker.credentials("facility").string()});
        EXPECT_EQ(owner->readLine().substr(0, 30), "orvo-facility: owning 18 devic");
    }

    std::unique_ptr<child_process> startHost(int workstation) {
        const std::string account = "ws" + std::to_string(workstation);
        return std::make_unique<child_process>(
            std::vector<std::string>{ORVO_HOST_PROGRAM, "--config",
                                     (folder.path() / "config").string(), "--panels",
                                     std::string(ORVO_DEMO) + "/panels", "--panel", "routing",
                                     "--headless", "--workstation", std::to_string(workstation),
                                     "--facility", broker.facilityAddress("demo"),
                                     "--broker-credentials", broker.credentials(account).string()},
            child_process::captured::output, child_process::input::piped);
    }

    static std::string ask(child_process& host, const std::string& line) {
        host.writeLine(line);
        return host.readLine();
    }

    // Asks until the answer is wanted: the broker's messages arrive in their own time (ten
    // seconds at most, a guard against a hang).
    static bool answersWithin(child_process& host, const std::string& line,
                              const std::string& wanted) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (ask(host, line) == wanted) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    test_folder folder;
    test_broker broker;
    std::unique_ptr<child_process> owner;
};

TEST_F(SharedBroker, TakeOnOneHostShowsOnTheOther) {
    const std::unique_ptr<child_process> one = startHost(1);
    const std::unique_ptr<child_process> two = startHost(2);
    // In sync: the tally shows the owner's routing, every destination on BLACK.
    ASSERT_TRUE(answersWithin(*two, "get dest2/lblTally text", "text=BLACK"));
    ASSERT_TRUE(answersWithin(*one, "get dest2/lblTally text", "text=BLACK"));
    EXPECT_EQ(ask(*one, "press src3"), "ok");
    EXPECT_EQ(ask(*one, "press dest2/btnDest"), "ok");
    EXPECT_EQ(ask(*one, "press take/take"), "ok");
    EXPECT_TRUE(answersWithin(*two, "get dest2/lblTally text", "text=ST1 CAM 03"));
    EXPECT_TRUE(answersWithin(*one, "get dest2/lblTally text", "text=ST1 CAM 03"));
}

}  // namespace
