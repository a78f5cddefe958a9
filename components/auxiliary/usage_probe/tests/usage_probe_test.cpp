#include "components/auxiliary/usage_probe/usage_probe.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/component_test.h"
#include "testing/test_system_folder.h"

namespace {

constexpr int kRouter = 10;    // 3 destinations, 4 sources
constexpr int kPackager = 20;  // 2 source packages, 3 destination packages
constexpr int kPti = 30;

enum class devices { routerOnly, packagerRouterOnly, packager };

// Push-to-indicate in a facility whose device ini files live in a test folder: the main router
// rtr_main, the packager router rtr_pkg and the push-to-indicate infodriver pti.
class UsageProbe : public component_test {
protected:
    UsageProbe() : component_test(ORVO_USAGE_PROBE) {
        writeSizes(kRouter, 4, 3);
        writeSizes(kPackager, 2, 3);
        host.answerInstance("rtr_main", "10 0");
        host.answerInstance("rtr_pkg", "20 0");
        host.answerInstance("pti", "30 0");
        const char* destinations[] = {"DEST 1", "DEST|2", "DEST 3"};
        for (int i = 1; i <= 3; ++i) host.answerName(kRouter, 1, i, destinations[i - 1]);
        const char* sources[] = {"SRC 1", "SRC|2", "SRC 3"};  // source 4 has no name
        for (int i = 1; i <= 3; ++i) host.answerName(kRouter, 0, i, sources[i - 1]);
        host.answerName(kPackager, 0, 1, "PKG 1");
        host.answerName(kPackager, 0, 2, "PKG|2");
        host.answerName(kPackager, 6, 1, "mode=1,hd=2");
        host.answerName(kPackager, 6, 2, "hd=2");
        host.answerName(kPackager, 2, 1, "detail 1");
        host.answerName(kPackager, 2, 2, "detail 2");
        for (int i = 1; i <= 3; ++i) {
            host.answerName(kPackager, 1, i, "DPKG " + std::to_string(i));
        }
        load();
    }

    void writeSizes(int device, int sources, int destinations) {
        char file[64];
        snprintf(file, sizeof file, "dev_%03d.ini", device);
        folder.write(file, "[Database]\r\nDatabaseSize_0=" + std::to_string(sources) +
                               "\r\nDatabaseSize_1=" + std::to_string(destinations) + "\r\n");
    }

    // Names the configured instances and runs the load.
    void loadWith(devices configured) {
        configure(configured);
        timer(1);
    }
    void configure(devices configured) {
        parent("instance=rtr_main");
        if (configured != devices::routerOnly) parent("instance_packager_rtr=rtr_pkg");
        if (configured == devices::packager) parent("instance_packager_pti=pti");
    }

    // Loaded, destinations 1 and 3 routed to source 2, destination 2 to source 1, and source 2
    // under inspection.
    void loadRouted(devices configured) {
        loadWith(configured);
        route(1, 2);
        route(3, 2);
        route(2, 1);
        parent("source=2");
        forgetSent();
    }

    void route(int destination, int source) { revertive(kRouter, destination, source); }

    // The commands one event caused.
    texts pressed(const std::string& panel, const std::string& control, const std::string& event) {
        forgetSent();
        press(panel, control, event);
        return sent();
    }
    texts openPopup() { return pressed("1", "btnPTI", "released"); }

