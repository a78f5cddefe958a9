// The desktop program's window: where Qt looks for plug-ins, the caption, the geometry from the
// command line, the form, and the click against a comms server in this process, without one,
// and against a panel host in another process that serves the desktop bus.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "apps/simple/simpleMainWindow.h"
#include "apps/simple/simpleMainWindowBase.h"
#include "apps/simple/simple_startup.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/desktop_bus_member.h"
#include "platform/win32/owned_window.h"
#include "platform/win32/window_messages.h"
#include "protocol/vek_messages.h"
#include "testing/fake_vek_server.h"
#include "testing/scoped_env.h"
#include "testing/test_folder.h"

namespace {

constexpr char kRequest[] = "PX examples/router/routerMappedComplex";

// QD_ROOT and QD_SYSTEM on a folder of the test's own whose orvo_system.ini names workstation.
class workstation_config final {
public:
    explicit workstation_config(int workstation)
        : m_root("QD_ROOT", m_folder.path().string()),
          m_system("QD_SYSTEM", "sys"),
          m_workstation("QD_WORKSTATION", nullptr) {
        m_folder.write("sys/config/config/system/orvo_system.ini",
                       "[Network]\nWorkstation=" + std::to_string(workstation) + "\n");
    }

private:
    test_folder m_folder;
    scoped_env m_root;
    scoped_env m_system;
    scoped_env m_workstation;
};

struct geometry_case {
    QStringList arguments;
    QRect expected;
};

TEST(SimpleStartup, CommandLineSetsTheGeometry) {
    const geometry_case cases[] = {
        {{"simple"}, QRect(0, 40, 1280, 924)},
        {{"simple", "/X=100", "/w=800"}, QRect(100, 40, 800, 924)},
        {{"simple", "/x=5 /y=6"}, QRect(5, 6, 1280, 924)},              // one argument holding both
        {{"simple", "/H=300", "/h=200"}, QRect(0, 40, 1280, 200)},      // the later one wins
        {{"simple", "/y=abc", "/w=12px", "/x="}, QRect(0, 0, 0, 924)},  // not numbers: 0
        {{"simple", "/xx=5", "x=5", "-w=5", "/h5"}, QRect(0, 40, 1280, 924)},  // not ours
        {{"/opt/simple /x=7"}, QRect(7, 40, 1280, 924)},  // the program path is read too
    };
    for (const geometry_case& c : cases) {
        SCOPED_TRACE(c.arguments.join('|').toStdString());
        EXPECT_EQ(commandLineGeometry(c.arguments), c.expected);
    }
}

TEST(SimpleStartup, CaptionShowsTheWorkstationWithAtLeastThreeDigits) {
    const std::pair<unsigned, const char*> cases[] = {
        {0, "simple__.000"}, {7, "simple__.007"}, {12, "simple__.012"}, {1234, "simple__.1234"}};
    for (const auto& [workstation, caption] : cases) {
        EXPECT_EQ(simpleCaption(workstation).toStdString(), caption);
    }
}

TEST(SimpleStartup, LibraryPathFromTheEnvironmentElseTheMachineIni) {
    const test_folder folder;
    const std::string drives = (folder.path() / "drives").string();
    const scoped_env drivesEnv("ORVO_DRIVES", drives);
    const scoped_env windir("WINDIR", "/opt/windows");
    {
        const scoped_env root("QD_ROOT", "/srv/orvo");
        const scoped_env system("QD_SYSTEM", "studio");
        EXPECT_EQ(qtLibraryPath().toStdString(), "/srv/orvo/studio/windows/lib");
    }
    const scoped_env root("QD_ROOT", "/srv/orvo");
    const scoped_env system("QD_SYSTEM", "");  // not the environment's then
    EXPECT_EQ(qtLibraryPath().toStdString(), "/opt/windows");
    folder.write("drives/c/orvo_config.ini", "[Config]\nSystemPath=d:\\qt\\lib\n");
    EXPECT_EQ(qtLibraryPath().toStdString(), drives + "/d/qt/lib");
}

TEST(SimpleMainWindowBase, BuildsTheFormWithItsNamesAndGeometry) {
    const simpleMainWindowBase form;
    EXPECT_EQ(form.objectName(), "simpleMainWindowBase");
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form.isWindow());
    EXPECT_EQ(form.windowTitle(), "simple");
    EXPECT_NE(form.findChild<QStatusBar*>(), nullptr);
    ASSERT_NE(form.centralWidget(), nullptr);
    EXPECT_EQ(form.centralWidget()->objectName(), "qt_central_widget");
    const auto* button = form.centralWidget()->findChild<QPushButton*>("pushButton1");
    ASSERT_EQ(button, form.pushButton1());
    EXPECT_EQ(button->geometry(), QRect(60, 49, 151, 81));
    EXPECT_EQ(button->text(), "Navigate to\nRouter X");
    EXPECT_GE(form.width(), 1373);
    EXPECT_GE(form.height(), 787);

