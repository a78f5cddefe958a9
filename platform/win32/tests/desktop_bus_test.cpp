#include <linux/sockios.h>  // for SIOCOUTQ
#include <poll.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"
#include "platform/win32/desktop_bus_frame.h"
#include "platform/win32/desktop_bus_member.h"
#include "platform/win32/desktop_bus_server.h"
#include "platform/win32/tests/desktop_bus_test_messages.h"
#include "platform/win32/window_handles.h"
#include "platform/win32/window_messages.h"
#include "testing/child_process.h"
#include "testing/pump_messages.h"
#include "testing/scoped_env.h"
#include "testing/test_folder.h"

extern char** environ;

namespace {

constexpr const char* kOwnClass = "desktopBusTest";

struct own_window_log {
    std::string block;  // the last WM_COPYDATA block
    int blockCount = 0;
    ULONG_PTR dwData = 0;
    HWND blockSender = nullptr;
    HWND found = nullptr;
    std::vector<WPARAM> posted;
};

own_window_log& ownLog() {
    static own_window_log log;
    return log;
}

LRESULT ownProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COPYDATA: {
            const auto* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            ownLog().block.assign(static_cast<const char*>(block->lpData), block->cbData);
            ownLog().dwData = block->dwData;
            ownLog().blockSender = reinterpret_cast<HWND>(wParam);
            ++ownLog().blockCount;
            return 1;
        }
        case kPeerAnswer:
            return 41;
        case kPeerFound:
            ownLog().found = reinterpret_cast<HWND>(wParam);
            return 0;
        case kPeerPosted:
            ownLog().posted.push_back(wParam);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND asHandle(uintptr_t value) { return reinterpret_cast<HWND>(value); }
uintptr_t low16(HWND window) { return reinterpret_cast<uintptr_t>(window) & 0xFFFF; }

// A connection to the server that speaks the frames itself, as a hostile or broken member would.
class raw_member final {
public:
    explicit raw_member(const std::string& socket)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket.c_str());
        isConnected =
            ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~raw_member() { ::close(m_fd); }
    raw_member(const raw_member&) = delete;
    raw_member& operator=(const raw_member&) = delete;

