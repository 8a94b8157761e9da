/*
 * Redraws the view's objects with a tool's feedback on top, either straight onto the canvas or,
 * when the canvas refuses, by repainting the view's widget. DrawCanvasOverlay wraps the tool in a
 * temporary canvas object whose Draw calls back into DrawTool; ShowPreview builds on it and tells
 * its caller which route was taken. The lookups give null when the context, the manager or the
 * canvas is absent, and the drawing methods then do nothing.
 */
#include "drawtools/viewtools/DT_CanvasTool.h"

#include "app/editors/VZS_EditorInterfaces.h"
#include "render/CCanvas.h"
#include "render/VL_View.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QWidget>

namespace {

// Lives for one overlay redraw: draws the tool's feedback with the objects.
class ToolCanvasObjClosure : public CCanvasObj {
public:
    ToolCanvasObjClosure(DT_CanvasTool& tool, CCanvas& canvas, DT_ToolContext& context)
        : m_tool(tool), m_canvas(canvas), m_context(context)
    {
    }
    void Draw(CGraphicOps& ops) override { m_tool.DrawTool(ops); }

private:
    DT_CanvasTool& m_tool;
    [[maybe_unused]] CCanvas& m_canvas;
    [[maybe_unused]] DT_ToolContext& m_context;
};

} // namespace

DT_CanvasTool::DT_CanvasTool(DT_ToolContext* context) : CDrawTool(context) {}

DT_CanvasTool::~DT_CanvasTool() = default;

bool DT_CanvasTool::DrawCanvasOverlay(CGraphicOps& ops)
{
    CCanvas* canvas = CanvasOrNull();
    if (!canvas)
        return false;
    // The closure sits on the stack and holds only references, so it is valid no longer than this
    // call.
    ToolCanvasObjClosure closure(*this, *canvas, *m_context);
    return canvas->Draw(ops, closure);
}

bool DT_CanvasTool::ShowPreview(CGraphicOps& preview)
{
    // False covers both a finished canvas draw and no canvas at all; only a canvas that refused
    // goes on to the repaint.
    if (DrawCanvasOverlay(preview) || !CanvasOrNull())
        return false;
    CCanvasViewInterface* view = GetDrawingView();
    QWidget* widget = view ? view->GetWindowWidget() : nullptr;
    if (!widget || !widget->isVisible())
        return false;
    // QWidget::repaint paints before it returns, unlike update, so the changed view is on screen
    // before the caller puts it back.
    widget->repaint();
    return true;
}

void DT_CanvasTool::RestoreRenderContext(VL_View& view)
{
    if (CGraphicOps* ops = GetCurrentGrOps())
        view.SetupGraphicOps(*ops, m_context->GetCurrentFrame());
}

VL_View* DT_CanvasTool::GetView() const
{
    DT_DrawingToolManager* manager = m_context ? m_context->GetManager() : nullptr;
    return manager ? manager->GetViewParameters() : nullptr;
}

CCanvasViewInterface* DT_CanvasTool::GetDrawingView() const
{
    DT_DrawingToolManager* manager = m_context ? m_context->GetManager() : nullptr;
    return manager ? manager->GetDrawingView() : nullptr;
}

CCanvas* DT_CanvasTool::CanvasOrNull() const
{
    return m_context ? m_context->GetCanvas() : nullptr;
}
