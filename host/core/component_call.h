// component_call.h: which component call the host thread is in, so that a component that crashes
// or hangs is named. A component_call marks one call into a component (its library's load, its
// creation, a dispatch code, its destructor) for as long as it lives; the fatal-signal lines and
// the watchdog (component_watchdog.h) read the calls in progress. The lines are prepared when a
// call starts, so the signal handler only copies fixed buffers and writes them.
#pragma once

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

class component_call final {
public:
    // Marks callback ("load", "create", "dispatch code 2 (button)", "destructor") of the
    // component of library at path (its control path) as in progress until this object goes.
    // Calls nest (a parent text to a child inside its parent's call). Host thread only.
    component_call(std::string_view library, std::string_view path, std::string_view callback);
    ~component_call();
    component_call(const component_call&) = delete;
    component_call& operator=(const component_call&) = delete;

    // Runs call marked as callback of that component, as the constructor does. An exception out
    // of it stops here, as the framework stops one on the component's side: one debug line
    // "component_call: component <library> (<path>), callback <callback> threw: <what>", and the
    // answer is a value-initialised one (null), so the host goes on.
    template <class Call>
    static std::invoke_result_t<Call> guarded(std::string_view library, std::string_view path,
                                              std::string_view callback, Call&& call) {
        const component_call marked(library, path, callback);
        try {
            return call();
        } catch (const std::exception& error) {
            reportThrow(library, path, callback, error.what());
        } catch (...) {
            reportThrow(library, path, callback, "something other than a std::exception");
        }
        return std::invoke_result_t<Call>();
    }

    // "dispatch code <code> (<what it carries>)", the callback name of a dispatch.
    static std::string dispatchName(int code);

    // Makes SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT write one line to standard error before
    // the process dies of them, on an alternate stack so that a stack overflow is caught too:
    // "orvo-host: fatal signal SIGSEGV in component <library> (<path>), callback <callback>", or
    // "orvo-host: fatal signal SIGSEGV outside any component call". The exit status stays the
    // signal's. Called once, on the host thread, before the first component is loaded.
    static void writeLineOnFatalSignal();

    // The innermost call in progress that started at least limit ago, as the text
    // "component <library> (<path>), callback <callback>"; nothing when there is none. Any thread.
    static std::optional<std::string> stuckFor(std::chrono::milliseconds limit);

private:
    static void reportThrow(std::string_view library, std::string_view path,
                            std::string_view callback, std::string_view what);
};