    EXPECT_EQ(simpleMainWindowBase(nullptr, "named").objectName(), "named");
}

TEST(SimpleMainWindow, CaptionAndGeometryComeFromTheWorkstationAndTheCommandLine) {
    const workstation_config config(12);
    simpleMainWindow window({"simple", "/X=100", "/w=800"});
    EXPECT_EQ(window.windowTitle(), "simple__.012");
    EXPECT_EQ(window.objectName(), "simpleMainWindowBase");
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.geometry(), QRect(100, 40, 800, 924));
}

// The link requests that carried an IW text.
std::vector<std::string> infoWrites(const fake_vek_server& server) {
    std::vector<std::string> texts;
    for (const fake_vek_server::link_request& request : server.linked) {
        if (request.message == VEKM_INFO_WRITE) texts.push_back(request.block);
    }
    return texts;
}

class SimpleClick : public ::testing::Test {
protected:
    void click() {
        simpleMainWindow window({"simple"});
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(window.pushButton1(), Qt::LeftButton);
    }

    const scoped_env m_desktop{"ORVO_DESKTOP", nullptr};  // a desktop of this process's own
};

TEST_F(SimpleClick, WritesThePanelRequestIntoThisWorkstationsSlotAndDetaches) {
    const workstation_config config(7);
    fake_vek_server server;
    click();
    click();  // each click attaches afresh
    EXPECT_EQ(infoWrites(server),
              (std::vector<std::string>{std::string("IW 998 '") + kRequest + "' 7 7",
                                        std::string("IW 998 '") + kRequest + "' 7 7"}));
    std::vector<WPARAM> words;
    for (const auto& request : server.linked) {
        if (request.message == VEKM_INFO_WRITE) words.push_back(request.word);
    }
    EXPECT_EQ(words, (std::vector<WPARAM>{998, 998}));
    const auto attaches = std::count_if(server.plain.begin(), server.plain.end(), [](auto m) {
        return m.message == VEKM_ATTACH_IF && m.lParam == 4;
    });
    const auto detaches = std::count_if(server.plain.begin(), server.plain.end(), [](auto m) {
        return m.message == VEKM_CLIENT_STATE && m.lParam == 2;
    });
    EXPECT_EQ(attaches, 2);
    EXPECT_EQ(detaches, 2);
}

TEST_F(SimpleClick, WorkstationZeroIsRefusedWithTheIndexLine) {
    const workstation_config config(0);
    fake_vek_server server;
    const debug_capture debug;
    click();
    EXPECT_TRUE(infoWrites(server).empty());
    EXPECT_NE(std::find(debug.lines().begin(), debug.lines().end(),
                        "qdClient: Index Number of out range (less than 1)\n"),
              debug.lines().end());
}

// A top-level window that answers nothing and keeps every message it gets: what a click sends
// when there is no comms server.
std::vector<UINT> g_heard;

LRESULT heardProcedure(HWND, UINT message, WPARAM, LPARAM) {
    g_heard.push_back(message);
    return 0;
}

