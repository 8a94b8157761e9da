// The whole lip-sync road on 5 minutes of speech in one sound cell: the
// committed speech fixture repeated to 300 s at 44.1 kHz stereo (sox), read
// through the media library's sound buffer and iterator (decode, resample
// to 8 kHz mono), front end, decoder and frame codes at 24 fps, in seconds
// of speech per second. Beside it in the same run, the floor: the media
// library's plain decode of the same sound to 8000/16/1. Counters: both
// rates and the road's time over the decode's.
#include "BenchScratch.h"
#include "BenchTiming.h"

#include "document/sound/AS_DopeSheetSoundCell.h"
#include "document/sound/SE_SoundBuffer.h"
#include "media/sound/MMX_QTSoundDataIterator.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kSeconds = 300.0;

const std::string& folder() { return BenchScratchFolder("lipsyncroad"); }

const std::string& speech()
{
    static const std::string path = [] {
        const std::string p = folder() + "/speech300.wav";
        const std::string command = std::string("sox " VZ_SOURCE_ROOT "/tests/media/data/lipsync-heldout-flite.wav") +
                                    " -r 44100 -c 2 -b 16 " + p + " repeat 78 trim 0 300";
        BenchRun(command);
        return p;
    }();
    return path;
}

UT_SharedPtr<SE_SoundData> sound()
{
    QFile f(QString::fromStdString(speech()));
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    UT_SharedPtr<SE_SoundData> s(new SE_SoundData());
    s->ImportFile_priv(bytes.constData(), (unsigned long)bytes.size(), UT_String("speech300.wav"));
    return s;
}

class QuietProgress : public SE_SoundConverterProgressIntrf {
public:
    void Show() override {}
    void Hide() override {}
    void SetBuffNumber(int) override {}
    void SetMax(int) override {}
    bool StepTo(int) override { return true; }
};

size_t road(const UT_SharedPtr<SE_SoundData>& s)
{
    std::unique_ptr<SE_SoundBufferIntrf> buffer(SE_SoundBufferFactoryAbstract::m_impl->Create(s, 24));
    SE_SoundBufferDesc desc = buffer->GetProperties();
    desc.m_stopFrame = uint32_t(kSeconds * 24) + 2;
    buffer->SetProperties(desc);
    AS_DopeSheetSoundCell cell(buffer.get());
    QuietProgress progress;
    SE_SoundConverterFactory::_instance->Converter()->CoreLipSyncCompute(&cell, 24.0, &progress);
    return cell.GetMouths().size();
}

unsigned long decode(const UT_SharedPtr<SE_SoundData>& s)
{
    MMX_QTSoundDataIterator it(s);
    it.Begin(8000, 16, 1);
    std::vector<short> buffer(128000);
    unsigned long total = 0;
    for (;;) {
        unsigned long frames = 128000;
        if (!it.FillNextBuffer(buffer.data(), frames))
            break;
        total += frames;
    }
    return total;
}

void BM_LipSyncRoad(benchmark::State& state)
{
    const auto s = sound();
    size_t codes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(codes = road(s));
    const double roadMs = Millis([&] { road(s); }, 1);
    const double decodeMs = Millis([&] { decode(s); }, 3);
    state.counters["codes"] = double(codes);
    state.counters["road_speech_s_per_s"] = kSeconds / (roadMs / 1000.0);
    state.counters["decode8k_speech_s_per_s"] = kSeconds / (decodeMs / 1000.0);
    state.counters["road/decode8k"] = roadMs / decodeMs;
}
BENCHMARK(BM_LipSyncRoad)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
