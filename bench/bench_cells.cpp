// Exposure cells of a drawing element: the lengths of every exposure over
// 100,000 cells (GetRangeTiming), and retiming 10,000 exposures to one
// length (SetTiming; alternating lengths 2 and 3 so every run changes).
// Both report cells per second.

#include "document/drawings/AS_DrawingLevelKinds.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Exposures of 1 to 6 cells, every seventh cell empty.
std::unique_ptr<AS_VectorGraphicLevelObj> MakeLevel(int exposures)
{
    std::unique_ptr<AS_VectorGraphicLevelObj> level(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Bench"), 1));
    unsigned frame = 0;
    for (int i = 0; i < exposures; ++i) {
        const unsigned length = 1 + static_cast<unsigned>(i % 6);
        if (i % 7 == 6)
            level->CreateCells(static_cast<int>(frame++), true, 1);
        level->SetCellDrawingId(DopeSheetDrawingId(1002 + i % 50), frame, length);
        frame += length;
    }
    return level;
}

void BM_GetRangeTiming(benchmark::State& state)
{
    // About 3.6 cells per exposure: 27,500 exposures make 100,000 cells.
    auto level = MakeLevel(27500);
    const int cells = static_cast<int>(level->GetCells().size());
    std::vector<int> lengths;
    for (auto _ : state) {
        lengths.clear();
        level->GetRangeTiming(0, cells - 1, lengths);
        benchmark::DoNotOptimize(lengths.data());
    }
    state.SetItemsProcessed(state.iterations() * cells);
}
BENCHMARK(BM_GetRangeTiming)->Unit(benchmark::kMicrosecond);

void BM_SetTiming(benchmark::State& state)
{
    auto level = MakeLevel(10000);
    int length = 2;
    int64_t cells = 0;
    for (auto _ : state) {
        int first = 0, last = 0;
        level->SetTiming(0, static_cast<int>(level->GetCells().size()), length, first, last);
        cells += last;
        length = length == 2 ? 3 : 2;
    }
    state.SetItemsProcessed(cells);
}
BENCHMARK(BM_SetTiming)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
