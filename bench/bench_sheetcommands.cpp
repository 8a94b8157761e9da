// Undo snapshots of the exposure-sheet commands: removing an element of 1,000
// drawings exposed over 10,000 frames (and, apart, every drawing of it) and
// undoing it, and
// deleting a scene of 50 such elements and undoing it; beside QDataStream
// writing int records of the same total size to a QByteArray and a memcpy
// of the snapshot's bytes. Rates are bytes of snapshot per second; the
// counters "vs_qdatastream" and "vs_memcpy" are the command's time over the
// peer's for the same bytes, measured in the same run.

#include "core/commands/UT_Command.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/colour/CM_PaletteList.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "sheetcommands/DC_DrawingCommands.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "sheetcommands/DC_SceneCommands.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_LineStyle.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The two counts meet in one division: 10000 / 1000 gives each drawing 10 frames. kFrames has to
// stay a multiple of kDrawings, or the exposures stop short of the last frame.
constexpr int kDrawings = 1000;
constexpr int kFrames = 10000;

// Adds the level to the scene before giving it cells, then gives each new drawing one stroke and
// its own stretch of the timeline.
AS_VectorGraphicLevelObj* BuildElement(CDopeSheetObj* scene, int index)
{
    AS_VectorGraphicLevelObj* level = AS_VectorGraphicLevelObj::BuildLevel(
        UT_String(("E" + std::to_string(index)).c_str()), scene->GetNextLevelId());
    scene->AddLevel(level, false);
    level->CreateCells(0, false, kFrames);
    for (int d = 0; d < kDrawings; ++d) {
        const DopeSheetDrawingId id = level->CreateDrawing();
        AS_DopeSheetDrawingObj* drawing = level->GetDrawing(id);
        drawing->CreateDrawing();
        // For content that is not a GR_VectorDrawingObj the cast gives null: the drawing gets no
        // stroke but is still exposed below.
        if (auto* art = dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj())) {
            auto* layer = new GR_Layer(art, GR_Layer::General);
            art->InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
            GR_StrokeData data;
            // The end points shift with d, so the drawings of an element all hold different lines:
            // drawing 3 runs from (3, 0) to (8, 7).
            data.GetPath().Append(GR_Point2d(d, 0), true);
            data.GetPath().Append(GR_Point2d(d + 5, 7), true);
            data.SetLineStyle(GR_LineStyle());
            auto* stroke = new GR_VectorStroke(data, layer);
            // When the layer refuses the stroke, it still belongs to this function and has to be
            // deleted here.
            if (!layer->Insert(stroke))
                delete stroke;
        }
        // Drawing d starts at frame d * 10 and lasts 10 frames: drawing 0 covers 0 to 9, drawing
        // 999 covers 9990 to 9999.
        level->SetCellDrawingId(id, static_cast<unsigned>(d * (kFrames / kDrawings)), kFrames / kDrawings);
    }
    return level;
}

// Owns the animation set; scene and levels are plain pointers that it never deletes. The open
// project is one setting for the whole process, so keep only one Project alive at a time: a second
// would replace the first, and either destructor clears the setting.
struct Project {
    Project(int elements)
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim("Scene");
        scene = project->GetCurrentDopeSheet();
        for (int e = 0; e < elements; ++e)
            levels.push_back(BuildElement(scene, e));
    }
    // The destructor body runs before the members are destroyed, so the open project is cleared
    // while the animation set still exists.
    ~Project() { CAnimationSetObj::SetOpenProject(nullptr); }
    AS_CellIterator WholeElement(AS_DopeSheetLevelObj* level) const
    {
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        AS_CellIterator it(scene, order);
        // SetSelection takes a visible column, so the level id is turned into an order index first
        // and that into its visible index within AllGroup.
        const int column = order->GetVisIdxFromIdx(AS_COVisIdx::AllGroup, order->GetIdxFromLevelId(level->GetLevelId()));
        it.SetSelection(AS_COVisIdx::AllGroup, 0, column, kFrames - 1, column);
        return it;
    }
    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
    std::vector<AS_VectorGraphicLevelObj*> levels;
};

