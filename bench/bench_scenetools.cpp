// Scene-planning commands: the keyframe helper keying a 1,000-frame range on
// every function of a peg, and the peg update command inserting an exposure
// and stretching a peg whose functions hold 1,000 keys. Each is timed beside
// the same key work done directly on the functions (AddPoint, OffsetPoints,
// StretchDuration) in the same iteration; "ratio" is the command's time over
// the direct time, the cost of the copies and reverses.
#include "core/commands/UT_Command.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"
#include "scenetools/DC_UpdatePegCommand.h"
#include "scenetools/SP_Keyframe.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A project with a single peg, installed as the open project and in the global cell iterator for
// as long as the object lives. Because both are global, just one Scene may exist at a time; each
// benchmark makes its own, so keys left by one never reach the next.
struct Scene {
    Scene(int duration, int keys)
    {
        CAnimationSetObj::SetOpenProject(&project);
        project.InitializeEmptyAnim(UT_String("Bench"));
        scene = project.GetCurrentDopeSheet();
        peg = AS_PegLevelObj::BuildPeg(UT_String("Peg"), scene->GetNextLevelId(), duration);
        scene->AddLevel(peg, false);
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        // With 2 keys or fewer the functions stay as BuildPeg made them, which is how the keyframe
        // benchmark starts. Otherwise every function is cleared and gets one key on each frame
        // from 0 to keys - 1, with sine values so that neighbouring keys differ.
        if (keys > 2) {
            for (CFunctionBase* f : functions()) {
                f->clearAllPoints();
                for (int i = 0; i < keys; ++i)
                    f->AddPoint(true, false, i, 1.0 + std::sin(i * 0.1), true);
            }
            for (C3DFunction* p : paths()) {
                p->clearAllPoints();
                for (int i = 0; i < keys; ++i) {
                    // Passed to AddPoint as a variable and set back to 0 for each point, so no
                    // call starts from a value an earlier one may have left.
                    short index = 0;
                    p->AddPoint(false, C3DPoint(float(i), float(std::sin(i * 0.1)), 0), i, index, true, false, 0);
                }
            }
        }
    }
    // Runs before the members are destroyed, so the global iterator and the open-project pointer
    // are cleared while the project still exists.
    ~Scene()
    {
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        CAnimationSetObj::SetOpenProject(nullptr);
    }
    // The five one-dimensional functions. With the two paths below they make up the seven that the
    // direct side works through in each benchmark.
    std::vector<CFunctionBase*> functions() const
    {
        return {peg->GetPegRotationAngle(), peg->GetPegSkewingAngle(), peg->GetPegScaleEW(), peg->GetPegScaleNS(),
                peg->GetPegVelocity()};
    }
    std::vector<C3DFunction*> paths() const { return {peg->GetPegMotionPath(), peg->GetPegPivotPoint()}; }
    // Finds the peg's position in the composition order by comparing pointers, or -1 if it is not
    // there. AddKeyFrame is given this position, whereas the peg update command is given the level
    // id.
    int index() const
    {
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        for (int i = 0; i < order->GetSize(); ++i)
            if (order->GetLevelPtr(static_cast<unsigned>(i)) == peg)
                return i;
        return -1;
    }

    CAnimationSetObj project;
    CDopeSheetObj* scene = nullptr;
    AS_PegLevelObj* peg = nullptr;
};

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Runs command() then direct() each iteration; undo() untimed. Reports the
// command's time and the ratio to the direct peer.
void Measure(benchmark::State& state, const std::function<UT_Command*()>& command,
             const std::function<void()>& direct)
{
    double commandTime = 0, directTime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // The timed part covers building the command as well as executing it. The result is the
        // reverse command, owned here and possibly null. Executing it after the clock stops
        // restores the peg for the next iteration, and the command that this returns in turn is
        // deleted at once.
        std::unique_ptr<UT_Command> reverse(command());
        const auto t1 = Clock::now();
        direct();
        const auto t2 = Clock::now();
        commandTime += Seconds(t0, t1);
        directTime += Seconds(t1, t2);
        // The benchmarks are registered with UseManualTime, so this is the time the library
        // reports; the direct work and the undo stay out of it.
        state.SetIterationTime(Seconds(t0, t1));
        // Back to the start, untimed.
        if (reverse)
            delete reverse->Execute();
    }
    state.counters["direct_ms"] = directTime * 1e3 / double(state.iterations());
    // A ratio of totals over all iterations, so one odd iteration weighs little: 30 ms of commands
    // against 10 ms of direct work gives 3. It is 0 if the direct side took no measurable time.
    state.counters["ratio"] = directTime > 0 ? commandTime / directTime : 0;
}

