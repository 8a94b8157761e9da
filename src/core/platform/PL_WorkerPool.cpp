#include "core/platform/PL_WorkerPool.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

namespace {
class Pool {
public:
    ~Pool()
    {
        m_stop = true;
        for (auto& worker : m_workers)
            worker->go.release();
        for (auto& worker : m_workers)
            worker->thread.join();
    }
    // False when another caller holds the kept threads.
    bool TryRun(int helpers, const std::function<void()>& work)
    {
        std::unique_lock<std::mutex> busy(m_busy, std::try_to_lock);
        if (!busy.owns_lock())
            return false;
        while (static_cast<int>(m_workers.size()) < helpers) {
            auto worker = std::make_unique<Worker>();
            Worker* w = worker.get();
            worker->thread = std::thread([this, w] { Loop(*w); });
            m_workers.push_back(std::move(worker));
        }
        m_work = &work;
        m_running.store(helpers, std::memory_order_relaxed);
        // Only the threads this call wants wake: the others, kept for
        // wider calls, stay asleep instead of queueing for a lock.
        for (int i = 0; i < helpers; ++i)
            m_workers[static_cast<std::size_t>(i)]->go.release();
        // The helpers run work until they return, even when this call of it throws.
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        for (int left = m_running.load(std::memory_order_acquire); left != 0;
             left = m_running.load(std::memory_order_acquire))
            m_running.wait(left, std::memory_order_acquire);
        m_work = nullptr;
        if (failure)
            std::rethrow_exception(failure);
        return true;
    }

private:
    struct Worker {
        std::thread thread;
        std::binary_semaphore go{0};
    };
    void Loop(Worker& worker)
    {
        for (;;) {
            worker.go.acquire();
            if (m_stop)
                return;
            (*m_work)();
            if (m_running.fetch_sub(1, std::memory_order_acq_rel) == 1)
                m_running.notify_one();
        }
    }
    std::mutex m_busy;  // held by the caller using the threads
    std::vector<std::unique_ptr<Worker>> m_workers;
    const std::function<void()>* m_work = nullptr;
    std::atomic<int> m_running{0};
    // Set before the workers are woken for the last time.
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
