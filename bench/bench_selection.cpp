// The drawing selection's Restore: 5,000 selected line strokes of a
// 10,000-stroke layer found again by their paths (each stored path looked up
// in an index of the layer's paths built once per restore), beside a plain
// std::unordered_map of the same paths, built and probed in the same run.
#include "BenchQtMain.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/project/CAnimationSetObj.h"
#include "edittools/selection/DT_Selection.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/graphics/GR_PickableObj.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>

namespace {

constexpr int kStrokes = 10000;
// Must equal the number of strokes the constructor selects, which is every second one of kStrokes;
// the restore benchmark checks its result against it. Change the two together.
constexpr int kSelected = 5000;

// A drawing whose selection has been written once to a memory record, with the stroke paths kept
// for the peer. The project and tool manager are real ones, since the selection works through a
// tool context and the current drawing.
struct Scene {
    Scene()
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim("Scene");
        manager = std::make_unique<DT_DrawingToolManager>(project.get());
        context = manager->GetToolContext(1);
        cell.SetDrawingObj(new GR_VectorDrawingObj);
        manager->SetCurrentDrawing(&cell);
        auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(cell.GetDrawingObj());
        auto* layer = new GR_Layer(drawing, GR_Layer::General);
        drawing->InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
        // The fixed seed makes both benchmarks, and every run, work on the same strokes.
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> pos(-4000.0, 4000.0), step(-60.0, 60.0);
        for (int i = 0; i < kStrokes; ++i) {
            GR_StrokeData data;
            const GR_Point2d a(pos(rng), pos(rng));
            // Strokes 0, 3, 6 and so on get a third point between their ends, flagged false where
            // the ends are flagged true. That makes 3,334 three-point strokes and 6,666 two-point
            // ones, so stored paths differ in length as well as in position.
            data.Append(a, true);
            if (i % 3 == 0)
                data.Append(GR_Point2d(a.x + step(rng), a.y + step(rng)), false);
            data.Append(GR_Point2d(a.x + step(rng), a.y + step(rng)), true);
            data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(7), 1.0f, true));
            layer->Insert(data);
        }
        DT_DrawingSelection& selection = manager->GetSelection().GetPaintedZoneSelection();
        GR_DrawingAccess& access = SafeCurrentDrawingAccess(*context);
        int i = 0;
        // Takes positions 0, 2, 4 up to 9,998, which is 5,000 strokes spread over the whole layer.
        // The stored path pointers lead into the strokes themselves, so the layer must not be
        // edited afterwards.
        for (GR_VectorStroke* s : layer->GetStrokes()) {
            if (i++ % 2)
                continue;
            GR_StyledStrokeData pick(s, layer);
            selection.AddToSelection(access, &pick);
            paths.push_back(&s->GetPath());
        }
        for (GR_VectorStroke* s : layer->GetStrokes())
            all.push_back(&s->GetPath());
        // Written once; each timed restore then reads this same record.
        CPersistentStore store(&record, true);
        selection.Store(*context, store);
    }
    // The order matters: cell is declared after manager and would be destroyed before it, so the
    // manager first lets go of the drawing and is then deleted, while the project is still open.
    ~Scene()
    {
        manager->SetCurrentDrawing(nullptr);
        manager.reset();
        CAnimationSetObj::SetOpenProject(nullptr);
    }
    std::unique_ptr<CAnimationSetObj> project;
    std::unique_ptr<DT_DrawingToolManager> manager;
    DT_ToolContext* context = nullptr;
    AS_DopeSheetDrawingObj cell;
    DB_MemFile record;
    std::vector<const GR_BezierPath2d*> paths;
    std::vector<const GR_BezierPath2d*> all;
};

Scene& TheScene()
{
    // Built on the first call and shared by both benchmarks, which ask for it before their loops,
    // so building 10,000 strokes is never timed.
    static Scene scene;
    return scene;
}

void BM_SelectionRestore(benchmark::State& state)
{
    Scene& s = TheScene();
    DT_DrawingSelection& selection = s.manager->GetSelection().GetPaintedZoneSelection();
    for (auto _ : state) {
        // Every iteration reads the same record again, so it is reset first; this and the new
        // store are part of the measured time.
        s.record.Reset();
        CPersistentStore store(&s.record, true);
        selection.Restore(*s.context, store, nullptr);
    }
    // Adds up the selected strokes over all layers after the last restore and reports an error if
    // the total is not 5,000, since a restore that misses strokes would give a meaningless time.
    size_t selected = 0;
    for (const auto& e : selection.GetLayers())
        selected += e.second.second.size();
    if (selected != size_t(kSelected))
        state.SkipWithError("the restore did not find every stroke");
    state.counters["strokes"] = double(selected);
}
BENCHMARK(BM_SelectionRestore)->Unit(benchmark::kMillisecond);

// The peer: the same paths as byte strings in a std::unordered_map, the
// layer's built once and the selected ones probed, as a restore would.
std::string Bytes(const GR_BezierPath2d& path)
{
    std::string out;
    for (unsigned i = 0; i < path.GetNumPoints(); ++i) {
        const GR_Point2d p = path.GetPoint(i);
        // Each point adds 8 bytes, so a two-point path gives 16 and a three-point one 24. Two
        // paths match when every coordinate has the same bits as a float.
        const float xy[2] = {float(p.x), float(p.y)};
        out.append(reinterpret_cast<const char*>(xy), sizeof xy);
    }
    return out;
}

void BM_UnorderedMapPeer(benchmark::State& state)
{
    Scene& s = TheScene();
    // The probe keys are made before the timing starts, whereas the index below is built, keys
    // included, in each iteration.
    std::vector<std::string> probes;
    for (const GR_BezierPath2d* p : s.paths)
        probes.push_back(Bytes(*p));
    size_t found = 0;
    for (auto _ : state) {
        std::unordered_map<std::string, int> index;
        // Reserving room for all 10,000 entries avoids rehashing while the map grows.
        index.reserve(s.all.size());
        int i = 0;
        for (const GR_BezierPath2d* p : s.all)
            index.emplace(Bytes(*p), i++);
        // Set back to 0 each time, so the counter shows the hits of one pass and not the sum of
        // all. A probe adds 0 or 1, because the map holds a key at most once.
        found = 0;
        for (const std::string& probe : probes)
            found += index.count(probe);
        benchmark::DoNotOptimize(found);
    }
    state.counters["strokes"] = double(found);
}
BENCHMARK(BM_UnorderedMapPeer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInQtApplication(argc, argv); }
