#include "apps/orvo-host/host_options.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(HostOptions, ReadsEveryOption) {
    const result<host_options> options =
        parseHostOptions({"--config", "demo/config", "--system", "demo", "--panels", "demo/panels",
                          "--panel", "routing.orvo_ui", "--components", "a:b", "--headless"});
    ASSERT_TRUE(options.ok()) << options.error();
    EXPECT_EQ(options.value().config, "demo/config");
    EXPECT_EQ(options.value().system, "demo");
    EXPECT_EQ(options.value().panels, "demo/panels");
    EXPECT_EQ(options.value().panel, "routing.orvo_ui");
    EXPECT_EQ(options.value().components, "a:b");
    EXPECT_TRUE(options.value().headless);
    EXPECT_TRUE(options.value().vek);
    EXPECT_FALSE(options.value().desktop);
    EXPECT_EQ(options.value().systemConfigFolder(),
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
        const result<host_options> refused = parseHostOptions(args);
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), reason);
    }
}

TEST(HostOptions, TheStuckLimitIsAPositiveNumberOfMilliseconds) {
    result<host_options> options = parseHostOptions({"--panels", "p", "--panel", "x"});
    ASSERT_TRUE(options.ok()) << options.error();
    EXPECT_EQ(options.value().stuckLimit, std::chrono::milliseconds(5000));
    options = parseHostOptions({"--panels", "p", "--panel", "x", "--stuck-limit", "250"});
    ASSERT_TRUE(options.ok()) << options.error();
    EXPECT_EQ(options.value().stuckLimit, std::chrono::milliseconds(250));
    for (const char* bad : {"0", "-1", "5s", "3600001", "99999999999"}) {
        SCOPED_TRACE(bad);
        const result<host_options> refused =
            parseHostOptions({"--panels", "p", "--panel", "x", "--stuck-limit", bad});
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(),
                  "--stuck-limit takes milliseconds from 1 to 3600000, not "s + bad);
    }
}

TEST(HostOptions, TheBrokerKeepAliveIsSecondsLibmosquittoTakesAndNeedsAFacility) {
    const std::vector<std::string_view> viewer = {"--panels", "p", "--panel",    "x",
                                                  "--config", "c", "--facility", "mqtt://h:1/f"};
    result<host_options> options = parseHostOptions(viewer);
    ASSERT_TRUE(options.ok()) << options.error();
    EXPECT_EQ(options.value().brokerKeepAlive, std::nullopt);
    std::vector<std::string_view> args = viewer;
    args.insert(args.end(), {"--broker-keepalive", "5"});
    options = parseHostOptions(args);
    ASSERT_TRUE(options.ok()) << options.error();
    EXPECT_EQ(options.value().brokerKeepAlive, 5);
    for (const char* bad : {"4", "0", "65536", "5s"}) {
        SCOPED_TRACE(bad);
        args = viewer;
        args.insert(args.end(), {"--broker-keepalive", bad});
        const result<host_options> refused = parseHostOptions(args);
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), "--broker-keepalive takes seconds from 5 to 65535, not "s + bad);
    }
    const result<host_options> alone =
        parseHostOptions({"--panels", "p", "--panel", "x", "--broker-keepalive", "5"});
    EXPECT_FALSE(alone.ok());
    EXPECT_EQ(alone.error(), "--broker-credentials and --broker-keepalive need --facility");
}

TEST(HostOptions, ServesThePageWhereListenSays) {
    result<host_options> options = parseHostOptions({"--panels", "p", "--panel", "x"});
    ASSERT_TRUE(options.ok()) << options.error();
    EXPECT_EQ(options.value().listenAddress, "127.0.0.1");
    EXPECT_EQ(options.value().listenPort, 0);
    options = parseHostOptions({"--panels", "p", "--panel", "x", "--listen", "[::1]:8080",
                                "--stylesheet", "site.css", "--web", "page", "--no-input"});
    ASSERT_TRUE(options.ok()) << options.error();
    EXPECT_EQ(options.value().listenAddress, "::1");
    EXPECT_EQ(options.value().listenPort, 8080);
    EXPECT_EQ(options.value().stylesheet, "site.css");
    EXPECT_EQ(options.value().web, "page");
    EXPECT_TRUE(options.value().noInput);

    for (const char* bad : {"8080", "localhost:8080", "127.0.0.1:65536", "127.0.0.1:", "::1:80",
                            "127.0.0.1:-1", "[127.0.0.1]:80"}) {
        SCOPED_TRACE(bad);
        const result<host_options> refused =
            parseHostOptions({"--panels", "p", "--panel", "x", "--listen", bad});
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(),
                  std::string("--listen takes ADDRESS:PORT (a numeric address), not ") + bad);
    }
    {
        const result<host_options> refused = parseHostOptions(
            {"--panels", "p", "--panel", "x", "--headless", "--listen", "127.0.0.1:1"});
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(
            refused.error(),
            "--headless serves no page: --listen, --stylesheet, --web and --no-input go without "
            "it");
    }
}

