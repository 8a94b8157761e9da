// The sound player streaming a scene mix: 32 clips of a 60 s stereo sound at
// 24 fps (8-point envelopes, 2 to 5 loops of a 3 to 10 s stretch, keyed
// every 30 frames, 2 minutes of scene) played through the player into a sink
// that takes each block as soon as it is queued, as a real-time factor.
// Beside it sox -m of the same 32 clips, rendered and padded beforehand to
// WAV files. Counters: our time, the peer's, ours over theirs.
#include "BenchTiming.h"

#include "document/sound/AS_SoundLevel.h"
#include "media/sound/MMX_AudioSink.h"
#include "media/sound/MMX_SinkSoundPlayer.h"
#include "media/sound/MMX_SoundBuffer.h"
#include "media/sound/MMX_SoundTrackMix.h"

#include "BenchSoundFixtures.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string& folder() { return BenchScratchFolder("soundplayer"); }

void run(const std::string& command) { BenchRun(command); }

UT_SharedPtr<SE_SoundData> sound(const std::string& path) { return BenchSoundData(path); }

// Hears every block the moment it is queued (reported from its own thread:
// the player queues under the lock its report takes).
class EagerSink : public MMX_AudioSink {
public:
    EagerSink()
        : m_thread([this] {
              std::unique_lock lock(m_mutex);
              for (;;) {
                  m_cv.wait(lock, [&] { return m_quit || !m_queue.empty(); });
                  if (m_queue.empty())
                      return;
                  const int block = m_queue.front();
                  m_queue.pop_front();
                  lock.unlock();
                  Report(block, 0);
                  lock.lock();
              }
          })
    {
    }
    ~EagerSink() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    void Queue(int block, const int16_t*, unsigned long frames) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(block);
            m_frames += frames;
        }
        m_cv.notify_all();
    }
    void Silence() override
    {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
    }
    uint64_t NowNs() const override { return 0; }
    unsigned long Frames()
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<int> m_queue;
    unsigned long m_frames = 0;
    bool m_quit = false;
    std::thread m_thread;
};

void BM_PlayerStreams32ClipMix(benchmark::State& state)
{
    const BenchSceneMix32 scene(folder());
    constexpr int kFps = BenchSceneMix32::kFps;
    constexpr unsigned long kRate = BenchSceneMix32::kRate;
    const AS_SoundCol& column = scene.column;
    unsigned long produced = 0;
    auto playAll = [&] {
        auto mix = std::make_unique<MMX_SoundTrackMix>(true, kRate, 16, 2, kFps);
        mix->AddBuffers(column);
        auto sink = std::make_unique<EagerSink>();
        EagerSink* eager = sink.get();
        MMX_SinkSoundPlayer player(mix.release(), std::move(sink));
        std::mutex m;
        std::condition_variable cv;
        bool ended = false;
        player.SetStoppedNotice([&] {
            std::lock_guard lock(m);
            ended = true;
            cv.notify_all();
        });
        player.Play();
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return ended; });
        produced = eager->Frames();
    };
    for (auto _ : state)
        playAll();
    const double oursMs = Millis(playAll, 1);
    const double soxMs = Millis([&] { run(scene.SoxMixCommand()); }, 1);
    state.counters["frames"] = double(produced);
    state.counters["x_real_time"] = double(produced) / double(kRate) / (oursMs / 1000.0);
    state.counters["sox_x_real_time"] = double(produced) / double(kRate) / (soxMs / 1000.0);
    state.counters["ours_ms"] = oursMs;
    state.counters["sox_ms"] = soxMs;
    state.counters["ours/sox"] = oursMs / soxMs;
}
BENCHMARK(BM_PlayerStreams32ClipMix)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
