#include "host/panel/headless_session.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "facility/devices/facility.h"
#include "host/panel/operator_actions.h"
#include "host/panel/panel_host.h"
#include "testing/test_folder.h"

namespace {

using texts = std::vector<std::string>;

class HeadlessSession : public ::testing::Test {
protected:
    HeadlessSession() {
        folder.write("config/instances.xml",
                     "<instances><instance id='rtr_main' type='router' device='12'/>"
                     "<instance id='status' type='infodriver' device='13'/></instances>");
        folder.write("config/dev_012.ini",
                     "[Database]\r\nDatabaseSize_0=8\r\nDatabaseSize_1=8\r\n");
        folder.write("panels/a/p1.orvo_ui",
                     "<panel><control id='list' class='listbox'/>"
                     "<control id='keys' class='keyboard'/></panel>");
        folder.write("panels/a/pop.orvo_ui", "<panel><control id='close' class='button'/></panel>");
        folder.write("panels/main.orvo_ui",
                     "<panel><control id='b' class='button' text='Go|On'/>"
                     "<control id='off' class='button' enabled='false'/>"
                     "<control id='hidden' class='label' shown='false'/>"
                     "<control id='a' class='component' library='orvo_host_test_component'>"
                     "<param name='send' value=\"PS '1' 'a/p1.orvo_ui'\"/>"
                     "<param name='send' value=\"PP '2' 'a/pop.orvo_ui' 0 0 ''\"/>"
                     "<param name='send' value=\"TP 'add=first' '1' 'list'\"/>"
                     "<param name='send' value=\"RR 12 1 1\"/>"
                     "<param name='set.note' value='one&#10;two'/>"
                     "</control></panel>");
        devices = std::make_unique<facility>((folder.path() / "config").string());
        host = std::make_unique<panel_host>(
            *devices, clock, panel_root(folder.path() / "panels"),
            component_path({std::filesystem::path(ORVO_HOST_TEST_COMPONENT).parent_path()}));
        actions = std::make_unique<operator_actions>(*host, *devices);
        EXPECT_TRUE(host->showMainPanel("main.orvo_ui"));
        session = std::make_unique<headless_session>(
            *host, *devices, [this](const std::string& line) { logged.push_back(line); });
    }

    test_folder folder;
    host_clock clock{host_clock::kind::virtual_time};
    std::unique_ptr<facility> devices;
    std::unique_ptr<panel_host> host;
    std::unique_ptr<operator_actions> actions;
    std::unique_ptr<headless_session> session;
    texts logged;
};

struct line_case {
    const char* line;
    const char* answer;
};

const line_case kLines[] = {
    {"", ""},
    {"   ", ""},
    {"# a comment", ""},
    {"press b", "ok"},
    {"press b 250", "ok"},
    {"press   b\t0\r", "ok"},
    {"press b -1", "error: press takes PATH and an optional HOLD_MS from 0 to 86400000"},
    {"press b 86400001", "error: press takes PATH and an optional HOLD_MS from 0 to 86400000"},
    {"press b 10 more", "error: press takes PATH and an optional HOLD_MS from 0 to 86400000"},
    {"press", "error: press takes PATH and an optional HOLD_MS from 0 to 86400000"},
    {"press nothere", "error: no control nothere"},
    {"press off", "error: off is disabled or hidden"},
    {"press a/list", "error: a/list is no button"},
    {"press a/2:close", "ok"},
    {"pick a/list 0", "ok"},
    {"pick a/list 1", "error: row 1 is outside the 1 rows of a/list"},
    {"pick a/list x", "error: pick takes PATH and a ROW from 0"},
    {"pick a/list", "error: pick takes PATH and a ROW from 0"},
    {"type a/keys CAM 12", "ok"},
    {"get a/keys text", "text=CAM 12"},
    {"type a/keys", "ok"},
    {"get a/keys text", "text="},
    {"type", "error: type takes PATH and TEXT"},
    {"get b text", "text=Go|On"},
    {"get b enabled", "enabled=true"},
    {"get b", "error: get takes PATH and PROPERTY"},
    {"get a note", "note=one\\ntwo"},
    {"get a/list count", "count=1"},
    {"get a/nothere text", "error: no control a/nothere"},
    {"route 12 7 1", "ok"},
    {"route 12 x 1", "error: route takes DEVICE SOURCE DEST"},
    {"route 12 7", "error: route takes DEVICE SOURCE DEST"},
    {"route 12 7 1 9", "error: route takes DEVICE SOURCE DEST"},
    {"route 0 7 1", "error: device 0 cannot route source 7 to destination 1"},
    {"slot 13 2 some text", "ok"},
    {"slot 13", "error: slot takes DEVICE INDEX TEXT"},
    {"slot 0 1 x", "error: device 0 has no slot 1"},
    {"wait 100", "ok"},
    {"wait", "error: wait takes MS from 0 to 86400000"},
    {"wait -5", "error: wait takes MS from 0 to 86400000"},
    {"wait 99999999999999999999", "error: wait takes MS from 0 to 86400000"},
    {"log maybe", "error: log takes on or off"},
    {"log off", "ok"},
    {"dump now", "error: dump takes nothing"},
    {"sync", "live"},
    {"sync now", "error: sync takes nothing"},
    {"jump b", "error: unknown verb \"jump\""},
    {"PRESS b", "error: unknown verb \"PRESS\""},
};

TEST_F(HeadlessSession, AnswersEveryLineWithOneLine) {
    for (const line_case& c : kLines) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(session->perform(c.line), c.answer);
    }
    EXPECT_EQ(clock.now(), 350);
}

