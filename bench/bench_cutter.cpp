// The cutter on drawings of 1,000 and 10,000 strokes (filled squares of four
// strokes on a grid, one layer): the cut of a working copy along a rectangle
// over a quarter of the drawing, the move-apply (the piece moved in the
// working copy and the drawing given its content under the undo capture:
// only what the copy changed is redone there) and the undo of that step. Beside them, in the same run, the
// peer: storing the whole drawing once. Each benchmark reports the ratio of
// its time to the peer's. The goal: the apply under 100 ms at 10,000 strokes.
#include "BenchQtMain.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "edittools/cutter/DT_CutterTool.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/geometry/GR_GeometryStore.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <chrono>
#include <cmath>
#include <map>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// A project whose vector element shows the drawing at frame 0, and the
// drawing tool manager with the cutter current.
struct Studio {
    Studio()
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim(UT_String("Scene"));
        CDopeSheetObj* scene = project->GetCurrentDopeSheet();
        level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("V"), scene->GetNextLevelId());
        scene->AddLevel(level, false);
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        const AS_COVisIdx column = scene->GetSPCompositionOrder()->GetVisIdxFromLevelId(
            AS_GlobalCellIteratorObservable.GetSelectionGroup(), level->GetLevelId());
        AS_GlobalCellIteratorObservable.SetSelection(0, column, 0, column);
        AS_GlobalCellIteratorObservable.SetCurrentPos(0, column);
        AS_CellIterator it(AS_GlobalCellIteratorObservable);
        cell = it.CreateDrawing(nullptr);
        manager = std::make_unique<DT_DrawingToolManager>(project.get());
        manager->SetCurrentToolManager(true);
        context = dynamic_cast<DT_VectorToolContext*>(manager->GetToolContext(1));
        ops.SetWindowCoord(0, 0, 1920, 1080);
        context->SetGrOps(&ops);
    }
    // The drawing of the cell becomes a new one of the given stroke count,
    // the cutter current on it.
    DT_CutterTool& Use(int strokes)
    {
        manager->SetCurrentDrawing(nullptr);
        cell->SetDrawingObj(Fill(strokes));
        manager->SetCurrentDrawing(cell);
        manager->SelectTool(DT_DrawingToolManager::kScissor);
        project->GetUndoRedoManager()->ClearAll();
        return dynamic_cast<DT_CutterTool&>(*manager->GetDrawingTool());
    }
    // Squares of side 6 on a grid of pitch 10, each filled, in one layer.
    static GR_VectorDrawingObj* Fill(int strokes)
    {
        auto* d = new GR_VectorDrawingObj;
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(d);
        GR_Layer* layer = access.CreateLayerAbove(GR_Layer::General, nullptr);
        const int squares = strokes / 4;
        const int side = int(std::ceil(std::sqrt(double(squares))));
        const UT_SharedPtr<GR_Color> fill = GR_Color::CreateWith(CM_ColorId_t(5));
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (int i = 0; i < squares; ++i) {
            const double x = (i % side) * 10.0, y = (i / side) * 10.0;
            const GR_Point2d c[5] = {{x, y}, {x + 6, y}, {x + 6, y + 6}, {x, y + 6}, {x, y}};
            for (int k = 0; k < 4; ++k) {
                GR_StrokeData data;
                data.Append(c[k], true);
                data.Append(c[k + 1], true);
                data.SetColor(fill, 0);
                data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, CM_ColorId_t(6), 1.0f, true));
                access.Insert(data, layer);
            }
        }
        access.EndOperations(true);
        return d;
    }
    // A rectangle over a quarter of the drawing, crossing squares.
    static GR_BezierPath2d Cut(const GR_VectorDrawingObj& d)
    {
        const GR_Box2d box = d.GetBox();
        const double x0 = box.GetMin().x + 3, y0 = box.GetMin().y + 3;
        const double x1 = x0 + box.GetWidth() / 2, y1 = y0 + box.GetHeight() / 2;
        GR_BezierPath2d p;
        for (const GR_Point2d& q : {GR_Point2d(x0, y0), GR_Point2d(x1, y0), GR_Point2d(x1, y1), GR_Point2d(x0, y1),
                                    GR_Point2d(x0, y0)})
            p.Append(q, true);
        return p;
    }
    GR_VectorDrawingObj* Drawing() const { return dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj()); }

    std::unique_ptr<CAnimationSetObj> project;
    AS_DopeSheetLevelObj* level = nullptr;
    AS_DopeSheetDrawingObj* cell = nullptr;
    std::unique_ptr<DT_DrawingToolManager> manager;
    DT_VectorToolContext* context = nullptr;
    CGraphicOps ops;
};