    // False once the server has closed its end.
    bool write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (written <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }
    bool write(const bus_frame& frame) { return write(encodeBusFrame(frame)); }
    // Waits until the server has read every byte written (a guard of ten seconds).
    bool isAllRead() {
        for (int i = 0; i < 10000; ++i) {
            int unread = 0;
            if (::ioctl(m_fd, SIOCOUTQ, &unread) != 0 || unread == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Whether the server has closed its end, reading off what it sent.
    bool isClosedByServer() {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got == 0) return true;
            if (got < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
        }
    }

    bool isConnected = false;

private:
    int m_fd;
};

std::size_t countLines(const debug_capture& capture, const std::string& start) {
    return static_cast<std::size_t>(
        std::count_if(capture.lines().begin(), capture.lines().end(),
                      [&](const std::string& line) { return line.rfind(start, 0) == 0; }));
}

// A peer process with its window on the desktop.
struct peer {
    explicit peer(const char* className)
        : process({ORVO_DESKTOP_TEST_PEER, className}, child_process::captured::output) {
        const std::string line = process.readLine();
        if (line.rfind("ready ", 0) == 0) window = asHandle(std::stoul(line.substr(6)));
    }
    child_process process;
    HWND window = nullptr;
};

class DesktopBus : public ::testing::Test {
protected:
    void SetUp() override {
        ownLog() = {};
        leaveDesktopBus();
        m_socket = (m_folder.path() / "desktop").string();
        m_desktop = std::make_unique<scoped_env>("ORVO_DESKTOP", m_socket);
    }
    void TearDown() override {
        if (m_own != nullptr && IsWindow(m_own)) DestroyWindow(m_own);
        UnregisterClassA(kOwnClass, nullptr);
        leaveDesktopBus();
        m_server.stop();
    }

    // Joins the desktop with a top-level window of our own.
    void join() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = ownProcedure;
        windowClass.lpszClassName = kOwnClass;
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        m_own =
            CreateWindowExA(0, kOwnClass, "own", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_own, nullptr);
    }

    test_folder m_folder;
    std::string m_socket;
    std::unique_ptr<scoped_env> m_desktop;
    desktop_bus_server m_server;
    HWND m_own = nullptr;
};

TEST_F(DesktopBus, SendsPostsAndCopyDataCrossBetweenProcesses) {
    ASSERT_TRUE(m_server.start(m_socket).ok());
    join();
    peer other("busPeer");
    ASSERT_NE(other.window, nullptr);

    EXPECT_EQ(FindWindowA("busPeer", "peer"), other.window);
    EXPECT_TRUE(IsWindow(other.window));
    EXPECT_EQ(SendMessageA(other.window, kPeerAdd, 40, -3), 37);
    // The link protocol carries handles as 16-bit words.
    EXPECT_EQ(SendMessageA(asHandle(low16(other.window)), kPeerAdd, 1, 1), 2);

    std::string block(512, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7);
    COPYDATASTRUCT copy{0x0BA80005, static_cast<DWORD>(block.size()), block.data()};
    EXPECT_EQ(
        SendMessageA(other.window, WM_COPYDATA, low16(m_own), reinterpret_cast<LPARAM>(&copy)),
        512);
    EXPECT_EQ(ownLog().block, block);
    EXPECT_EQ(ownLog().dwData, 0x0BA80005u);
    EXPECT_EQ(ownLog().blockSender, other.window);

    EXPECT_TRUE(PostMessageA(other.window, kPeerPostBack, reinterpret_cast<WPARAM>(m_own), 77));
    EXPECT_TRUE(pumpUntil([] { return !ownLog().posted.empty(); }));
    EXPECT_EQ(ownLog().posted, std::vector<WPARAM>{77});
}

TEST_F(DesktopBus, BroadcastIsAnsweredByASendBackDuringTheCall) {
    ASSERT_TRUE(m_server.start(m_socket).ok());
    join();
    peer other("busPeer");
    ASSERT_NE(other.window, nullptr);

    EXPECT_EQ(SendMessageA(HWND_BROADCAST, kPeerFind, reinterpret_cast<WPARAM>(m_own), 0), 1);
    EXPECT_EQ(ownLog().found, other.window);
    // A handler that sends back to the caller while the caller waits.
    EXPECT_EQ(SendMessageA(other.window, kPeerCallBack, reinterpret_cast<WPARAM>(m_own), 0), 42);
}

TEST_F(DesktopBus, WakerWakesAThreadThatSleepsElsewhereForSendsAndPosts) {
    std::mutex mutex;
    std::condition_variable woken;
    int wakes = 0;
    const auto previous = setWindowMessageWaker([&] {
        std::lock_guard<std::mutex> lock(mutex);
        ++wakes;
        woken.notify_one();
    });
    ASSERT_TRUE(m_server.start(m_socket).ok());
    join();
    peer other("busPeer");
    ASSERT_NE(other.window, nullptr);

    // Sleeps on the waker alone, then drains as a host does; a wake for something else is no
    // reason to stop waiting.
    auto sleepUntil = [&](auto done) {
        MSG message;
        while (!done()) {
            std::unique_lock<std::mutex> lock(mutex);
            if (!woken.wait_for(lock, std::chrono::seconds(10), [&] { return wakes > 0; })) {
                return false;
            }
            wakes = 0;
            lock.unlock();
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        }
        return true;
    };
    // The peer sends back while this thread is outside every window call.
    EXPECT_TRUE(PostMessageA(other.window, kPeerFind, reinterpret_cast<WPARAM>(m_own), 0));
    EXPECT_TRUE(sleepUntil([] { return ownLog().found != nullptr; }));
    EXPECT_EQ(ownLog().found, other.window);
    EXPECT_TRUE(PostMessageA(other.window, kPeerPostBack, reinterpret_cast<WPARAM>(m_own), 5));
    EXPECT_TRUE(sleepUntil([] { return !ownLog().posted.empty(); }));
    EXPECT_EQ(ownLog().posted, std::vector<WPARAM>{5});
    setWindowMessageWaker(previous);
}

TEST_F(DesktopBus, LargeBlocksCrossingEachOtherArriveWhole) {
    ASSERT_TRUE(m_server.start(m_socket).ok());
    join();
    peer other("busPeer");
    ASSERT_NE(other.window, nullptr);
    // Far more than a socket holds, both ways at once: neither side may wait to write.
    const std::size_t size = kMaxBusDataLength;
    EXPECT_TRUE(PostMessageA(other.window, kPeerSendBlock, reinterpret_cast<WPARAM>(m_own),
                             static_cast<LPARAM>(size)));
    std::string block(size, 'o');
    COPYDATASTRUCT copy{1, static_cast<DWORD>(block.size()), block.data()};
    EXPECT_EQ(
        SendMessageA(other.window, WM_COPYDATA, low16(m_own), reinterpret_cast<LPARAM>(&copy)),
        static_cast<LRESULT>(size));
    // The peer's own block and the echo of ours.
    EXPECT_TRUE(pumpUntil([] { return ownLog().blockCount == 2; }));
    EXPECT_EQ(ownLog().block.size(), size);
}

TEST_F(DesktopBus, PostsToAPeerThatReadsNothingNeverBlock) {
    ASSERT_TRUE(m_server.start(m_socket).ok());
    join();
    peer other("busPeer");
    ASSERT_NE(other.window, nullptr);
    EXPECT_TRUE(PostMessageA(other.window, kPeerHang, 0, 0));
    int accepted = 0;
    for (int i = 0; i < 5000; ++i) accepted += PostMessageA(other.window, kPeerAdd, i, 0);
    EXPECT_EQ(accepted, 5000);
}

TEST_F(DesktopBus, PeerThatGoesAwayTakesItsWindowsAndSendsToThemGiveZero) {
    ASSERT_TRUE(m_server.start(m_socket).ok());
    join();
    peer other("busPeer");
    ASSERT_NE(other.window, nullptr);
    EXPECT_EQ(SendMessageA(other.window, kPeerDie, 0, 0), 0);
    EXPECT_FALSE(IsWindow(other.window));
    EXPECT_EQ(SendMessageA(other.window, kPeerAdd, 1, 1), 0);
    EXPECT_EQ(FindWindowA("busPeer", nullptr), nullptr);
    EXPECT_FALSE(PostMessageA(other.window, kPeerAdd, 1, 1));
}

TEST_F(DesktopBus, ServerThatDiesDuringASendEndsTheSendWithZero) {
    child_process server({ORVO_DESKTOP_PROGRAM, m_socket}, child_process::captured::output);
    ASSERT_EQ(server.readLine(), "orvo-desktop: serving the desktop bus at " + m_socket);
    join();
    peer other("busPeer");
    ASSERT_NE(other.window, nullptr);
    EXPECT_EQ(SendMessageA(other.window, kPeerKill, static_cast<WPARAM>(server.pid()), 0), 0);
    EXPECT_FALSE(IsWindow(other.window));
    // The desktop goes on as one of this process alone.
    EXPECT_TRUE(IsWindow(m_own));
    EXPECT_EQ(SendMessageA(m_own, kPeerAnswer, 0, 0), 41);
}

// Two on the default path is what a second ./orvo demo or orvo-desktop meets.
TEST_F(DesktopBus, ASecondServerOnOnePathSaysThePathIsTakenAndEndsWithOne) {
    child_process first({ORVO_DESKTOP_PROGRAM, m_socket}, child_process::captured::output);
    ASSERT_EQ(first.readLine(), "orvo-desktop: serving the desktop bus at " + m_socket);
    child_process second({ORVO_DESKTOP_PROGRAM, m_socket});
    EXPECT_EQ(second.readLine(), "orvo-desktop: another desktop bus is served at " + m_socket +
                                     "; set ORVO_DESKTOP to another path");
    while (!second.exitStatus()) second.readLine();
    EXPECT_EQ(second.exitStatus(), 1);
    EXPECT_FALSE(first.exitStatus().has_value());
}

TEST(OrvoDesktop, HelpGoesToStandardOutputAndAnUnknownOptionIsNamedFirst) {
    child_process help({ORVO_DESKTOP_PROGRAM, "--help"}, child_process::captured::output);
    while (!help.exitStatus()) help.readLine();
    EXPECT_EQ(help.exitStatus(), 0);
    EXPECT_TRUE(help.output().starts_with("usage: orvo-desktop [SOCKET]")) << help.output();
    child_process unknown({ORVO_DESKTOP_PROGRAM, "--fast"});
    EXPECT_EQ(unknown.readLine(), "orvo-desktop: unknown option --fast");
    while (!unknown.exitStatus()) unknown.readLine();
    EXPECT_EQ(unknown.exitStatus(), 2);
}

TEST_F(DesktopBus, MalformedFrameDropsThatPeerAndTheServerGoesOn) {
    debug_capture capture;
    ASSERT_TRUE(m_server.start(m_socket).ok());
    join();
    peer other("busPeer");
    ASSERT_NE(other.window, nullptr);

    const int raw = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, m_socket.c_str());
    ASSERT_EQ(::connect(raw, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const char garbage[] = "\x08\x00\x00\x00\xEE garbage";
    ASSERT_GT(::write(raw, garbage, sizeof garbage), 0);
    pollfd closed{raw, POLLIN, 0};
    ASSERT_EQ(::poll(&closed, 1, 10000), 1);
    char byte;
    EXPECT_EQ(::read(raw, &byte, 1), 0);
    ::close(raw);

    EXPECT_EQ(SendMessageA(other.window, kPeerAdd, 2, 3), 5);
    peer later("laterPeer");  // still accepts members
    EXPECT_EQ(SendMessageA(later.window, kPeerAdd, 2, 2), 4);
    m_server.stop();
    EXPECT_NE(std::find(capture.lines().begin(), capture.lines().end(),
                        "desktop bus: dropped member 0: malformed frame"),
              capture.lines().end());
}

TEST_F(DesktopBus, PeerOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    debug_capture capture;
    ASSERT_TRUE(m_server.start(m_socket).ok());
    const pid_t child = ::fork();
    if (child == 0) {
        // Files are still reached as root, so only the server's own check can refuse it.
        if (::setegid(65534) != 0 || ::seteuid(65534) != 0) _exit(2);
        ::setfsuid(0);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, m_socket.c_str());
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            _exit(3);
        }
        pollfd closed{fd, POLLIN, 0};
        char byte;
        _exit(::poll(&closed, 1, 10000) == 1 && ::read(fd, &byte, 1) == 0 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    m_server.stop();
    EXPECT_NE(std::find(capture.lines().begin(), capture.lines().end(),
                        "desktop bus: refused a peer of another user"),
              capture.lines().end());
}

TEST_F(DesktopBus, NothingServingLeavesADesktopOfOneProcessAndSaysSoOnce) {
    debug_capture capture;
    join();
    EXPECT_TRUE(IsWindow(m_own));
    EXPECT_EQ(FindWindowA("busPeer", nullptr), nullptr);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].rfind("desktop bus: nothing serves " + m_socket, 0), 0u);
}

