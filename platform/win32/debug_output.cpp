#include "platform/win32/debug_output.h"

#include <fcntl.h>   // for open
#include <unistd.h>  // for write, close

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Never destroyed: objects of other libraries write debug output from their destructors at exit.
std::mutex& handlerMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Shared so that a writer can call its own copy outside the lock: a handler that writes debug
// output itself, or replaces the handler, must not deadlock.
std::shared_ptr<const debug_output_handler>& installedHandler() {
    static auto* handler = new std::shared_ptr<const debug_output_handler>;
    return *handler;
}

void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // nobody to tell: this is the channel failures are reported on
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The sink ORVO_DEBUG names, or null when it names none. Read at each call, so a test or the
// user can switch the sink while the process runs.
const char* environmentSink() {
    const char* sink = std::getenv("ORVO_DEBUG");
    return sink == nullptr || *sink == '\0' ? nullptr : sink;
}

void writeToEnvironmentSink(std::string_view text) {
    const char* sink = environmentSink();
    if (sink == nullptr || text.empty()) return;
    std::string line(text);
    if (line.back() != '\n') line += '\n';
    if (std::strcmp(sink, "stderr") == 0) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        return;
    }
    // O_APPEND and one write keep lines from several threads and processes whole and in order.
    const int fd = ::open(sink, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    writeAll(fd, line);
    ::close(fd);
}

}  // namespace

void OutputDebugStringA(const char* text) {
    if (text == nullptr) return;
    std::shared_ptr<const debug_output_handler> handler;
    {
        std::lock_guard<std::mutex> lock(handlerMutex());
        handler = installedHandler();
    }
    const std::string_view view(text);
    if (handler) {
        try {
            (*handler)(view);
        } catch (...) {
            // A handler that throws must not take the caller's diagnostics path down with it.
        }
        return;
    }
    writeToEnvironmentSink(view);
}

void writeDebugOutputSink(std::string_view text) { writeToEnvironmentSink(text); }

void debugLine(std::string_view text) { OutputDebugStringA(std::string(text).c_str()); }

void debugLine(std::string_view writer, std::string_view text) {
    std::string line(writer);
    line += ": ";
    line += text;
    OutputDebugStringA(line.c_str());
}

bool isDebugOutputOn() {
    {
        std::lock_guard<std::mutex> lock(handlerMutex());
        if (installedHandler()) return true;
    }
    return environmentSink() != nullptr;
}

debug_output_handler setDebugOutputHandler(debug_output_handler handler) {
    std::shared_ptr<const debug_output_handler> next;
    if (handler) next = std::make_shared<const debug_output_handler>(std::move(handler));
    std::shared_ptr<const debug_output_handler> previous;
    {
        std::lock_guard<std::mutex> lock(handlerMutex());
        previous = std::exchange(installedHandler(), std::move(next));
    }
    // A writer may still be running its copy; the returned handler is a copy of its own.
    return previous ? *previous : debug_output_handler();
}

struct debug_capture::captured {
    std::mutex mutex;
    std::vector<std::string> lines;
};

debug_capture::debug_capture() : m_captured(std::make_shared<captured>()) {
    m_previous = setDebugOutputHandler([state = m_captured](std::string_view text) {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->lines.emplace_back(text);
    });
}

debug_capture::~debug_capture() { setDebugOutputHandler(std::move(m_previous)); }

const std::vector<std::string>& debug_capture::lines() const { return m_captured->lines; }

void debug_capture::clear() {
    std::lock_guard<std::mutex> lock(m_captured->mutex);
    m_captured->lines.clear();
}
