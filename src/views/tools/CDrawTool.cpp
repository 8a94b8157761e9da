/*
 * Gives drawing tools their default behaviour: event handlers that do nothing, queries that answer
 * no, and shared helpers for cursors, pointer distances and showing a newly committed layer. The
 * helpers reach the canvas and render context through the tool's context; the render context may
 * be missing, while a missing canvas raises an exception. Distances are measured from the anchor,
 * so a tool has to set it before asking for them. The pen copied from the context later decides
 * how a new layer is merged and redrawn.
 */
#include "views/tools/CDrawTool.h"

#include "document/colour/CM_ColorVersion.h"
#include "render/CCanvas.h"
#include "render/CGraphicOpsRend.h"
#include "render/GR_LayerRenderer.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/overlay/DT_Cursor.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"
#include "views/tools/DT_ToolsSettings.h"

#include <cmath>

namespace {

// A layer a tool just added, drawn on its own over the canvas.
class LayerCanvasObj : public CCanvasObj {
public:
    explicit LayerCanvasObj(GR_Layer* layer) : m_layer(layer) {}
    void Draw(CGraphicOps& ops) override
    {
        // One renderer serves every instance, as the object itself carries nothing but the layer
        // to draw.
        static GR_LayerRenderer renderer;
        renderer.Draw(ops, m_layer);
    }

private:
    // Borrowed: the layer has to outlive this object.
    GR_Layer* m_layer;
};

// The vector turned to the nearest multiple of 15 degrees, its length kept.
void SnapTo15Degrees(double dx, double dy, double& outX, double& outY)
{
    const double angle = std::atan2(dy, dx) * 180.0 / M_PI;
    // Adding 0.5 before the floor rounds to the nearest step: 20 degrees gives floor(1.83) = 1, so
    // 15, and 23 gives floor(2.03) = 2, so 30. A tie goes to the larger angle: 22.5 becomes 30 and
    // -22.5 becomes -15.
    const double snapped = std::floor(angle / 15.0 + 0.5) * 15.0 * M_PI / 180.0;
    const double length = std::sqrt(dx * dx + dy * dy);
    outX = length * std::cos(snapped);
    outY = length * std::sin(snapped);
}

} // namespace

CDrawTool::CDrawTool(DT_ToolContext* context) : m_context(context) {}

CDrawTool::~CDrawTool() = default;

void CDrawTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point&, float) {}
void CDrawTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point&) {}
void CDrawTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point*, const float*, unsigned) {}
void CDrawTool::OnLButtonDblClk(PL_Keyboard::Flags, const UT_Point&) {}
void CDrawTool::OnRButtonUp(PL_Keyboard::Flags, const UT_Point&) {}
void CDrawTool::ActivateTool() {}

void CDrawTool::SetToolContext()
{
    // Without a context the tool keeps the pen it already has.
    if (m_context)
        m_penStyle = m_context->GetPenStyle();
}

bool CDrawTool::OnKeyUp(PL_Keyboard::Key) { return false; }
bool CDrawTool::OnKeyDown(PL_Keyboard::Key, bool) { return false; }
bool CDrawTool::DrawCurrentDrawing(CGraphicOps&) { return false; }

UT_SharedPtr<DT_Cursor> CDrawTool::GetToolCursor(const UT_Point& point)
{
    const int id = GetCursor(point);
    // The cursor object is made once and then only given a new id, so everyone holding the shared
    // pointer sees the change.
    if (m_cursor)
        m_cursor->SetWindowsCursor(RM_CursorManagerInterface::Cursor(id));
    else
        m_cursor = new DT_Cursor(RM_CursorManagerInterface::Cursor(id));
    return m_cursor;
}

int CDrawTool::GetCursor(const UT_Point&) { return 1; }
void CDrawTool::SetPenStyle(const CPenStyle&, const OB_PenStyleUpdateData&) const {}
void CDrawTool::SetElementStyle(const UT_Id&, const OB_ElementStyleUpdateData&) const {}
void CDrawTool::GetPenStyle() {}
void CDrawTool::SerializeToStore(CPersistentStore&) {}
bool CDrawTool::AddFromStore(CPersistentStore&) { return false; }
void CDrawTool::SetFontProperties(const OB_FontPropUpdateData&) {}
bool CDrawTool::SelectionExist() const { return false; }
void CDrawTool::SetEmptySelection() {}
bool CDrawTool::SelectAll() { return false; }
void CDrawTool::DeleteSelection(const UT_String&) {}
void CDrawTool::SmoothSelection() {}

bool CDrawTool::IsSupportingFeature(Feature feature) const
{
    // One bit outside the mask is enough to refuse. With the base mask of 64, kDelete (1) leaves 1
    // and fails, while kPageElements (64) leaves 0 and passes.
    return (unsigned(feature) & ~FeatureMask()) == 0;
}

UT_String CDrawTool::GetClipboardFormat() const
{
    return UT_String("Doodlia Vector 1.0");
}

