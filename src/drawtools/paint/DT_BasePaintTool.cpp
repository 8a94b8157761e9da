/*
 * Turns a click or drag into a change of colour on one line or one closed region. The press either
 * paints at once or starts a drag that the release completes; both end in OnLButtonUpIntern, which
 * opens the undo step and calls PaintRegionAt for one drawing or for every frame's. That method
 * draws the drawing into a picking canvas, reads what lies under the start point and passes a line
 * to PaintLineStyle and anything else to PaintContour. PaintContour finds the region with GR_Paint
 * and places the colour with ComputeGradientMatrix. The gap settings are static, so all paint
 * tools share them.
 */
#include "drawtools/paint/DT_BasePaintTool.h"

#include "core/settings/RM_CursorManagerInterface.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_ColorDefs.h"
#include "document/colour/CM_Texture.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "render/GR_DrawingDecorators.h"
#include "render/GR_PickingCanvas.h"
#include "render/VU_Shapes.h"
#include "vector/drawing/GR_DrawingObj.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_Paint.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_PickableObj.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"
#include "views/tools/DT_ToolsSettings.h"
#include "views/util/DT_Util.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

// Raised only while the model-point PaintRegionAt runs with noGapClosing; PaintContour then uses a
// gap distance of 0 whatever the setting says.
bool DT_BasePaintTool::m_forceNoAutogapClosing = false;
double DT_BasePaintTool::m_minGapArea = 100.0;
// The gap distance in model units, worked out anew in PaintContour because it depends on the zoom,
// and at most 100.
double DT_BasePaintTool::m_epsilon = 0.0;
bool DT_BasePaintTool::m_useLineThickness = false;

namespace {

const VS_RGBA kFeedback(64, 128, 255, 255);
const VS_RGBA kWhite(255, 255, 255, 255);

UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("DT_BasePaintTool", text));
}

// Without graphics operations the result is the model origin, not an error.
GR_Point2d ToModel(DT_ToolContext& context, const UT_Point& point)
{
    GR_Point2d out(0.0, 0.0);
    if (CGraphicOps* ops = context.GetGrOps())
        ops->DeviceToModel(point, out);
    return out;
}

// The model length of a vertical device step of n pixels at the current zoom.
double PixelsToModel(DT_ToolContext& context, double pixels)
{
    CGraphicOps* ops = context.GetGrOps();
    if (!ops)
        return 0.0;
    GR_Vector2d out(0.0, 0.0);
    ops->DeviceToModel(GR_Vector2d(0.0, pixels), out);
    return out.GetLength();
}

} // namespace

void DT_BasePaintTool::RadiusCanvasObj::Draw(CGraphicOps& ops)
{
    GR_BezierPath2d line;
    line.Append(m_start, true);
    line.Append(m_end, true);
    DT_Util::DT_DrawBezierPath(line).Draw(ops);
    for (const GR_Point2d& p : {m_start, m_end})
        VU_RendUtils::DrawFixedSizeFilledSquare(ops, VS_Vector(float(p.x), float(p.y), 0.0f), 0.0, kFeedback, kWhite,
                                                6.0);
}

DT_BasePaintTool::DT_BasePaintTool(DT_ToolContext* context, PaintTool kind) : CDrawTool(context), m_kind(kind) {}

// Looks up the pen's colour id through the graphics operations. When there are none it returns
// null and leaves style untouched, so a caller must pass a style that is already usable.
CM_BaseColorObj* DT_BasePaintTool::currentColor(DT_ToolContext& context, CM_StyleId* style)
{
    CGraphicOps* ops = context.GetGrOps();
    if (!ops)
        return nullptr;
    const CM_StylizedColor colour = ops->GetColor(context.GetPenStyle().GetColorID());
    if (style)
        *style = colour.m_style;
    return colour.m_color;
}