TEST(HostOptions, TakesMoreHostNamesAndThePasswordFileForThePage) {
    result<host_options> options = parseHostOptions(
        {"--panels", "p", "--panel", "x", "--listen", "0.0.0.0:8080", "--allow-host",
         "desk1.example", "--password-file", "/etc/orvo/page", "--allow-host", "10.0.0.9"});
    ASSERT_TRUE(options.ok()) << options.error();
    EXPECT_EQ(options.value().allowHosts, (std::vector<std::string>{"desk1.example", "10.0.0.9"}));
    EXPECT_EQ(options.value().passwordFile, "/etc/orvo/page");
    {
        const result<host_options> refused =
            parseHostOptions({"--panels", "p", "--panel", "x", "--allow-host"});
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), "--allow-host needs a value");
    }
    {
        const result<host_options> refused = parseHostOptions(
            {"--panels", "p", "--panel", "x", "--headless", "--password-file", "f"});
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(),
                  "--headless serves no page: --allow-host and --password-file go without it");
    }
}

TEST(HostOptions, TheCommsServerRunsUnlessTurnedOffAndServesTheDesktopWhenAsked) {
    result<host_options> options =
        parseHostOptions({"--panels", "p", "--panel", "x", "--no-vek", "--headless"});
    ASSERT_TRUE(options.ok()) << options.error();
    EXPECT_FALSE(options.value().vek);
    options = parseHostOptions({"--panels", "p", "--panel", "x", "--desktop"});
    ASSERT_TRUE(options.ok()) << options.error();
    EXPECT_TRUE(options.value().vek);
    EXPECT_TRUE(options.value().desktop);
}

TEST(HostOptions, TheWorkstationIsANumberFrom1AndHelpNeedsNothingElse) {
    result<host_options> options = parseHostOptions({"--panels", "p", "--panel", "x"});
    ASSERT_TRUE(options.ok()) << options.error();
    EXPECT_FALSE(options.value().workstation.has_value());
    options = parseHostOptions({"--panels", "p", "--panel", "x", "--workstation", "65535"});
    ASSERT_TRUE(options.ok()) << options.error();
    EXPECT_EQ(options.value().workstation, 65535u);
    for (const char* bad : {"0", "-1", "65536", "1x", " 1"}) {
        SCOPED_TRACE(bad);
        const result<host_options> refused =
            parseHostOptions({"--panels", "p", "--panel", "x", "--workstation", bad});
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), "--workstation takes a number from 1 to 65535, not "s + bad);
    }
    options = parseHostOptions({"--help"});
    ASSERT_TRUE(options.ok()) << options.error();
    EXPECT_TRUE(options.value().help);
}

}  // namespace

namespace {

TEST(HostOptions, VideohubShowsARouterOnAnAddressEachTime) {
    result<host_options> options =
        parseHostOptions({"--panels", "p", "--panel", "x", "--videohub", "12=127.0.0.1:9990",
                          "--videohub", "13=[::1]:0"});
    ASSERT_TRUE(options.ok()) << options.error();
    ASSERT_EQ(options.value().videohubs.size(), 2u);
    EXPECT_EQ(options.value().videohubs[0].device, 12);
    EXPECT_EQ(options.value().videohubs[0].address, "127.0.0.1");
    EXPECT_EQ(options.value().videohubs[0].port, 9990);
    EXPECT_EQ(options.value().videohubs[1].address, "::1");
    for (const char* bad : {"12", "=127.0.0.1:1", "x=127.0.0.1:1", "0=127.0.0.1:1", "12=host:1"}) {
        SCOPED_TRACE(bad);
        options = parseHostOptions({"--panels", "p", "--panel", "x", "--videohub", bad});
        ASSERT_FALSE(options.ok());
        EXPECT_EQ(options.error(), std::string("--videohub takes DEVICE=ADDRESS:PORT, not ") + bad);
    }
}

}  // namespace
