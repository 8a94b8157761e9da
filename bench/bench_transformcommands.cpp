// One preview move of the transform commands (ApplyTransform: decompose the
// drag against each selected peg's matrix at the press and write the keys or
// static values) for 1, 10 and 100 selected pegs in scenes of 100 and 1,000
// levels, dynamic and static. Beside it, in the same run, Eigen's
// Affine3f::computeRotationScaling on the same matrices (each selected
// peg's matrix followed by the drag): the ratio is what the preview costs
// beyond the decomposition itself. One frame is 16 ms.
//
//   build/bench/bin/bench_transformcommands

#include "core/geometry/VS_Matrix.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"
#include "motion/SP_Utils.h"
#include "scenetools/commands/DC_InteractiveDynamicTransformCommand.h"
#include "scenetools/commands/DC_InteractiveStaticTransformCommand.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "vector/graphics/CGraphicOps.h"

#include "BenchQtMain.h"
#include "BenchTiming.h"

#include <Eigen/Geometry>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Lies between the keys at frames 0 and 29, so the pegs are evaluated between two keys and not on
// one.
constexpr int kFrame = 12;

// Pegs, each with one element under it, levels in all (only pegs when more
// are selected than half the levels); the first `selected` pegs are selected.
struct Scene {
    Scene(int levels, int selected)
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim(UT_String("Scene"));
        CDopeSheetObj* scene = project->GetCurrentDopeSheet();
        // Half the levels are pegs unless the selection needs more. 100 levels with 10 selected
        // give 50 pegs and 50 elements; 100 levels with 100 selected give 100 pegs and no
        // elements.
        const int pegCount = std::max(levels / 2, selected);
        for (int i = 0; i < pegCount; ++i) {
            AS_PegLevelObj* peg = AS_PegLevelObj::BuildPeg(UT_String("Peg"), scene->GetNextLevelId(), 30);
            scene->AddLevel(peg, false);
            peg->GetPegRotationAngle()->AddPoint(true, false, 0, 0.0, true);
            peg->GetPegRotationAngle()->AddPoint(true, false, 29, 45.0, true);
            peg->GetPegScaleEW()->AddPoint(true, false, 0, 1.0, true);
            peg->GetPegScaleEW()->AddPoint(true, false, 29, 2.0, true);
            short n = 0;
            peg->GetPegMotionPath()->AddPoint(false, C3DPoint(0, 0, 0), 0, n, true, false, 0);
            // The end point and the offset both depend on i, so the pegs do not all share one
            // matrix.
            peg->GetPegMotionPath()->AddPoint(false, C3DPoint(float(i), 50, 0), 29, n, true, false, 0);
            peg->SetOffsetEW(i * 3.0);
            pegs.push_back(peg);
            // Once the total is reached no further element is added, so skipped elements can only
            // be at the tail. This keeps elements[i] paired with pegs[i] for the parenting loop
            // below.
            if (pegCount + int(elements.size()) >= levels)
                continue;
            auto* element = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Element"), scene->GetNextLevelId());
            scene->AddLevel(element, false);
            elements.push_back(element);
        }
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        // Parenting waits until all levels exist. Both indices are looked up from the level ids
        // for each pair, so nothing relies on an index staying the same after an earlier
        // ChangeParent.
        for (size_t i = 0; i < elements.size(); ++i)
            order->ChangeParent(order->GetIdxFromLevelId(elements[i]->GetLevelId()),
                                order->GetIdxFromLevelId(pegs[i]->GetLevelId()));
        AS_GlobalCellIteratorObservable.Initialize(scene, order);
        AS_GlobalCellIteratorObservable.SetCurrentFrame(kFrame);
        // SetSelection starts the selection with the first peg and the loop adds the others, so
        // `selected` pegs are selected in total.
        AS_GlobalCellIteratorObservable.SetSelection(pegs[0]);
        for (int i = 1; i < selected; ++i)
            AS_GlobalCellIteratorObservable.AddToSelection(order->GetVisIdxFromLevelId(
                AS_GlobalCellIteratorObservable.GetSelectionGroup(), pegs[size_t(i)]->GetLevelId()));
        // Set again after the selection calls, so that the commands work at the same frame as the
        // matrices computed below for Eigen.
        AS_GlobalCellIteratorObservable.SetCurrentFrame(kFrame);
        context.m_project = project.get();
        context.m_undoManager = project->GetUndoRedoManager();
        context.m_renderContext = &ops;
        drag.IdentityMatrix();
        drag.RotateZ(12.0f);
        drag.Scale(1.2f, 0.9f, 1.0f);
        drag[12] = 14;
        drag[13] = -6;
        for (int i = 0; i < selected; ++i) {
            VS_Matrix own, parent;
            pegs[size_t(i)]->GetMatrix(own, kFrame, false);
            SP_Utils::GetParentMatrix(parent, kFrame, pegs[size_t(i)]);
            const VS_Matrix m = own * parent * drag;
            Eigen::Affine3f a = Eigen::Affine3f::Identity();
            // Element 4 * r + c goes to Eigen's row c, column r, which is a transposition. The
            // drag's elements 12 and 13, set above to 14 and -6, thus belong in Eigen's
            // translation column: index 12 is r = 3, c = 0.
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    a.matrix()(c, r) = m[4 * r + c];
            matrices.push_back(a);
        }
    }
    // The observable is global and was given this scene and its order, so it has to let go of them
    // before the members, and with them the project, are destroyed. The next run then builds its
    // own scene.
    ~Scene()
    {
        AS_GlobalCellIteratorObservable.resetSelection();
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        CAnimationSetObj::SetOpenProject(nullptr);
    }
    std::unique_ptr<CAnimationSetObj> project;
    std::vector<AS_PegLevelObj*> pegs;
    std::vector<AS_DopeSheetLevelObj*> elements;
    std::vector<Eigen::Affine3f> matrices;
    CGraphicOps ops;
    SP_ToolContext context;
    VS_Matrix drag;
};

