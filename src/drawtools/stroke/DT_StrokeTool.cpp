/*
 * Records a free-hand drag, fits a smooth path to it and either adds that path as a thin stroke or
 * cuts the drawing along it. The press creates the recorder, moves feed it and show it in a
 * temporary overlay window, and the release fits the points, flushes the selection and hands the
 * path to addStroke or cutAlong. The recorder exists just for the length of a drag, so its
 * presence is the tool's only drag state.
 */
#include "drawtools/stroke/DT_StrokeTool.h"

#include "app/editors/VZS_EditorInterfaces.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "core/settings/UT_MessageHandler.h"
#include "edittools/recorders/DT_BezierPathRecorder.h"
#include "render/CCanvas.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/geometry/GR_LineStyle.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/CPenStyle.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QCoreApplication>

#include <vector>

namespace {

UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("DT_StrokeTool", text));
}

} // namespace

DT_StrokeTool::DT_StrokeTool(DT_ToolContext* context, StrokeToolType kind) : CDrawTool(context), m_kind(kind) {}

// Defined here because the header only forward-declares DT_LassoRecorder, and the unique_ptr needs
// the full type to delete it.
DT_StrokeTool::~DT_StrokeTool() = default;

void DT_StrokeTool::ResetTool()
{
    m_recorder.reset();
}

int DT_StrokeTool::GetCursor(const UT_Point&)
{
    return m_kind == kCuttingStroke ? RM_CursorManagerInterface::kCutter : RM_CursorManagerInterface::kStroke;
}

void DT_StrokeTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    m_recorder = std::make_unique<DT_LassoRecorder>();
    m_recorder->OnLButtonDown(point);
}

void DT_StrokeTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    if (!m_recorder)
        return;
    // Points are recorded before the view is looked up, so a move that can't be shown still counts
    // in the fitted path.
    m_recorder->OnMouseMove(points, count);
    DT_DrawingToolManager* manager = m_context->GetManager();
    CCanvasViewInterface* view = manager ? manager->GetDrawingView() : nullptr;
    CGraphicOps* ops = GetCurrentGrOps();
    if (!view || !ops)
        return;
    if (DT_OverlayWindow* overlay = view->CreateTemporaryOverlayWindow())
        m_recorder->Draw(*ops, *overlay);
}

void DT_StrokeTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point&)
{
    CGraphicOps* ops = GetCurrentGrOps();
    // The fit needs the graphics ops; without them the gesture is dropped, but the repaint and the
    // reset below still happen.
    if (m_recorder && ops) {
        GR_BezierPath2d path;
        m_recorder->GetFittedPath(*ops, kFittingTolerance, path);
        // A click that fits to a single point or none makes no stroke and leaves the selection
        // alone.
        if (path.GetNumPoints() > 1) {
            DT_DrawingToolManager* manager = m_context->GetManager();
            if (manager && !manager->IsSelectionEmpty())
                manager->FlushSelection();
            if (m_kind == kStroke)
                addStroke(path);
            else
                cutAlong(path);
        }
    }
    if (CCanvas* canvas = m_context->GetCanvas())
        canvas->Invalidate();
    ResetTool();
}

namespace {

GR_StrokeData* MakeStroke(const GR_BezierPath2d& path, GR_LineStyle::LineType type)
{
    // Takes the colour of the pen in force, or colour 0 when there is none.
    const CPenStyle* pen = GR_GlobalPenStyleObservable().m_penInForce;
    auto* stroke = new GR_StrokeData;
    stroke->GetPath() = path;
    stroke->SetLineStyle(GR_LineStyle(type, pen ? pen->GetColorID() : CM_ColorId_t(0), 1.0f, true));
    return stroke;
}

} // namespace

void DT_StrokeTool::addStroke(const GR_BezierPath2d& path)
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
    bool existed = false;
    // The context type is tested first, so LoadDrawingObj isn't called for a context that can't
    // take the stroke.
    if (!vector || !m_context->LoadDrawingObj(&existed))
        return;
    if (existed)
        vector->BeginUndo(Tr("Stroke Tool"));
    std::vector<GR_StrokeData*> strokes{MakeStroke(path, GR_LineStyle::ThinLine)};
    vector->GetCurrentDrawingAccess().CreateLayerAbove(strokes, GR_Layer::StrokeTool, nullptr);
    if (existed)
        vector->EndUndo();
    // Told after the stroke is in place: a thin line doesn't show while Show Strokes is off.
    DT_DrawingToolManager* manager = m_context->GetManager();
    if (manager && !manager->GetShowStroke())
        UT_AnnoyingInfoMessage(Tr("You have added a stroke to the drawing but it will not be visible unless you "
                                  "activate Show Strokes from the View menu."));
}

void DT_StrokeTool::cutAlong(const GR_BezierPath2d& path)
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
    // Cutting needs a drawing that is already there, so it asks for the current one instead of
    // loading one, and its undo step needs no existed test.
    if (!vector || !m_context->GetDrawingObj())
        return;
    vector->BeginUndo(Tr("Cu&t Drawing Object"));
    std::vector<GR_StrokeData*> strokes{MakeStroke(path, GR_LineStyle::CuttingLine)};
    vector->GetCurrentDrawingAccess().Erase(strokes);
    vector->EndUndo();
}