    test_system_folder folder;
};

bool contains(const texts& sent, const std::string& command) {
    return std::find(sent.begin(), sent.end(), command) != sent.end();
}

const texts kRouterNames = {"RN 10 1 1", "RN 10 1 2", "RN 10 1 3", "RN 10 0 1",
                            "RN 10 0 2", "RN 10 0 3", "RN 10 0 4"};
// The destination popup opened, its list emptied.
const texts kDestinationPopup = {"PP '2' 'popup_pti_listview.orvo_ui' 0 0 ''",
                                 "TP 'clear=clear' '2' 'destination_listview'"};
// The lists of the shown source package emptied.
const texts kPackageListsCleared = {"TP 'clear' '2' 'package_directly_listview'",
                                    "TP 'clear' '2' 'package_finally_listview'"};
// The package list refilled, up to the first package with nothing reported.
const texts kPackageOneListed = {"TP 'clear' '2' 'package_listview'",
                                 "TP 'add=   1;PKG 1;detail 1;0/0' '2' 'package_listview'"};
const texts kBothPackagesListed =
    kPackageOneListed + texts{"TP 'add=   2;PKG 2;detail 2;0/0' '2' 'package_listview'"};

TEST_F(UsageProbe, ShowsItsPanelWithTheButtonDisabled) {
    EXPECT_EQ(sent(), (texts{"PS '1' 'main.orvo_ui'", "CD '1' 'btnPTI'", "ES 1"}));
}

TEST_F(UsageProbe, OnlyAPositiveSourceEnablesTheButton) {
    struct source_case {
        const char* text;
        const char* sent;
    };
    const source_case cases[] = {
        {"source=3", "CE '1' 'btnPTI'"},
        {"source=0", "CD '1' 'btnPTI'"},
        {"source=-2", "CD '1' 'btnPTI'"},
        {"source=abc", "CD '1' 'btnPTI'"},
    };
    forgetSent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parent(c.text), "<null>");
        EXPECT_EQ(sent(), texts{c.sent});
    }
}

TEST_F(UsageProbe, ReturnGivesThePackagerInstances) {
    EXPECT_EQ(parent("return=all"), "instance_packager_rtr=\ninstance_packager_pti=");
    loadWith(devices::packager);
    EXPECT_EQ(parent("return=all"), "instance_packager_rtr=rtr_pkg\ninstance_packager_pti=pti");
}

TEST_F(UsageProbe, EachResolvedInstanceAsksForALoad) {
    struct instance_case {
        const char* text;
        texts sent;
    };
    const instance_case cases[] = {
        {"instance=rtr_main", {"SD 'rtr_main'", "ET 1 1"}},
        {"instance_packager_rtr=rtr_pkg", {"SD 'rtr_pkg'", "ET 1 1"}},
        {"instance_packager_pti=pti", {"SD 'pti'", "ET 1 1"}},
        {"instance=unknown", {"SD 'unknown'"}},
    };
    forgetSent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        parent(c.text);
        EXPECT_EQ(sent(), c.sent);
    }
}

