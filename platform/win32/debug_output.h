// debug_output.h: the debugger-output channel of Windows, on POSIX. Every diagnostic line of the
// framework, the components and the client libraries goes through OutputDebugStringA into one
// process-wide sink. The sink is chosen by ORVO_DEBUG: unset writes nowhere (as on Windows with no
// debugger attached), "stderr" writes to standard error, any other value is a file to append to.
// Tests and the panel host install a handler (or a debug_capture) that takes the place of that
// sink.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Writes text as one line of the sink: a line end is added when the text has none, so texts of
// different writers never run together, as a debug viewer shows each call on a line of its own.
// An installed handler gets the text exactly as given. A null text is ignored. Any thread.
void OutputDebugStringA(const char* text);

// Writes text through OutputDebugStringA, up to its first zero byte: the one way our own
// libraries write a diagnostic line.
void debugLine(std::string_view text);

// The same, as "writer: text", for a library whose lines say which part of it wrote them.
void debugLine(std::string_view writer, std::string_view text);

// True when a text written now would go somewhere: a handler is installed or ORVO_DEBUG names a
// sink. Writers of costly texts ask first, so nothing is built while the output is off.
bool isDebugOutputOn();

// Writes text to the ORVO_DEBUG sink, as OutputDebugStringA does while no handler is installed,
// whatever handler is installed: for a handler that shows the output elsewhere and keeps the
// sink as well. Any thread.
void writeDebugOutputSink(std::string_view text);

using debug_output_handler = std::function<void(std::string_view text)>;

// Sends every later OutputDebugStringA text to handler instead of the ORVO_DEBUG sink; an empty
// handler puts the ORVO_DEBUG sink back. Returns the handler that was installed before. The
// handler runs on the writing thread, outside any lock of ours, so it may write debug output or
// replace the handler itself; it must never throw, and a writer on another thread may still be
// running it for a moment after it has been replaced.
debug_output_handler setDebugOutputHandler(debug_output_handler handler);

// Collects every debug text written while it lives, one entry per OutputDebugStringA call, and
// reinstates the previous handler when it goes. Not copyable; nest them like scopes. Texts from
// any thread are collected; read lines() once the other threads have stopped writing.
class debug_capture final {
public:
    debug_capture();
    ~debug_capture();
    debug_capture(const debug_capture&) = delete;
    debug_capture& operator=(const debug_capture&) = delete;

    const std::vector<std::string>& lines() const;
    void clear();

private:
    struct captured;
    // Shared with the installed handler, so a writer still running it after the capture has
    // gone appends to storage that still exists.
    std::shared_ptr<captured> m_captured;
    debug_output_handler m_previous;
};
