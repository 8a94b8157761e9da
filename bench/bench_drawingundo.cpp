// Undo capture of drawing edits in a drawing of 1,000 or 10,000 strokes:
// recording, undoing and redoing one new layer with a stroke (insert), one
// stroke added to the big layer (modify: the layer is snapshotted) and one
// small layer erased; the bytes the record keeps. Beside them, in the same
// run, the peer: storing the whole drawing once (time and bytes). Each
// benchmark reports the ratio of its time to the peer's.
#include "BenchQtMain.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "views/undo/DT_VectorDrawingCommand.h"
#include "views/util/DT_Util.h"

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

// One project whose vector element shows the benchmark's drawing at frame 0.
struct Project {
    Project()
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim(UT_String("Scene"));
        CDopeSheetObj* scene = project->GetCurrentDopeSheet();
        level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("V"), scene->GetNextLevelId());
        scene->AddLevel(level, false);
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        // The column can be looked up only once the level is in the scene and the observable is
        // initialized, hence the order of the steps above.
        const AS_COVisIdx column = scene->GetSPCompositionOrder()->GetVisIdxFromLevelId(
            AS_GlobalCellIteratorObservable.GetSelectionGroup(), level->GetLevelId());
        AS_GlobalCellIteratorObservable.SetSelection(0, column, 0, column);
        AS_GlobalCellIteratorObservable.SetCurrentPos(0, column);
        // The iterator is made from the observable after the selection and position are set, so
        // the new drawing goes to frame 0 of this column.
        AS_CellIterator it(AS_GlobalCellIteratorObservable);
        cell = it.CreateDrawing(nullptr);
    }
    std::unique_ptr<CAnimationSetObj> project;
    // Plain pointers that are not deleted here; the cell is kept so that each iteration can swap
    // its drawing.
    AS_DopeSheetLevelObj* level = nullptr;
    AS_DopeSheetDrawingObj* cell = nullptr;
};

// Built at the first call from a benchmark, not at program start, and shared by all later runs.
// Only the drawing in its cell is replaced between them.
Project& TheProject()
{
    static Project project;
    return project;
}

// A big layer of short strokes on a jittered grid, and a small layer above.
GR_VectorDrawingObj* Fill(int count)
{
    // The caller takes over the new drawing: the store benchmark holds it in a unique_ptr, the
    // undo benchmark hands it to the cell.
    auto* d = new GR_VectorDrawingObj;
    auto* layer = new GR_Layer(d, GR_Layer::General);
    d->InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-4.0, 4.0);
    // Rounding up leaves room for every stroke: 1,000 strokes give side 32 and cells of 125 units,
    // 10,000 give side 100 and cells of 40. With side 32, stroke 33 lands in column 1, row 1.
    const int side = int(std::ceil(std::sqrt(double(count))));
    const double cell = 4000.0 / side;
    for (int i = 0; i < count; ++i) {
        const double x = -2000.0 + (i % side) * cell, y = -2000.0 + (i / side) * cell;
        GR_StrokeData data;
        data.Append(GR_Point2d(x + jitter(rng), y + jitter(rng)), true);
        data.Append(GR_Point2d(x + cell * 0.6 + jitter(rng), y + cell * 0.5 + jitter(rng)), true);
        data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(5), 1.0f, true));
        layer->Insert(data);
    }
    // The small layer must stay at index 1, as the erase edit addresses it by position. Its stroke
    // starts at 3000, well clear of the grid, which ends below 2000.
    auto* small = new GR_Layer(d, GR_Layer::General);
    d->InsertNodeAt(UT_NodePosition{0, 1}, *new GR_LayerNode(small));
    GR_StrokeData data;
    data.Append(GR_Point2d(3000, 3000), true);
    data.Append(GR_Point2d(3100, 3050), true);
    small->Insert(data);
    return d;
}

// The stroke lies between the grid and the small layer's stroke, so adding it to the big layer
// crosses nothing there.
GR_StrokeData Stroke()
{
    GR_StrokeData data;
    data.Append(GR_Point2d(2500, 2500), true);
    data.Append(GR_Point2d(2600, 2700), true);
    data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(6), 1.0f, true));
    return data;
}

// The values are passed as the first benchmark argument and cast back in BM_DrawingUndo.
enum Edit { kInsert = 0, kModify = 1, kErase = 2 };