TEST_F(UsageProbe, LoadReadsEveryNameThenRegistersAndPolls) {
    struct load_case {
        devices configured;
        texts packagerCommands;
        const char* registerRouter;
        texts packagerLines;
    };
    const load_case cases[] = {
        {devices::routerOnly, {}, "IR 10 1 3", {}},
        {devices::packagerRouterOnly, {}, "IR 10 1 3", {}},
        {devices::packager,
         {"RN 20 0 1", "RN 20 6 1", "RN 20 2 1", "RN 20 0 2", "RN 20 6 2", "RN 20 2 2", "RN 20 1 1",
          "RN 20 1 2", "RN 20 1 3", "IR 20 4096 4096", "IR 30 1 3 'ADD'"},
         "IR 10 1 3 'ADD'",
         {"Registering with infoDrivers: RtrDevice:3",
          "Registering with infoDrivers: PtiDevice:30 Size:3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.configured));
        load();
        configure(c.configured);
        forgetSent();
        forgetDebug();
        timer(1);

        EXPECT_EQ(sent(), (texts{"ET 1"} + kRouterNames + c.packagerCommands +
                           texts{c.registerRouter, "RP 10 1 3"}));
        EXPECT_EQ(debugLines(),
                  (texts{"usage_probe::init() Started Loading", "Loading Sources Finished"} +
                   c.packagerLines + texts{"usage_probe::init() Ended Loading"}));
    }
}

TEST_F(UsageProbe, WithoutARouterItStaysUnloadedAndSilent) {
    parent("instance=unknown");
    parent("instance_packager_rtr=rtr_pkg");
    parent("instance_packager_pti=pti");
    parent("source=2");
    forgetSent();
    forgetDebug();
    timer(1);
    EXPECT_EQ(sent(), texts{"ET 1"});
    EXPECT_EQ(debugLines(),
              (texts{"usage_probe::init() Started Loading", "usage_probe::init() Ended Loading"}));

    press("1", "btnPTI");
    revertive(kRouter, 1, 2);
    revertive(kPti, 1, 0, "1|2");
    database(kPackager, 6, 1, "hd=3");
    timer(2);
    EXPECT_TRUE(sent().empty());
}

TEST_F(UsageProbe, MissingDeviceFilesGiveEmptyTablesAndNoCrash) {
    std::filesystem::remove_all(folder.root() / "sys");
    loadWith(devices::packager);
    EXPECT_EQ(sent().back(), "RP 10 1 0");
    parent("source=2");
    route(1, 2);
    revertive(kPti, 1, 0, "1|2");
    database(kRouter, 1, 1, "NEW");
    database(kPackager, 6, 1, "hd=2");
    EXPECT_EQ(openPopup(), (texts{"PP '2' 'popup_pti_listview_mcr.orvo_ui' 0 0 ''",
                                  "TP 'clear' '2' 'package_listview'"}));
    EXPECT_EQ(pressed("2", "package_listview", "selection.0=x"), kPackageListsCleared);
}

TEST_F(UsageProbe, PopupListsTheDestinationsRoutedToTheSource) {
    loadRouted(devices::routerOnly);
    EXPECT_EQ(openPopup(), (kDestinationPopup +
                            texts{"TP 'text=Destination List for Source 2 - SRC 2' '2' 'grpPTI'",
                                  "TP 'add=   1;DEST 1' '2' 'destination_listview'",
                                  "TP 'add=   3;DEST 3' '2' 'destination_listview'"}));
    EXPECT_EQ(pressed("2", "close", "released"), texts{"PR '2'"});
}

TEST_F(UsageProbe, PopupListFollowsRoutesMadeWhileItWasClosed) {
    loadRouted(devices::routerOnly);
    route(1, 3);  // leaves source 2
    route(2, 2);  // joins it, after destination 3
    const texts opened = openPopup();
    EXPECT_EQ(texts(opened.begin() + 3, opened.end()),
              (texts{"TP 'add=   3;DEST 3' '2' 'destination_listview'",
                     "TP 'add=   2;DEST 2' '2' 'destination_listview'"}));

    parent("source=4");  // a source without a name, and nothing routed to it
    EXPECT_EQ(
        openPopup(),
        kDestinationPopup + texts{"TP 'text=Destination List for Source 4 - Empty' '2' 'grpPTI'"});
    parent("source=9");  // beyond the router
    EXPECT_EQ(openPopup(), texts{"PP '2' 'popup_pti_listview.orvo_ui' 0 0 ''"});
}

TEST_F(UsageProbe, RouteChangesUpdateTheOpenList) {
    struct route_case {
        const char* name;
        int destination;
        int source;
        const char* count;
        texts sent;
    };
    const char* countQuery = "TG '2' 'destination_listview' 'count'";
    const route_case cases[] = {
        {"no list", 3, 1, nullptr, {countQuery}},  // first, before any case answers the count
        {"leaves the source",
         3,
         1,
         "count=2",
         {countQuery, "TG '2' 'destination_listview' 'row.0'",
          "TG '2' 'destination_listview' 'row.1'", "TP 'removeRow=1' '2' 'destination_listview'"}},
        {"joins the source",
         2,
         2,
         "count=2",
         {countQuery, "TP 'add=   2;DEST 2' '2' 'destination_listview'"}},
        {"between other sources", 2, 3, "count=2", {countQuery}},
        {"stays on the source", 1, 2, "count=2", {countQuery}},
        {"list is empty", 3, 1, "count=0", {countQuery}},
    };
    host.answerTextGet("2", "destination_listview", "row.0", "row.0=   1;DEST 1");
    host.answerTextGet("2", "destination_listview", "row.1", "row.1=   3;DEST 3");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.count) host.answerTextGet("2", "destination_listview", "count", c.count);
        load();
        loadWith(devices::routerOnly);
        parent("source=2");
        route(1, 2);
        route(3, 2);
        forgetSent();
        route(c.destination, c.source);
        EXPECT_EQ(sent(), c.sent);
    }
}

