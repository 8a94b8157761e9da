// Colour transforms: a tessellated layer draws long runs of one colour, which
// the one-colour cache of the channel step answers without the HSV round trip;
// the alternating case shows the cost of a miss. Text: typing 10,000
// characters at the caret and cleaning the stream up.
#include "vector/graphics/GR_ColorTransform.h"
#include "vector/text/GR_TextLayer.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_HighlightOneColourRun(benchmark::State& state)
{
    GR_GraphicOpsHiliteColorTransform t(0.5f);
    const std::vector<VS_RGBA> in(4096, VS_RGBA(120, 40, 200, 255));
    std::vector<VS_RGBA> out(in.size());
    for (auto _ : state) {
        t.ApplyColorTransform(in.cbegin(), in.cend(), out.begin());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}
BENCHMARK(BM_HighlightOneColourRun);

static void BM_HighlightAlternating(benchmark::State& state)
{
    GR_GraphicOpsHiliteColorTransform t(0.5f);
    std::vector<VS_RGBA> in(4096);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (i % 2) ? VS_RGBA(120, 40, 200, 255) : VS_RGBA(10, 240, 20, 128);
    std::vector<VS_RGBA> out(in.size());
    for (auto _ : state) {
        t.ApplyColorTransform(in.cbegin(), in.cend(), out.begin());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}
BENCHMARK(BM_HighlightAlternating);

static void BM_TypeAndCleanText(benchmark::State& state)
{
    for (auto _ : state) {
        GR_TextLayer layer;
        for (int i = 0; i < 10000; ++i) {
            layer.insertCharacter(static_cast<unsigned short>('a' + i % 26));
            if (i % 500 == 0)
                layer.setBold(i % 1000 == 0);
        }
        layer.cleanUp();
        benchmark::DoNotOptimize(layer.getStream().bytes.data());
    }
}
BENCHMARK(BM_TypeAndCleanText);

BENCHMARK_MAIN();
