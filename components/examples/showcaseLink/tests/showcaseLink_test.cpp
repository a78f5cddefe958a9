#include "components/examples/showcaseLink/showcaseLink.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "testing/component_test.h"
#include "testing/loaded_component.h"
#include "testing/test_system_folder.h"

namespace {

constexpr const char* kControls[] = {
    "firstDeviceInstanceA",
    "secondDeviceInstanceA",
    "firstDeviceInstanceB",
    "secondDeviceInstanceB",
    "destA",
    "destB",
    "twoByOne",
};

texts everyControl(const std::string& verb) {
    texts commands;
    for (const char* control : kControls) commands.push_back(verb + " '1' '" + control + "'");
    return commands;
}

const texts kDisabled = everyControl("CD");

// The table is read when the component's library brings the setup library in, so every fixture
// writes it into its configuration folder before load().
class ShowcaseLink : public component_test {
protected:
    ShowcaseLink() : component_test(ORVO_SHOWCASELINK) {}

    void writeTable(std::string_view contents) {
        const std::filesystem::path folder = system.root() / "sys" / "config";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "showcaseLink.ini", std::ios::binary | std::ios::trunc) << contents;
    }

    test_system_folder system;
};

constexpr std::string_view kTable =
    "[7]\n"
    "DestA=12\n"
    "DestB=40\n"
    "firstDeviceA=rtrA\n"
    "secondDeviceA=rtrB\n"
    "firstDeviceB=rtrC\n"
    "secondDeviceB=it's\n"
    "twoByOne=rtrE\n"
    "[8]\n"
    "DestB=3\n";

TEST_F(ShowcaseLink, ShowsItsPanelWhenCreated) {
    load();
    EXPECT_EQ(sent(), (texts{"PS '1' 'showcaseLink.orvo_ui'", "ES 1"}));
}

TEST_F(ShowcaseLink, ChainOfTheTableEnablesAndConfiguresTheSevenControls) {
    writeTable(kTable);
    load();
    forgetSent();
    EXPECT_EQ(parent("chainId=7"), "<null>");
    EXPECT_EQ(sent(),
              (everyControl("CE") + texts{
                                        "TP 'navigatedest=rtrA' '1' 'firstDeviceInstanceA'",
                                        "TP 'navigatedest=rtrB' '1' 'secondDeviceInstanceA'",
                                        "TP 'navigatedest=rtrC' '1' 'firstDeviceInstanceB'",
                                        "TP 'navigatedest=it''s' '1' 'secondDeviceInstanceB'",
                                        "TP 'index=12' '1' 'destA'",
                                        "TP 'index=40' '1' 'destB'",
                                        "TP 'instance=rtrE' '1' 'twoByOne'",
                                    }));
    // Keys the section lacks give 0 and empty texts.
    parent("chainId=8");
    EXPECT_EQ(sent(), (everyControl("CE") + texts{
                                                "TP 'navigatedest=' '1' 'firstDeviceInstanceA'",
                                                "TP 'navigatedest=' '1' 'secondDeviceInstanceA'",
                                                "TP 'navigatedest=' '1' 'firstDeviceInstanceB'",
                                                "TP 'navigatedest=' '1' 'secondDeviceInstanceB'",
                                                "TP 'index=0' '1' 'destA'",
                                                "TP 'index=3' '1' 'destB'",
                                                "TP 'instance=' '1' 'twoByOne'",
                                            }));
}

TEST_F(ShowcaseLink, ChainNotInTheTableDisablesTheSevenControls) {
    writeTable(kTable);
    load();
    forgetSent();
    for (const char* text : {"chainId=0", "chainId=9", "chainId=x", "chainId="}) {
        SCOPED_TRACE(text);
        parent(text);
        EXPECT_EQ(sent(), kDisabled);
    }
}

TEST_F(ShowcaseLink, WithoutTableEveryChainIsDisabled) {
    load();
    forgetSent();
    parent("chainId=1");
    EXPECT_EQ(sent(), kDisabled);
}

TEST_F(ShowcaseLink, Parameters) {
    const std::pair<const char*, const char*> cases[] = {
        {"return=all", "chainId=0"},      {"chainId=42", "<null>"},   {"return=all", "chainId=42"},
        {"return=chainId", "chainId=42"}, {"return=other", "<null>"}, {"_events", "<null>"},
        {"_commands", "chainId=[value]"}, {"instance=a", "<null>"},
    };
    load();
    for (const auto& [text, answer] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parent(text), answer);
    }
}

TEST_F(ShowcaseLink, TheTableIsReadOncePerProcessAndGoesWithTheLastComponent) {
    writeTable("[1]\nDestA=10\n");
    // A second component keeps the libraries loaded while the first is made again.
    auto other = std::make_unique<loaded_component>(ORVO_SHOWCASELINK, &host);
    load();
    writeTable("[2]\nDestA=20\n");
    load();
    forgetSent();
    parent("chainId=2");
    EXPECT_EQ(sent(), kDisabled);
    parent("chainId=1");
    EXPECT_EQ(sent().at(11), "TP 'index=10' '1' 'destA'");

    // Once no component is left, the library goes and the next load reads the file again.
    other.reset();
    unload();
    load();
    forgetSent();
    parent("chainId=2");
    EXPECT_EQ(sent().at(11), "TP 'index=20' '1' 'destA'");
}

}  // namespace