void DT_BasePaintTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    m_dragging = false;
    SetAnchorPoint(point);
    const GR_Point2d start = ToModel(*m_context, point);
    if (m_kind == kPaint) {
        CM_BaseColorObj* colour = currentColor(*m_context);
        auto* plain = dynamic_cast<CM_Color*>(colour);
        // Textures and colours of a type other than 0 need a direction and a size, so their paint
        // waits for the release. A plain colour, and every unpaint, is carried out at the press.
        const bool drag = dynamic_cast<CM_Texture*>(colour) != nullptr || (plain && plain->GetColorType() != 0);
        if (drag) {
            m_dragging = true;
            if (CCanvas* canvas = m_context->GetCanvas()) {
                // The overlay stays open for the whole drag and is closed in OnLButtonUp. The
                // first feedback has both ends on the press point.
                canvas->BeginOverlay();
                RadiusCanvasObj feedback(start, start);
                if (CGraphicOps* ops = m_context->GetGrOps())
                    canvas->DrawObject(*ops, feedback, false);
            }
            return;
        }
    }
    OnLButtonUpIntern(flags, point);
}

void DT_BasePaintTool::OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float*, unsigned count)
{
    // The count test also protects the index below: count is unsigned, so 0 - 1 would wrap to a
    // huge value.
    if (m_kind != kPaint || !m_dragging || count == 0)
        return;
    UT_Point end = points[count - 1];
    // The release applies the same constraint from the same anchor, so the line shown is the one
    // the paint will use.
    if (flags.IsShiftPressed())
        end = ConstraintLineAt15degrees(GetAnchorPoint(), end);
    RadiusCanvasObj feedback(ToModel(*m_context, GetAnchorPoint()), ToModel(*m_context, end));
    CCanvas* canvas = m_context->GetCanvas();
    CGraphicOps* ops = m_context->GetGrOps();
    if (canvas && ops)
        canvas->DrawObject(*ops, feedback, false);
}

void DT_BasePaintTool::OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point)
{
    // When no drag was started, the press has already done the paint, and a second run here would
    // repeat it.
    if (!m_dragging)
        return;
    if (CCanvas* canvas = m_context->GetCanvas())
        canvas->EndOverlay();
    OnLButtonUpIntern(flags, point);
}

void DT_BasePaintTool::OnLButtonUpIntern(PL_Keyboard::Flags flags, const UT_Point& point)
{
    UT_Point end = point;
    if (flags.IsShiftPressed())
        end = ConstraintLineAt15degrees(GetAnchorPoint(), end);
    // Within 2 pixels of the press the paint counts as a click.
    if (!TestDelta(end))
        SetAnchorPoint(end);
    // Read only after the anchor may have moved to the end point. For a click start and end are
    // then the same, which ComputeGradientMatrix takes as no drag.
    const UT_Point start = GetAnchorPoint();
    DT_DrawingToolManager* manager = m_context->GetManager();
    if (manager && !manager->IsSelectionEmpty())
        manager->FlushSelection();

    // PaintLineStyle and SafeCurrentDrawingAccessForDrawing cast the context to this type by
    // reference, which throws on a mismatch, so other contexts have to leave here. The selection
    // has been flushed by then, before the undo step opens.
    auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
    if (!vector)
        return;
    // No path between here and EndUndo returns early, so the step is closed even when nothing was
    // hit or painted.
    vector->BeginUndo(m_kind == kPaint ? Tr("Paint Tool") : Tr("Unpaint Tool"));
    std::unique_ptr<GUT_WaitCursorInterface> wait;
    if (m_kind == kPaint && m_context->GetSettings() && m_context->GetSettings()->m_gapValue != 0 &&
        RM_CursorManagerInterface::m_instance)
        wait = RM_CursorManagerInterface::m_instance->SetWaitCursor();

    // GetCursor makes the same test, so the cursor announces whether a click would reach all
    // frames.
    PL_Keyboard::Flags live(true);
    if (live.IsShiftPressed() && live.IsAlternatePressed()) {
        // The same spot in the drawing of every frame of the element, a
        // drawing exposed at several frames once per frame.
        AS_CellIterator it(AS_GlobalCellIteratorObservable);
        if (auto* level = dynamic_cast<AS_VectorGraphicLevelObj*>(it.GetCurrentLevelPtr())) {
            // The range is inclusive: a value of 4 visits frames 0 to 4. Frames without a cell or
            // a drawing of the expected kind are skipped.
            const int last = level->ComputeMaxRange();
            for (int frame = 0; frame <= last; ++frame) {
                AS_DopeSheetDrawingObj* cell = level->GetDrawing(unsigned(frame));
                auto* drawing = cell ? dynamic_cast<GR_DrawingObj*>(cell->GetDrawingObj()) : nullptr;
                if (drawing)
                    PaintRegionAt(*m_context, drawing, start, end, m_kind);
            }
        }
    } else if (auto* drawing = dynamic_cast<GR_DrawingObj*>(m_context->GetDrawingObj())) {
        PaintRegionAt(*m_context, drawing, start, end, m_kind);
    }
    wait.reset();
    vector->EndUndo();
    if (CCanvas* canvas = m_context->GetCanvas())
        canvas->Invalidate();
}

