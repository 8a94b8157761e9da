// Lip-sync recognition of 5 minutes of 8 kHz speech (espeak-ng reading
// varied sentences, made at 8 kHz with sox; the lip-sync fixture tiled when
// those are missing) with the eight mouth models: the committed ones when
// the build embeds them, otherwise models of the same shape from the test
// model writer (5 states, streams 8/8/8/3, 7 full-covariance mixtures). In
// 16-second chunks as the lip-sync driver hands them over: front end and
// decoder together, the front end alone, the decoder alone. Beside it in the
// same run, pocketsphinx decoding the same audio with its phone loop
// (pocketsphinx_continuous -allphone with the en-us phone language model,
// the audio resampled to the 16 kHz of its acoustic model), timed alone.
// It runs near 8 times slower than real time, so VZ_BENCH_PEER_SECONDS
// (default: all 300) times it on the first seconds of the same audio.
// Counters: seconds of speech per second, and ours over pocketsphinx's.
#include "../tests/media/lipsync/ModelWriter.h"

#include "media/lipsync/LS_Config.h"
#include "media/lipsync/LS_Decoder.h"
#include "media/lipsync/LS_FrontEnd.h"
#include "media/lipsync/LS_Memory.h"
#include "media/lipsync/LS_ParmFile.h"

#include "BenchScratch.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace lipsync;

namespace {

constexpr int kRate = 8000;
constexpr int kSeconds = 300;
constexpr int kChunk = 128000;  // 16 s, the driver's chunk

const std::string& folder() { return BenchScratchFolder("lipsync"); }

std::string readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool run(const std::string& cmd) { return BenchRun(cmd); }

// 300 s of 8 kHz speech, written as s8k.wav in the folder too.
const std::vector<short>& speech()
{
    static const std::vector<short> samples = [] {
        const std::string d = folder();
        std::mt19937 rng(175);
        const char* words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog", "while",
                               "seven", "bright", "children", "sing", "about", "mountains", "rivers", "and",
                               "cities", "far", "away", "under", "golden", "morning", "light", "people",
                               "gather", "to", "share", "bread", "water", "stories", "music", "laughter"};
        std::ofstream text(d + "/text.txt");
        for (int s = 0; s < 130; ++s) {
            const int n = 5 + int(rng() % 8);
            for (int w = 0; w < n; ++w)
                text << (w ? " " : "") << words[rng() % (sizeof words / sizeof *words)];
            text << ".\n";
        }
        text.close();
        std::vector<short> out;
        if (run("espeak-ng -s 160 -f '" + d + "/text.txt' -w '" + d + "/raw.wav' >/dev/null 2>&1") &&
            run("sox '" + d + "/raw.wav' -r 8000 -c 1 -b 16 '" + d + "/s8k.wav' trim 0 " + std::to_string(kSeconds) +
                " >/dev/null 2>&1"))
            out = ReadWave8k(readFile(d + "/s8k.wav"));
        if (out.size() < std::size_t(kSeconds * kRate)) {
            std::fprintf(stderr, "espeak-ng or sox missing: the lip-sync fixture tiled instead\n");
            const std::vector<short> piece =
                ReadWave8k(readFile(std::string(VZ_SOURCE_ROOT) + "/tests/media/data/lipsync-speech.wav"));
            out.clear();
            while (!piece.empty() && out.size() < std::size_t(kSeconds * kRate))
                out.insert(out.end(), piece.begin(), piece.end());
        }
        out.resize(std::size_t(kSeconds * kRate));
        std::ofstream(d + "/s8k.wav", std::ios::binary) << WriteWave8k(out);
        return out;
    }();
    return samples;
}

void serveModels()
{
    if (LipSyncData::fileA.size > 0)
        return;  // the committed models
    std::mt19937 rng(7);
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "X"})
        LipSyncConfigAdaptor::Serve(name, lipsynctest::Bytes(lipsynctest::ModelFloats(lipsynctest::FullSizeModel(rng))));
    std::vector<std::vector<float>> p(10, std::vector<float>(10, 0.0f));
    for (auto& row : p)
        for (int j = 0; j < 8; ++j)
            row[std::size_t(j)] = 0.125f;
    LipSyncConfigAdaptor::Serve("bigram",
                                lipsynctest::BigramBytes({'A', 'B', 'C', 'D', 'E', 'F', 'G', 'X', -1, -2}, p));
}

