/*
 * Runs a picking pass and answers which object lies near a point. Begin copies the view's ops into
 * m_ops and opens the picking canvas, Draw fills it, End switches it from drawing to lookup, and
 * PickAt then reads it. The GR_PickingCanvas is kept between passes until Flush drops it.
 * DT_DrawForPicking chooses what is drawn and also serves callers that run their own pass.
 */
#include "drawtools/pick/DT_Picking.h"

#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "render/CCanvas.h"
#include "render/GR_DrawingDecorators.h"
#include "render/GR_PickingCanvas.h"
#include "vector/drawing/GR_DrawingObj.h"
#include "vector/graphics/GR_PickableObj.h"
#include "vector/pages/GR_PageObj.h"
#include "views/tools/DT_ToolContext.h"

void DT_DrawForPicking(DT_ToolContext& context, CGraphicOps& ops)
{
    if (context.IsPageMode()) {
        AS_CellIterator it(AS_GlobalCellIteratorObservable);
        auto* element = dynamic_cast<GR_PageElementObj*>(it.GetCurrentPageElement());
        if (GR_PageElementDrawingDecorator* decorator = element ? GR_DrawingObjDecoratorFactory::GetDecorator(element)
                                                                : nullptr)
            decorator->Draw(ops);
        // Page mode ends here even without an element, so the cell's drawing is not drawn in its
        // place.
        return;
    }
    AS_DopeSheetDrawingObj* cell = context.GetDopeSheetDrawingObj();
    auto* drawing = cell ? dynamic_cast<GR_DrawingObj*>(cell->GetDrawingObj()) : nullptr;
    if (GR_DrawingObjDecoratorBase* decorator = drawing ? GR_DrawingObjDecoratorFactory::GetDecorator(drawing)
                                                        : nullptr)
        decorator->Draw(ops);
}

DT_Picking::DT_Picking(CGraphicOps::PickMode mode) : m_mode(mode) {}

DT_Picking::~DT_Picking()
{
    // The picking canvas is bound to this object's render context: it lets
    // go of it first.
    Flush();
}

bool DT_Picking::Begin(DT_ToolContext& context) { return begin(context, nullptr); }

bool DT_Picking::Begin(DT_ToolContext& context, const UT_Rect& region) { return begin(context, &region); }

bool DT_Picking::begin(DT_ToolContext& context, const UT_Rect* region)
{
    VS_Canvas* canvas = context.GetPickingCanvas();
    if (!canvas || !context.GetGrOps())
        return false;
    // A member copy, because the picking canvas stays bound to it after this call returns.
    m_ops = *context.GetGrOps();
    if (!m_picking)
        m_picking = std::make_unique<GR_PickingCanvas>();
    const bool began = region ? m_picking->BeginDrawForPicking(canvas, m_ops, *region)
                              : m_picking->BeginDrawForPicking(canvas, m_ops);
    if (!began)
        return false;
    m_canvas = canvas;
    // Set only once the canvas has agreed to draw; End clears it again.
    m_ops.m_pickMode = m_mode;
    return true;
}

void DT_Picking::Draw(DT_ToolContext& context) const
{
    if (!m_picking)
        return;
    // Drawing gets its own copy, so whatever it changes in the ops does not reach m_ops.
    CGraphicOps ops(m_ops);
    DT_DrawForPicking(context, ops);
}

void DT_Picking::Draw(CCanvasObj& object) const
{
    if (!m_picking)
        return;
    CGraphicOps ops(m_ops);
    object.Draw(ops);
}

void DT_Picking::End()
{
    if (!m_picking)
        return;
    m_picking->EndDraw();
    // Cleared before lookup begins, since BeginPicking is handed the same m_ops.
    m_ops.m_pickMode = CGraphicOps::NoPicking;
    if (m_canvas)
        m_picking->BeginPicking(m_canvas, m_ops);
}

GR_ManipulableObj* DT_Picking::PickAt(const UT_Point& point) const
{
    if (!m_picking || !m_picking->IsReady())
        return nullptr;
    // The cast gives null both for an empty spot and for an object that is not a
    // GR_ManipulableObj.
    return dynamic_cast<GR_ManipulableObj*>(m_picking->PickAt(point.x, point.y, kPickRadius));
}

void DT_Picking::Terminate(DT_ToolContext&)
{
    // Ends the lookup but keeps the canvas object, which the next begin uses again.
    if (m_picking)
        m_picking->EndPicking();
}

void DT_Picking::Flush()
{
    // Picking is ended before the canvas object is destroyed. A second Flush finds m_picking null
    // and does nothing harmful, so the destructor may follow an explicit call.
    if (m_picking)
        m_picking->EndPicking();
    m_picking.reset();
    m_canvas = nullptr;
}