int DT_BasePaintTool::GetCursor(const UT_Point&)
{
    PL_Keyboard::Flags live(true);
    if (live.IsShiftPressed() && live.IsAlternatePressed())
        return m_kind == kPaint ? RM_CursorManagerInterface::kAutoPaint : RM_CursorManagerInterface::kAutoUnpaint;
    return m_kind == kPaint ? RM_CursorManagerInterface::kPaintCursor : RM_CursorManagerInterface::kUnpaint;
}

GR_DrawingAccess& DT_BasePaintTool::SafeCurrentDrawingAccessForDrawing(DT_ToolContext& context, GR_DrawingObj* drawing)
{
    // Not rebound to the cell's drawing first: the drawing may be another
    // frame's, and the access must not depend on a manager.
    GR_DrawingAccess& access = dynamic_cast<DT_VectorToolContext&>(context).DrawingAccess();
    // The access stays on this drawing afterwards, whereas PaintLineStyle puts the previous one
    // back.
    if (access.GetCurrentDrawing() != drawing)
        access.SetCurrentDrawing(drawing);
    return access;
}

void DT_BasePaintTool::PaintRegionAt(DT_ToolContext& context, GR_DrawingObj* drawing, const UT_Point& start,
                                     const UT_Point& end, PaintTool kind)
{
    CGraphicOps* base = context.GetGrOps();
    VS_Canvas* canvas = context.GetPickingCanvas();
    if (!base || !canvas || !drawing)
        return;
    // Works on a copy, so the pick mode set below does not reach the context's own graphics
    // operations.
    CGraphicOps ops(*base);
    ops.m_pickMode = CGraphicOps::PickToolPass;
    GR_PickingCanvas picking;
    // Only the pixel under the click is read.
    if (!picking.BeginDrawForPicking(canvas, ops, UT_Rect(start.x, start.y, start.x, start.y)))
        return;
    if (GR_DrawingObjDecoratorBase* decorator = GR_DrawingObjDecoratorFactory::GetDecorator(drawing))
        decorator->Draw(ops);
    // Drawing and picking are two separate passes: the canvas has to be filled and closed before
    // PickAt can read the object under the pixel.
    picking.EndDraw();
    ops.m_pickMode = CGraphicOps::NoPicking;
    // Stays null when picking cannot begin, which is then handled like a click on an empty spot.
    GR_PickableObj* hit = nullptr;
    if (picking.BeginPicking(canvas, ops))
        hit = picking.PickAt(start.x, start.y, 0);

    const GR_Point2d modelStart = ToModel(context, start);
    const GR_Point2d modelEnd = ToModel(context, end);
    if (auto* stroke = dynamic_cast<GR_StyledStrokeData*>(hit); stroke && stroke->m_stroke) {
        PaintLineStyle(context, drawing, stroke->m_stroke, kind);
    } else {
        // A hit of another kind, or none, goes on as a null contour. Paint still looks for a
        // region around the point, such as an unfilled one, while unpaint stops.
        auto* solid = dynamic_cast<GR_SolidContourData*>(hit);
        PaintContour(context, drawing, solid ? solid->m_contour : nullptr, modelStart, modelEnd, kind);
    }
    // Picking ends only after the last use of hit.
    picking.EndPicking();
}