// pocketsphinx's seconds of speech per second on the first `seconds` of the
// audio (0 when it cannot run).
double peerRate()
{
    static const double rate = [] {
        const char* env = std::getenv("VZ_BENCH_PEER_SECONDS");
        const int seconds = env ? std::max(1, std::min(kSeconds, std::atoi(env))) : kSeconds;
        speech();
        const std::string d = folder();
        const std::string lm = "/usr/share/pocketsphinx/model/en-us/en-us-phone.lm.bin";
        if (!run("sox '" + d + "/s8k.wav' -r 16000 '" + d + "/s16k.wav' trim 0 " + std::to_string(seconds) +
                 " >/dev/null 2>&1") ||
            !std::filesystem::exists(lm))
            return 0.0;
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = run("pocketsphinx_continuous -infile '" + d + "/s16k.wav' -allphone " + lm +
                            " -backtrace yes -beam 1e-20 -pbeam 1e-20 -lw 2.0 >'" + d + "/phones.txt' 2>/dev/null");
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return ok && s > 0 ? seconds / s : 0.0;
    }();
    return rate;
}

enum class Part { Both, FrontEnd, Decoder };

void recognise(benchmark::State& state, Part part)
{
    const std::vector<short>& samples = speech();
    serveModels();
    const double peer = peerRate();
    const char* const shell[] = {"nul"};
    std::size_t segments = 0;
    double seconds = 0.0;  // timed work, as the benchmark's real time counts it
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        LipsyncMemoryManager arena;
        InitShell(1, shell);
        LipSyncConfigAdaptor adaptor;
        if (part != Part::FrontEnd)
            InitDecoder(adaptor);
        std::vector<DataFile> features;
        if (part == Part::Decoder) {
            state.PauseTiming();
            for (std::size_t at = 0; at < samples.size(); at += kChunk) {
                const int n = int(std::min<std::size_t>(kChunk, samples.size() - at));
                features.emplace_back();
                LipSyncEnc(samples.data() + at, 2 * n, &features.back());
            }
            state.ResumeTiming();
            t0 = std::chrono::steady_clock::now();
        }
        std::size_t chunk = 0;
        for (std::size_t at = 0; at < samples.size(); at += kChunk, ++chunk) {
            const int n = int(std::min<std::size_t>(kChunk, samples.size() - at));
            DataFile own;
            DataFile* df = &own;
            if (part == Part::Decoder)
                df = &features[chunk];
            else
                LipSyncEnc(samples.data() + at, 2 * n, df);
            if (part != Part::FrontEnd) {
                std::vector<OneMouth> mouths;
                MatchData(df, mouths, nullptr);
                segments += mouths.size();
                DisposePLR();
            }
            SpClose(df);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["speech_s_per_s"] =
        benchmark::Counter(double(kSeconds) * double(state.iterations()), benchmark::Counter::kIsRate);
    if (part != Part::FrontEnd)
        state.counters["segments"] = double(segments) / double(state.iterations());
    if (part != Part::Decoder && peer > 0) {
        state.counters["pocketsphinx_speech_s_per_s"] = peer;
        // Ours over the peer's, both in seconds of speech per second.
        state.counters["ratio_to_pocketsphinx"] = double(kSeconds) * double(state.iterations()) / seconds / peer;
    }
    LipSyncConfigAdaptor::ClearServed();
}

void BM_LipsyncFrontEndAndDecoder(benchmark::State& state) { recognise(state, Part::Both); }
void BM_LipsyncFrontEnd(benchmark::State& state) { recognise(state, Part::FrontEnd); }
void BM_LipsyncDecoder(benchmark::State& state) { recognise(state, Part::Decoder); }

BENCHMARK(BM_LipsyncFrontEndAndDecoder)->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LipsyncFrontEnd)->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LipsyncDecoder)->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
