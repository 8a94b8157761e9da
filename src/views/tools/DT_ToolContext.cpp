/*
 * Holds what a tool works with and passes questions about the current drawing on to the manager,
 * so a context keeps no copy of the drawing that could go stale. The vector context adds one
 * drawing access and one text access, which are bound again to the manager's current drawing each
 * time they are requested through their GetCurrent functions. The undo bracket and the layer
 * policy build on that rebinding.
 */
#include "views/tools/DT_ToolContext.h"

#include "canvas/VS_VectorizationCanvas.h"
#include "drawtools/text/DT_TextAccess.h"
#include "edittools/selection/DT_Selection.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/pages/GR_PageObj.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolsSettings.h"

// ---------------------------------------------------------------- DT_ToolContext

DT_ToolContext::DT_ToolContext(DT_DrawingToolManager* manager, DT_ToolsSettings* settings, UT_UndoRedoManager* undo)
    : m_manager(manager), m_settings(settings), m_undo(undo)
{
}

// The manager, settings, canvases and undo manager are plain pointers, so destroying a context
// deletes none of them.
DT_ToolContext::~DT_ToolContext() = default;

void DT_ToolContext::SetGrOps(CGraphicOps* ops)
{
    m_ops = ops;
}

CGraphicOps* DT_ToolContext::GetGrOps() const
{
    return m_ops;
}

CPersistentObjBase* DT_ToolContext::LoadDrawingObj(bool* existed)
{
    return m_manager->LoadDrawingObj(existed);
}

CPersistentObjBase* DT_ToolContext::GetDrawingObj() const
{
    return m_manager->GetDrawingObj();
}

AS_DopeSheetDrawingObj* DT_ToolContext::GetDopeSheetDrawingObj() const
{
    return m_manager->GetDopeSheetDrawingObj();
}

AS_DrawingKey DT_ToolContext::GetCurrentDrawingId() const
{
    return m_manager->GetCurrentDrawingId();
}

bool DT_ToolContext::IsInOverrideMode() const
{
    return m_manager->IsInOverrideMode();
}

bool DT_ToolContext::IsLocked() const
{
    return m_manager->IsLocked();
}

// ---------------------------------------------------------------- DT_VectorToolContext

DT_VectorToolContext::DT_VectorToolContext(DT_DrawingToolManager* manager, DT_ToolsSettings* settings,
                                           DT_Selection* selection, UT_UndoRedoManager* undo)
    : DT_ToolContext(manager, settings, undo),
      m_access(nullptr),
      m_vectCanvas(std::make_unique<VS_VectorizationCanvas>(2048, 2048)),
      m_selection(selection)
{
}

// Defined here because the unique_ptr members need the complete canvas and text access types to
// delete them.
DT_VectorToolContext::~DT_VectorToolContext() = default;

void DT_VectorToolContext::SetGrOps(CGraphicOps* ops)
{
    // Both copies have to change together: the base answers GetGrOps from its own pointer, while
    // the access works with the one handed to it.
    DT_ToolContext::SetGrOps(ops);
    m_access.SetGrOps(ops);
}

// The same object is returned each time, so a call made after the current drawing changes also
// rebinds any reference obtained earlier.
GR_DrawingAccess& DT_VectorToolContext::GetCurrentDrawingAccess()
{
    // A page or bitmap drawing binds nothing: the access then has no drawing.
    m_access.SetCurrentDrawing(dynamic_cast<GR_VectorDrawingObj*>(GetDrawingObj()));
    return m_access;
}

DT_TextAccess* DT_VectorToolContext::GetCurrentTextAccess()
{
    // Made on the first request and kept, so later calls only change the drawing it is bound to.
    if (!m_textAccess)
        m_textAccess = std::make_unique<DT_TextAccess>(this);
    CPersistentObjBase* object = GetDrawingObj();
    GR_VectorDrawingObj* drawing = dynamic_cast<GR_VectorDrawingObj*>(object);
    // On a page, the text belongs to the drawing inside the current element. Without a current
    // element, drawing keeps the result of the cast above.
    if (auto* page = dynamic_cast<GR_PageObj*>(object))
        if (GR_PageElementObj* element = page->GetCurrentPageElement())
            drawing = element->GetContent();
    m_textAccess->SetCurrentDrawing(drawing);
    return m_textAccess.get();
}

void DT_VectorToolContext::BeginUndo(const UT_String& label)
{
    // Without a capture the edit goes unrecorded, and the access is not rebound here either, so
    // callers should not count on BeginUndo for the binding.
    if (DT_DrawingUndoCapture* capture = GetManager()->GetUndoRedo())
        capture->BeginUndo(label, GetCurrentDrawingAccess());
}

void DT_VectorToolContext::EndUndo()
{
    // The capture is fetched from the manager again instead of being remembered from BeginUndo.
    if (DT_DrawingUndoCapture* capture = GetManager()->GetUndoRedo())
        capture->EndUndo();
}

// On a miss, out is left untouched, so the caller has to look at the result before reading it.
bool DT_VectorToolContext::GetPasteInfo(const AS_DrawingKey& key, PasteOffsets& out) const
{
    const auto it = m_pasteOffsets.find(key);
    if (it == m_pasteOffsets.end())
        return false;
    out = it->second;
    return true;
}

void DT_VectorToolContext::MergeLastTwoLayersPolicy()
{
    GR_DrawingAccess& access = GetCurrentDrawingAccess();
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    const DT_ToolsSettings* settings = GetSettings();
    if (!drawing || !settings)
        return;
    // A drawing without layers has no top node, which leaves nothing to merge or move.
    GR_LayerNode* top = drawing->GetTopLayerNode();
    if (!top)
        return;
    // Merging takes precedence. When it is on but the layer below lies too deep, say at depth 3,
    // the new layer stays on top even if draw-behind-layer is set too, because the else belongs to
    // this test.
    if (settings->m_mergeWithTopLayer) {
        GR_LayerNode* below = top->GetPreviousLayerNode();
        // A layer below inside a group deeper than two levels keeps apart.
        if (below && UT_NodePosition(below).Depth() <= 2) {
            GR_DrawingAccess::LayerSet layers{top->GetLayer(), below->GetLayer()};
            access.Merge(layers);
        }
    } else if (settings->m_drawBehindLayer) {
        // The move runs inside an operations bracket, so each BeginOperations needs its
        // EndOperations. MoveNode takes the destination first, then the position of the node to
        // move.
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.MoveNode(UT_NodePosition{0, 0}, UT_NodePosition(top));
        access.EndOperations(true);
    }
}

// The cast is to a reference, so a context of another kind throws std::bad_cast instead of
// yielding null.
GR_DrawingAccess& SafeCurrentDrawingAccess(DT_ToolContext& context)
{
    return dynamic_cast<DT_VectorToolContext&>(context).GetCurrentDrawingAccess();
}
