/*
 * Turns a press, drag and release of the left button into one straight stroke in a new line layer.
 * The press fixes the start and opens the canvas overlay, each move redraws the feedback line
 * there, and the release converts both ends to model coordinates and writes the stroke. Points
 * stay in device coordinates until then. The end point survives the release, so that a later press
 * with the alternate key can continue from it.
 */
#include "drawtools/shapes/CLineTool.h"

#include "render/GR_LayerRenderer.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QCoreApplication>

#include <vector>

namespace {

UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("CLineTool", text));
}

GR_LineStyle IdleLineStyle()
{
    return GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true);
}

GR_LayerRenderer& Renderer()
{
    // Built on first use and then shared by all line objects drawn here.
    static GR_LayerRenderer renderer;
    return renderer;
}

GR_Point2d ToModel(const CGraphicOps& ops, const UT_Point& point)
{
    GR_Point2d p;
    ops.DeviceToModel(point, p);
    return p;
}

} // namespace

void CLineTool::LineCanvasObj::Draw(CGraphicOps& ops)
{
    if (m_start == m_end)
        return;
    GR_BezierPath2d path;
    path.Append(ToModel(ops, m_start), true);
    path.Append(ToModel(ops, m_end), true);
    Renderer().DrawBezierPath(ops, path, m_style, 1.0f);
}

CLineTool::CLineTool(DT_ToolContext* context) : CDrawTool(context), m_lineStyle(IdleLineStyle()) {}

CLineTool::~CLineTool() = default;

void CLineTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    m_path.Clear();
    m_lineStyle = m_context->GetPenStyle().GetLineStyle();
    // Chaining needs an earlier line: m_firstLine turns false only in the release that writes one,
    // and ResetTool sets it again.
    const bool chain = !m_firstLine && flags.IsAlternatePressed();
    m_pressed = true;
    GetCanvas()->BeginOverlay();
    if (chain) {
        // The new line starts where the previous one ended.
        m_start = m_end;
        move(flags, point);
    } else {
        m_start = point;
        m_end = point;
    }
}

void CLineTool::OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float*, unsigned count)
{
    if (!m_pressed || count == 0)
        return;
    move(flags, points[count - 1]);
}

// m_end keeps the unconstrained point and m_feedbackEnd the one shown, so the key handlers can
// call this again with m_end to apply or drop the 15 degree constraint without a mouse move.
void CLineTool::move(PL_Keyboard::Flags flags, const UT_Point& point)
{
    m_end = point;
    if (m_end == m_start)
        return;
    m_feedbackEnd = flags.IsShiftPressed() ? ConstraintLineAt15degrees(m_start, m_end) : m_end;
    CGraphicOps* ops = GetCurrentGrOps();
    CCanvas* canvas = GetCanvas();
    if (!ops)
        return;
    LineCanvasObj line(m_start, m_feedbackEnd, m_lineStyle);
    if (!canvas->DrawOverlay(*ops, *ops, line, false)) {
        // A canvas that draws only when painting shows it through Draw.
        m_repaintFeedback = true;
        canvas->Invalidate();
    }
    ++m_feedbackCount;
}

// The last move brings the feedback up to date; m_end is then set even without a press. A release
// on the start point writes no stroke but still clears the state and ends the overlay.
void CLineTool::OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point)
{
    if (m_pressed)
        move(flags, point);
    m_end = point;
    DT_DrawingToolManager* manager = m_context->GetManager();
    CGraphicOps* ops = GetCurrentGrOps();
    bool flushed = false;
    if (m_pressed && m_end != m_start && ops) {
        if (manager && !manager->IsSelectionEmpty()) {
            manager->FlushSelection();
            flushed = true;
        }
        // m_end was just reset to the raw point, so it is constrained again; a chained line then
        // starts exactly where this stroke ends.
        if (flags.IsShiftPressed())
            m_end = ConstraintLineAt15degrees(m_start, m_end);
        auto* stroke = new GR_StrokeData;
        stroke->Append(ToModel(*ops, m_start), true);
        stroke->Append(ToModel(*ops, m_end), true);
        stroke->SetLineStyle(m_lineStyle);
        bool existed = false;
        auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
        // The cast is tested first, so without a vector context no drawing is loaded. The undo
        // step is opened only if the drawing already existed, and the stroke is deleted here only
        // when it was never handed to a layer.
        if (vector && m_context->LoadDrawingObj(&existed)) {
            if (existed)
                vector->BeginUndo(Tr("Line Tool"));
            std::vector<GR_StrokeData*> strokes{stroke};
            GR_Layer* layer = GetDrawingAccess().CreateLayerAbove(strokes, GR_Layer::Line, nullptr);
            if (layer)
                UpdateAndDrawLayerObject(layer);
            if (existed)
                vector->EndUndo();
            m_firstLine = false;
        } else {
            delete stroke;
        }
    }
    m_path.Clear();
    m_lineStyle = IdleLineStyle();
    m_pressed = false;
    m_repaintFeedback = false;
    CCanvas* canvas = GetCanvas();
    canvas->EndOverlay();
    if (flushed && ops)
        canvas->Draw(*ops);
    // The feedback goes when the view paints again.
    canvas->Invalidate();
}

void CLineTool::ResetTool()
{
    m_path.Clear();
    m_lineStyle = IdleLineStyle();
    m_pressed = false;
    m_repaintFeedback = false;
    m_firstLine = true;
}

bool CLineTool::OnKeyDown(PL_Keyboard::Key key, bool)
{
    const PL_Keyboard::Flags now(true);
    if (!m_pressed || !key.modifierKey() || !now.IsShiftPressed())
        return false;
    move(now, m_end);
    return true;
}

// Letting go of another modifier while Shift is still down changes nothing.
bool CLineTool::OnKeyUp(PL_Keyboard::Key key)
{
    const PL_Keyboard::Flags now(true);
    if (!m_pressed || !key.modifierKey() || now.IsShiftPressed())
        return false;
    move(now, m_end);
    return true;
}

// Paints only after the overlay has refused the line during this press, which also means that
// m_feedbackEnd is already set.
void CLineTool::Draw(CGraphicOps& ops)
{
    if (m_pressed && m_repaintFeedback && m_end != m_start)
        LineCanvasObj(m_start, m_feedbackEnd, m_lineStyle).Draw(ops);
}

int CLineTool::GetCursor(const UT_Point&) { return 14; }
