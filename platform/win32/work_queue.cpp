#include "platform/win32/work_queue.h"

#include <utility>

void work_queue::post(work item) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_items.push_back(std::move(item));
    }
    m_posted.notify_one();
}

size_t work_queue::run(size_t limit) {
    size_t ran = 0;
    while (ran < limit) {
        work item;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_items.empty()) break;
            item = std::move(m_items.front());
            m_items.pop_front();
        }
        // Run outside the lock: the work may post more.
        item();
        ++ran;
    }
    return ran;
}

bool work_queue::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_posted.wait_for(lock, timeout, [this] { return !m_items.empty(); });
}

bool work_queue::empty() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_items.empty();
}

void work_queue::clear() {
    std::deque<work> dropped;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_items);
    }
}
