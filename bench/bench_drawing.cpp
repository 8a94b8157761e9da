// Vector drawings: candidate queries of the geometric hash table beside a
// scan of every stroke's box, the topology build of a layer of 2,000 strokes,
// and storing and loading a drawing of 10,000 strokes.
#include "core/store/DB_MemFile.h"
#include "vector/drawing/GR_GeometricHashTable.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// A grid of short strokes, some curved, over 8000 × 8000 units.
GR_Layer* Fill(GR_VectorDrawingObj& d, int count)
{
    auto* layer = new GR_Layer(&d, GR_Layer::General);
    d.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
    // The fixed seed gives the same strokes for the same count within one build, so the table
    // query and the plain scan work on equal drawings.
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> pos(-4000.0, 4000.0), step(-60.0, 60.0);
    for (int i = 0; i < count; ++i) {
        GR_StrokeData data;
        GR_Point2d a(pos(rng), pos(rng));
        data.Append(a, true);
        if (i % 3 == 0)
            data.Append(GR_Point2d(a.x + step(rng), a.y + step(rng)), false);
        data.Append(GR_Point2d(a.x + step(rng), a.y + step(rng)), true);
        layer->Insert(data);
    }
    return layer;
}

// The box runs from a random corner p to p + 100 on both axes. A corner near 4000 gives a box
// reaching almost 4100, past the range the strokes start in.
GR_Box2d Query(std::mt19937& rng)
{
    std::uniform_real_distribution<double> pos(-4000.0, 4000.0);
    GR_Box2d b;
    const GR_Point2d p(pos(rng), pos(rng));
    b.AddClosed(p);
    b.AddClosed(GR_Point2d(p.x + 100, p.y + 100));
    return b;
}

void BM_HashTableBoxQuery(benchmark::State& state)
{
    GR_VectorDrawingObj d;
    GR_Layer* layer = Fill(d, int(state.range(0)));
    // Building and filling the table stays outside the timed loop, so only the queries are
    // measured.
    GR_GeometricHashTable table(d.GetBox(), 128, 64.0);
    for (GR_VectorStroke* s : layer->GetStrokes())
        table.Insert(s);
    // The same seed as in the scan benchmark: the nth iteration of both asks for the same box.
    std::mt19937 rng(2);
    for (auto _ : state) {
        // A fresh set each time keeps results from piling up over iterations; making and freeing
        // it is part of the measured time.
        GR_GeometricHashTable::StrokeSet out;
        table.RangeQuery(Query(rng), out);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_HashTableBoxQuery)->Arg(1000)->Arg(10000);

void BM_ScanEveryStrokeBox(benchmark::State& state)
{
    GR_VectorDrawingObj d;
    GR_Layer* layer = Fill(d, int(state.range(0)));
    std::mt19937 rng(2);
    for (auto _ : state) {
        const GR_Box2d q = Query(rng);
        int hits = 0;
        // Each intersecting box adds 1, so the cost grows with the stroke count whatever the query
        // hits.
        for (const GR_VectorStroke* s : layer->GetStrokes())
            hits += q.IsIntersecting(s->GetBox());
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_ScanEveryStrokeBox)->Arg(1000)->Arg(10000);

void BM_TopologyBuild(benchmark::State& state)
{
    GR_VectorDrawingObj d;
    GR_Layer* layer = Fill(d, 2000);
    for (auto _ : state) {
        // The reset comes first so that no iteration starts from the topology the previous one
        // built.
        layer->ResetTopology();
        layer->UpdateTopology();
        benchmark::DoNotOptimize(layer->GetNumContours());
    }
}
BENCHMARK(BM_TopologyBuild);

void BM_StoreAndLoad(benchmark::State& state)
{
    GR_VectorDrawingObj d;
    Fill(d, 10000);
    for (auto _ : state) {
        // The file, both stores and the loaded drawing live for one iteration, so making and
        // destroying them is timed too.
        DB_MemFile file;
        CPersistentStore out(&file, true);
        d.Store(out);
        CPersistentStore in(&file, true);
        GR_VectorDrawingObj back;
        back.Load(in);
        benchmark::DoNotOptimize(back.GetLayerCount());
    }
}
BENCHMARK(BM_StoreAndLoad);

} // namespace
BENCHMARK_MAIN();
