// The desktop bus against the floor it is built on: a round trip to a window of another process
// (a WM_COPYDATA with a 512-byte block, and a plain SendMessage) beside a raw AF_UNIX socketpair
// ping-pong between two processes of the same byte counts as the bus's frames. Each with both
// processes pinned to one CPU (argument 1) and to one CPU each (argument 2). The other process is
// this program run again (ORVO_BENCH_PEER says what it is to do), so it starts with no threads.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/win32/desktop_bus_frame.h"
#include "platform/win32/desktop_bus_server.h"
#include "platform/win32/owned_window.h"
#include "platform/win32/window_messages.h"

extern char** environ;

namespace {

constexpr UINT kPlain = WM_USER + 1;
constexpr std::size_t kBlockSize = 512;

std::size_t frameSize(std::size_t dataSize) {
    bus_frame frame;
    frame.type = bus_frame_type::send;
    frame.data.assign(dataSize, 'x');
    return encodeBusFrame(frame).size();
}

// The CPUs this process could use when it started; the first one or two are the ones pinned to.
const cpu_set_t& startingCpuSet() {
    static const cpu_set_t set = [] {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        sched_getaffinity(0, sizeof allowed, &allowed);
        return allowed;
    }();
    return set;
}

std::vector<int> allowedCpus() {
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &startingCpuSet())) cpus.push_back(cpu);
    }
    return cpus;
}

// Every thread of this process, the bus's own included, onto one CPU, or back onto the CPUs it
// started with (cpu -1).
void pinProcess(int cpu) {
    cpu_set_t set = startingCpuSet();
    if (cpu >= 0) {
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
    }
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        sched_setaffinity(std::stoi(task.path().filename().string()), sizeof set, &set);
    }
}

bool readExactly(int fd, char* buffer, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got <= 0) return false;
        buffer += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool writeExactly(int fd, const char* buffer, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, buffer, size);
        if (put <= 0) return false;
        buffer += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

LRESULT peerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        return static_cast<LRESULT>(reinterpret_cast<const COPYDATASTRUCT*>(lParam)->cbData);
    }
    if (message == kPlain) return static_cast<LRESULT>(wParam + 1);
    return DefWindowProcA(window, message, wParam, lParam);
}