TEST_F(HeadlessSession, TheDeviceChangesReachTheComponents) {
    ASSERT_EQ(session->perform("route 12 7 1"), "ok");
    const std::string log = session->perform("get a log");
    EXPECT_NE(log.find("revertive:12|1|7|"), std::string::npos) << log;
}

TEST_F(HeadlessSession, SyncSaysResyncingWhileADeviceIsOutOfSync) {
    devices->setInSync(13, false);
    EXPECT_EQ(session->perform("sync"), "resyncing");
    devices->setInSync(13, true);
    EXPECT_EQ(session->perform("sync"), "live");
}

TEST_F(HeadlessSession, DumpsEveryShownControlThenOk) {
    EXPECT_EQ(session->perform("dump"),
              "b button text='Go|On'\n"
              "off button enabled='false'\n"
              "a component library='orvo_host_test_component'\n"
              "a/list listbox count='1' selectedindex='-1' row.0='first'\n"
              "a/keys keyboard\n"
              "a/2:close button\n"
              "ok");
}

// A value's line ends, a lone CR included, must not split a control's line.
TEST_F(HeadlessSession, DumpWritesLineEndsInsideValuesEscaped) {
    ASSERT_EQ(session->perform("type a/keys one\rtwo"), "ok");
    ASSERT_TRUE(actions->tell("a", "send=TP 'add=three\r\nfour' '1' 'list'").ok());
    const std::string dump = session->perform("dump");
    EXPECT_NE(dump.find("\na/keys keyboard text='one\\rtwo'\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find(" row.1='three\\r\\nfour'\n"), std::string::npos) << dump;
    EXPECT_EQ(dump.find('\r'), std::string::npos) << dump;
}

TEST_F(HeadlessSession, LogsEveryCommandWhileOn) {
    ASSERT_EQ(session->perform("log on"), "ok");
    ASSERT_EQ(actions->tell("a", "send=TP 'text=two\nlines' '1' 'list'").ok(), true);
    ASSERT_EQ(session->perform("log off"), "ok");
    ASSERT_TRUE(actions->tell("a", "send=TP 'text=quiet' '1' 'list'").ok());
    EXPECT_EQ(logged, texts{"> TP 'text=two\\nlines' '1' 'list'"});
}

}  // namespace