bool CDrawTool::LockedDrawingAware() const { return false; }
bool CDrawTool::StoreSelection(CPersistentStore&) { return false; }
bool CDrawTool::RestoreSelection(CPersistentStore&) { return false; }

CGraphicOps* CDrawTool::GetCurrentGrOps() const
{
    return m_context ? m_context->GetGrOps() : nullptr;
}

CGraphicOpsRend* CDrawTool::GetCurrentGrOpsRend() const
{
    CGraphicOps* ops = GetCurrentGrOps();
    return ops ? dynamic_cast<CGraphicOpsRend*>(ops->RendPart()) : nullptr;
}

GR_DrawingAccess& CDrawTool::GetDrawingAccess() const
{
    // The context is dereferenced here, so it must not be null.
    return SafeCurrentDrawingAccess(*m_context);
}

CCanvas* CDrawTool::GetCanvas() const
{
    CCanvas* canvas = m_context ? m_context->GetCanvas() : nullptr;
    if (!canvas)
        throw DT_InvalidCanvasError();
    return canvas;
}

bool CDrawTool::TestDelta(const UT_Point& point) const
{
    // The comparison is strict: from an anchor at (10, 10), (12, 8) is still no move, but (13, 10)
    // is one.
    return std::abs(point.x - m_anchor.x) > 2 || std::abs(point.y - m_anchor.y) > 2;
}

UT_Point CDrawTool::ConstraintLineAt15degrees(const UT_Point& start, const UT_Point& end) const
{
    double x = 0.0, y = 0.0;
    SnapTo15Degrees(double(end.x) - start.x, double(end.y) - start.y, x, y);
    // From (0, 0) to (10, 3) the angle of 16.7 degrees snaps to 15 and the length stays 10.44,
    // giving (10.08, 2.70), which truncates to (10, 2).
    return UT_Point(start.x + static_cast<int>(std::trunc(x)), start.y + static_cast<int>(std::trunc(y)));
}

GR_Vector2d CDrawTool::GetWorldDelta(const UT_Point& point) const
{
    UT_Point p = point;
    if (PL_Keyboard::Flags(true).IsShiftPressed())
        p = ConstraintLineAt15degrees(m_anchor, point);
    CGraphicOps* ops = GetCurrentGrOps();
    // Without a render context the result stays in device pixels.
    if (!ops)
        return GR_Vector2d(double(p.x) - m_anchor.x, double(p.y) - m_anchor.y);
    GR_Point2d a, b;
    // Both ends are converted before subtracting, so an offset common to both cancels out and the
    // view's scale and rotation still count.
    ops->DeviceToModel(m_anchor, a);
    ops->DeviceToModel(p, b);
    return GR_Vector2d(b.x - a.x, b.y - a.y);
}

void CDrawTool::UpdateAndDrawLayerObject(GR_Layer* layer) const
{
    if (!layer || !m_context)
        return;
    CGraphicOps* ops = GetCurrentGrOps();
    // A colour that can't be looked up counts as opaque, which keeps the merge-first branch below
    // for pens known to be translucent.
    bool opaque = true;
    if (ops) {
        const CM_StylizedColor colour = ops->GetColor(m_penStyle.GetColorID());
        opaque = !colour.m_color || colour.m_color->IsOpaque(colour.m_style);
    }
    const DT_ToolsSettings* settings = m_context->GetSettings();
    auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
    CCanvas* canvas = GetCanvas();
    // Taken before any merge, so that the objects a merge appends can be told from those already
    // there.
    const unsigned recorded = static_cast<unsigned>(canvas->Count());
    // A window's frame is drawn whole at its next paint, once: drawing it
    // here as well drew every commit's frame two or three times.
    bool atPaint = false;
    auto redrawAll = [&] {
        atPaint = canvas->RedrawAtPaint();
        if (ops && !atPaint)
            canvas->Draw(*ops);
    };
    // The merge comes before the redraw here, so the canvas shows the merged result and not the
    // new layer laid over the old one.
    if (settings && settings->m_mergeWithTopLayer && !opaque) {
        if (vector)
            vector->MergeLastTwoLayersPolicy();
        redrawAll();
        return;
    }
    const bool wash = m_context->GetManager() && m_context->GetManager()->GetShowStroke();
    if (ops) {
        if (wash || (settings && settings->GetDrawOnTop())) {
            redrawAll();
        } else {
            // Nothing has to lie above or blend with the new layer here, so it is drawn alone
            // instead of redrawing the whole canvas.
            LayerCanvasObj object(layer);
            canvas->DrawObject(*ops, object, true);
        }
    }
    if (vector)
        vector->MergeLastTwoLayersPolicy();
    // What the merge added to the list; the rest was drawn (or will be).
    if (ops && !atPaint && canvas->Count() > recorded)
        canvas->DrawFrom(*ops, recorded);
}
