#include "platform/host/host_options.h"

#include <gtest/gtest.h>

#include "testing/test_folder.h"

namespace {

using namespace std::string_literals;

std::optional<host_options> parse(std::vector<std::string_view> args, std::string& error) {
    return parseHostOptions(args, error);
}

TEST(HostOptions, ReadsEveryOption) {
    std::string error;
    const std::optional<host_options> options =
        parse({"--config", "demo/config", "--system", "demo", "--panels", "demo/panels", "--panel",
               "routing.orvo_ui", "--components", "a:b", "--headless"},
              error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->config, "demo/config");
    EXPECT_EQ(options->system, "demo");
    EXPECT_EQ(options->panels, "demo/panels");
    EXPECT_EQ(options->panel, "routing.orvo_ui");
    EXPECT_EQ(options->components, "a:b");
    EXPECT_TRUE(options->headless);
    EXPECT_TRUE(options->vek);
    EXPECT_FALSE(options->desktop);
    EXPECT_EQ(options->systemConfigFolder(),
              std::filesystem::path("demo/config/demo/config/system"));
}

TEST(HostOptions, RefusesIncompleteCommandLines) {
    const std::pair<std::vector<std::string_view>, const char*> kBad[] = {
        {{"--panels", "p"}, "--panels and --panel are needed"},
        {{"--panels", "p", "--panel"}, "--panel needs a value"},
        {{"--panels", "p", "--panel", ""}, "--panel needs a value"},
        {{"--panels", "p", "--panel", "x", "--fast"}, "unknown option --fast"},
        {{"--panels", "p", "--panel", "x", "--system", "demo"}, "--system needs --config"},
        {{"--panels", "p", "--panel", "x", "--desktop", "--no-vek"},
         "--desktop serves the comms server's desktop: it goes without --no-vek"},
    };
    for (const auto& [args, reason] : kBad) {
        SCOPED_TRACE(reason);
        std::string error;
        EXPECT_FALSE(parse(args, error).has_value());
        EXPECT_EQ(error, reason);
    }
}

TEST(HostOptions, TheStuckLimitIsAPositiveNumberOfMilliseconds) {
    std::string error;
    std::optional<host_options> options = parse({"--panels", "p", "--panel", "x"}, error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->stuckLimit, std::chrono::milliseconds(5000));
    options = parse({"--panels", "p", "--panel", "x", "--stuck-limit", "250"}, error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->stuckLimit, std::chrono::milliseconds(250));
    for (const char* bad : {"0", "-1", "5s", "3600001", "99999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse({"--panels", "p", "--panel", "x", "--stuck-limit", bad}, error));
        EXPECT_EQ(error, "--stuck-limit takes milliseconds from 1 to 3600000, not "s + bad);
    }
}

TEST(HostOptions, ServesThePageWhereListenSays) {
    std::string error;
    std::optional<host_options> options = parse({"--panels", "p", "--panel", "x"}, error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->listenAddress, "127.0.0.1");
    EXPECT_EQ(options->listenPort, 0);
    options = parse({"--panels", "p", "--panel", "x", "--listen", "[::1]:8080", "--stylesheet",
                     "site.css", "--web", "page", "--no-input"},
                    error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->listenAddress, "::1");
    EXPECT_EQ(options->listenPort, 8080);
    EXPECT_EQ(options->stylesheet, "site.css");
    EXPECT_EQ(options->web, "page");
    EXPECT_TRUE(options->noInput);

    for (const char* bad : {"8080", "localhost:8080", "127.0.0.1:65536", "127.0.0.1:", "::1:80",
                            "127.0.0.1:-1", "[127.0.0.1]:80"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse({"--panels", "p", "--panel", "x", "--listen", bad}, error));
        EXPECT_EQ(error,
                  std::string("--listen takes ADDRESS:PORT (a numeric address), not ") + bad);
    }
    EXPECT_FALSE(
        parse({"--panels", "p", "--panel", "x", "--headless", "--listen", "127.0.0.1:1"}, error));
    EXPECT_EQ(error,
              "--headless serves no page: --listen, --stylesheet, --web and --no-input go without "
              "it");
}

TEST(HostOptions, TakesMoreHostNamesAndThePasswordFileForThePage) {
    std::string error;
    std::optional<host_options> options =
        parse({"--panels", "p", "--panel", "x", "--listen", "0.0.0.0:8080", "--allow-host",
               "desk1.example", "--password-file", "/etc/orvo/page", "--allow-host", "10.0.0.9"},
              error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->allowHosts, (std::vector<std::string>{"desk1.example", "10.0.0.9"}));
    EXPECT_EQ(options->passwordFile, "/etc/orvo/page");
    EXPECT_FALSE(parse({"--panels", "p", "--panel", "x", "--allow-host"}, error));
    EXPECT_EQ(error, "--allow-host needs a value");
    EXPECT_FALSE(
        parse({"--panels", "p", "--panel", "x", "--headless", "--password-file", "f"}, error));
    EXPECT_EQ(error, "--headless serves no page: --allow-host and --password-file go without it");
}

TEST(HostOptions, TheCommsServerRunsUnlessTurnedOffAndServesTheDesktopWhenAsked) {
    std::string error;
    std::optional<host_options> options =
        parse({"--panels", "p", "--panel", "x", "--no-vek", "--headless"}, error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_FALSE(options->vek);
    options = parse({"--panels", "p", "--panel", "x", "--desktop"}, error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_TRUE(options->vek);
    EXPECT_TRUE(options->desktop);
}

TEST(HostOptions, TheSystemIsTheOnlyFolderInTheConfigFolderThatHoldsAFacility) {
    const test_folder folder;
    std::string error;
    EXPECT_FALSE(onlySystemIn(folder.path(), error).has_value());
    EXPECT_EQ(error, "no facility in " + folder.path().string() +
                         ": no folder in it holds SYSTEM/config/system/instances.xml");
    folder.write("demo/config/system/instances.xml", "<instances/>");
    folder.write("readme.txt", "not a system");
    folder.write("other/x", "");
    EXPECT_EQ(onlySystemIn(folder.path(), error), "demo");
    folder.write("other/config/system/instances.xml", "<instances/>");
    EXPECT_FALSE(onlySystemIn(folder.path(), error).has_value());
    EXPECT_EQ(error,
              folder.path().string() + " holds 2 systems (demo, other); name one with --system");
}

TEST(HostOptions, TheWorkstationIsANumberFrom1AndHelpNeedsNothingElse) {
    std::string error;
    std::optional<host_options> options = parse({"--panels", "p", "--panel", "x"}, error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_FALSE(options->workstation.has_value());
    options = parse({"--panels", "p", "--panel", "x", "--workstation", "65535"}, error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->workstation, 65535u);
    for (const char* bad : {"0", "-1", "65536", "1x", " 1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse({"--panels", "p", "--panel", "x", "--workstation", bad}, error));
        EXPECT_EQ(error, "--workstation takes a number from 1 to 65535, not "s + bad);
    }
    options = parse({"--help"}, error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_TRUE(options->help);
}

}  // namespace
