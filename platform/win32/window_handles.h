// window_handles.h: how window handles are made and read. The low 16 bits of a handle name a
// window uniquely on the desktop (a slot), the bits above carry the slot's generation, so a stale
// full handle is told apart from the window that reuses its slot. The window layer of a desktop
// of one process and the desktop bus server both hand out handles with this allocator.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// A handle as a number: generation << 16 | slot. Slots are 1..0xFFFE (0 is null, 0xFFFF is the
// broadcast handle); generations are 1..0x7FFF, so every handle is below 2^31 and prints with
// "%u" and "%d" alike.
using window_handle = uint32_t;

inline constexpr uint32_t kFirstWindowSlot = 1;
inline constexpr uint32_t kLastWindowSlot = 0xFFFE;
// The windows one process may hold, so that one greedy process cannot take every handle of the
// desktop from the others; far above the few dozen a host with all its components makes.
inline constexpr uint32_t kMaxWindowsPerProcess = 4096;

inline uint16_t handleSlot(window_handle handle) { return static_cast<uint16_t>(handle & 0xFFFF); }
inline uint16_t handleGeneration(window_handle handle) {
    return static_cast<uint16_t>(handle >> 16);
}

// Not thread-safe: each owner (the window thread, the server's thread) keeps its own.
class window_handle_allocator final {
public:
    window_handle_allocator();

    // A fresh handle, or nothing when every slot is in use. Slots are taken in turn, so a slot
    // just freed is the last to be reused.
    std::optional<window_handle> allocate();
    // Frees the handle's slot; a handle that is not live is ignored.
    void release(window_handle handle);
    // The live handle for a full handle (its generation must match) or for a bare slot (a
    // handle with no generation bits); nothing when no live window has it.
    std::optional<window_handle> resolve(uint64_t handle) const;

private:
    std::vector<uint16_t> m_generation;  // per slot; the current or the last one given
    std::vector<bool> m_live;
    uint32_t m_next = kFirstWindowSlot;
    uint32_t m_liveCount = 0;
};