void DT_BasePaintTool::PaintLineStyle(DT_ToolContext& context, GR_DrawingObj* drawing, GR_VectorStroke* stroke,
                                      PaintTool kind)
{
    GR_DrawingAccess& access = dynamic_cast<DT_VectorToolContext&>(context).DrawingAccess();
    GR_VectorDrawingObj* previous = access.GetCurrentDrawing();
    if (previous != drawing)
        access.SetCurrentDrawing(drawing);
    // The connected lines are collected before the operations begin, so the loop runs over a fixed
    // set while the styles change.
    GR_VectorStroke::StrokeSet strokes;
    GR_DrawingAccess::FindConnectedLineStyles(stroke, strokes);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (GR_VectorStroke* s : strokes) {
        // Starts from the stroke's own style and changes one attribute, so paint keeps the line's
        // other properties and unpaint keeps its colour id.
        GR_LineStyle style = s->GetLineStyle();
        if (kind == kPaint)
            style.SetColorID(context.GetPenStyle().GetColorID());
        else
            style.SetLineType(GR_LineStyle::LineType(0));
        access.SetLineStyle(s, style);
    }
    access.EndOperations(true);
    if (previous != drawing)
        access.SetCurrentDrawing(previous);
}

void DT_BasePaintTool::PaintContour(DT_ToolContext& context, GR_DrawingObj* drawing, GR_Contour* contour,
                                    const GR_Point2d& start, const GR_Point2d& end, PaintTool kind)
{
    const CM_ColorId_t colourId = context.GetPenStyle().GetColorID();
    // Filling a region again with the plain colour it already has would change nothing. Other
    // colour types go on even with the same id, because a new drag can place them differently.
    if (kind == kPaint && contour) {
        const UT_SharedPtr<GR_Color>& inside = contour->GetInsideColor();
        if (inside && inside->GetColorID() == colourId) {
            auto* plain = dynamic_cast<CM_Color*>(currentColor(context));
            if (plain && plain->GetColorType() == 0)
                return;
        }
    }
    if (kind == kUnpaint && !contour)
        return;
    GR_DrawingAccess& access = SafeCurrentDrawingAccessForDrawing(context, drawing);
    // Null when no contour was hit. Both searches below start from this same layer.
    GR_Layer* layer = contour ? contour->GetFirstAccess().GetStroke()->GetLayer() : nullptr;

    m_minGapArea = 100.0;
    if (m_forceNoAutogapClosing) {
        m_useLineThickness = false;
        m_epsilon = 0.0;
    } else {
        const int gap = context.GetSettings() ? int(context.GetSettings()->m_gapValue) : 0;
        switch (gap) {
        case 0:
            m_useLineThickness = false;
            m_epsilon = 0.0;
            break;
        case 1:
        case 2:
        case 3:
            m_useLineThickness = true;
            // Settings 1, 2 and 3 bridge 2, 4 and 8 screen pixels. Where a pixel spans 20 model
            // units, setting 3 gives 160, which the cap below brings down to 100.
            m_epsilon = PixelsToModel(context, double(1 << gap));
            break;
        // Any other setting leaves the thickness flag and the distance as the last paint set them.
        default:
            break;
        }
    }
    m_epsilon = std::min(m_epsilon, 100.0);

    GR_Contour* found = nullptr;
    {
        // The inner scope destroys the GR_Paint object before the access is used for further
        // operations.
        GR_Paint paint(access, m_useLineThickness, m_epsilon, m_minGapArea);
        found = paint.Paint(start, layer);
    }
    // The second try: when the lines alone enclose nothing, the strokes of the surrounding frame
    // are inserted in a temporary layer, the search runs again and the layer is taken out.
    if (!found && context.GetManager()) {
        // Against the frame of the page element under the point.
        UT_Point device(0, 0);
        // The frame is looked up by device position, but start is in model units, and the tools'
        // service call has no device point to pass on, so it is converted back.
        if (CGraphicOps* ops = context.GetGrOps())
            ops->ModelToDevice(start, device);
        std::vector<GR_StrokeData> frame = context.GetManager()->GetAutoCloseRegionStrokes(device);
        if (!frame.empty()) {
            access.BeginOperations(GR_DrawingAccess::TopologicalFill);
            GR_Layer* closing = access.CreateLayerAbove(GR_Layer::LayerType(7), nullptr);
            std::unique_ptr<GR_DrawingAccess::GR_LayerListener> listener;
            if (closing) {
                // Watches the temporary layer, so the cleanup below can tell whether the second
                // search has already erased it.
                listener = std::make_unique<GR_DrawingAccess::GR_LayerListener>(*closing);
                access.AddListener(listener.get());
                for (GR_StrokeData& data : frame) {
                    data.SetLineStyle(GR_LineStyle(GR_LineStyle::LineType(2), CM_ColorId_t(2), 1.0f, true));
                    access.Insert(data, closing);
                }
            }
            // The insertion is completed first, so that the search below sees the frame strokes as
            // part of the drawing.
            access.EndOperations(true);
            if (closing) {
                {
                    GR_Paint paint(access, m_useLineThickness, m_epsilon, m_minGapArea);
                    found = paint.Paint(start, layer);
                }
                // Erased here only if that has not happened yet; otherwise closing would refer to
                // a layer that is already gone.
                if (listener->GetEvent().GetType() != GR_DrawingAccess::Event::Erase) {
                    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
                    access.Erase(closing);
                    access.EndOperations(true);
                }
                // The access holds a raw pointer to the listener, so it is removed before the
                // unique_ptr destroys it at the end of the block.
                access.RemoveListener(listener.get());
            }
        }
    }
    if (!found)
        return;
    const GR_Matrix2x3 placement = ComputeGradientMatrix(context, found->GetBox(), start, end);
    UT_SharedPtr<GR_Color> colour;
    // For unpaint the colour stays null, and setting a null colour is what clears the region.
    if (kind == kPaint)
        colour = GR_Color::CreateWith(colourId, placement);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.SetContourAndChildrenColor(found, colour);
    access.EndOperations(true);
}

