// work_queue.h: the one queue through which work reaches the host thread. Any thread posts;
// only the host thread runs what was posted, in the order it was posted. The panel host also
// posts its own deferred work here (events, revertives, navigation), so nothing a component
// sends is delivered back into it while it is still inside execute.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

class work_queue final {
public:
    using work = std::function<void()>;

    work_queue() = default;
    work_queue(const work_queue&) = delete;
    work_queue& operator=(const work_queue&) = delete;

    // Appends work; any thread. Wakes a host thread waiting in waitFor.
    void post(work item);

    // Host thread: runs queued work, including work posted meanwhile, until the queue is empty
    // or limit items have run. Returns how many ran. Work must not throw.
    size_t run(size_t limit);

    // Host thread: waits until work is queued or timeout passes; true when work is queued.
    bool waitFor(std::chrono::milliseconds timeout);

    bool empty() const;
    // Drops everything queued without running it.
    void clear();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<work> m_items;
};
