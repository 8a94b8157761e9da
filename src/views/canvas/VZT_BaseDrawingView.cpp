/*
 * Draws the exposure sheet's current drawing for the views built on this class and reacts to
 * colour edits. The view makes one adapter and remembers it; at each draw the adapter lets the
 * drawing tool manager paint first and falls back to the sheet's level, then notes the key of what
 * it drew. A colour edit clears that key before the base view handles the update.
 */
#include "views/canvas/VZT_BaseDrawingView.h"

#include "canvas/VS_Canvas.h"
#include "core/geometry/VS_RGBA.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/CDopeSheetObj.h"
#include "render/scene/AS_LevelVisitors.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QWidget>

// ---------------------------------------------------------------- current drawing

VZT_BaseDrawingView::GlobalCellIteratorCanvasAdapter::GlobalCellIteratorCanvasAdapter(DT_DrawingToolManager* tools)
    : m_canvasObjId(VS_CanvasObjIdFriend::GetUniqueId()), m_tools(tools)
{
}

VZT_BaseDrawingView::GlobalCellIteratorCanvasAdapter::~GlobalCellIteratorCanvasAdapter() = default;

void VZT_BaseDrawingView::GlobalCellIteratorCanvasAdapter::Draw(CGraphicOps& ops)
{
    // Declared before scope, so it is destroyed after it: scope is handed a pointer to wash and
    // must not outlive it.
    GR_GraphicOpsWashColorTransform wash(0.85f);
    GR_ColorTransformAutoSetter scope(ops);
    // With the strokes shown the art steps back behind them.
    if (m_tools && (m_tools->GetShowStroke() || m_tools->OverrideWashOnCurrentDrawing()))
        scope.Set(&wash);

    ops.m_drawOutlines = m_drawFlag;
    // Read afresh at each draw, so one adapter follows the user from frame to frame without being
    // told.
    const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
    if (CDopeSheetObj* scene = it.GetDopeSheet())
        ops.AttachPalettes(scene->GetPalList(), scene->GetDopeSheetId());

    // A true result means the tool manager has drawn the art; going on to the level would paint it
    // twice.
    if (m_tools && m_tools->DrawCurrentDrawing(ops)) {
        m_drawingKey = m_tools->GetCurrentDrawingId();
        return;
    }
    // With no current level nothing is drawn and the key keeps its former value.
    if (AS_DopeSheetLevelObj* level = it.GetCurrentLevelPtr()) {
        AS_DopeSheetLevelDrawVisitor visitor(ops, it.GetCurrentFrame());
        level->Accept(visitor);
        if (m_tools)
            m_drawingKey = m_tools->GetCurrentDrawingId();
    }
}

// ---------------------------------------------------------------- view

VZT_BaseDrawingView::VZT_BaseDrawingView(CAnimationSetObj* document, bool useSceneBackground, const char* objectName)
    : CCanvasView(document, useSceneBackground, objectName)
{
}

VZT_BaseDrawingView::~VZT_BaseDrawingView() = default;

DT_DrawingToolManager* VZT_BaseDrawingView::GetDrawingToolManager() const
{
    VZSEditorEnvironmentInterface* environment = GetEnvironment();
    return environment ? dynamic_cast<DT_DrawingToolManager*>(environment->GetDrawingToolManager()) : nullptr;
}

VZT_BaseDrawingView::GlobalCellIteratorCanvasAdapter* VZT_BaseDrawingView::CreateCellIteratorCanvasAdapter()
{
    // A second call replaces the remembered pointer, and colour edits then reset only the newest
    // adapter. The owner must keep that adapter alive while colour updates can arrive.
    m_currentDrawing = new GlobalCellIteratorCanvasAdapter(GetDrawingToolManager());
    return m_currentDrawing;
}

void VZT_BaseDrawingView::OnUpdateColorEditor(const CM_ColorUpdateData& data)
{
    // The key, draw mode and tools are dealt with before the base class call, so a redraw it
    // triggers starts from the cleared state.
    if (m_currentDrawing)
        m_currentDrawing->ResetDrawingKey();
    RenderContext().SetDrawMode(0);
    if (DT_DrawingToolManager* tools = GetDrawingToolManager())
        tools->OnColorChange(data.m_colorId);
    CCanvasView::OnUpdateColorEditor(data);
}

void VZT_BaseDrawingView::SetupVisualCanvas()
{
    VS_Canvas* canvas = GetCanvas() ? GetCanvas()->GetCanvas() : nullptr;
    if (!canvas)
        return;
    canvas->SetDepthMode(false, true);
    canvas->SetModelMatrix(VS_Matrix::CreateIdentity());
}