TEST_F(UsageProbe, OnlyRoutesOfKnownDestinationsAreCheckedAgainstTheList) {
    loadWith(devices::routerOnly);
    forgetSent();
    route(1, 2);  // no source under inspection yet
    parent("source=2");
    forgetSent();
    route(0, 2);          // no destination 0
    route(4, 2);          // beyond the router
    revertive(99, 1, 2);  // another device
    EXPECT_TRUE(sent().empty());
    route(3, 2);
    EXPECT_EQ(sent(), texts{"TG '2' 'destination_listview' 'count'"});
}

TEST_F(UsageProbe, PackagerPopupListsThePackagesBuiltOnTheSource) {
    loadRouted(devices::packager);
    const texts opened = openPopup();
    EXPECT_EQ(opened.front(), "PP '2' 'popup_pti_listview_mcr.orvo_ui' 0 0 ''");
    EXPECT_EQ(texts(opened.begin() + 5, opened.end()), kBothPackagesListed);
}

TEST_F(UsageProbe, SettingTheSourcePollsOnlyPackagesNotYetReported) {
    loadWith(devices::packager);
    forgetSent();
    parent("source=2");
    EXPECT_EQ(sent(), (texts{"CE '1' 'btnPTI'", "IP 30 1 1", "IP 30 2 2"}));
    revertive(kPti, 1, 0, "1|2");
    forgetSent();
    parent("source=2");
    EXPECT_EQ(sent(), (texts{"CE '1' 'btnPTI'", "IP 30 2 2"}));
    parent("source=1");  // no packages built on it
    EXPECT_EQ(sent(), texts{"CE '1' 'btnPTI'"});
}

