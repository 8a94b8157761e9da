// Edit batches: EndOperations for one new 200-segment stroke crossing a layer
// of 1,000 or 10,000 strokes (cutting, colour resolution, clean-up), and the
// self-merge of a 5,000-stroke drawing.
//
// The layer of the crossing and eraser batches has been edited and shown
// before (its topology built, its joints looked at), as in the editor; the
// last argument switches local rebuilds of the topology and clean-up on (1)
// or off (0: every batch rebuilds and looks at the whole layer), so the
// ratio of the two is the gain.
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "document/colour/CM_ColorDefs.h"

#include "BenchBands.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Short strokes on a jittered grid over 4000 × 4000 units, some curved;
// every tenth row carries a fill on its left.
GR_Layer* Fill(GR_VectorDrawingObj& d, int count)
{
    auto* layer = new GR_Layer(&d, GR_Layer::General);
    d.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-4.0, 4.0);
    const int side = int(std::ceil(std::sqrt(double(count))));
    const double cell = 4000.0 / side;
    UT_SharedPtr<GR_Color> red = GR_Color::CreateWith(CM_ColorId_t(100));
    for (int i = 0; i < count; ++i) {
        const double x = -2000.0 + (i % side) * cell, y = -2000.0 + (i / side) * cell;
        GR_StrokeData data;
        data.Append(GR_Point2d(x + jitter(rng), y + jitter(rng)), true);
        if (i % 3 == 0)
            data.Append(GR_Point2d(x + cell * 0.3, y + cell * 0.4), false);
        data.Append(GR_Point2d(x + cell * 0.6 + jitter(rng), y + cell * 0.5 + jitter(rng)), true);
        data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(5), 1.0f, true));
        if ((i / side) % 10 == 0)
            data.SetColor(red, 0);
        layer->Insert(data);
    }
    return layer;
}

// A first batch on the layer, far from the art, as earlier edits left it.
void Settle(GR_DrawingAccess& access, GR_Layer* layer)
{
    GR_StrokeData far;
    far.Append(GR_Point2d(5000.0, 5000.0), true);
    far.Append(GR_Point2d(5010.0, 5000.0), true);
    far.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(5), 1.0f, true));
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(far, layer);
    access.EndOperations(true);
    layer->UpdateTopology();
}

// A zigzag of 200 segments across the whole layer.
GR_StrokeData Crossing()
{
    GR_StrokeData data;
    for (int i = 0; i <= 200; ++i)
        data.Append(GR_Point2d(-2100.0 + i * 21.0, (i % 2 ? 1900.0 : -1900.0) - i * 3.0), true);
    data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(6), 1.0f, true));
    return data;
}

double Percentile(std::vector<double> v, double q);

// Each commit is also timed on its own, for the spread of the commits
// (p50_ms, p95_ms, max_ms over the iterations) and the fastest (min_ms):
// on a busy machine other loads only ever add, so two builds compare best
// by their fastest commits.
void BM_EndOperationsCrossingStroke(benchmark::State& state)
{
    const GR_StrokeData crossing = Crossing();
    GR_Layer::SetLocalRebuilds(state.range(1) != 0);
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<GR_VectorDrawingObj>();
        GR_Layer* layer = Fill(*drawing, int(state.range(0)));
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(drawing.get());
        Settle(access, layer);
        access.LoadMatrix();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Insert(crossing, layer);
        access.EndOperations(true);
        benchmark::DoNotOptimize(layer->GetStrokeCount());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        state.counters["strokes_after"] = double(layer->GetStrokeCount());
        drawing.reset();
        state.ResumeTiming();
    }
    state.counters["p50_ms"] = Percentile(ms, 0.5);
    state.counters["p95_ms"] = Percentile(ms, 0.95);
    state.counters["max_ms"] = Percentile(ms, 1.0);
    state.counters["min_ms"] = Percentile(ms, 0.0);
    GR_Layer::SetLocalRebuilds(true);
}
BENCHMARK(BM_EndOperationsCrossingStroke)
    ->ArgNames({"strokes", "local"})
    ->ArgsProduct({{100, 1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// An eraser's traced shape: a closed band 740 units long and 44 wide (a
// 200-pixel stroke of a 12-pixel eraser at the view's 3.7 units per pixel),
// cut out of a layer of 1,000 or 10,000 strokes.
void BM_EraseBand(benchmark::State& state)
{
    GR_Layer::SetLocalRebuilds(state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<GR_VectorDrawingObj>();
        GR_Layer* layer = Fill(*drawing, int(state.range(0)));
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(drawing.get());
        Settle(access, layer);
        access.LoadMatrix();
        std::vector<GR_StrokeData*> band(1, new GR_StrokeData);
        const double x0 = -370.0, x1 = 370.0, y0 = 13.0, y1 = 57.0;
        for (const GR_Point2d& p : {GR_Point2d(x0, y0), GR_Point2d(x1, y0), GR_Point2d(x1, y1), GR_Point2d(x0, y1),
                                    GR_Point2d(x0, y0)})
            band[0]->Append(p, true);
        band[0]->SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(1), 1.0f, false));
        state.ResumeTiming();
        access.Erase(band);
        benchmark::DoNotOptimize(layer->GetStrokeCount());
        state.PauseTiming();
        state.counters["strokes_after"] = double(layer->GetStrokeCount());
        drawing.reset();
        state.ResumeTiming();
    }
    GR_Layer::SetLocalRebuilds(true);
}
BENCHMARK(BM_EraseBand)
    ->ArgNames({"strokes", "local"})
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same band on a layer as loading or an undo leaves it: no topology, no
// search index, never cleaned up; the facade builds what it needs.
void BM_EraseBandCold(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<GR_VectorDrawingObj>();
        GR_Layer* layer = Fill(*drawing, int(state.range(0)));
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(drawing.get());
        std::vector<GR_StrokeData*> band(1, new GR_StrokeData);
        const double x0 = -370.0, x1 = 370.0, y0 = 13.0, y1 = 57.0;
        for (const GR_Point2d& p : {GR_Point2d(x0, y0), GR_Point2d(x1, y0), GR_Point2d(x1, y1), GR_Point2d(x0, y1),
                                    GR_Point2d(x0, y0)})
            band[0]->Append(p, true);
        band[0]->SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(1), 1.0f, false));
        state.ResumeTiming();
        access.Erase(band);
        benchmark::DoNotOptimize(layer->GetStrokeCount());
        state.PauseTiming();
        drawing.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EraseBandCold)->ArgName("strokes")->Arg(10000)->Unit(benchmark::kMillisecond);

