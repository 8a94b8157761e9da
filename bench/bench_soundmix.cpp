// The waveform overview and the scene mix.
//
// Overview: a 1-hour sound (a 22050 Hz 16-bit mono WAV, held in memory)
// sampled into its 1500 Hz overview by a buffer, beside `sox in -r 1500 -c 2
// -b 16 -t raw` of the same file to /dev/null (its start-up included).
//
// Scene mix: 32 clips of a 60 s stereo sound at 24 fps, each with an 8-point
// envelope and 2 to 5 loops of a 3 to 10 s stretch, keyed every 30 frames,
// mixed to 22050/16/2 for 2 minutes of scene: frames produced per second.
// Beside it sox -m of the same 32 clips, rendered and padded beforehand to
// WAV files (so sox only reads and mixes; our mix also decodes, loops and
// shapes each clip). Counters: our time, the peer's, ours over theirs.
#include "BenchScratch.h"
#include "BenchTiming.h"

#include "document/sound/AS_SoundLevel.h"
#include "media/sound/MMX_SoundBuffer.h"
#include "media/sound/MMX_SoundTrackMix.h"

#include "BenchSoundFixtures.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string& folder() { return BenchScratchFolder("soundmix"); }

void run(const std::string& command) { BenchRun(command); }

UT_SharedPtr<SE_SoundData> sound(const std::string& path) { return BenchSoundData(path); }

void BM_OverviewOfOneHour(benchmark::State& state)
{
    const std::string file = folder() + "/hour.wav";
    if (!std::filesystem::exists(file))
        run("sox -n -r 22050 -c 1 -b 16 " + file + " synth 3600 sine 200-2000 gain -6");
    const UT_SharedPtr<SE_SoundData> s = sound(file);
    std::unique_ptr<SE_SoundBufferIntrf> buffer(MMX_SoundBufferFactory::Instance().Create(s, 24));
    auto* ours = static_cast<MMX_SoundBuffer*>(buffer.get());
    auto sample = [&] {
        s->SetWFFData(nullptr);
        ours->SampleWaveForm(nullptr);
    };
    for (auto _ : state)
        sample();
    const double oursMs = Millis(sample, 1);
    const double soxMs = Millis([&] { run("sox " + file + " -r 1500 -c 2 -b 16 -t raw /dev/null"); }, 1);
    state.counters["pairs"] = double(s->GetWFFData() ? s->GetWFFData()->size() : 0);
    state.counters["ours_ms"] = oursMs;
    state.counters["sox_ms"] = soxMs;
    state.counters["ours/sox"] = oursMs / soxMs;
}
BENCHMARK(BM_OverviewOfOneHour)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SceneMix32Clips(benchmark::State& state)
{
    const BenchSceneMix32 scene(folder());
    constexpr int kFps = BenchSceneMix32::kFps;
    constexpr unsigned long kRate = BenchSceneMix32::kRate;
    const AS_SoundCol& column = scene.column;
    unsigned long produced = 0;
    auto mixAll = [&] {
        MMX_SoundTrackMix mix(true, kRate, 16, 2, kFps);
        mix.AddBuffers(column);
        mix.Begin(kRate, 16, 2);
        std::vector<int16_t> buffer(8192 * 2);
        produced = 0;
        for (;;) {
            unsigned long n = 8192;
            if (!mix.FillNextBuffer(buffer.data(), n) && n == 0)
                break;
            produced += n;
        }
    };
    for (auto _ : state)
        mixAll();
    const double oursMs = Millis(mixAll, 1);
    const double soxMs = Millis([&] { run(scene.SoxMixCommand()); }, 1);
    state.counters["frames"] = double(produced);
    state.counters["ours_frames_per_s"] = double(produced) / (oursMs / 1000.0);
    state.counters["x_real_time"] = double(produced) / double(kRate) / (oursMs / 1000.0);
    state.counters["ours_ms"] = oursMs;
    state.counters["sox_ms"] = soxMs;
    state.counters["ours/sox"] = oursMs / soxMs;
}
BENCHMARK(BM_SceneMix32Clips)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