TEST_F(SimpleClick, WithoutACommsServerTheRequestIsDropped) {
    const workstation_config config(3);
    ASSERT_NE(registerOwnedWindowClass("simpleTestListener", heardProcedure), 0);
    const HWND listener = createOwnedWindow("simpleTestListener", "", nullptr, nullptr);
    ASSERT_NE(listener, nullptr);
    g_heard.clear();
    const debug_capture debug;
    click();
    const std::vector<UINT> heard = g_heard;
    DestroyWindow(listener);
    UnregisterClassA("simpleTestListener", nullptr);
    // Only the two searches for a server reach another window; no request, no attach.
    EXPECT_EQ(heard, (std::vector<UINT>{VEKM_FIND_SERVER, VEKM_FIND_SERVER_ALT}));
    EXPECT_NE(std::find(debug.lines().begin(), debug.lines().end(),
                        "qdClient: REQUESTING VEK handle from Broadcast Windows Message"),
              debug.lines().end());
}

// A panel host in a child process, reading requests from a pipe and answering into another
// (its standard error too); killed when it goes.
class host_process final {
public:
    explicit host_process(std::vector<std::string> arguments) {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0) return;
        if (::pipe2(output, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        m_output = output[0];
        ::fcntl(m_output, F_SETFL, O_NONBLOCK);
    }
    ~host_process() {
        closeInput();
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0) ::close(m_output);
    }
    host_process(const host_process&) = delete;
    host_process& operator=(const host_process&) = delete;

    void send(const std::string& lines) {
        if (m_input >= 0 && ::write(m_input, lines.data(), lines.size()) < 0) closeInput();
    }
    void closeInput() {
        if (m_input >= 0) ::close(m_input);
        m_input = -1;
    }
    // Reads what has come so far; true once the output has ended.
    bool read() {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(m_output, buffer, sizeof buffer)) > 0) {
            m_text.append(buffer, static_cast<size_t>(got));
        }
        return got == 0;
    }
    // Reads until the output holds text, or has ended; false when it does not after ten
    // seconds (a guard against a hang, not a measure of speed).
    bool readUntil(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_text.find(text) == std::string::npos) {
            if (read() || std::chrono::steady_clock::now() > deadline) {
                return m_text.find(text) != std::string::npos;
            }
            pollfd ready{m_output, POLLIN, 0};
            ::poll(&ready, 1, 10);
        }
        return true;
    }
    const std::string& output() const { return m_text; }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_text;
};

// The demo's panel host with the desktop bus in the test's folder: the click reaches its comms
// server, which writes the request into the workstation's slot, and the host's main view shows
// the router panel. The headless host handles the bus after each request line, so a thread keeps
// giving it lines while the click waits for its answers.
TEST(SimpleWithPanelHost, ClickMovesTheHostsMainViewToTheRouterPanel) {
    leaveDesktopBus();
    const test_folder folder;
    const std::filesystem::path config = folder.path() / "config";
    std::filesystem::copy(ORVO_DEMO_FOLDER "/config", config,
                          std::filesystem::copy_options::recursive);
    // Without the state a served demo left in the checkout.
    std::filesystem::remove_all(config / "demo" / "data");
    const scoped_env desktop("ORVO_DESKTOP", (folder.path() / "desktop").string());
    // The demo's own workstation, as the host reads it too.
    const scoped_env root("QD_ROOT", config.string());
    const scoped_env system("QD_SYSTEM", "demo");
    const scoped_env workstation("QD_WORKSTATION", nullptr);
    host_process host({ORVO_HOST_PROGRAM, "--config", config.string(), "--panels",
                       ORVO_DEMO_FOLDER "/panels", "--panel", "routing", "--headless",
                       "--desktop"});
    host.send("get title text\n");
    ASSERT_TRUE(host.readUntil("text=Routing: main router")) << host.output();

    std::atomic<bool> clicked = false;
    std::thread feeder([&] {
        while (!clicked) {
            host.send("wait 1\n");
            host.read();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    {
        simpleMainWindow window({"simple"});
        EXPECT_EQ(window.windowTitle(), "simple__.001");
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(window.pushButton1(), Qt::LeftButton);
    }
    clicked = true;
    feeder.join();
    leaveDesktopBus();

    host.send("wait 100\nget title text\n");
    host.closeInput();
    EXPECT_TRUE(host.readUntil("text=Router X: small router")) << host.output();
}

}  // namespace
