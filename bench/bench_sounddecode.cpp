// Sound decoding through the media library's iterator: a 10-minute MP3
// (44.1 kHz stereo, 128 kb/s, LAME) and a 10-minute 48 kHz 16-bit stereo WAV,
// each decoded whole to 22050/16/2 (what players ask for) and to 8000/16/1
// (what lip-sync asks for), from the bytes in memory, opening included; and
// 200 random seeks in the MP3, each followed by 4096 frames at 22050/16/2.
// Beside them in the same run: ffmpeg -f s16le and sox writing the same
// output to /dev/null (their start-up included; it is small beside minutes
// of sound), and ffmpeg -ss / sox trim for seeks (sox decodes an MP3 from its
// start to reach a time, so it is timed on 10 seeks and scaled).
// Counters: our time, the peers', and ours over theirs.
#include "BenchScratch.h"
#include "BenchTiming.h"

#include "media/sound/MMX_QTSoundDataIterator.h"

#include "BenchSoundFixtures.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string& folder() { return BenchScratchFolder("sound"); }

void run(const std::string& command) { BenchRun(command); }

const std::string& wav()
{
    static const std::string path = [] {
        const std::string p = folder() + "/long48k.wav";
        run("sox -n -r 48000 -c 2 -b 16 " + p + " synth 600 sine 200-4000 sawtooth 130 tremolo 4 80 gain -6");
        return p;
    }();
    return path;
}

const std::string& mp3()
{
    static const std::string path = [] {
        const std::string source = folder() + "/long44k.wav";
        run("sox -n -r 44100 -c 2 -b 16 " + source + " synth 600 sine 200-4000 sawtooth 130 tremolo 4 80 gain -6");
        const std::string p = folder() + "/long.mp3";
        run("ffmpeg -y -v error -i " + source + " -c:a libmp3lame -b:a 128k " + p);
        std::filesystem::remove(source);
        return p;
    }();
    return path;
}

UT_SharedPtr<SE_SoundData> sound(const std::string& path) { return BenchSoundData(path); }

unsigned long decodeAll(const UT_SharedPtr<SE_SoundData>& s, unsigned long rate, int channels)
{
    MMX_QTSoundDataIterator it(s);
    it.Begin(rate, 16, channels);
    std::vector<char> buffer(32768 * 4);
    unsigned long total = 0;
    for (;;) {
        unsigned long frames = 32768;
        if (!it.FillNextBuffer(buffer.data(), frames))
            break;
        total += frames;
    }
    return total;
}

void Decode(benchmark::State& state, bool isMp3)
{
    const std::string& file = isMp3 ? mp3() : wav();
    const unsigned long rate = (unsigned long)state.range(0);
    const int channels = int(state.range(1));
    const auto s = sound(file);
    unsigned long frames = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(frames = decodeAll(s, rate, channels));
    const std::string r = std::to_string(rate), c = std::to_string(channels);
    const double ours = Millis([&] { decodeAll(s, rate, channels); }, 1);
    const double ffmpeg =
        Millis([&] { run("ffmpeg -v error -i " + file + " -f s16le -ar " + r + " -ac " + c + " -y /dev/null"); }, 1);
    const double sox = Millis(
        [&] { run("sox " + file + " -t raw -e signed-integer -b 16 -r " + r + " -c " + c + " /dev/null"); }, 1);
    state.counters["frames"] = double(frames);
    state.counters["ours_ms"] = ours;
    state.counters["ffmpeg_ms"] = ffmpeg;
    state.counters["sox_ms"] = sox;
    state.counters["ours/ffmpeg"] = ours / ffmpeg;
    state.counters["ours/sox"] = ours / sox;
}

void BM_DecodeMp3(benchmark::State& state) { Decode(state, true); }
void BM_DecodeWav48k(benchmark::State& state) { Decode(state, false); }
BENCHMARK(BM_DecodeMp3)->Args({22050, 2})->Args({8000, 1})->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DecodeWav48k)->Args({22050, 2})->Args({8000, 1})->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SeekMp3(benchmark::State& state)
{
    const auto s = sound(mp3());
    MMX_QTSoundDataIterator it(s);
    it.Begin(22050, 16, 2);
    const unsigned long length = it.GetSampleCount();
    std::mt19937 random(5);
    std::vector<unsigned long> targets(200);
    for (unsigned long& t : targets)
        t = random() % (length - 4096);
    std::vector<char> buffer(4096 * 4);
    auto seeks = [&](size_t count) {
        for (size_t i = 0; i < count; ++i) {
            it.Seek(targets[i]);
            unsigned long frames = 4096;
            it.FillNextBuffer(buffer.data(), frames);
        }
    };
    for (auto _ : state)
        seeks(targets.size());
    const double ours = Millis([&] { seeks(targets.size()); }, 1) / 200.0;
    auto at = [](unsigned long frame) { return std::to_string(double(frame) / 22050.0); };
    const double ffmpeg = Millis([&] {
                              for (size_t i = 0; i < 200; ++i)
                                  run("ffmpeg -v error -ss " + at(targets[i]) + " -i " + mp3() +
                                      " -t 0.1858 -f s16le -ar 22050 -ac 2 -y /dev/null");
                          }, 1) / 200.0;
    const double sox = Millis([&] {
                           for (size_t i = 0; i < 10; ++i)
                               run("sox " + mp3() + " -t raw -e signed-integer -b 16 -r 22050 -c 2 /dev/null trim " +
                                   at(targets[i]) + " 0.1858");
                       }, 1) / 10.0;
    state.counters["ours_ms_per_seek"] = ours;
    state.counters["ffmpeg_ms_per_seek"] = ffmpeg;
    state.counters["sox_ms_per_seek"] = sox;
    state.counters["ours/ffmpeg"] = ours / ffmpeg;
    state.counters["ours/sox"] = ours / sox;
}
BENCHMARK(BM_SeekMp3)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
