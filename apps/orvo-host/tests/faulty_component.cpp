// faulty_component.cpp: a component that exists only to fail inside the panel host, so the host's
// tests can see it named: "fault=<kind>" fails at once in that parent text, "later=<kind>" starts
// timer 1 and fails when it fires, and ORVO_FAULT_AT_LOAD=<kind> fails while the library loads.
// Kinds: null (a write through a null object), abort, throw (out of dispatch, to the host),
// overflow (of the stack) and loop (forever). It speaks the ABI itself, without the framework's
// barrier, so that what it throws reaches the host.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "orvo/orvo_host_abi.h"

namespace {

int recurse(int depth);
// Called through a volatile pointer, so the recursion is neither seen through nor turned into a
// loop.
int (*volatile g_recurse)(int) = recurse;

int recurse(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    return g_recurse(depth + 1) + frame[0];
}

void fail(std::string_view kind) {
    if (kind == "null") {
        // A member of a null object: beside null, so the undefined-behaviour checks let it
        // reach the processor.
        const volatile std::uintptr_t member = 8;
        *reinterpret_cast<volatile int*>(member) = 1;
    } else if (kind == "abort") {
        std::abort();
    } else if (kind == "throw") {
        throw std::runtime_error("faulty_component");
    } else if (kind == "overflow") {
        g_recurse(0);
    } else if (kind == "loop") {
        for (volatile bool forever = true; forever;) {
        }
    }
}

const bool g_failedAtLoad = [] {
    if (const char* kind = std::getenv("ORVO_FAULT_AT_LOAD")) fail(kind);
    return false;
}();

class faulty_component final : public orvo_client_callback {
public:
    explicit faulty_component(orvo_host* host) : m_host(host) {}

    char* dispatch(void* data, int code) override {
        if (code == kDispatchTimer) fail(m_later);
        if (code != kDispatchParentText) return nullptr;
        const std::string_view text(static_cast<const char*>(data));
        if (text.starts_with("fault=")) fail(text.substr(6));
        if (text.starts_with("later=")) {
            m_later = text.substr(6);
            m_host->execute("ET 1 1", kExecutePerform);
        }
        return nullptr;
    }

private:
    orvo_host* m_host;
    std::string m_later;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) orvo_client_callback* load_orvo_client_script(
    orvo_host* host, const char*) {
    return new faulty_component(host);
}
