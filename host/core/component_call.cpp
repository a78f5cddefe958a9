#include "host/core/component_call.h"

#include <signal.h>  // for sigaction, sigaltstack, raise
#include <unistd.h>  // for write

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/win32/debug_output.h"

namespace {

// Deeper calls than this are not named; their callers still are.
constexpr int kMaxDepth = 64;
constexpr size_t kDescriptionBytes = 512;

struct call_entry {
    // "component <library> (<path>), callback <callback>", zero-terminated.
    char description[kDescriptionBytes];
    size_t length;
    std::chrono::steady_clock::time_point start;
};

call_entry g_calls[kMaxDepth];
// Calls in progress, entries beyond kMaxDepth included; only the host thread changes it.
std::atomic<int> g_depth{0};
// Keeps the watchdog from reading an entry while the host thread writes it; never taken in the
// signal handler, which runs when it no longer matters.
std::mutex g_entriesMutex;

void writeText(const char* text, size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void writeText(const char* text) { writeText(text, std::strlen(text)); }

const char* signalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Only write(2), raise and sigaction, which are async-signal-safe, on texts made in advance.
void onFatalSignal(int signal) {
    writeText("orvo-host: fatal signal ");
    writeText(signalName(signal));
    const int depth = std::min(g_depth.load(std::memory_order_acquire), kMaxDepth);
    if (depth == 0) {
        writeText(" outside any component call\n");
    } else {
        writeText(" in ");
        writeText(g_calls[depth - 1].description, g_calls[depth - 1].length);
        writeText("\n");
    }
    // The default action, so the process ends with the signal's own status.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

}  // namespace

component_call::component_call(std::string_view library, std::string_view path,
                               std::string_view callback) {
    const int depth = g_depth.load(std::memory_order_relaxed);
    if (depth < kMaxDepth) {
        std::lock_guard<std::mutex> lock(g_entriesMutex);
        call_entry& entry = g_calls[depth];
        const int length = std::snprintf(
            entry.description, sizeof entry.description, "component %.*s (%.*s), callback %.*s",
            static_cast<int>(library.size()), library.data(), static_cast<int>(path.size()),
            path.data(), static_cast<int>(callback.size()), callback.data());
        entry.length = std::min(static_cast<size_t>(std::max(length, 0)), kDescriptionBytes - 1);
        entry.start = std::chrono::steady_clock::now();
    }
    g_depth.store(depth + 1, std::memory_order_release);
}

component_call::~component_call() {
    std::lock_guard<std::mutex> lock(g_entriesMutex);
    g_depth.fetch_sub(1, std::memory_order_release);
}

std::string component_call::dispatchName(int code) {
    static constexpr const char* kCarried[] = {"unknown", "revertive", "button",   "parent text",
                                               "timer",   "release",   "database", "extra"};
    const char* carried = code >= 1 && code <= 7 ? kCarried[code] : kCarried[0];
    return "dispatch code " + std::to_string(code) + " (" + carried + ")";
}

void component_call::writeLineOnFatalSignal() {
    // Large enough for the handler under the sanitizers too.
    static char alternateStack[1 << 16];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : kFatalSignals) sigaction(signal, &action, nullptr);
}

std::optional<std::string> component_call::stuckFor(std::chrono::milliseconds limit) {
    std::lock_guard<std::mutex> lock(g_entriesMutex);
    const auto now = std::chrono::steady_clock::now();
    for (int depth = std::min(g_depth.load(), kMaxDepth); depth > 0; --depth) {
        const call_entry& entry = g_calls[depth - 1];
        if (now - entry.start >= limit) return std::string(entry.description, entry.length);
    }
    return std::nullopt;
}

void component_call::reportThrow(std::string_view library, std::string_view path,
                                 std::string_view callback, std::string_view what) {
    std::string line = "component_call: component ";
    line.append(library).append(" (").append(path).append("), callback ");
    line.append(callback).append(" threw: ").append(what).append("\n");
    OutputDebugStringA(line.c_str());
}
