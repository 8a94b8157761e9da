#include "core/platform/PL_WorkerPool.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class Pool {
public:
    ~Pool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_start.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }

    // False when another caller holds the kept threads.
    bool TryRun(int helpers, const std::function<void()>& work)
    {
        std::unique_lock<std::mutex> busy(m_busy, std::try_to_lock);
        if (!busy.owns_lock())
            return false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            while (static_cast<int>(m_threads.size()) < helpers) {
                const int index = static_cast<int>(m_threads.size());
                m_threads.emplace_back([this, index] { Loop(index); });
            }
            m_work = &work;
            m_wanted = helpers;
            m_running = helpers;
            ++m_generation;
        }
        m_start.notify_all();
        work();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_running == 0; });
        m_work = nullptr;
        return true;
    }

private:
    void Loop(int index)
    {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_start.wait(lock, [&] { return m_stop || m_generation != seen; });
            if (m_stop)
                return;
            seen = m_generation;
            if (index >= m_wanted)
                continue;  // this call needs fewer threads
            const std::function<void()>* work = m_work;
            lock.unlock();
            (*work)();
            lock.lock();
            if (--m_running == 0)
                m_done.notify_one();
        }
    }

    std::mutex m_busy;   // held by the caller using the threads
    std::mutex m_mutex;  // guards what follows
    std::condition_variable m_start;
    std::condition_variable m_done;
    std::vector<std::thread> m_threads;
    const std::function<void()>* m_work = nullptr;
    uint64_t m_generation = 0;
    int m_wanted = 0;
    int m_running = 0;
    bool m_stop = false;
};

} // namespace

void PL_WorkerPool::Run(int threads, const std::function<void()>& work)
{
    if (threads <= 1) {
        work();
        return;
    }
    static Pool pool;
    if (pool.TryRun(threads - 1, work))
        return;
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers)
        t.join();
}