// The peer: the decomposition alone, for every selected peg.
double Decompose(const std::vector<Eigen::Affine3f>& matrices)
{
    // One entry of each result goes into the sum, and the caller passes the total to
    // DoNotOptimize, so the compiler cannot drop the decompositions as unused.
    double sum = 0;
    Eigen::Matrix3f rotation, scaling;
    for (const Eigen::Affine3f& a : matrices) {
        a.computeRotationScaling(&rotation, &scaling);
        sum += rotation(0, 0) + scaling(1, 1);
    }
    return sum;
}

// Initialize runs once, ApplyTransform many times with the same drag, and Finalize once at the
// end, like one long mouse drag. Only the ApplyTransform calls are timed.
template <class Command>
void Preview(benchmark::State& state)
{
    Scene s(int(state.range(0)), int(state.range(1)));
    Command command;
    command.Initialize();
    for (auto _ : state)
        command.ApplyTransform(s.context, s.drag, false, false, true, false);
    // The ratio needs both sides measured the same way, so they are timed again here, apart from
    // the library's own loop. The peer is repeated 2000 times; both values are per run, so the
    // different counts do not affect the ratio.
    const int runs = 200;
    const double ours = MicrosPerRun(runs, [&] { command.ApplyTransform(s.context, s.drag, false, false, true, false); });
    double sink = 0;
    const double peer = MicrosPerRun(runs * 10, [&] { sink += Decompose(s.matrices); });
    benchmark::DoNotOptimize(sink);
    command.Finalize(s.context, s.drag, false, false, true);
    state.counters["ours_us"] = ours;
    state.counters["eigen_us"] = peer;
    state.counters["vs_Eigen"] = ours / peer;
    // Microseconds over a frame of 16,000: a preview of 800 gives 0.05, or 5 % of the frame.
    state.counters["frame_share"] = ours / 16000.0;
}

void BM_DynamicPreview(benchmark::State& state) { Preview<DC_InteractiveDynamicTransformCommand>(state); }
void BM_StaticPreview(benchmark::State& state) { Preview<DC_InteractiveStaticTransformCommand>(state); }

} // namespace

// Two level counts times three selections give six runs per command. The library may call the
// function more than once while it settles the iteration count, and each call builds a new Scene
// outside the timed loop.
BENCHMARK(BM_DynamicPreview)->ArgNames({"levels", "pegs"})->ArgsProduct({{100, 1000}, {1, 10, 100}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StaticPreview)->ArgNames({"levels", "pegs"})->ArgsProduct({{100, 1000}, {1, 10, 100}})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunBenchmarksInQtApplication(argc, argv); }
