// tick_count.h: GetTickCount on POSIX, the millisecond tick of Windows: the monotonic clock in
// milliseconds, wrapping at 2^32 like its namesake. A test sets the clock with scoped_tick_count,
// so no test waits for real time.
#pragma once

#include <cstdint>

uint32_t GetTickCount();

// While it lives, GetTickCount answers the tick it holds instead of the real clock, in every module
// of the process (the layer is one shared library). One at a time, on the thread that owns the
// windows; the real clock returns when it goes.
class scoped_tick_count final {
public:
    explicit scoped_tick_count(uint32_t now);
    ~scoped_tick_count();
    scoped_tick_count(const scoped_tick_count&) = delete;
    scoped_tick_count& operator=(const scoped_tick_count&) = delete;

    void set(uint32_t now);
    void advance(uint32_t milliseconds);
};