// The peers over `bytes` bytes: seconds per pass.
double QDataStreamSeconds(size_t bytes)
{
    // The clock starts before the array exists, so the cost of growing it counts towards the
    // peer's time.
    const auto start = std::chrono::steady_clock::now();
    QByteArray out;
    {
        QDataStream s(&out, QIODevice::WriteOnly);
        // Whole 4-byte records only: a size of 10 writes 2 records, 8 bytes, and the remainder is
        // dropped.
        for (size_t i = 0; i < bytes / 4; ++i)
            s << qint32(i);
    }
    benchmark::DoNotOptimize(out.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double MemcpySeconds(const std::vector<char>& source)
{
    // The target is allocated and zeroed before the clock starts, which leaves only the copy in
    // the measured time.
    std::vector<char> target(source.size());
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Turns the summed time into a time per pass and divides it by one fresh run of each peer. With 5
// passes in 1 s a pass takes 0.2 s, and a peer needing 0.05 s gives a counter of 4. passes must
// not be zero.
void Report(benchmark::State& state, size_t bytes, double commandSeconds, int passes)
{
    // This rate rests on the framework's own timing of the loop, which also covers destroying the
    // commands, while the counters below use only commandSeconds.
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * passes);
    const double perPass = commandSeconds / passes;
    state.counters["snapshot_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["vs_qdatastream"] = perPass / QDataStreamSeconds(bytes);
    state.counters["vs_memcpy"] = perPass / MemcpySeconds(std::vector<char>(bytes, 1));
}

void BM_RemoveAndUndoElementDrawings(benchmark::State& state)
{
    Project p(1);
    // One iterator serves all passes, which relies on the undo bringing back the same column and
    // frames.
    const AS_CellIterator it = p.WholeElement(p.levels[0]);
    size_t bytes = 0;
    double seconds = 0;
    int passes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        DC_RemoveDrawingCommand remove(p.project.get(), false, it, p.scene->GetDopeSheetId());
        std::unique_ptr<UT_Command> undo(remove.Execute());
        // Executing the undo hands back a redo command that is held but not run, so the pass ends
        // with the drawings restored for the next removal. Both commands are freed at the end of
        // the pass, after the time has been added up.
        std::unique_ptr<UT_Command> redo(undo->Execute());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The snapshot is held by the undo command, so its size is asked there, outside the timed
        // span.
        bytes = undo->GetSize();
        ++passes;
    }
    Report(state, bytes, seconds, passes);
}
BENCHMARK(BM_RemoveAndUndoElementDrawings)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RemoveAndUndoElement(benchmark::State& state)
{
    Project p(1);
    // The id is read once before the loop, so no pass goes through the levels[0] pointer after its
    // element has been removed.
    const DopeSheetLevelId id = p.levels[0]->GetLevelId();
    size_t bytes = 0;
    double seconds = 0;
    int passes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        DC_RemoveLevelCommand remove(p.project.get(), false, p.scene->GetDopeSheetId(), {id});
        std::unique_ptr<UT_Command> undo(remove.Execute());
        std::unique_ptr<UT_Command> redo(undo->Execute());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bytes = undo->GetSize();
        ++passes;
    }
    Report(state, bytes, seconds, passes);
}
BENCHMARK(BM_RemoveAndUndoElement)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DeleteAndUndoSceneOf50Elements(benchmark::State& state)
{
    Project p(50);
    // The second scene means the project still has one while the first is deleted. It is handed to
    // the project and not deleted here.
    CDopeSheetObj* second = new CDopeSheetObj();
    second->Initialize(p.project->GetNextDopeSheetId(), UT_String("Other"), p.project->GetMainPaletteList());
    p.project->AddDopeSheet(second, -1);
    // Taken before the first deletion, since p.scene is not used again once the scene it points to
    // has been removed.
    const AS_DopeSheetId id = p.scene->GetDopeSheetId();
    size_t bytes = 0;
    double seconds = 0;
    int passes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        DC_DeleteSceneCommand remove(p.project.get(), id, false, nullptr);
        std::unique_ptr<UT_Command> undo(remove.Execute());
        std::unique_ptr<UT_Command> redo(undo->Execute());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bytes = undo->GetSize();
        ++passes;
    }
    Report(state, bytes, seconds, passes);
}
// Each pass handles 50 x 1,000 = 50,000 drawings, hence fewer iterations than the single-element
// cases.
BENCHMARK(BM_DeleteAndUndoSceneOf50Elements)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