TEST_F(UsageProbe, PackageSlotsGiveCountsAndTheDestinationPackagesShown) {
    struct slot_case {
        const char* slot;
        const char* counts;
        texts rows;  // after the two clears
        texts lines;
    };
    const slot_case cases[] = {
        {"1,2|3",
         "2/1",
         {"TP 'add=   1;DPKG 1' '2' 'package_directly_listview'",
          "TP 'add=   2;DPKG 2' '2' 'package_directly_listview'",
          "TP 'add=   3;DPKG 3' '2' 'package_finally_listview'"},
         {"Showing", "Directly:1", "Directly:2", "Finally:3", "Showing Dir:1,2 Fin:3"}},
        {"", "0/0", {}, {"Showing", "Showing Dir: Fin:"}},
        {"3",
         "1/0",  // a destination package beyond the source package count
         {"TP 'add=   3;DPKG 3' '2' 'package_directly_listview'"},
         {"Showing", "Directly:3", "Showing Dir:3 Fin:"}},
        {"9,0|x",
         "2/1",
         {},
         {"Showing", "Directly:9", "Directly:0", "Finally:x", "Showing Dir:9,0 Fin:x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        load();
        loadRouted(devices::packager);
        revertive(kPti, 1, 0, c.slot);
        EXPECT_TRUE(sent().empty());  // nothing is shown yet
        EXPECT_TRUE(contains(openPopup(), "TP 'add=   1;PKG 1;detail 1;" + std::string(c.counts) +
                                              "' '2' 'package_listview'"));
        forgetDebug();
        EXPECT_EQ(pressed("2", "package_listview", "selection.0=PKG 1"),
                  kPackageListsCleared + c.rows);
        EXPECT_EQ(debugLines(), (texts{"Package_listview: panel=2 control=package_listview "
                                       "event=selection params=0 value=PKG 1"} +
                                 c.lines));
    }
}

TEST_F(UsageProbe, ASlotOfTheShownPackageRedrawsItsLists) {
    loadRouted(devices::packager);
    openPopup();
    pressed("2", "package_listview", "selection.1=PKG 2");
    revertive(kPti, 2, 0, "2|");
    EXPECT_EQ(sent(), kPackageOneListed +
                          texts{"TP 'add=   2;PKG 2;detail 2;1/0' '2' 'package_listview'"} +
                          kPackageListsCleared +
                          texts{"TP 'add=   2;DPKG 2' '2' 'package_directly_listview'"});
    revertive(kPti, 1, 0, "3|");  // not the shown package
    EXPECT_TRUE(sent().empty());
}

TEST_F(UsageProbe, ASelectionOutsideThePackageListShowsNothing) {
    loadRouted(devices::packager);
    openPopup();
    pressed("2", "package_listview", "selection.0=PKG 1");
    for (const char* event : {"selection.2=", "selection.-1="}) {
        SCOPED_TRACE(event);
        EXPECT_EQ(pressed("2", "package_listview", event), kPackageListsCleared);
        revertive(kPti, 1, 0, "1|");
        EXPECT_TRUE(sent().empty());
    }
    EXPECT_TRUE(pressed("2", "package_listview", "deselect.0").empty());
}

TEST_F(UsageProbe, PackageParameterChangesMovePackagesBetweenSources) {
    struct move_case {
        const char* name;
        texts changes;  // database 6 texts for package 2, in turn
        texts sent;     // by the last change
    };
    const move_case cases[] = {
        {"same hd", {"other=1,hd=2"}, {}},
        {"away from the source", {"hd=3"}, kPackageOneListed},
        {"between other sources", {"hd=3", "hd=1"}, {}},
        {"to no source", {"hd=0"}, kPackageOneListed},
        {"back to the source", {"hd=3", "hd=2"}, kBothPackagesListed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        loadRouted(devices::packager);
        for (const std::string& change : c.changes) {
            forgetSent();
            database(kPackager, 6, 2, change);
        }
        EXPECT_EQ(sent(), c.sent);
    }
}

TEST_F(UsageProbe, RenamesShowTheNextTimeTheListsAreDrawn) {
    loadRouted(devices::packager);
    revertive(kPti, 1, 0, "1|3");
    database(kRouter, 1, 1, "NEW|D1");
    database(kRouter, 0, 2, "NEW S2");
    database(kPackager, 0, 1, "NEW P1");
    database(kPackager, 1, 3, "NEW DP3");
    database(kPackager, 1, 0, "PLACEHOLDER");  // entry 0 is never named
    database(kRouter, 7, 1, "OTHER DATABASE");
    EXPECT_TRUE(sent().empty());
    const texts opened = openPopup();
    EXPECT_TRUE(contains(opened, "TP 'text=Destination List for Source 2 - NEW S2' '2' 'grpPTI'"));
    EXPECT_TRUE(contains(opened, "TP 'add=   1;NEW D1' '2' 'destination_listview'"));
    EXPECT_TRUE(contains(opened, "TP 'add=   1;NEW P1;detail 1;1/1' '2' 'package_listview'"));
    EXPECT_EQ(
        pressed("2", "package_listview", "selection.0="),
        (kPackageListsCleared + texts{"TP 'add=   1;DPKG 1' '2' 'package_directly_listview'",
                                      "TP 'add=   3;NEW DP3' '2' 'package_finally_listview'"}));
}

}  // namespace
