#include "facility/drivers/facility_drivers.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "testing/test_folder.h"

namespace {

TEST(FacilityDrivers, RedundancyFromStatusReadsThisWorkstationsRole) {
    const struct {
        const char* text;
        int workstation;
        std::optional<int> expected;
    } cases[] = {
        {"12T,14R", 12, 2},  {"12T,14R", 14, 1},       {"14T, 12R ", 12, 1},
        {"12T,14R", 1, {}},  {"starting", 12, {}},     {"", 12, {}},
        {"12B,14T", 12, {}}, {"ws 12 T,120R", 120, 1}, {"112T", 12, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " for " + std::to_string(c.workstation));
        EXPECT_EQ(redundancyFromStatus(c.text, c.workstation), c.expected);
    }
}

TEST(FacilityDrivers, ADriverPerDeviceChangingOverAsItsStatusSays) {
    test_folder folder;
    folder.write(
        "instances.xml",
        "<instances>\n"
        "  <instance id=\"rtr\" type=\"router\" device=\"12\"/>\n"
        "  <instance id=\"rtr_alias\" type=\"router\" device=\"12\"/>\n"
        "  <instance id=\"lock\" type=\"infodriver\" device=\"14\"/>\n"
        "  <instance id=\"status\" type=\"driver_status\" device=\"40\" offset=\"0\"/>\n"
        "  <instance id=\"status_rtr\" type=\"driver_status\" device=\"40\" offset=\"1\"/>\n"
        "</instances>\n");
    folder.write("dev_012.ini", "[Database]\nDatabaseSize_0=4\nDatabaseSize_1=4\n");
    folder.write("dev_014.ini", "[Database]\n");
    folder.write("dev_040.ini", "[Database]\n");
    facility devices(folder.path().string());
    devices.changeSlot(40, 1, "3R,4T");  // this workstation receives only from the start

    const facility_drivers drivers(devices, 3);
    EXPECT_EQ(drivers.size(), 3u);  // 12 once, 14, 40
    ASSERT_NE(drivers.find(12), nullptr);
    EXPECT_EQ(drivers.find(12)->kind(), driver_kind::router);
    EXPECT_EQ(drivers.find(14)->kind(), driver_kind::infodriver);
    EXPECT_EQ(drivers.find(99), nullptr);

    EXPECT_EQ(drivers.find(12)->redundancy(), 1);
    devices.changeSlot(40, 1, "3T,4R");
    EXPECT_EQ(drivers.find(12)->redundancy(), 2);
    devices.changeSlot(40, 1, "starting");
    EXPECT_EQ(drivers.find(12)->redundancy(), 2);
    devices.changeSlot(40, 2, "3R");  // another driver's status
    EXPECT_EQ(drivers.find(12)->redundancy(), 2);
    EXPECT_EQ(drivers.find(14)->redundancy(), 2);  // no status: always transmits
}

}  // namespace