// The other process: "raw FD REQUEST REPLY CPU" echoes on an inherited socket; "bus CPU" joins
// the desktop bus, prints its window's handle and answers messages.
[[noreturn]] void runPeer(const char* what) {
    char mode[8] = {};
    int fd = -1, cpu = 0;
    std::size_t request = 0, reply = 0;
    if (std::sscanf(what, "raw %d %zu %zu %d", &fd, &request, &reply, &cpu) == 4) {
        pinProcess(cpu);
        std::vector<char> buffer(std::max(request, reply), 'r');
        while (readExactly(fd, buffer.data(), request) && writeExactly(fd, buffer.data(), reply)) {
        }
        _exit(0);
    }
    if (std::sscanf(what, "%7s %d", mode, &cpu) != 2 || std::strcmp(mode, "bus") != 0) _exit(2);
    registerOwnedWindowClass("benchPeer", peerProcedure);
    HWND window = createOwnedWindow("benchPeer", "", nullptr, nullptr);
    pinProcess(cpu);
    std::printf("%u\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(window)));
    std::fflush(stdout);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    _exit(0);
}

// Runs before the benchmark library's main, so the peer never starts a benchmark.
[[maybe_unused]] const bool kIsPeer = [] {
    if (const char* what = std::getenv("ORVO_BENCH_PEER")) runPeer(what);
    return false;
}();

class peer_process final {
public:
    // Starts this program again as the peer; its first line of output is read by firstLine.
    peer_process(const std::string& what, int inheritedFd) {
        int output[2];
        if (::pipe2(output, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        if (inheritedFd >= 0) posix_spawn_file_actions_adddup2(&actions, inheritedFd, 3);
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
        environment.push_back("ORVO_BENCH_PEER=" + what);
        std::vector<char*> envp;
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        char self[] = "/proc/self/exe";
        char* argv[] = {self, nullptr};
        if (posix_spawn(&m_pid, self, &actions, nullptr, argv, envp.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        m_output = output[0];
    }
    ~peer_process() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_output);
    }
    peer_process(const peer_process&) = delete;
    peer_process& operator=(const peer_process&) = delete;

    bool isRunning() const { return m_pid > 0; }
    std::string firstLine() {
        std::string line;
        char next;
        while (::read(m_output, &next, 1) == 1 && next != '\n') line += next;
        return line;
    }

private:
    pid_t m_pid = -1;
    int m_output = -1;
};

// The CPUs of the two processes; false (and the benchmark skipped) when the machine has one.
bool chooseCpus(benchmark::State& state, int& own, int& peer) {
    const std::vector<int> cpus = allowedCpus();
    const bool isSplit = state.range(0) == 2;
    if (cpus.size() < (isSplit ? 2u : 1u)) {
        state.SkipWithError("not enough CPUs");
        return false;
    }
    own = cpus[0];
    peer = isSplit ? cpus[1] : cpus[0];
    return true;
}

void rawPingPong(benchmark::State& state, std::size_t request, std::size_t reply) {
    int own = 0, peerCpu = 0;
    if (!chooseCpus(state, own, peerCpu)) return;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        state.SkipWithError("socketpair failed");
        return;
    }
    {
        peer_process peer("raw 3 " + std::to_string(request) + " " + std::to_string(reply) + " " +
                              std::to_string(peerCpu),
                          pair[1]);
        ::close(pair[1]);
        pinProcess(own);
        std::vector<char> buffer(std::max(request, reply), 'q');
        // Once before timing, so the peer's start is not counted.
        writeExactly(pair[0], buffer.data(), request);
        readExactly(pair[0], buffer.data(), reply);
        for (auto _ : state) {
            if (!writeExactly(pair[0], buffer.data(), request) ||
                !readExactly(pair[0], buffer.data(), reply)) {
                state.SkipWithError("the peer went away");
                break;
            }
        }
        ::close(pair[0]);
    }
    pinProcess(-1);
}

// The desktop this process serves and joins; made once, on the first bus benchmark.
HWND ownWindow() {
    static HWND window = [] {
        static const std::string folder = [] {
            char pattern[] = "/tmp/orvo-bench-XXXXXX";
            return std::string(mkdtemp(pattern));
        }();
        const std::string socket = folder + "/desktop";
        static desktop_bus_server server;
        if (const result<void> started = server.start(socket); !started.ok()) {
            std::fprintf(stderr, "desktop bus: %s\n", started.error().c_str());
        }
        setenv("ORVO_DESKTOP", socket.c_str(), 1);
        registerOwnedWindowClass("benchOwn", DefWindowProcA);
        return createOwnedWindow("benchOwn", "", HWND_MESSAGE, nullptr);
    }();
    return window;
}

template <typename Send>
void busRoundTrip(benchmark::State& state, Send send) {
    int own = 0, peerCpu = 0;
    if (!chooseCpus(state, own, peerCpu)) return;
    if (ownWindow() == nullptr) {
        state.SkipWithError("no desktop bus");
        return;
    }
    peer_process peer("bus " + std::to_string(peerCpu), -1);
    const std::string line = peer.firstLine();
    if (line.empty()) {
        state.SkipWithError("the peer did not start");
        return;
    }
    const auto target = reinterpret_cast<HWND>(std::stoul(line));
    pinProcess(own);
    // Once before timing: the first send also makes the channel between the two processes.
    send(target);
    for (auto _ : state) {
        if (send(target) == 0) {
            state.SkipWithError("a send was not answered");
            break;
        }
    }
    pinProcess(-1);
}

void BM_BusCopyDataRoundTrip(benchmark::State& state) {
    std::vector<char> block(kBlockSize, 'b');
    COPYDATASTRUCT copy{0x0BA80000, static_cast<DWORD>(block.size()), block.data()};
    busRoundTrip(state, [&](HWND target) {
        return SendMessageA(target, WM_COPYDATA, reinterpret_cast<WPARAM>(ownWindow()),
                            reinterpret_cast<LPARAM>(&copy));
    });
}

void BM_BusPlainSendRoundTrip(benchmark::State& state) {
    busRoundTrip(state, [](HWND target) { return SendMessageA(target, kPlain, 1, 0); });
}

void BM_RawSocketpairCopyDataSizes(benchmark::State& state) {
    rawPingPong(state, frameSize(kBlockSize), frameSize(0));
}

void BM_RawSocketpairPlainSizes(benchmark::State& state) {
    rawPingPong(state, frameSize(0), frameSize(0));
}

// Side by side, each on one CPU and, where the machine has two, on two.
[[maybe_unused]] const bool kIsRegistered = [] {
    const bool hasTwo = allowedCpus().size() >= 2;
    using function = void (*)(benchmark::State&);
    const std::pair<const char*, function> benchmarks[] = {
        {"BM_BusCopyDataRoundTrip", BM_BusCopyDataRoundTrip},
        {"BM_RawSocketpairCopyDataSizes", BM_RawSocketpairCopyDataSizes},
        {"BM_BusPlainSendRoundTrip", BM_BusPlainSendRoundTrip},
        {"BM_RawSocketpairPlainSizes", BM_RawSocketpairPlainSizes}};
    for (const auto& [name, function] : benchmarks) {
        auto* registered = benchmark::RegisterBenchmark(name, function);
        registered->ArgName("cpus")->Arg(1)->UseRealTime();
        if (hasTwo) registered->Arg(2);
    }
    return true;
}();

}  // namespace
