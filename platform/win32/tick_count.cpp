#include "platform/win32/tick_count.h"

#include <chrono>
#include <optional>

namespace {

std::optional<uint32_t> g_setTick;

}  // namespace

uint32_t GetTickCount() {
    if (g_setTick) return *g_setTick;
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    // Unsigned truncation is the wrap at 2^32 the tick is known for.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

scoped_tick_count::scoped_tick_count(uint32_t now) { g_setTick = now; }

scoped_tick_count::~scoped_tick_count() { g_setTick.reset(); }

void scoped_tick_count::set(uint32_t now) { g_setTick = now; }

void scoped_tick_count::advance(uint32_t milliseconds) { *g_setTick += milliseconds; }
