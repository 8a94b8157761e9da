// Vector geometry: path crossings, containment and curve evaluation on
// stroke-sized paths.
#include "vector/geometry/GR_BezierPath2d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// A closed wavy outline of n cubic segments around a circle of radius r.
GR_BezierPath2d Flower(int n, double r, double phase)
{
    GR_BezierPath2d p;
    const double pi = std::acos(-1.0);
    for (int k = 0; k <= n; ++k) {
        double a = 2 * pi * k / n + phase;
        // The anchor radius swings between 0.8 r and 1.2 r, so with r = 1000 no anchor lies more
        // than 1200 from the centre.
        double rr = r * (1.0 + 0.2 * std::sin(5 * a));
        GR_Point2d on(rr * std::cos(a), rr * std::sin(a));
        if (k > 0) {
            // The angle midway between this anchor and the last: with n = 16 the step is 22.5
            // degrees and b lies 11.25 degrees back.
            double b = a - pi / n;
            p.Append(GR_Point2d(1.1 * r * std::cos(b - 0.1), 1.1 * r * std::sin(b - 0.1)), false);
            p.Append(GR_Point2d(1.1 * r * std::cos(b + 0.1), 1.1 * r * std::sin(b + 0.1)), false);
        }
        // The closing anchor is read back from the path, because sine and cosine taken a full turn
        // later may differ in the last bits and leave a gap.
        p.Append(k == n ? p.GetFromPoint() : on, true);
    }
    return p;
}

void BM_PathCrossings(benchmark::State& state)
{
    GR_BezierPath2d a = Flower(int(state.range(0)), 1000, 0.0);
    GR_BezierPath2d b = Flower(int(state.range(0)), 1000, 0.05);
    std::vector<GR_Segment2d::Intersection> out;
    for (auto _ : state) {
        out.clear();
        benchmark::DoNotOptimize(a.GetIntersections(b, true, out));
    }
    state.counters["crossings"] = double(out.size());
}
BENCHMARK(BM_PathCrossings)->Arg(16)->Arg(128)->Arg(1024);

void BM_Containment(benchmark::State& state)
{
    GR_BezierPath2d a = Flower(int(state.range(0)), 1000, 0.0);
    std::mt19937 rng(7);
    // The range reaches as far as the outline's widest anchors, and the fixed seed gives repeated
    // runs the same points.
    std::uniform_real_distribution<double> coord(-1200, 1200);
    std::vector<GR_Point2d> pts(256);
    for (GR_Point2d& p : pts)
        p = GR_Point2d(coord(rng), coord(rng));
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(a.IsContaining(pts[i++ % pts.size()], GR_Constants::NonZero));
}
BENCHMARK(BM_Containment)->Arg(16)->Arg(128)->Arg(1024);

void BM_EvaluateAndRound(benchmark::State& state)
{
    GR_BezierPath2d a = Flower(64, 1000, 0.0);
    GR_Segment2d::PointInfo info;
    double t = 0.0;
    for (auto _ : state) {
        a.EvaluateAndRound(t, info);
        benchmark::DoNotOptimize(info);
        // t runs over the 64 segments. The 173rd step gives 64.01, which wraps to 0.01, so the
        // next lap lands on other fractions.
        t += 0.37;
        if (t >= 64.0)
            t -= 64.0;
    }
}
BENCHMARK(BM_EvaluateAndRound);

}  // namespace

BENCHMARK_MAIN();