// Builds the matrix that carries the colour's unit space onto the area. A drag sets direction and
// size, or for an untiled texture only the direction; a click falls back on the bitmap's size or
// the area's box.
GR_Matrix2x3 DT_BasePaintTool::ComputeGradientMatrix(DT_ToolContext& context, const GR_Box2d& box,
                                                     const GR_Point2d& start, const GR_Point2d& end)
{
    CM_StyleId style;
    CM_BaseColorObj* colour = currentColor(context, &style);
    GR_Vector2d v = end - start;
    const bool drag = end.x != start.x || end.y != start.y;
    // Scales by the drag's length, turns to its angle and moves to start, so the unit step along x
    // ends at the drag's end. From (10, 10) to (10, 30) that is a scale of 20 and a quarter turn.
    auto placeAlong = [&start](const GR_Vector2d& dir) {
        const double length = dir.GetLength();
        return GR_Matrix2x3::CreateScale(GR_Vector2d(length, length)) * GR_Matrix2x3::CreateRotate(dir.GetRadian()) *
               GR_Matrix2x3::CreateTranslate(GR_Vector2d(start.x, start.y));
    };
    if (auto* texture = dynamic_cast<CM_Texture*>(colour)) {
        if (texture->IsTile(style)) {
            if (drag)
                return placeAlong(v);
            const QImage* bitmap = texture->GetBitmap(style);
            // A clicked tile takes 10 model units per bitmap pixel and is centred on the point: 64
            // by 32 pixels become 640 by 320, with the corner at start.x - 320 and start.y - 160.
            const double w = bitmap ? 10.0 * bitmap->width() : 0.0;
            const double h = bitmap ? 10.0 * bitmap->height() : 0.0;
            return GR_Matrix2x3::CreateScale(GR_Vector2d(w, h)) *
                   GR_Matrix2x3::CreateTranslate(GR_Vector2d(start.x - w / 2.0, start.y - h / 2.0));
        }
        // The texture covers the area's box in the coordinates the drag turns.
        const GR_Vector2d d = drag ? v.GetNormalizedVector() : GR_Vector2d(1.0, 0.0);
        // Uses a step of length 1, so the length of the drag has no effect on an untiled texture.
        // The area's corners are measured in the coordinates of m, and the box around them is
        // carried back to model units.
        const GR_Matrix2x3 m = GR_Color::CalculateMatrixFrom2Point(start, start + d);
        GR_Matrix2x3 inverse;
        if (!inverse.MatrixInverse(m))
            return m;
        const GR_Point2d& lo = box.GetMin();
        const GR_Point2d& hi = box.GetMax();
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        bool first = true;
        for (const GR_Point2d& corner : {lo, GR_Point2d(hi.x, lo.y), hi, GR_Point2d(lo.x, hi.y)}) {
            const GR_Point2d p = inverse.Transform(corner);
            // The first corner sets all four limits. Starting from the zeros instead would pull
            // the origin into the box even when the area lies far from it.
            if (first) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                first = false;
            } else {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
        }
        const GR_Point2d origin = m.Transform(GR_Point2d(minX, minY));
        // Subtracting the transformed origin leaves a pure direction and length. If the corners
        // lie between -50 and 70 along x, this axis is 120 steps of m long and begins at -50.
        const GR_Vector2d xAxis = m.Transform(GR_Point2d(maxX, minY)) - origin;
        const GR_Vector2d yAxis = m.Transform(GR_Point2d(minX, maxY)) - origin;
        return GR_Matrix2x3(xAxis, yAxis, origin);
    }
    auto* gradient = dynamic_cast<CM_Color*>(colour);
    // A missing colour object counts as solid and gets the default placement for the box.
    const CM_Color::enColorType type = gradient ? gradient->GetColorType() : CM_Color::Solid;
    switch (type) {
    case CM_Color::LinearGradient:
        return drag ? placeAlong(v) : GR_Color::GetDefaultMatrix(box, type);
    case CM_Color::RadialGradient:
        if (!drag) {
            // To the farther edge on each axis, compared in whole units; a
            // tie takes the maximum edge.
            const GR_Point2d& lo = box.GetMin();
            const GR_Point2d& hi = box.GetMax();
            const long toMinX = long(start.x - lo.x), toMaxX = long(hi.x - start.x);
            const long toMinY = long(start.y - lo.y), toMaxY = long(hi.y - start.y);
            // In a box from 0 to 100 on both axes, a click at (30, 80) gives v = (70, -80). Its
            // length of about 106 reaches the farthest corner, so the gradient covers the whole
            // box.
            v.x = toMaxX < toMinX ? lo.x - start.x : hi.x - start.x;
            v.y = toMaxY < toMinY ? lo.y - start.y : hi.y - start.y;
        }
        return placeAlong(v);
    // The remaining types fill the box in the default way, whether or not there was a drag.
    default:
        return GR_Color::GetDefaultMatrix(box, type);
    }
}

void DT_BasePaintTool::PaintRegionAt(DT_ToolContext& context, const GR_Point2d& point, bool noGapClosing)
{
    auto* drawing = dynamic_cast<GR_DrawingObj*>(context.GetDrawingObj());
    if (!drawing)
        return;
    // The flag is put back afterwards, so the choice holds for this call only. Passing false does
    // not clear a flag that is already set.
    const bool previous = m_forceNoAutogapClosing;
    if (noGapClosing)
        m_forceNoAutogapClosing = true;
    // Nothing is picked here: the null contour skips the test for an unchanged colour, and equal
    // points give gradients and textures their click placement.
    PaintContour(context, drawing, nullptr, point, point, kPaint);
    m_forceNoAutogapClosing = previous;
}