TEST_F(DesktopBus, ServerRefusesAFolderOthersCanEnter) {
    struct folder_case {
        const char* name;
        mode_t mode;
        bool isServed;
    };
    const folder_case cases[] = {
        {"private", 0700, true}, {"group", 0750, false}, {"everyone", 0777, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = m_folder.path() / c.name;
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        desktop_bus_server server;
        EXPECT_EQ(server.start((folder / "desktop").string()).ok(), c.isServed);
    }
    // A missing folder is made private.
    desktop_bus_server server;
    ASSERT_TRUE(server.start((m_folder.path() / "made" / "desktop").string()).ok());
    struct stat made {};
    ASSERT_EQ(::stat((m_folder.path() / "made").c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0700u);
}

TEST(BusFrameDecoder, FramesSurviveAnySplitAndBadLengthsAreMalformed) {
    bus_frame sent;
    sent.type = bus_frame_type::send;
    sent.request = 7;
    sent.member = 3;
    sent.window = 0x10005;
    sent.flags = bus_frame::kCopyData;
    sent.message = WM_COPYDATA;
    sent.wParam = 0xFFFFFFFFFFFFFFFFull;
    sent.lParam = -2;
    sent.text = "class";
    sent.title = "title";
    sent.data = std::string("a\0b", 3);
    const std::string bytes = encodeBusFrame(sent) + encodeBusFrame(sent);

    bus_frame_decoder decoder;
    int frames = 0;
    bus_frame got;
    for (char byte : bytes) {
        decoder.append(std::string_view(&byte, 1));
        while (decoder.next(got) == bus_frame_decoder::result::frame) {
            ++frames;
            EXPECT_EQ(got.window, sent.window);
            EXPECT_EQ(got.wParam, sent.wParam);
            EXPECT_EQ(got.lParam, sent.lParam);
            EXPECT_EQ(got.title, sent.title);
            EXPECT_EQ(got.data, sent.data);
        }
    }
    EXPECT_EQ(frames, 2);

    std::string unknownType = encodeBusFrame(sent);
    unknownType[4] = static_cast<char>(99);
    std::string longerField = encodeBusFrame(sent);
    longerField[4 + 37] = 100;  // the class name's length, past the frame's end
    const std::string cases[] = {std::string("\x01\x00\x00\x00\x14", 5),
                                 std::string("\xFF\xFF\xFF\x7F", 4), unknownType, longerField};
    for (const auto& bad : cases) {
        bus_frame_decoder broken;
        broken.append(bad);
        EXPECT_EQ(broken.next(got), bus_frame_decoder::result::malformed);
        broken.append(encodeBusFrame(sent));
        EXPECT_EQ(broken.next(got), bus_frame_decoder::result::malformed);
    }
}

}  // namespace

namespace {

TEST_F(DesktopBus, StoppedPeerAnswersZeroWithinTheLimitOnceAndGetsNothingMoreUntilItRuns) {
    debug_capture capture;
    ASSERT_TRUE(m_server.start(m_socket).ok());
    join();
    peer other("busPeer");
    ASSERT_NE(other.window, nullptr);
    setDesktopBusSendTimeout(200);
    ASSERT_EQ(::kill(other.process.pid(), SIGSTOP), 0);

    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(SendMessageA(other.window, kPeerAdd, 1, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    // Blocks far beyond what a socket holds: answered 0 at once, and none kept for later.
    std::string block(kMaxBusDataLength, 'h');
    COPYDATASTRUCT copy{1, static_cast<DWORD>(block.size()), block.data()};
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(
            SendMessageA(other.window, WM_COPYDATA, low16(m_own), reinterpret_cast<LPARAM>(&copy)),
            0);
    }
    EXPECT_EQ(countLines(capture, "desktop bus: member "), 1u);
    EXPECT_NE(std::find(capture.lines().begin(), capture.lines().end(),
                        "desktop bus: member 2 did not answer within 200 ms; sends to it answer 0 "
                        "until it writes again"),
              capture.lines().end());

    ASSERT_EQ(::kill(other.process.pid(), SIGCONT), 0);
    // Its late answer to the first send shows it runs again.
    EXPECT_TRUE(pumpUntil([&] { return SendMessageA(other.window, kPeerAdd, 2, 3) == 5; }));
    EXPECT_EQ(ownLog().blockCount, 0);  // it would have echoed every block it got
    setDesktopBusSendTimeout(kDesktopBusSendTimeoutMs);
}

TEST_F(DesktopBus, ServerDropsAMemberThatReadsNothingAndServesTheOthers) {
    debug_capture capture;
    ASSERT_TRUE(m_server.start(m_socket).ok());
    // A window whose description is as long as a frame allows, so each answer is large.
    const std::string longName(kMaxBusNameLength, 'n');
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ownProcedure;
    windowClass.lpszClassName = longName.c_str();
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND named = CreateWindowExA(0, longName.c_str(), longName.c_str(), 0, 0, 0, 0, 0, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(named, nullptr);
    peer other("busPeer");
    ASSERT_NE(other.window, nullptr);

    raw_member greedy(m_socket);
    ASSERT_TRUE(greedy.isConnected);
    bus_frame frame;
    frame.type = bus_frame_type::hello;
    ASSERT_TRUE(greedy.write(frame));
    // Questions whose answers it never reads: far more answers than any bound would keep.
    frame.type = bus_frame_type::lookupWindow;
    frame.flags = bus_frame::kHasTitle;
    frame.text = longName;
    frame.title = longName;
    int asked = 0;
    while (asked < 40000 && greedy.write(frame)) ++asked;
    EXPECT_TRUE(greedy.isAllRead());
    EXPECT_TRUE(greedy.isClosedByServer());

    // The others are served all the while, and new members still join.
    EXPECT_EQ(SendMessageA(other.window, kPeerAdd, 2, 3), 5);
    EXPECT_EQ(FindWindowA("busPeer", "peer"), other.window);
    peer later("laterPeer");
    EXPECT_EQ(SendMessageA(later.window, kPeerAdd, 2, 2), 4);
    m_server.stop();
    EXPECT_EQ(countLines(capture, "desktop bus: dropped member 3: it reads nothing of the "), 1u);
    DestroyWindow(named);
    UnregisterClassA(longName.c_str(), nullptr);
}

TEST_F(DesktopBus, AProcessPastItsWindowQuotaFailsAndAnotherStillCreatesWindows) {
    ASSERT_TRUE(m_server.start(m_socket).ok());
    join();
    std::vector<HWND> greedy;
    for (uint32_t i = 1; i < kMaxWindowsPerProcess; ++i) {
        greedy.push_back(CreateWindowExA(0, kOwnClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                         nullptr, nullptr));
        ASSERT_NE(greedy.back(), nullptr) << i;
    }
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(
        CreateWindowExA(0, kOwnClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);

    peer other("busPeer");  // it creates its window on start
    ASSERT_NE(other.window, nullptr);
    EXPECT_EQ(SendMessageA(other.window, kPeerAdd, 2, 3), 5);
    for (HWND window : greedy) DestroyWindow(window);
}

TEST_F(DesktopBus, PostsToAPeerThatReadsNothingFailPastTheQuotaAndOthersStillTakeThem) {
    ASSERT_TRUE(m_server.start(m_socket).ok());
    join();
    peer hung("busPeer");
    ASSERT_NE(hung.window, nullptr);
    peer other("laterPeer");
    ASSERT_NE(other.window, nullptr);
    EXPECT_TRUE(PostMessageA(hung.window, kPeerHang, 0, 0));

    std::size_t accepted = 0;
    SetLastError(ERROR_SUCCESS);
    while (accepted < 20 * kMaxPostedMessages && PostMessageA(hung.window, kPeerAdd, 1, 0)) {
        ++accepted;
    }
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    // The quota waits here; the socket holds some more besides.
    EXPECT_GE(accepted, kMaxPostedMessages);
    EXPECT_LT(accepted, 2 * kMaxPostedMessages);

    EXPECT_TRUE(PostMessageA(other.window, kPeerPostBack, reinterpret_cast<WPARAM>(m_own), 9));
    EXPECT_TRUE(pumpUntil([] { return !ownLog().posted.empty(); }));
    EXPECT_EQ(ownLog().posted, std::vector<WPARAM>{9});
}

TEST_F(DesktopBus, UnfinishedFramesPastTheTotalDropTheBiggestNewestHolder) {
    debug_capture capture;
    ASSERT_TRUE(m_server.start(m_socket).ok());
    join();
    peer other("busPeer");
    ASSERT_NE(other.window, nullptr);

    // Each starts the largest frame there is and stops short of its end; nine of them hold more
    // than the total.
    const std::size_t held = kMaxBusDataLength - 4096;
    bus_frame large;
    large.type = bus_frame_type::send;
    large.text.assign(kMaxBusNameLength, 't');
    large.title.assign(kMaxBusNameLength, 't');
    large.data.assign(kMaxBusDataLength, 'd');
    const std::string start = encodeBusFrame(large).substr(0, held);
    ASSERT_LE(8 * held, kMaxBusUnfinishedBytes);
    ASSERT_GT(9 * held, kMaxBusUnfinishedBytes);
    std::vector<std::unique_ptr<raw_member>> holders;
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        holders.push_back(std::make_unique<raw_member>(m_socket));
        ASSERT_TRUE(holders.back()->isConnected);
        ASSERT_TRUE(holders.back()->write(start));
        ASSERT_TRUE(holders.back()->isAllRead());
    }
    // The ninth pushed the total over while it held least: the newest of those that held most
    // goes, and the rest fit.
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(holders[i]->isClosedByServer(), i == 7);
    }
    EXPECT_EQ(countLines(capture, "desktop bus: dropped member 0: its unfinished frames hold " +
                                      std::to_string(held) + " bytes"),
              1u);
    EXPECT_EQ(SendMessageA(other.window, kPeerAdd, 2, 3), 5);
    peer later("laterPeer");
    EXPECT_EQ(SendMessageA(later.window, kPeerAdd, 2, 2), 4);
}

}  // namespace