// ---- consecutive strokes ----

// Art of constant density (the pitch at which 10,000 strokes cover 4000 ×
// 4000 units), centred on the origin: the strokes below stay within 600
// units of it and so meet the same art at 1,000, 10,000 and 50,000 strokes.
// put(data, row, i, x, y, cell, nudge, red) shapes the stroke of the i-th
// cell, whose corner is (x, y); nudge() gives the next jitter.
template <class Put>
GR_Layer* FillLattice(GR_VectorDrawingObj& d, int count, Put put)
{
    auto* layer = new GR_Layer(&d, GR_Layer::General);
    d.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-4.0, 4.0);
    auto nudge = [&] { return jitter(rng); };
    const int side = int(std::ceil(std::sqrt(double(count))));
    const double cell = 40.0, origin = -side * cell / 2.0;
    UT_SharedPtr<GR_Color> red = GR_Color::CreateWith(CM_ColorId_t(100));
    for (int i = 0; i < count; ++i) {
        GR_StrokeData data;
        put(data, i / side, i, origin + (i % side) * cell, origin + (i / side) * cell, cell, nudge, red);
        data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(5), 1.0f, true));
        layer->Insert(data);
    }
    return layer;
}

GR_Layer* FillDense(GR_VectorDrawingObj& d, int count)
{
    return FillLattice(d, count, [](GR_StrokeData& data, int row, int i, double x, double y, double cell, auto& nudge,
                                    const UT_SharedPtr<GR_Color>& red) {
        data.Append(GR_Point2d(x + nudge(), y + nudge()), true);
        if (i % 3 == 0)
            data.Append(GR_Point2d(x + cell * 0.3, y + cell * 0.4), false);
        data.Append(GR_Point2d(x + cell * 0.6 + nudge(), y + cell * 0.5 + nudge()), true);
        if (row % 10 == 0)
            data.SetColor(red, 0);
    });
}


double Percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::size_t(std::ceil(q * double(v.size())));
    return v[std::min(v.size() - 1, i > 0 ? i - 1 : 0)];
}