Studio& TheStudio()
{
    static Studio* studio = new Studio;
    return *studio;
}

std::map<int, double> g_storeMs;

void Ratio(benchmark::State& state, int strokes, double total)
{
    const auto peer = g_storeMs.find(strokes);
    if (peer != g_storeMs.end() && peer->second > 0)
        state.counters["ratio_to_store"] = (total / double(state.iterations())) / peer->second;
}

void BM_StoreWholeDrawing(benchmark::State& state)
{
    const int strokes = int(state.range(0));
    std::unique_ptr<GR_VectorDrawingObj> d(Studio::Fill(strokes));
    double total = 0;
    for (auto _ : state) {
        DB_MemFile file;
        const auto start = Clock::now();
        {
            CPersistentStore store(&file, true);
            d->Store(store);
        }
        const double ms = Ms(start);
        state.SetIterationTime(ms / 1000.0);
        total += ms;
    }
    g_storeMs[strokes] = total / double(state.iterations());
}
BENCHMARK(BM_StoreWholeDrawing)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

enum Phase { kCut = 0, kMoveApply = 1, kUndo = 2 };

// range(0): the phase, range(1): strokes.
void BM_Cutter(benchmark::State& state)
{
    Studio& studio = TheStudio();
    const Phase phase = Phase(state.range(0));
    const int strokes = int(state.range(1));
    double total = 0;
    double pieceLayers = 0;
    for (auto _ : state) {
        DT_CutterTool& tool = studio.Use(strokes);
        tool.SetCuttingPath(Studio::Cut(*studio.Drawing()));
        std::unique_ptr<GR_VectorDrawingObj> working;
        std::set<UT_NodePosition> positions;
        auto start = Clock::now();
        if (phase == kCut) {
            tool.CutCurrentDrawing(working, positions);
            const double ms = Ms(start);
            pieceLayers = double(positions.size());
            state.SetIterationTime(ms / 1000.0);
            total += ms;
            continue;
        }
        // The cut through the tool's own state (a select-all-like cut of the path).
        DB_MemFile record;
        {
            CPersistentStore s(&record, true);
            s << studio.context->GetCurrentDrawingId() << tool.GetCuttingPath() << false << 0.0f << 0.0f;
        }
        record.Reset();
        {
            CPersistentStore s(&record, true);
            tool.RestoreSelection(s);
        }
        pieceLayers = double(tool.GetPiecePositions().size());
        start = Clock::now();
        tool.ModifySelectionPermenantly(GR_Matrix2x3::CreateTranslate(GR_Vector2d(3, 7)), true);
        double ms = Ms(start);
        if (phase == kUndo) {
            start = Clock::now();
            studio.project->GetUndoRedoManager()->Undo();
            ms = Ms(start);
        }
        state.SetIterationTime(ms / 1000.0);
        total += ms;
    }
    state.counters["piece_layers"] = pieceLayers;
    Ratio(state, strokes, total);
}
BENCHMARK(BM_Cutter)
    ->ArgNames({"phase", "strokes"})
    ->ArgsProduct({{kCut, kMoveApply, kUndo}, {1000, 10000}})
    ->Iterations(10) // each iteration builds its drawing again
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksInQtApplication(argc, argv);
}
