// orvo-host as a newcomer meets it: what its command line refuses and how, a served host started
// without a terminal, and a headless host that programs on its desktop bus reach between lines.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testing/child_process.h"
#include "testing/scoped_env.h"
#include "testing/test_folder.h"

namespace {

using namespace std::string_literals;

// Its exit status; -1 when it has not ended ten seconds after its output did (a guard against a
// hang, not a measure of speed).
int waitForEnd(child_process& program) {
    while (!program.readLine().empty()) {
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!program.exitStatus() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return program.exitStatus().value_or(-1);
}

// The status line of the answer to GET / on 127.0.0.1:port; empty when nothing answers.
std::string statusOfGet(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                    "\r\nConnection: close\r\n\r\n";
        if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buffer[512];
            for (ssize_t got = 0; answer.find("\r\n") == std::string::npos &&
                                  (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
                answer.append(buffer, static_cast<size_t>(got));
            }
        }
    }
    ::close(fd);
    return answer.substr(0, answer.find("\r\n"));
}

// A configuration folder of one system with an infodriver (device 50), and a panel of one label.
class OrvoHostProgram : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("config/demo/config/system/instances.xml",
                     "<instances><instance id='info' type='infodriver' device='50' "
                     "offset='0'/></instances>");
        folder.write("config/demo/config/system/dev_050.ini", "[Database]\n");
        folder.write("panels/main.orvo_ui", "<panel><control id='x' class='label'/></panel>");
    }

    std::vector<std::string> host(std::vector<std::string> more) const {
        std::vector<std::string> arguments = {ORVO_HOST_PROGRAM, "--panels", path("panels"),
                                              "--panel", "main"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    std::string path(const std::string& below) const { return (folder.path() / below).string(); }

    test_folder folder;
};

TEST_F(OrvoHostProgram, RefusesWhatItCannotRunSayingWhyFirst) {
    folder.write("empty/notes.txt", "no system here");
    folder.write("two/b/config/system/instances.xml", "<instances/>");
    folder.write("two/a/config/system/instances.xml", "<instances/>");
    folder.write("two/notes/readme.txt", "not a system");
    struct refusal {
        std::vector<std::string> arguments;
        int status;
        std::string line;
    };
    const refusal cases[] = {
        {{"--fast"}, 2, "orvo-host: unknown option --fast"},
        {{"--config", path("empty")},
         2,
         "orvo-host: no facility in " + path("empty") +
             ": no folder in it holds SYSTEM/config/system/instances.xml"},
        {{"--config", path("two")},
         2,
         "orvo-host: " + path("two") + " holds 2 systems (a, b); name one with --system"},
        {{"--config", path("two"), "--system", "notes"},
         2,
         "orvo-host: no facility in " + path("two/notes") + ": " +
             path("two/notes/config/system/instances.xml") + " is missing"},
        {{"--panel", "nosuch"}, 2, "orvo-host: no such panel file: " + path("panels/nosuch")},
        {{"--workstation", "0"},
         2,
         "orvo-host: --workstation takes a number from 1 to 65535, not 0"},
        {{"--workstation", "65536"},
         2,
         "orvo-host: --workstation takes a number from 1 to 65535, not 65536"},
        {{"--workstation", "1x"},
         2,
         "orvo-host: --workstation takes a number from 1 to 65535, not 1x"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.line);
        child_process program(host(c.arguments));
        EXPECT_EQ(program.readLine(), c.line);
        EXPECT_EQ(waitForEnd(program), c.status);
    }
}

TEST_F(OrvoHostProgram, HelpPrintsTheUsageOnStandardOutput) {
    child_process program({ORVO_HOST_PROGRAM, "--help"}, child_process::captured::output);
    EXPECT_EQ(waitForEnd(program), 0);
    EXPECT_TRUE(program.output().starts_with("usage: orvo-host --panels DIR --panel NAME"))
        << program.output();
    EXPECT_NE(program.output().find("[--workstation N]"), std::string::npos);
}

// A host started without a terminal (./orvo demo </dev/null &, a service) reads the end of its
// input at once: it goes on serving, and only a stop signal ends it.
TEST_F(OrvoHostProgram, AServedHostGoesOnServingAfterItsInputEnds) {
    child_process program(host({"--config", path("config"), "--listen", "127.0.0.1:0"}),
                          child_process::captured::output_and_errors, child_process::input::piped);
    program.closeInput();
    std::string line = program.readLine();
    while (!line.empty() && !line.starts_with("orvo-host: open ")) line = program.readLine();
    const std::string prefix = "orvo-host: open http://127.0.0.1:";
    ASSERT_TRUE(line.starts_with(prefix)) << program.output();
    const int port = std::stoi(line.substr(prefix.size()));

    EXPECT_EQ(statusOfGet(port), "HTTP/1.1 200 OK");
    EXPECT_FALSE(program.exitStatus().has_value()) << program.output();
    ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
    EXPECT_EQ(waitForEnd(program), 0);
    EXPECT_NE(program.output().find("orvo-host: stopped; "), std::string::npos) << program.output();
}

// orvo-client's write waits for the comms server's revertive, which the headless host gives while
// it waits for a line that does not come; the end of its input then ends it.
TEST_F(OrvoHostProgram, AHeadlessHostAnswersTheDesktopBusBetweenLines) {
    const scoped_env desktop("ORVO_DESKTOP", path("desktop"));
    child_process program(host({"--config", path("config"), "--headless", "--desktop"}),
                          child_process::captured::output_and_errors, child_process::input::piped);
    ASSERT_EQ(program.readLine(), "orvo-host: serving the desktop bus at " + path("desktop"));

    child_process writer({ORVO_CLIENT_PROGRAM, "write", "50", "1", "from outside"});
    EXPECT_EQ(waitForEnd(writer), 0) << writer.output();
    EXPECT_FALSE(program.exitStatus().has_value()) << program.output();
    program.closeInput();
    EXPECT_EQ(waitForEnd(program), 0) << program.output();
}

TEST_F(OrvoHostProgram, ADesktopBusPathAlreadyServedIsSaidPlainly) {
    const scoped_env desktop("ORVO_DESKTOP", path("desktop"));
    child_process first(host({"--no-input", "--desktop"}));
    ASSERT_EQ(first.readLine(), "orvo-host: serving the desktop bus at " + path("desktop"));
    child_process second(host({"--no-input", "--desktop"}));
    EXPECT_EQ(second.readLine(), "orvo-host: another desktop bus is served at " + path("desktop") +
                                     "; set ORVO_DESKTOP to another path");
    EXPECT_EQ(waitForEnd(second), 1);
    ASSERT_EQ(::kill(first.pid(), SIGTERM), 0);
    EXPECT_EQ(waitForEnd(first), 0);
}

}  // namespace
