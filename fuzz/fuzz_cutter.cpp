// The cutter's readers of outside bytes, on a sample drawing of an open
// project with the drawing tool manager: byte 0 even, the rest is a
// clipboard stream pasted with the cutter current (the piece then moved,
// copied and read back, deleted); byte 0 odd, the rest is a cutter selection
// record restored (a piece then moved and copied). A refused or damaged paste
// must leave the drawing's stored record as it was; a damaged record must
// leave the tool as it was.
#include "FuzzDrawing.h"
#include "FuzzSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/project/CAnimationSetObj.h"
#include "edittools/clipboard/DT_SelectToolClipboard.h"
#include "edittools/cutter/DT_CutterTool.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/geometry/GR_GeometryStore.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <cstdlib>
#include <memory>

namespace {

using Clip = DT_SelectToolClipboard;

// One manager for the process, over the first project made.
struct Bench {
    Bench()
    {
        project = vzfuzz::NewProject();
        manager = std::make_unique<DT_DrawingToolManager>(project);
        context = dynamic_cast<DT_VectorToolContext*>(manager->GetToolContext(1));
        ops.SetWindowCoord(0, 0, 400, 300);
        if (context)
            context->SetGrOps(&ops);
    }
    ~Bench()
    {
        if (context)
            context->SetGrOps(nullptr);
        manager->SetCurrentDrawing(nullptr);
    }
    CAnimationSetObj* project = nullptr;
    std::unique_ptr<DT_DrawingToolManager> manager;
    DT_VectorToolContext* context = nullptr;
    CGraphicOps ops;
};

Bench& Shared()
{
    static Bench* bench = new Bench;
    return *bench;
}

std::string Record(GR_VectorDrawingObj& drawing)
{
    return vzfuzz::Encode([&](CPersistentStore& s) { drawing.Store(s); });
}

GR_BezierPath2d Rect(double x0, double y0, double x1, double y1)
{
    GR_BezierPath2d p;
    for (const GR_Point2d& q : {GR_Point2d(x0, y0), GR_Point2d(x1, y0), GR_Point2d(x1, y1), GR_Point2d(x0, y1),
                                GR_Point2d(x0, y0)})
        p.Append(q, true);
    return p;
}

// Moves the piece, copies it and reads the copy back with the select tool's
// reader (which must accept what the cutter wrote).
void UsePiece(DT_CutterTool& tool)
{
    if (!tool.SelectionExist())
        return;
    tool.ModifySelectionPermenantly(GR_Matrix2x3::CreateTranslate(GR_Vector2d(7, -3)), true);
    const std::string copy = vzfuzz::Encode([&](CPersistentStore& s) { tool.SerializeToStore(s); });
    if (!copy.empty()) {
        DB_MemFile file;
        file.Write(copy.data(), copy.size());
        file.Reset();
        CPersistentStore store(&file, true);
        Clip::PasteContent content;
        bool read = false;
        if (!vzfuzz::Guard([&] { read = Clip::ReadStream(store, content); }) || !read)
            std::abort();
    }
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::unique_ptr<GR_VectorDrawingObj> sample(vzfuzz::SampleDrawing());
    Clip::ContainerMap containers;
    for (const GR_LayerNode* n = sample->GetBottomLayerNode(); n; n = n->GetNextLayerNode()) {
        auto& c = containers[UT_NodePosition(n)];
        for (const GR_VectorStroke* s : n->GetLayer()->GetStrokes()) {
            auto* d = new GR_StrokeData;
            s->GetStrokeData(*d);
            c.strokes.push_back(d);
        }
    }
    Clip::TypeMap types;
    Clip::CollectLayerTypes(*sample, containers, types);
    const std::string stream = vzfuzz::Encode([&](CPersistentStore& s) {
        Clip::WriteStream(s, UT_Id(), AS_DrawingKey(), {}, containers, types, {}, {});
    });
    // Records name the drawing every input is run on.
    AS_DrawingKey key;
    if (Bench& bench = Shared(); bench.context) {
        AS_DopeSheetDrawingObj cell;
        cell.SetDrawingId(DopeSheetDrawingId(1));
        cell.SetDrawingObj(vzfuzz::SampleDrawing());
        bench.manager->SetCurrentDrawing(&cell);
        key = bench.context->GetCurrentDrawingId();
        bench.manager->SetCurrentDrawing(nullptr);
    }
    const GR_BezierPath2d path = Rect(-60, -60, 30, 40);
    const std::string cut = vzfuzz::Encode([&](CPersistentStore& s) {
        s << key << path << false << 0.0f << 0.0f;
    });
    const std::string applied = vzfuzz::Encode([&](CPersistentStore& s) {
        s << key << path << true << uint32_t(1) << uint32_t(2) << uint32_t(0) << uint32_t(1)
          << uint32_t(1) << path << 1.5f << -2.0f;
    });
    return {std::string(1, '\0') + stream, std::string(1, '\1') + cut, std::string(1, '\1') + applied};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Bench& bench = Shared();
    if (!bench.context)
        return 0;
    AS_DopeSheetDrawingObj cell;
    cell.SetDrawingId(DopeSheetDrawingId(1));
    cell.SetDrawingObj(vzfuzz::SampleDrawing());
    bench.manager->SetCurrentDrawing(&cell);
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(cell.GetDrawingObj());
    {
        DT_CutterTool tool(*bench.context);
        DB_MemFile in;
        in.Write(data + 1, size - 1);
        in.Reset();
        CPersistentStore store(&in, true);
        if (data[0] % 2 == 0) {
            const std::string before = Record(*drawing);
            bool pasted = false;
            vzfuzz::Guard([&] { pasted = tool.AddFromStore(store); });
            if (!pasted) {
                if (Record(*drawing) != before || tool.SelectionExist())
                    std::abort();
            } else {
                UsePiece(tool);
                tool.DeleteSelection(UT_String("Delete"));
            }
        } else {
            // A piece first, so that a damaged record has something to keep.
            tool.SetCuttingPath(Rect(-60, -60, 30, 40));
            tool.SelectAll();
            const int32_t state = tool.GetState();
            const auto positions = tool.GetPiecePositions();
            if (!vzfuzz::Guard([&] { tool.RestoreSelection(store); })) {
                if (tool.GetState() != state || tool.GetPiecePositions() != positions)
                    std::abort();
            }
            UsePiece(tool);
        }
        vzfuzz::UseDrawing(*drawing);
    }
    bench.manager->SetCurrentDrawing(nullptr);
    // The steps name this input's drawing, which goes now.
    bench.project->GetUndoRedoManager()->ClearAll();
    return 0;
}
