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

std::string folder()
{
    static const std::string dir = [] {
        const std::string d = "/tmp/vz-bench-soundplayer-" + std::to_string(::getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

struct Cleanup {
    ~Cleanup()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder(), ec);
    }
} g_cleanup;

void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "failed: %s\n", command.c_str());
}

UT_SharedPtr<SE_SoundData> sound(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    UT_SharedPtr<SE_SoundData> s(new SE_SoundData());
    s->ImportFile_priv(bytes.constData(), (unsigned long)bytes.size(),
                       UT_String(std::filesystem::path(path).filename().string().c_str()));
    return s;
}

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
    const std::string file = folder() + "/minute.wav";
    if (!std::filesystem::exists(file))
        run("sox -n -r 22050 -c 2 -b 16 " + file + " synth 60 sine 300-900 sawtooth 140 gain -12");
    const UT_SharedPtr<SE_SoundData> s = sound(file);
    constexpr int kFps = 24;
    constexpr unsigned long kRate = 22050;
    constexpr long kSceneFrames = 120 * kFps;
    std::vector<std::unique_ptr<SE_SoundBufferIntrf>> buffers;
    std::vector<std::string> padded;
    AS_SoundCol column;
    for (int i = 0; i < 32; ++i) {
        SE_SoundBufferDesc desc;
        const float length = 3.0f + float(i % 8);
        desc.m_inTime = float(i % 40);
        desc.m_outTime = desc.m_inTime + length;
        desc.m_loopCount = uint32_t(2 + i % 4);
        desc.m_startFrame = uint32_t(i * 30);
        desc.m_stopFrame = uint32_t(kSceneFrames);
        for (int p = 0; p < 8; ++p)
            desc.m_envelope.AddPoint({float(p) * length * float(desc.m_loopCount) / 7.0f,
                                      float(0.5 + 0.5 * std::sin(p + i)), float(0.5 + 0.5 * std::cos(p + i))});
        buffers.emplace_back(MMX_SoundBufferFactory::Instance().Create(s, desc));
        column.emplace_back(buffers.back().get());
        const std::string clip = folder() + "/clip" + std::to_string(i) + ".wav";
        const unsigned long s0 = (unsigned long)(float(kRate) * desc.m_inTime);
        const unsigned long L = (unsigned long)(float(kRate) * desc.m_outTime) - s0;
        const unsigned long pad = (unsigned long)std::ceil(float(desc.m_startFrame) * float(kRate) / float(kFps));
        run("sox -D " + file + " " + clip + " trim " + std::to_string(s0) + "s " + std::to_string(L) + "s repeat " +
            std::to_string(desc.m_loopCount - 1) + " pad " + std::to_string(pad) + "s");
        padded.push_back(clip);
    }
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
    std::string command = "sox -D -m";
    for (const std::string& clip : padded)
        command += " -v 1 " + clip;
    command += " -t raw -e signed-integer -b 16 /dev/null";
    const double soxMs = Millis([&] { run(command); }, 1);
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
