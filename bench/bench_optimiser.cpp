// The SWF export's curve optimiser on drawings of 1,000 and 10,000 cubic
// strokes (rows of joined strokes inserted in random order, four fill
// colours, two line styles): the
// degree reduction, the two filters, the write order of the layer and the
// layer merge, each in milliseconds per drawing; the segments written; the
// style-change and pen-move bits the order saves against the layer's own
// order. Beside it, in the same run, fontTools' cu2qu converts the same
// cubics at the deviation our tolerance allows (timed inside Python, the
// interpreter's start left out) and the ratio of the two is reported.
#include "swf/FL_DrawingOptimizer.h"

#include "document/colour/CM_PaletteList.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/graphics/GR_Color.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Cubic {
    GR_Point2d p[4];
};

// Rows of 100 strokes; each bulges a little within its row.
std::vector<Cubic> Cubics(int count)
{
    std::mt19937 random(149);
    std::uniform_real_distribution<double> bulge(-300.0, 300.0);
    std::vector<Cubic> out;
    for (int i = 0; i < count; ++i) {
        const double x = (i % 100) * 1000.0, y = (i / 100) * 1000.0;
        out.push_back({{{x, y}, {x + 300, y + bulge(random)}, {x + 700, y + bulge(random)}, {x + 1000, y}}});
    }
    return out;
}

GR_Layer* FillDrawing(GR_VectorDrawingObj& drawing, const std::vector<Cubic>& cubics)
{
    auto* layer = new GR_Layer(&drawing, GR_Layer::General);
    auto* node = new GR_LayerNode(layer);
    drawing.InsertNodeAt(UT_NodePosition{0, 0}, *node);
    UT_SharedPtr<GR_Color> colours[4];
    for (int i = 0; i < 4; ++i)
        colours[i] = GR_Color::CreateWith(CM_ColorId_t(10 + i));
    // Strokes come in no particular order, as after a drawing's edits.
    std::vector<size_t> order(cubics.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (size_t i : order) {
        GR_StrokeData data;
        data.GetPath().Append(cubics[i].p[0], true);
        data.GetPath().Append(cubics[i].p[1], false);
        data.GetPath().Append(cubics[i].p[2], false);
        data.GetPath().Append(cubics[i].p[3], true);
        data.SetColor(colours[(i * 7 / 3) % 4], 0);
        data.SetColor(colours[(i * 5 / 2 + 1) % 4], 1);
        data.SetLineStyle(GR_LineStyle(i % 3 ? GR_LineStyle::NoLine : GR_LineStyle::ThinLine, CM_ColorId_t(0), 1.0f, true));
        auto* s = new GR_VectorStroke(data, layer);
        if (!layer->Insert(s))
            delete s;
    }
    return layer;
}

// cu2qu over the same cubics; returns its milliseconds and segment count.
bool RunCu2qu(const std::vector<Cubic>& cubics, double maxErr, double& ms, long& segments)
{
    const std::string input = "/tmp/vz_bench_cu2qu_" + std::to_string(cubics.size()) + ".txt";
    {
        std::ofstream out(input);
        for (const Cubic& c : cubics) {
            for (const GR_Point2d& p : c.p)
                out << p.x << ' ' << p.y << ' ';
            out << '\n';
        }
    }
    const std::string script =
        "import sys,time\n"
        "from fontTools.cu2qu import curve_to_quadratic\n"
        "cs=[]\n"
        "for line in open(sys.argv[1]):\n"
        "  v=[float(t) for t in line.split()]\n"
        "  cs.append([(v[0],v[1]),(v[2],v[3]),(v[4],v[5]),(v[6],v[7])])\n"
        "t=time.perf_counter(); n=sum(len(curve_to_quadratic(c,float(sys.argv[2])))-2 for c in cs)\n"
        "print((time.perf_counter()-t)*1000.0, n)\n";
    const std::string command = "/usr/bin/python3 -c '" + script + "' " + input + " " + std::to_string(maxErr);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    const int read = std::fscanf(pipe, "%lf %ld", &ms, &segments);
    return pclose(pipe) == 0 && read == 2;
}

int Bits(FL_DrawingOptimizer& opt, const std::vector<GR_StrokeAccess>& order)
{
    long bits = 0;
    for (size_t i = 1; i < order.size(); ++i) {
        GR_StrokeAccess from = order[i - 1], to = order[i].GetOpposite();
        bits += opt.Cost(from, to);
    }
    return int(bits);
}

void BM_Optimiser(benchmark::State& state)
{
    const std::vector<Cubic> cubics = Cubics(int(state.range(0)));
    CM_PaletteList palettes;
    FL_DrawingOptimizer opt(palettes, AS_DopeSheetId(0));
    double reduce = 0, filter = 0, order = 0, merge = 0, total = 0;
    long segments = 0, saved = 0;
    int runs = 0;
    for (auto _ : state) {
        GR_VectorDrawingObj drawing;
        GR_Layer* layer = FillDrawing(drawing, cubics);
        opt.SetCurrentDrawing(&drawing, 1.0);
        opt.SetFrameSize(550, 400);
        const auto t0 = Clock::now();
        opt.ReduceDegreeAndCopyToSimplifiedMap(2, false);
        const auto t1 = Clock::now();
        opt.SetScale(0.00001, 0.00001);
        opt.FilterLinearBeziers();
        opt.FilterColinearities();
        const auto t2 = Clock::now();
        std::vector<GR_StrokeAccess> ordered;
        opt.FindOptimalTraversalOrder(layer, ordered);
        const auto t3 = Clock::now();
        // The unordered layer: every stroke head to tail in list order.
        std::vector<GR_StrokeAccess> unordered;
        for (GR_VectorStroke* s : layer->GetStrokes())
            unordered.emplace_back(s, GR_StrokeAccess::Tail);
        saved += Bits(opt, unordered) - Bits(opt, ordered);
        const auto t4 = Clock::now();
        opt.Merge(false);
        const auto t5 = Clock::now();
        reduce += Ms(t0, t1);
        filter += Ms(t1, t2);
        order += Ms(t2, t3);
        merge += Ms(t4, t5);
        total += Ms(t0, t3) + Ms(t4, t5);
        segments = 0;
        for (const auto& [stroke, data] : opt.GetSimplifiedMap())
            segments += long(data.GetPath().GetNumPointsOnCurve()) - 1;
        opt.SetCurrentDrawing(nullptr, 1.0);
        ++runs;
    }
    double peerMs = 0;
    long peerSegments = 0;
    const double tolerance = FL_DrawingOptimizer::GetTolerance(1.0);
    const bool peer = RunCu2qu(cubics, tolerance * std::sqrt(3.0) / 36.0, peerMs, peerSegments);
    const double n = runs ? double(runs) : 1.0;
    state.counters["ms_per_drawing"] = total / n;
    state.counters["ms_reduce"] = reduce / n;
    state.counters["ms_filters"] = filter / n;
    state.counters["ms_order"] = order / n;
    state.counters["ms_merge"] = merge / n;
    state.counters["segments"] = double(segments);
    state.counters["bits_saved"] = double(saved) / n;
    if (peer) {
        state.counters["cu2qu_ms"] = peerMs;
        state.counters["cu2qu_segments"] = double(peerSegments);
        state.counters["reduce_over_cu2qu"] = (reduce / n) / peerMs;
        state.counters["segments_over_cu2qu"] = double(segments) / double(peerSegments);
    }
}

BENCHMARK(BM_Optimiser)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
