#include "components/status/meshHealth/meshHealth.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "protocol/vek_messages.h"
#include "testing/component_test.h"
#include "testing/fake_vek_server.h"
#include "testing/pump_messages.h"
#include "testing/scoped_env.h"

namespace {

// The component on a scripted host, on workstation 1. The link device instance "net_link" is
// device 60.
class MeshHealthBase : public component_test {
protected:
    MeshHealthBase() : component_test(ORVO_MESHHEALTH) { host.answerInstance("net_link", "60 0"); }

    static texts shown(const std::string& control, const std::string& text) {
        return {"TP 'text=" + text + "' '1' '" + control + "'"};
    }

    // The client reads its workstation number from QD_WORKSTATION only in a configured system.
    scoped_env m_root{"QD_ROOT", "d:\\r"};
    scoped_env m_system{"QD_SYSTEM", "s"};
    scoped_env m_workstation{"QD_WORKSTATION", "1"};
};

// With a comms server in the process; loaded watching workstation 2 of net_link, with the
// commands and requests that took forgotten.
class MeshHealth : public MeshHealthBase {
protected:
    void loadWatching() {
        load();
        parent("instance=net_link");
        parent("name=Gallery");
        parent("workstation=2");
        forgetSent();
        server.plain.clear();
        server.linked.clear();
    }
    // The server sends an NS answer addressed to the component's client.
    void answer(int workstation, const std::string& text) {
        const std::string window = std::to_string(reinterpret_cast<uintptr_t>(server.lastClient()));
        server.sendText(server.lastClient(), "NS 60 " + std::to_string(workstation) + " '" + text +
                                                 "' 1 " + window + " 0");
        pumpPendingMessages();
    }

    fake_vek_server server;
};

TEST_F(MeshHealth, ConstructionShowsThePanelAndAttachesInInterfaceMode) {
    load();
    EXPECT_EQ(sent(), (texts{"PS '1' 'meshHealth.orvo_ui'", "ES 1"}));
    ASSERT_NE(server.lastClient(), nullptr);
    ASSERT_GE(server.plain.size(), 2u);
    EXPECT_EQ(server.plain[1].message, VEKM_ATTACH_IF);
}

TEST_F(MeshHealth, SameInstanceTwiceRegistersTheLinkSlotOnce) {
    load();
    forgetSent();
    server.plain.clear();
    parent("instance=net_link");
    parent("instance=net_link");
    EXPECT_EQ(sent(), texts{"SD 'net_link'"});
    ASSERT_EQ(server.plain.size(), 1u);
    EXPECT_EQ(server.plain[0].message, VEKM_UNREGISTER_ALL);
    ASSERT_EQ(server.linked.size(), 1u);
    EXPECT_EQ(server.linked[0].message, VEKM_REGISTER_RANGE);
    // device 60 with the flag set, slots 4096 to 4096
    EXPECT_EQ(server.linked[0].block, std::string("\x3c\x00\x00\x10\x00\x10", 6));
}

TEST_F(MeshHealth, WorkstationAsksItsLinkServiceAndShowsTheNameLine) {
    load();
    parent("instance=net_link");
    parent("name=Gallery");
    forgetSent();
    server.linked.clear();
    parent("workstation=2");
    EXPECT_EQ(sent(), shown("name", "Gallery - WS 2"));
    ASSERT_EQ(server.linked.size(), 1u);
    EXPECT_EQ(server.linked[0].message, VEKM_NETWORK_STRING);
    EXPECT_EQ(server.linked[0].word, 60u);
    EXPECT_EQ(server.linked[0].block,
              "NS 60 2 '?=?' 1 " +
                  std::to_string(reinterpret_cast<uintptr_t>(server.lastClient())) + " 0");
}

TEST_F(MeshHealth, AnswersForTheWatchedWorkstationAreShown) {
    struct answer_case {
        const char* text;
        texts commands;
    };
    const answer_case cases[] = {
        {"address=10.0.0.1", shown("address", "10.0.0.1")},
        {"peer=10.0.0.2", shown("peer", "10.0.0.2")},
        {"port=5004", shown("port", "5004")},
        {"alt=10.1.0.1", shown("alt", "10.1.0.1")},
        {"status=4", texts{"TP 'stylesheet=enum_ok' '1' 'status'"} + shown("status", "Ok (TxRx)")},
        {"status=3",
         texts{"TP 'stylesheet=enum_warning' '1' 'status'"} + shown("status", "Ok (RxOnly)")},
        {"status=0", texts{"TP 'stylesheet=enum_alarm' '1' 'status'"} + shown("status", "BROKEN")},
        {"status=up", texts{"TP 'stylesheet=enum_alarm' '1' 'status'"} + shown("status", "BROKEN")},
        {"uptime=5", {}},
        {"?=?", {}},  // the request itself, heard back
    };
    loadWatching();
    for (const answer_case& c : cases) {
        SCOPED_TRACE(c.text);
        answer(2, c.text);
        EXPECT_EQ(sent(), c.commands);
    }
}

TEST_F(MeshHealth, AnswersForAnotherWorkstationChangeNothing) {
    loadWatching();
    answer(3, "address=10.0.0.1");
    answer(3, "status=4");
    EXPECT_TRUE(sent().empty());

    parent("workstation=3");  // now the other one is watched
    forgetSent();
    answer(3, "address=10.0.0.9");
    EXPECT_EQ(sent(), shown("address", "10.0.0.9"));
}

TEST_F(MeshHealth, QueriesAnswerTheStoredSettings) {
    const std::pair<const char*, const char*> cases[] = {
        {"return=all", "name=Gallery\nworkstation=2"},
        {"return=name", "name=Gallery"},
        {"return=workstation", "workstation=2"},
        {"return=instance", "<null>"},
        {"_events", "notify=*"},
        {"_commands", "myParam=[value]"},
        {"myParam=7", "<null>"},
    };
    loadWatching();
    for (const auto& [text, answer] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parent(text), answer);
    }
}

TEST_F(MeshHealth, TestButtonsWriteIntoControlFour) {
    loadWatching();
    press("1", "1");
    press("1", "3");
    press("1", "4");       // not a test button
    press("2", "1");       // another panel
    press("1", "status");  // not a number
    EXPECT_EQ(sent(), shown("4", "you pressed|control 1") + shown("4", "you pressed|control 3"));
}

using MeshHealthWithoutServer = MeshHealthBase;

TEST_F(MeshHealthWithoutServer, ShowsOnlyTheNameLine) {
    load();
    parent("instance=net_link");
    parent("name=Gallery");
    forgetSent();
    parent("workstation=2");
    EXPECT_EQ(sent(), shown("name", "Gallery - WS 2"));
}

}  // namespace
