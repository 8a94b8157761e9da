/*
 * Chooses a player's sink and implements the one that needs no sound device. Queue gives each
 * block an end time on the steady clock; a worker thread waits for that time, appends the samples
 * to a file when recording, and reports the block. Queue, Silence and the worker share one state
 * under a mutex.
 */
#include "media/sound/MMX_AudioSink.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <vector>
#include <mutex>
#include <thread>

std::function<std::unique_ptr<MMX_AudioSink>()> MMX_AudioSink::s_maker;

MMX_AudioSink::~MMX_AudioSink() = default;

uint64_t MMX_AudioSink::SteadyNowNs()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

std::unique_ptr<MMX_AudioSink> MMX_AudioSink::Create()
{
    if (s_maker)
        return s_maker();
    // What is heard is being recorded: the silent sink records it.
    if (const char* record = std::getenv("VZ_SOUND_RECORD"); record && *record)
        return std::make_unique<MMX_SilentSink>();
    if (std::unique_ptr<MMX_AudioSink> device = MMX_CreateDeviceSink())
        return device;
    return std::make_unique<MMX_SilentSink>();
}

struct MMX_SilentSink::State {
    struct Pending {
        int block;
        uint64_t endNs;
        std::vector<int16_t> samples; // kept only when recording
    };
    // VZ_SOUND_RECORD names a file that every block heard is appended to
    // (raw 16-bit stereo): how a machine without sound output checks what
    // would have been heard.
    std::string record = [] {
        const char* path = std::getenv("VZ_SOUND_RECORD");
        return std::string(path ? path : "");
    }();
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Pending> queue;
    uint64_t lastEnd = 0;
    bool quit = false;
    std::thread thread;
};

MMX_SilentSink::MMX_SilentSink() : m_state(std::make_unique<State>())
{
    State* s = m_state.get();
    // Started in the constructor's body, when the mutex, condition and queue it uses already
    // exist.
    s->thread = std::thread([this, s] {
        std::unique_lock lock(s->mutex);
        while (!s->quit) {
            if (s->queue.empty()) {
                // Wakes can be spurious, so the loop tests quit and the queue again after every
                // wait.
                s->wake.wait(lock);
                continue;
            }
            const auto due = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(s->queue.front().endNs));
            if (std::chrono::steady_clock::now() < due) {
                // A new block, Silence or the destructor can end this wait early; the front block
                // is then looked at afresh.
                s->wake.wait_until(lock, due);
                continue;
            }
            // Taken out while locked, because the queue may change once the lock is released.
            const State::Pending front = std::move(s->queue.front());
            s->queue.pop_front();
            // The report takes the player's lock: never under ours.
            lock.unlock();
            if (!s->record.empty()) {
                std::ofstream out(s->record, std::ios::binary | std::ios::app);
                out.write(reinterpret_cast<const char*>(front.samples.data()),
                          static_cast<std::streamsize>(front.samples.size() * sizeof(int16_t)));
            }
            Report(front.block, front.endNs);
            lock.lock();
        }
    });
}

MMX_SilentSink::~MMX_SilentSink()
{
    {
        // Set under the lock so the worker cannot miss it between its test and its wait. Blocks
        // still queued are dropped unreported.
        std::lock_guard lock(m_state->mutex);
        m_state->quit = true;
    }
    m_state->wake.notify_all();
    // Waits for a report in progress, so the destroying thread must not hold a lock that the
    // report takes.
    m_state->thread.join();
}

void MMX_SilentSink::Queue(int block, const int16_t* samples, unsigned long frames)
{
    {
        std::lock_guard lock(m_state->mutex);
        // Blocks follow without a gap: two of 2205 frames (100 ms), queued at 0 and 30 ms, end at
        // 100 and 200 ms. After the queue has run dry, a block starts now.
        const uint64_t start = std::max(SteadyNowNs(), m_state->lastEnd);
        m_state->lastEnd = start + FramesToNs(frames);
        m_state->queue.push_back({block, m_state->lastEnd, {}});
        if (!m_state->record.empty())
            m_state->queue.back().samples.assign(samples, samples + frames * 2);
    }
    m_state->wake.notify_all();
}

void MMX_SilentSink::Silence()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->queue.clear();
        // Without this the next block would wait for the end of the dropped ones.
        m_state->lastEnd = 0;
    }
    m_state->wake.notify_all();
}
