#include "protocol/option_values.h"

#include <gtest/gtest.h>

namespace {

TEST(OptionValues, AWholeNumberIsDigitsAloneWithinItsLimits) {
    EXPECT_EQ(wholeNumberIn("5", 5, 65535), 5u);
    EXPECT_EQ(wholeNumberIn("65535", 5, 65535), 65535u);
    for (const char* bad :
         {"", "4", "65536", "-5", "+5", " 5", "5 ", "5s", "0x10", "99999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(wholeNumberIn(bad, 5, 65535), std::nullopt);
    }
}

TEST(OptionValues, AListenAddressIsANumericAddressAndAPort) {
    const struct {
        const char* text;
        const char* address;
        uint16_t port;
    } kGood[] = {{"127.0.0.1:8080", "127.0.0.1", 8080},
                 {"0.0.0.0:0", "0.0.0.0", 0},
                 {"[::1]:65535", "::1", 65535}};
    for (const auto& each : kGood) {
        SCOPED_TRACE(each.text);
        std::string address;
        uint16_t port = 1;
        ASSERT_TRUE(parseListenAddress(each.text, address, port));
        EXPECT_EQ(address, each.address);
        EXPECT_EQ(port, each.port);
    }
    for (const char* bad : {"8080", "localhost:8080", "127.0.0.1:65536", "127.0.0.1:", "::1:80",
                            "127.0.0.1:-1", "[127.0.0.1]:80", "[::1:80"}) {
        SCOPED_TRACE(bad);
        std::string address = "kept";
        uint16_t port = 7;
        EXPECT_FALSE(parseListenAddress(bad, address, port));
        EXPECT_EQ(address, "kept");
        EXPECT_EQ(port, 7);
    }
}

}  // namespace