// 200 strokes committed one after another through the facade into one
// drawing, nothing undone between them: each a brush layer above the art
// (eraser 0) or an eraser band cut out of everything under it (1). Per
// stroke timings; p50, p95 and max reported. Beside them in the same run the
// same strokes beyond the art (local 1): the floor of a stroke that meets
// nothing in a drawing of the same size.
// Commits the 200 strokes over the art fill() lays down and reports them.
void CommitConsecutive(benchmark::State& state, GR_Layer* (*fill)(GR_VectorDrawingObj&, int), int count, bool eraser,
                       bool local)
{
    constexpr int kStrokes = 200;
    const UT_SharedPtr<GR_Color> colour = GR_Color::CreateWith(eraser ? kCM_EraserColorId : CM_ColorId_t(7));
    for (auto _ : state) {
        auto drawing = std::make_unique<GR_VectorDrawingObj>();
        GR_Layer* layer = fill(*drawing, count);
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(drawing.get());
        Settle(access, layer);
        std::vector<double> ms;
        for (int k = 0; k < kStrokes; ++k) {
            std::vector<GR_StrokeData*> strokes(1, Band(k, local, colour));
            const auto t0 = std::chrono::steady_clock::now();
            if (eraser)
                access.Erase(strokes);
            else
                access.CreateLayerAbove(strokes, GR_Layer::Brush, nullptr);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        state.SetIterationTime(Percentile(ms, 0.5) / 1e3);
        state.counters["p50_ms"] = Percentile(ms, 0.5);
        state.counters["p95_ms"] = Percentile(ms, 0.95);
        state.counters["max_ms"] = Percentile(ms, 1.0);
        state.counters["art_after"] = double(layer->GetStrokeCount());
        state.counters["layers_after"] = double(drawing->GetLayerCount());
    }
}

void BM_ConsecutiveStrokes(benchmark::State& state)
{
    CommitConsecutive(state, FillDense, int(state.range(0)), state.range(1) != 0, state.range(2) != 0);
}
BENCHMARK(BM_ConsecutiveStrokes)
    ->ArgNames({"strokes", "eraser", "local"})
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same eraser strokes over art whose every stroke closes a filled face:
// a small triangle per cell, its inside red. Every component of the art holds
// a colour here, so colour resolution walks all it meets, as in a drawing
// whose line art is painted.
GR_Layer* FillDenseFilled(GR_VectorDrawingObj& d, int count)
{
    return FillLattice(d, count, [](GR_StrokeData& data, int, int, double x, double y, double cell, auto& nudge,
                                    const UT_SharedPtr<GR_Color>& red) {
        x += nudge();
        y += nudge();
        data.Append(GR_Point2d(x, y), true);
        data.Append(GR_Point2d(x + cell * 0.6, y), true);
        data.Append(GR_Point2d(x + cell * 0.3, y + cell * 0.5), true);
        data.Append(GR_Point2d(x, y), true);
        data.SetColor(red, 0);
    });
}

void BM_ConsecutiveErasesOverFills(benchmark::State& state)
{
    CommitConsecutive(state, FillDenseFilled, int(state.range(0)), true, state.range(1) != 0);
}
BENCHMARK(BM_ConsecutiveErasesOverFills)
    ->ArgNames({"strokes", "local"})
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A long stroke over dense art that meets the same strokes whatever the
// drawing's size: a 200-segment wave within 200 units of the origin, over
// the constant-density art above (100 strokes already cover 400 × 400
// units), so it cuts the same couple of hundred strokes at 100, 1,000,
// 10,000 and 100,000 strokes. Each iteration is one commit on a fresh
// drawing; p50, p95 and max of the commits are reported, and "x_10k" is the
// ratio of the p50 to that of 10,000 strokes in the same run.
GR_StrokeData LocalCrossing()
{
    GR_StrokeData data;
    for (int i = 0; i <= 200; ++i)
        data.Append(GR_Point2d(-180.0 + i * 1.8, -180.0 + i * 1.8 + (i % 2 ? 30.0 : -30.0)), true);
    data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(6), 1.0f, true));
    return data;
}

double s_localCrossing10k = 0.0;

void BM_LocalCrossingStroke(benchmark::State& state)
{
    const GR_StrokeData crossing = LocalCrossing();
    const int count = int(state.range(0));
    std::vector<double> ms;
    for (auto _ : state) {
        auto drawing = std::make_unique<GR_VectorDrawingObj>();
        GR_Layer* layer = FillDense(*drawing, count);
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(drawing.get());
        Settle(access, layer);
        access.LoadMatrix();
        const std::size_t before = layer->GetStrokeCount();
        const auto t0 = std::chrono::steady_clock::now();
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Insert(crossing, layer);
        access.EndOperations(true);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        state.SetIterationTime(ms.back() / 1e3);
        state.counters["strokes_added"] = double(layer->GetStrokeCount()) - double(before);
    }
    state.counters["p50_ms"] = Percentile(ms, 0.5);
    state.counters["p95_ms"] = Percentile(ms, 0.95);
    state.counters["max_ms"] = Percentile(ms, 1.0);
    if (count == 10000)
        s_localCrossing10k = Percentile(ms, 0.5);
    if (s_localCrossing10k > 0.0)
        state.counters["x_10k"] = Percentile(ms, 0.5) / s_localCrossing10k;
}
// 10,000 first, so the larger size has its ratio.
BENCHMARK(BM_LocalCrossingStroke)
    ->ArgName("strokes")
    ->Arg(10000)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(100000)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SelfMerge(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<GR_VectorDrawingObj>();
        Fill(*drawing, int(state.range(0)));
        drawing->SetSelfMergeMode(GR_VectorDrawingObj::LegacyMerge);
        GR_DrawingAccess access(nullptr);
        state.ResumeTiming();
        access.SetCurrentDrawing(drawing.get());
        benchmark::DoNotOptimize(drawing->GetSelfMergeMode());
        state.PauseTiming();
        drawing.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelfMerge)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