void Apply(GR_DrawingAccess& access, GR_VectorDrawingObj& d, Edit edit)
{
    switch (edit) {
    case kInsert: {
        // Index 2 is the first free place after the two layers that Fill makes.
        GR_LayerNode* made = access.CreateLayerNodeAt(GR_Layer::General, UT_NodePosition{0, 2});
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Insert(Stroke(), made->GetLayer());
        access.EndOperations(true);
        break;
    }
    case kModify:
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Insert(Stroke(), d.GetLayerAt(UT_NodePosition{0, 0}));
        access.EndOperations(true);
        break;
    case kErase:
        access.EraseNodeAt(UT_NodePosition{0, 1});
        break;
    }
}

// Milliseconds of storing the whole drawing, per stroke count (the peer).
std::map<int, double> g_storeMs;

double StoreOnce(const GR_VectorDrawingObj& d, size_t* bytes)
{
    DB_MemFile file;
    const auto start = Clock::now();
    {
        // The store is closed by the end of this block, before the clock and the file length are
        // read, so whatever its destructor still does counts in both.
        CPersistentStore store(&file, true);
        d.Store(store);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (bytes)
        *bytes = file.GetLength();
    return ms;
}

void BM_StoreWholeDrawing(benchmark::State& state)
{
    const int strokes = int(state.range(0));
    std::unique_ptr<GR_VectorDrawingObj> d(Fill(strokes));
    size_t bytes = 0;
    double total = 0;
    for (auto _ : state) {
        const double ms = StoreOnce(*d, &bytes);
        state.SetIterationTime(ms / 1000.0);
        total += ms;
    }
    // BM_DrawingUndo looks this mean up by stroke count. It is there in time because benchmarks
    // run in the order they are registered, unless a filter leaves this one out.
    g_storeMs[strokes] = total / double(state.iterations());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_StoreWholeDrawing)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// range(0): the edit, range(1): strokes, range(2): 0 capture, 1 undo, 2 redo.
void BM_DrawingUndo(benchmark::State& state)
{
    Project& project = TheProject();
    const Edit edit = Edit(state.range(0));
    const int strokes = int(state.range(1));
    const int phase = int(state.range(2));
    double snapshotBytes = 0;
    double total = 0;
    for (auto _ : state) {
        // Every iteration edits a new drawing, otherwise inserted strokes would pile up and the
        // small layer could be erased only once. Building it is not timed, since the time is
        // reported by hand.
        project.cell->SetDrawingObj(Fill(strokes));
        auto* d = dynamic_cast<GR_VectorDrawingObj*>(project.cell->GetDrawingObj());
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(d);
        DT_Util::UndoListener listener;
        // The listener is attached before the edit so that it sees the changes from the first one,
        // and is removed before the command is taken from it.
        access.AddListener(&listener);
        auto start = Clock::now();
        Apply(access, *d, edit);
        access.RemoveListener(&listener);
        std::unique_ptr<DT_VectorDrawingCommand> command(listener.Retrieve());
        // For phase 0 this is the edit itself plus the recording and the making of the command,
        // not the recording alone.
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        snapshotBytes = double(command ? command->GetSize() : 0);
        if (phase >= 1) {
            start = Clock::now();
            // Executing a command gives back its inverse: the first call undoes the edit, and
            // executing the result redoes it. Phase 2 therefore has to undo first, but its time
            // replaces the undo's, so each phase reports a single step.
            std::unique_ptr<UT_Command> inverse(command->Execute());
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (phase == 2) {
                start = Clock::now();
                std::unique_ptr<UT_Command> again(inverse->Execute());
                ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
        }
        state.SetIterationTime(ms / 1000.0);
        total += ms;
    }
    // The size comes from the last iteration, not a mean; the iterations repeat the same edit on
    // equal drawings.
    state.counters["snapshot_bytes"] = snapshotBytes;
    // Without a stored peer time the ratio is left out. As an example, 60 ms over 20 iterations is
    // 3 ms each; beside a peer of 12 ms the ratio is 0.25.
    const auto peer = g_storeMs.find(strokes);
    if (peer != g_storeMs.end() && peer->second > 0)
        state.counters["ratio_to_store"] = (total / double(state.iterations())) / peer->second;
}
// Three edits, two sizes and three phases make 18 runs. The iteration count is fixed because the
// library would otherwise repeat until the short reported times add up to its minimum, with an
// untimed build of the drawing in each round.
BENCHMARK(BM_DrawingUndo)
    ->ArgNames({"edit", "strokes", "phase"})
    ->ArgsProduct({{kInsert, kModify, kErase}, {1000, 10000}, {0, 1, 2}})
    ->Iterations(20)  // each iteration builds its drawing again
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksInQtApplication(argc, argv);
}
