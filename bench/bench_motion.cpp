// Functions of frame and motion paths: the cost of one evaluation of a
// function with 10, 100 and 1000 keys, and of rebuilding the samples of a
// Kochanek-Bartels path of 100 key frames over 10,000 frames (the target is
// well under one 60 Hz frame, 16 ms).
#include "motion/CCatmullCurve.h"
#include "motion/CInterpolation.h"
#include "motion/CSpline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// A smooth spline through keys spaced 10 frames apart.
std::unique_ptr<CSpline> MakeSpline(int keys)
{
    auto s = std::make_unique<CSpline>();
    for (int i = 0; i < keys; ++i)
        s->AddPoint(false, false, i * 10.0, std::sin(i * 0.7) * 100.0, false);
    // Reshape runs once, after the last key is in, so its cost stays outside the timed loop that
    // evaluates the spline.
    s->Reshape(1);
    return s;
}

void BM_SplineValueAt(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    std::unique_ptr<CSpline> s = MakeSpline(keys);
    // The keys start at frame 0, so this is the frame of the last one: 10 keys give 90.
    const double span = (keys - 1) * 10.0;
    double frame = 0.37;
    double sum = 0;
    for (auto _ : state) {
        sum += s->ValueAt(frame);
        frame += 7.13;
        // Wrapping keeps every evaluation between the first and last key. With 10 keys, the
        // thirteenth step reaches 93.06 and continues from 3.06, so later passes land on different
        // fractions of a frame.
        if (frame > span)
            frame -= span;
    }
    benchmark::DoNotOptimize(sum);
    // Rate and invert together give elapsed seconds divided by iterations: a million calls in 0.05
    // s give 5e-8, printed as 50n.
    state.counters["ns/ValueAt"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SplineValueAt)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kNanosecond);

void BM_LinearValueAt(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    CInterpolation f;
    for (int i = 0; i < keys; ++i)
        f.AddPoint(true, false, i * 10.0, std::sin(i * 0.7) * 100.0, false);
    const double span = (keys - 1) * 10.0;
    double frame = 0.37;
    double sum = 0;
    for (auto _ : state) {
        sum += f.ValueAt(frame);
        frame += 7.13;
        if (frame > span)
            frame -= span;
    }
    // Using the sum keeps the compiler from dropping the evaluations as dead code.
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_LinearValueAt)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kNanosecond);

void BM_KochanekBartelsRebuild(benchmark::State& state)
{
    const int keys = 100;
    const int lastFrame = 9999;
    // Locals are destroyed in reverse order, so the path goes first, then the box, then this
    // function, which the box received as a bare pointer.
    std::unique_ptr<CFunctionBase> velocity(new CSpline(0.0f, 0, 0.0, lastFrame, 100.0, false));
    CFunctionBox velocityBox(velocity.get());
    CCatmullCurve path(C3DPoint(), &velocityBox);
    for (int i = 0; i < keys; ++i) {
        auto* p = new CCatmullPoint(true, true, 0.0f, 0.0f, 0.0f);
        // Keys fall on whole frames from 0 to lastFrame: 9999 / 99 puts them 101 frames apart.
        p->SetFrame(std::floor(i * static_cast<double>(lastFrame) / (keys - 1)));
        p->SetPosition(C3DPoint(static_cast<float>(std::cos(i * 0.3) * 500.0), static_cast<float>(i * 20.0),
                                static_cast<float>(std::sin(i * 0.2) * 100.0)));
        path.GetPointList().push_back(p);
    }
    // The points were pushed straight into the list, so this follows the last of them and precedes
    // the first rebuild.
    path.Resequence();
    for (auto _ : state) {
        path.DiscretizeCurve(true);
        benchmark::DoNotOptimize(path.GetDiscretizedCurve().GetFrameCount());
    }
    // Both counts are read after timing and describe the last rebuild.
    state.counters["frames"] = path.GetDiscretizedCurve().GetFrameCount();
    state.counters["curve samples"] = path.GetDiscretizedCurve().GetCurveCount();
}
BENCHMARK(BM_KochanekBartelsRebuild)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
