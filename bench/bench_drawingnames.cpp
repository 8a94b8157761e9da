// Creating drawings in one element, each named by the next-name rule (one
// above the largest number among the others), at 30, 300, 3,000 and 30,000
// drawings, beside a plain std::map of id to name filled with the same
// names. "x_map" is the ratio of the two times (lower is better); it stays
// flat as the count grows when creating is linear.

#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

namespace {

void CreateNamed(int count)
{
    std::unique_ptr<AS_VectorGraphicLevelObj> level(AS_VectorGraphicLevelObj::BuildLevel(UT_String("e"), 1));
    for (int i = 0; i < count; ++i)
        benchmark::DoNotOptimize(level->CreateDrawing());
}

void PlainMap(int count)
{
    std::map<int32_t, UT_String> names;
    int largest = 0;
    for (int i = 0; i < count; ++i) {
        names.emplace(1002 + i, UT_String(std::to_string(++largest).c_str()));
        benchmark::DoNotOptimize(names);
    }
}

void BM_CreateDrawings(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state)
        CreateNamed(count);
    const double ours = Millis([&] { CreateNamed(count); });
    const double peer = Millis([&] { PlainMap(count); });
    state.counters["ms"] = ours;
    state.counters["map_ms"] = peer;
    state.counters["x_map"] = ours / peer;
}
BENCHMARK(BM_CreateDrawings)->ArgName("drawings")->Arg(30)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

// Drawings made from a labelled sequence, as an import makes them: each label
// looked up among the drawings first (a taken label gets the next name).
// Still a walk per lookup, so 30 to 3,000 only.
void CreateLabelled(int count)
{
    std::unique_ptr<AS_VectorGraphicLevelObj> level(AS_VectorGraphicLevelObj::BuildLevel(UT_String("e"), 1));
    for (int i = 0; i < count; ++i) {
        const UT_String label(std::to_string(i % 2 ? i : i / 2).c_str());
        benchmark::DoNotOptimize(level->CreateDrawing(level->GetDrawing(label) ? level->GetNextDrawingName() : label));
    }
}

void BM_CreateLabelledDrawings(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state)
        CreateLabelled(count);
    const double ours = Millis([&] { CreateLabelled(count); });
    const double peer = Millis([&] { PlainMap(count); });
    state.counters["x_map"] = ours / peer;
}
BENCHMARK(BM_CreateLabelledDrawings)->ArgName("drawings")->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_PlainMap(benchmark::State& state)
{
    for (auto _ : state)
        PlainMap(int(state.range(0)));
}
BENCHMARK(BM_PlainMap)->ArgName("drawings")->Arg(30)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
