#pragma once
// A sound sink on a clock the test moves: blocks play one after the other
// from the time they are queued, are recorded as they come, and are reported
// heard when Advance passes their end.

#include "media/sound/MMX_AudioSink.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

class ManualSink : public MMX_AudioSink {
public:
    struct Received {
        int block;
        std::vector<int16_t> samples;
    };

    explicit ManualSink(std::atomic<int>* alive = nullptr) : m_alive(alive)
    {
        if (m_alive)
            ++*m_alive;
    }
    ~ManualSink() override
    {
        if (m_alive)
            --*m_alive;
    }

    void Queue(int block, const int16_t* samples, unsigned long frames) override
    {
        {
            std::lock_guard lock(m_mutex);
            const uint64_t start = std::max(m_now, m_lastEnd);
            m_lastEnd = start + FramesToNs(frames);
            m_playing.push_back({block, m_lastEnd});
            m_received.push_back({block, std::vector<int16_t>(samples, samples + frames * 2)});
        }
        m_changed.notify_all();
    }
    void Silence() override
    {
        std::lock_guard lock(m_mutex);
        m_playing.clear();
        m_lastEnd = 0;
        m_received.push_back({-1, {}});
    }
    uint64_t NowNs() const override
    {
        std::lock_guard lock(m_mutex);
        return m_now;
    }

    // Moves the clock and reports, on this thread, the blocks heard by then.
    void Advance(double seconds)
    {
        std::unique_lock lock(m_mutex);
        m_now += static_cast<uint64_t>(seconds * 1e9 + 0.5);
        while (!m_playing.empty() && m_playing.front().endNs <= m_now) {
            const Playing done = m_playing.front();
            m_playing.pop_front();
            lock.unlock();
            Report(done.block, done.endNs);
            lock.lock();
        }
    }
    // Waits until n blocks (silences included) were received; false after
    // a long guard against a hang.
    bool WaitForReceived(size_t n)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_received.size() >= n; });
    }
    std::vector<Received> GetReceived() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    // Every sample heard or queued, silences left out.
    std::vector<int16_t> Samples() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<int16_t> all;
        for (const Received& r : m_received)
            all.insert(all.end(), r.samples.begin(), r.samples.end());
        return all;
    }

private:
    struct Playing {
        int block;
        uint64_t endNs;
    };
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_now = 1000000000ull;
    uint64_t m_lastEnd = 0;
    std::deque<Playing> m_playing;
    std::vector<Received> m_received;
    std::atomic<int>* m_alive;
};
