#include "platform/win32/window_handles.h"

namespace {

constexpr uint16_t kMaxGeneration = 0x7FFF;

}  // namespace

window_handle_allocator::window_handle_allocator()
    : m_generation(kLastWindowSlot + 1, 0), m_live(kLastWindowSlot + 1, false) {}

std::optional<window_handle> window_handle_allocator::allocate() {
    if (m_liveCount == kLastWindowSlot - kFirstWindowSlot + 1) return std::nullopt;
    while (m_live[m_next]) {
        m_next = m_next == kLastWindowSlot ? kFirstWindowSlot : m_next + 1;
    }
    const uint32_t slot = m_next;
    m_next = m_next == kLastWindowSlot ? kFirstWindowSlot : m_next + 1;
    uint16_t& generation = m_generation[slot];
    generation = generation == kMaxGeneration ? 1 : static_cast<uint16_t>(generation + 1);
    m_live[slot] = true;
    ++m_liveCount;
    return (static_cast<window_handle>(generation) << 16) | slot;
}

void window_handle_allocator::release(window_handle handle) {
    const auto live = resolve(handle);
    if (!live || *live != handle) return;
    m_live[handleSlot(handle)] = false;
    --m_liveCount;
}

std::optional<window_handle> window_handle_allocator::resolve(uint64_t handle) const {
    if (handle > 0xFFFFFFFFu) return std::nullopt;
    const uint32_t slot = static_cast<uint32_t>(handle & 0xFFFF);
    if (slot < kFirstWindowSlot || slot > kLastWindowSlot || !m_live[slot]) return std::nullopt;
    const uint32_t generation = static_cast<uint32_t>(handle >> 16);
    if (generation != 0 && generation != m_generation[slot]) return std::nullopt;
    return (static_cast<window_handle>(m_generation[slot]) << 16) | slot;
}
