// The timeline's rebuild from the document: 200 layers over 2,000 and
// 10,000 frames with nested pegs (50 pegs, each with a child peg holding two drawing
// elements), so every peg frame runs five frame-type cursors and a child-peg
// cursor over its descendants, and every element frame gets an exposure
// symbol. Beside it, as the floor, a plain walk reading the same cells and
// key points, and a bare Qt peer filling a QStandardItemModel with the same
// 200 rows of 2,000 frame codes. A rebuild is paid at the next paint after
// every edit, so it must stay well under a frame (16.7 ms) at 2,000 frames and
// under 50 ms at 10,000, its cost growing with the cells (the time per cell
// of both sizes is printed at the end).

#include "BenchQtMain.h"

#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"
#include "timeline/binding/TL_WebVorlLayerList.h"
#include "timeline/layers/BindingDouble.h"
#include "timeline/layers/TL_LayerKinds.h"

#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPegs = 50;
constexpr int kSmall = 2000;
constexpr int kLarge = 10000;

// The tests' binding double: the operations other pieces add are not
// part of a rebuild.
using BenchBinding = TestBinding;

void Keys(CFunctionBase* f, int every, int frames)
{
    f->clearAllPoints();
    for (int frame = 0; frame < frames; frame += every) {
        CFunctionPoint* p = f->MakeNewPointObject();
        p->SetFrame(frame);
        p->SetConstantKeyFrame(frame % (4 * every) == 0);
        f->GetPointList().push_back(p);
    }
}

void PathKeys(C3DFunction* path, int every, int frames)
{
    for (C3DFunctionPoint* p : path->GetPointList())
        delete p;
    path->GetPointList().clear();
    for (int frame = 0; frame < frames; frame += every) {
        C3DFunctionPoint* p = path->MakeNewPointObject();
        p->SetFrame(frame);
        p->SetLockInTime(frame % (2 * every) == 0);
        path->GetPointList().push_back(p);
    }
}

struct Scene {
    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
    std::vector<AS_PegLevelObj*> pegs;
    std::vector<AS_VectorGraphicLevelObj*> elements;

    const int frames;

    explicit Scene(int length) : frames(length)
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim(UT_String("First"));
        scene = new CDopeSheetObj();
        scene->Initialize(project->GetNextDopeSheetId(), UT_String("Bench"), project->GetMainPaletteList());
        project->AddDopeSheet(scene, -1);
        project->GetMainPaletteList()->AddNewScene(scene->GetDopeSheetId());
        project->SetCurrentDopeSheet(scene, CAnimationSetObj::ProjectScene);

        // Made in order P C e e P C e e ..., added last first (new elements go to the front).
        std::vector<AS_DopeSheetLevelObj*> made;
        for (int p = 0; p < kPegs; ++p) {
            for (int nested = 0; nested < 2; ++nested) {
                AS_PegLevelObj* peg = AS_PegLevelObj::BuildPeg(UT_String("Peg" + std::to_string(p) + "_" +
                                                                         std::to_string(nested)),
                                                               DopeSheetLevelId(static_cast<int>(made.size()) + 1),
                                                               frames);
                peg->SetStartFrame(nested * 5);
                Keys(peg->GetPegRotationAngle(), 25 + nested * 7, frames);
                Keys(peg->GetPegScaleEW(), 40, frames);
                Keys(peg->GetPegSkewingAngle(), 90, frames);
                Keys(peg->GetPegScaleNS(), 60, frames);
                PathKeys(peg->GetPegMotionPath(), 30, frames);
                pegs.push_back(peg);
                made.push_back(peg);
            }
            for (int e = 0; e < 2; ++e) {
                auto* element = AS_VectorGraphicLevelObj::BuildLevel(
                    UT_String("Ink" + std::to_string(p) + "_" + std::to_string(e)),
                    DopeSheetLevelId(static_cast<int>(made.size()) + 1));
                element->CreateCells(0, false, frames);
                for (int frame = 0; frame < frames; frame += 4) {
                    if ((frame / 4) % 10 == 9)
                        continue; // a gap now and then
                    element->SetCellDrawingId(element->CreateDrawing(), static_cast<unsigned>(frame), 4);
                }
                elements.push_back(element);
                made.push_back(element);
            }
        }
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            scene->AddLevel(*it, false);
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        for (int p = 0; p < kPegs; ++p) {
            AS_PegLevelObj* outer = pegs[static_cast<size_t>(2 * p)];
            AS_PegLevelObj* inner = pegs[static_cast<size_t>(2 * p + 1)];
            order->ChangeParent(order->GetIdxFromLevelId(inner->GetLevelId()), order->GetIdxFromLevelId(outer->GetLevelId()));
            for (int e = 0; e < 2; ++e)
                order->ChangeParent(order->GetIdxFromLevelId(elements[static_cast<size_t>(2 * p + e)]->GetLevelId()),
                                    order->GetIdxFromLevelId(inner->GetLevelId()));
        }
    }

    // Makes this the scene the global cell iterator (and so the binding) shows.
    void Show()
    {
        CAnimationSetObj::SetOpenProject(project.get());
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        AS_GlobalCellIteratorObservable.SetEmptySelection();
    }
};

// One scene per length, built once; the one binding shows the scene asked
// for (switching is a full rebuild, before any timing).
Scene& TheScene(int frames)
{
    static std::map<int, Scene*> made;
    Scene*& scene = made[frames];
    if (!scene)
        scene = new Scene(frames);
    return *scene;
}