void BM_AddKeyFrameRange(benchmark::State& state)
{
    Scene s(1000, 2);
    // Looked up once here so that the search is not timed as part of the command.
    const int level = s.index();
    Measure(
        state,
        [&] { return SP_Keyframe::AddKeyFrame(0, 999, level, true, false, false, true, true, true, true, true, true, false); },
        [&] {
            // Works on a duplicate, so the peg is unchanged and needs no undo. Making and freeing
            // the copy are both inside the direct time.
            for (CFunctionBase* f : s.functions()) {
                std::unique_ptr<CFunctionBase> copy(f->Duplicate(true));
                // Covers frames 0 to 999, the range given to the command. Frames that already have
                // a key are skipped, and each new key takes the value the curve already has there.
                for (int i = 0; i < 1000; ++i)
                    if (!copy->IsKeyPoint(i))
                        copy->AddPoint(true, false, i, copy->ValueAt(i), true);
            }
            // The same steps for the motion path and the pivot, with points in place of single
            // values.
            for (C3DFunction* p : s.paths()) {
                std::unique_ptr<C3DFunction> copy(p->Duplicate(true));
                for (int i = 0; i < 1000; ++i) {
                    short index = 0;
                    if (!copy->IsKeyPoint(i))
                        copy->AddPoint(false, copy->ValueAt(i), i, index, true, false, 0);
                }
            }
        });
}
BENCHMARK(BM_AddKeyFrameRange)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AddRemoveExposure(benchmark::State& state)
{
    Scene s(1000, 1000);
    Measure(
        state,
        [&] {
            // The command object dies when the lambda returns, while the reverse command it
            // produced lives on in Measure.
            DC_UpdatePegCommand::stPegData_t d;
            d.frame = 500;
            d.duration = 1;
            DC_UpdatePegCommand c(&s.project, s.peg->GetLevelId(), DC_UpdatePegCommand::ePegAddRemoveExposure, d,
                                  s.scene->GetDopeSheetId());
            return c.Execute();
        },
        [&] {
            // The command inserts one frame at 500, so the direct side shifts by 1 the keys from
            // frame 501 on. With keys on frames 0 to 999, that concerns 499 keys in each function.
            for (CFunctionBase* f : s.functions()) {
                std::unique_ptr<CFunctionBase> copy(f->Duplicate(true));
                copy->OffsetPoints(501, 1);
            }
            for (C3DFunction* p : s.paths()) {
                std::unique_ptr<C3DFunction> copy(p->Duplicate(true));
                copy->OffsetPoints(501, 1);
            }
        });
}
BENCHMARK(BM_AddRemoveExposure)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Stretch(benchmark::State& state)
{
    Scene s(1000, 1000);
    Measure(
        state,
        [&] {
            // Factor 2.0 from frame 0, the same two values the direct side passes to
            // StretchDuration.
            DC_UpdatePegCommand::stPegData_t d;
            d.startFrame = 0;
            d.value = 2.0;
            DC_UpdatePegCommand c(&s.project, s.peg->GetLevelId(), DC_UpdatePegCommand::ePegStretch, d,
                                  s.scene->GetDopeSheetId());
            return c.Execute();
        },
        [&] {
            for (CFunctionBase* f : s.functions()) {
                std::unique_ptr<CFunctionBase> copy(f->Duplicate(true));
                copy->StretchDuration(2.0, 0);
            }
            for (C3DFunction* p : s.paths()) {
                std::unique_ptr<C3DFunction> copy(p->Duplicate(true));
                copy->StretchDuration(2.0, 0);
            }
        });
}
BENCHMARK(BM_Stretch)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