BenchBinding& TheBinding(int frames)
{
    static BenchBinding* binding = new BenchBinding();
    static int shown = -1;
    if (shown != frames) {
        Scene& scene = TheScene(frames);
        scene.Show();
        binding->ConnectToDataSet(scene.project.get(), &AS_GlobalCellIteratorObservable, nullptr);
        shown = frames;
    }
    return *binding;
}

// The rebuild after an edit: the layers of every level stay and are refreshed.
void BM_TimelineRebuild(benchmark::State& state)
{
    BenchBinding& binding = TheBinding(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        binding.MarkForUpdate(true);
        binding.Update(true);
        benchmark::DoNotOptimize(binding.GetInternalLayer(0));
    }
    state.counters["layers"] = binding.GetNumberOfInternalLayers();
    state.counters["cells"] = 200.0 * static_cast<double>(state.range(0));
}

// The first rebuild of a scene: every layer made anew.
void BM_TimelineRebuildNewLayers(benchmark::State& state)
{
    BenchBinding& binding = TheBinding(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        binding.ClearInternalLayers();
        binding.MarkForUpdate(true);
        binding.Update(true);
    }
}

// The floor: the same cells and key points read in a plain loop.
void BM_PlainWalk(benchmark::State& state)
{
    Scene& scene = TheScene(static_cast<int>(state.range(0)));
    const int frames = scene.frames;
    AS_SPCompositionOrder* order = scene.scene->GetSPCompositionOrder();
    for (auto _ : state) {
        long sum = 0;
        for (int i = 0; i < order->GetSize(); ++i) {
            AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(i));
            if (auto* element = dynamic_cast<AS_DrawingLevelObj*>(level);
                element && level->GetLevelType() != AS_DopeSheetLevelType::kPeg) {
                for (int f = 0; f < frames; ++f)
                    sum += element->GetCellDrawingId(static_cast<unsigned>(f)).GetId();
            }
            if (auto* peg = dynamic_cast<AS_PegLevelObj*>(level)) {
                for (CFunctionBase* fn : {peg->GetPegRotationAngle(), peg->GetPegSkewingAngle(), peg->GetPegScaleEW(),
                                          peg->GetPegScaleNS()})
                    for (const CFunctionPoint* p : static_cast<const CFunctionBase*>(fn)->GetPointList())
                        sum += static_cast<long>(p->GetFrame());
                for (const C3DFunctionPoint* p : peg->GetPegMotionPath()->GetPointList())
                    sum += static_cast<long>(p->GetFrame());
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

// A bare Qt peer: 200 rows of as many frame codes in a QStandardItemModel.
void BM_QtModelFill(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    QStandardItemModel model;
    std::vector<QList<int>> rows(200, QList<int>(frames));
    for (size_t r = 0; r < rows.size(); ++r)
        for (int f = 0; f < frames; ++f)
            rows[r][f] = static_cast<int>((r * 31 + static_cast<size_t>(f)) % 5);
    for (auto _ : state) {
        model.clear();
        for (size_t r = 0; r < rows.size(); ++r) {
            auto* item = new QStandardItem(QStringLiteral("Layer %1").arg(r));
            item->setData(QVariant::fromValue(rows[r]), Qt::UserRole + 1);
            model.appendRow(item);
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.aggregate_name.empty()) {
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
                cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (int frames : {kSmall, kLarge}) {
            const std::string arg = "/" + std::to_string(frames);
            const double rebuild = times["BM_TimelineRebuild" + arg];
            const double rebuildCpu = cpu["BM_TimelineRebuild" + arg];
            if (rebuild <= 0)
                continue;
            std::printf("\nrebuild of 200 layers x %d frames: %.3f ms wall, %.3f ms CPU, %.1f ns per cell\n", frames,
                        rebuild, rebuildCpu, rebuild * 1e6 / (200.0 * frames));
            if (times["BM_PlainWalk" + arg] > 0)
                std::printf("rebuild / plain walk of the same cells: %.2f wall, %.2f CPU\n",
                            rebuild / times["BM_PlainWalk" + arg], rebuildCpu / cpu["BM_PlainWalk" + arg]);
            if (times["BM_QtModelFill" + arg] > 0)
                std::printf("rebuild / QStandardItemModel fill of 200 rows: %.2f wall, %.2f CPU\n",
                            rebuild / times["BM_QtModelFill" + arg], rebuildCpu / cpu["BM_QtModelFill" + arg]);
            if (times["BM_TimelineRebuildNewLayers" + arg] > 0)
                std::printf("rebuild with new layers: %.3f ms wall, %.3f ms CPU\n",
                            times["BM_TimelineRebuildNewLayers" + arg], cpu["BM_TimelineRebuildNewLayers" + arg]);
        }
        const double small = times["BM_TimelineRebuild/" + std::to_string(kSmall)];
        const double large = times["BM_TimelineRebuild/" + std::to_string(kLarge)];
        if (small > 0 && large > 0)
            std::printf("\n%d / %d frames: %.2fx the time for %.0fx the cells\n", kLarge, kSmall, large / small,
                        double(kLarge) / kSmall);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> cpu;
};

} // namespace

BENCHMARK(BM_TimelineRebuild)->Unit(benchmark::kMillisecond)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_TimelineRebuildNewLayers)->Unit(benchmark::kMillisecond)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_QtModelFill)->Unit(benchmark::kMillisecond)->Arg(kSmall)->Arg(kLarge);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
