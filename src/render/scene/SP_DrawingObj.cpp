/*
 * Draws small gizmos and element frames into the visual canvas builder of a render context, and
 * brackets them with pick marks during scene picking. MakeBuilder opens a mark, the caller draws
 * with the builder it returns, and EndBuilder closes it. Open marks form a stack: the innermost
 * context sits in m_pickContext, the ones around it in m_outerContexts. Markers get their size by
 * converting a pixel offset to world units at the marker's position. GetEquivalentTransform splits
 * a world-space edit into changes of translation, rotation, skew and scale.
 */
#include "render/scene/SP_DrawingObj.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/PR_UserColorSettings.h"
#include "motion/SP_Utils.h"
#include "render/VU_Shapes.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_PickableObj.h"

#include <cmath>

namespace {

// Null when the context has no renderer part, so callers test the result before drawing.
VS_CanvasObjBuilder* visualBuilder(CGraphicOps& ops)
{
    VS_RendPart* part = VS_RendPart::Of(ops);
    return part ? part->GetVisualBuilder() : nullptr;
}

// Repeats the first point to close the outline, so n must be at least 1. The points lie at z = 0
// of the current model space.
void closedPolyline(VS_CanvasObjBuilder* b, const GR_Point2d* pts, int n)
{
    b->BeginPolyline();
    for (int i = 0; i < n; ++i)
        b->AddVertice(VS_Vector(float(pts[i].x), float(pts[i].y), 0.0f));
    b->AddVertice(VS_Vector(float(pts[0].x), float(pts[0].y), 0.0f));
    b->EndObject();
}

// Keeps an angle change in (-180, 180].
double angleChange(double extracted, double current)
{
    if (extracted < 0)
        extracted += 360.0;
    // An extracted 10 against a current 350 gives -340, then 20: the short way across 0 rather
    // than nearly a full turn back.
    double d = extracted - std::fmod(current, 360.0);
    if (d < 0)
        d += 360.0;
    if (d > 180.0)
        d -= 360.0;
    return d;
}

} // namespace

// ---- SP_DrawingObj ----

SP_DrawingObj::~SP_DrawingObj() = default;

void SP_DrawingObj::SetColor(VS_CanvasObjBuilder* builder, VS_RGBA colour)
{
    // The colour goes in as given, without ApplyColor, so the caller has to transform it first.
    if (builder)
        builder->AddColor(colour);
}

void SP_DrawingObj::SetDefaultColor(VS_CanvasObjBuilder* builder, CGraphicOps& ops)
{
    if (!builder)
        return;
    if (ops.m_pickMode == CGraphicOps::NoPicking) {
        builder->AddColor(ops.ApplyColor(0ul));
        return;
    }
    if (GR_PickingColorTransform* picking = ops.GetPickingTransform())
        builder->AddColor(picking->GetCurrentColor());
}

VS_CanvasObjBuilder* SP_DrawingObj::MakeBuilder(CGraphicOps& ops, GR_PickableObj* object)
{
    // The object is owned from here on: on the two paths that open no mark it is deleted at once,
    // so the caller must not use it after the call.
    if (!m_picking) {
        delete object;
        return nullptr;
    }
    GR_PickingColorTransform* picking = ops.GetPickingTransform();
    if (!picking) {
        delete object;
        return visualBuilder(ops);
    }
    // The enclosing mark's context has to be saved before BeginPickableObj's result overwrites it,
    // or EndBuilder could not return to it.
    if (m_pickOpen)
        m_outerContexts.push_back(m_pickContext);
    m_pickContext = picking->BeginPickableObj(object);
    m_pickOpen = true;
    VS_CanvasObjBuilder* builder = visualBuilder(ops);
    SetDefaultColor(builder, ops);
    return builder;
}

// The builder argument is ignored; the order of calls decides which mark closes. With A opened and
// then B, the first call ends B and makes A current again, and the second ends A and clears
// m_pickOpen.
void SP_DrawingObj::EndBuilder(CGraphicOps& ops, VS_CanvasObjBuilder*)
{
    if (!m_picking || !m_pickOpen)
        return;
    if (GR_PickingColorTransform* picking = ops.GetPickingTransform())
        picking->EndPickableObj(m_pickContext);
    if (m_outerContexts.empty()) {
        m_pickOpen = false;
        return;
    }
    m_pickContext = m_outerContexts.back();
    m_outerContexts.pop_back();
}

// ---- SP_ElementDrawingObj ----

SP_ElementDrawingObj::SP_ElementDrawingObj(AS_BaseLevelElement* element, const GR_Rect2d& rect)
    : m_element(element), m_rect(rect)
{
}

SP_ElementDrawingObj::~SP_ElementDrawingObj() = default;

// Both end frames count as inside, and a null element is in range at no frame.
bool SP_ElementDrawingObj::inRange(int frame) const
{
    return m_element && frame >= m_element->FirstFrame() && frame <= m_element->LastFrame();
}

void SP_ElementDrawingObj::DrawSelectionBox(CGraphicOps& ops, int frame, bool highlighted)
{
    VS_CanvasObjBuilder* b = visualBuilder(ops);
    if (!b || !inRange(frame))
        return;
    SetDefaultColor(b, ops);
    b->AddColor(ops.ApplyColor(highlighted ? SP_RendUtils::Pack(200, 200, 200) : SP_RendUtils::Pack(64, 64, 220)));
    b->SetLineWidth(2);
    const GR_Point2d pts[] = {{m_rect.first.x, m_rect.first.y},
                              {m_rect.second.x, m_rect.first.y},
                              {m_rect.second.x, m_rect.second.y},
                              {m_rect.first.x, m_rect.second.y}};
    closedPolyline(b, pts, 4);
    // The line width stays set on the builder, so it goes back to 1 for whatever is drawn next.
    b->SetLineWidth(1);
}

void SP_ElementDrawingObj::drawEdgeView(CAnimationSetObj* project, CGraphicOps& ops, int frame)
{
    VS_CanvasObjBuilder* b = visualBuilder(ops);
    if (!b || !inRange(frame))
        return;
    SetDefaultColor(b, ops);
    // While picking, the colour from SetDefaultColor stands and the level's own colour is not
    // looked up; the line is also one unit wider, which gives a larger target.
    if (m_picking) {
        b->SetLineWidth(4);
    } else {
        b->SetLineWidth(3);
        // Without a project or timeline settings, the default-constructed values supply the
        // colour.
        PR_UserColorSettings::ColumnSettings s;
        if (project && project->GetTimelineSettings())
            s = project->GetTimelineSettings()->GetSettingForLevelObj(*m_element);
        b->AddColor(ops.ApplyColor(SP_RendUtils::Pack(s.m_red, s.m_green, s.m_blue)));
    }
    const GR_Point2d pts[] = {{m_rect.first.x, m_rect.first.y},
                              {m_rect.first.x, m_rect.second.y},
                              {m_rect.second.x, m_rect.second.y},
                              {m_rect.second.x, m_rect.first.y}};
    closedPolyline(b, pts, 4);
    b->SetLineWidth(1);
}

void SP_ElementDrawingObj::DrawOnTopView(CAnimationSetObj* project, CGraphicOps& ops, int frame)
{
    drawEdgeView(project, ops, frame);
}

void SP_ElementDrawingObj::DrawOnSideView(CAnimationSetObj* project, CGraphicOps& ops, int frame)
{
    drawEdgeView(project, ops, frame);
}

// ---- SP_RendUtils ----

VS_Matrix SP_RendUtils::CurrentModelMatrix(CGraphicOps& ops)
{
    // The renderer part hands every model matrix of the context on to the
    // visual canvas, so the two agree.
    return ops.GetModelMatrix();
}

void SP_RendUtils::DrawFixedSizeFilledSquare(CGraphicOps& ops, VS_Vector& p, double angle, VS_RGBA colour,
                                             double size)
{
    VU_RendUtils::DrawFixedSizeFilledSquare(ops, p, angle, colour, colour, size);
}

void SP_RendUtils::ScreenSizeToWorld(CGraphicOps& ops, VS_Vector& p, int dx, int dy, VS_Vector& out)
{
    VU_RendUtils::ScreenSizeToWorld(ops, p, dx, dy, out);
}

void SP_RendUtils::DrawAnchor(CGraphicOps& ops, VS_Vector& p)
{
    VS_CanvasObjBuilder* b = visualBuilder(ops);
    if (!b)
        return;
    VS_Vector d;
    VU_RendUtils::ScreenSizeToWorld(ops, p, 8, 0, d);
    const float w = d.x;
    // One sixth of w times the root of 3 is the inner radius of an equilateral triangle of side w.
    // The tip 2h above p and the base h below put its centroid on p: for w = 6, about 3.46 up and
    // 1.73 down.
    const float h = w * std::sqrt(3.0f) / 6.0f;
    b->AddColor(ops.ApplyColor(0ul));
    b->BeginTriangleStrip();
    b->AddVertice(p + VS_Vector(0, 2 * h, 0));
    b->AddVertice(p + VS_Vector(w / 2, -h, 0));
    b->AddVertice(p + VS_Vector(-w / 2, -h, 0));
    b->EndObject();
}

void SP_RendUtils::DrawPivotPoint(CGraphicOps& ops, VS_Vector& p, VS_RGBA colour, double, bool filled)
{
    VS_CanvasObjBuilder* b = visualBuilder(ops);
    if (!b)
        return;
    b->AddColor(colour);
    VS_Vector d;
    // The pixel size is measured at the world position of p, while the circle is built around p in
    // model space.
    VU_RendUtils::ScreenSizeToWorld(ops, CurrentModelMatrix(ops).TransformVector(p), 5, 5, d);
    const double r = d.Magnitude();
    const VS_Matrix& view = ops.GetViewMatrix();
    // The third row of the view matrix is the view's depth axis, which turns the circle towards
    // the viewer.
    const VS_Vector axis(view.Get(2, 0), view.Get(2, 1), view.Get(2, 2));
    VU_Circle circle;
    if (filled) {
        circle.BuildFilled(*b, p, axis, r, 4);
    } else {
        circle.BuildThick(*b, p, axis, r, 4, float(r / 3));
        circle.BuildFilled(*b, p, axis, r / 3, 4);
    }
}

void SP_RendUtils::GetEquivalentTransform(CGraphicOps& ops, const VS_Matrix& levelModel, const VS_Matrix& levelMatrix,
                                          const VS_Vector& offset, const VS_Vector& scaleCentre,
                                          const VS_Vector& rotationCentre, bool flipX, bool flipY,
                                          const VS_Matrix& worldTransform, VS_Vector& translation, double& rotation,
                                          double& skew, VS_Vector& scale)
{
    const VS_Matrix kept = ops.GetModelMatrix();
    // WorldToModel works against the context's current model matrix, so the level's is set for
    // this one call and the caller's put back straight after.
    ops.SetModelMatrix(levelModel);
    VS_Matrix w;
    ops.WorldToModel(worldTransform, w);
    ops.SetModelMatrix(kept);

    const VS_Matrix t = w * levelMatrix;
    double angle = 0.0, shear = 0.0;
    VS_Vector extracted;
    SP_Utils::ExtractComponents(t, flipX, flipY, angle, shear, extracted);

    // Only the outputs become differences. The local angle and shear stay absolute, because the
    // matrix composed below needs the full values.
    rotation = angleChange(angle, rotation);
    skew = angleChange(shear, skew);
    // A zero current scale has no ratio: it is left as it is.
    const VS_Vector current = scale;
    // A ratio, not a difference: an extracted 3 over a current 2 gives 1.5.
    scale.x = current.x != 0.0f ? extracted.x / current.x : 1.0f;
    scale.y = current.y != 0.0f ? extracted.y / current.y : 1.0f;
    scale.z = 1.0f;
    if (!std::isfinite(scale.x))
        scale.x = 1.0f;
    if (!std::isfinite(scale.y))
        scale.y = 1.0f;

    VS_Matrix c;
    SP_Utils::ComposeStandardMatrix(c, VS_Vector(0, 0, 0), angle, shear, extracted, scaleCentre, rotationCentre);
    // c holds the same rotation, skew and scale about the same centres but no translation. Its
    // last column is therefore the shift the centres cause, and what t has beyond that, less the
    // offset, is the translation.
    translation = VS_Vector(t[12] - c[12], t[13] - c[13], t[14] - c[14]) - offset;
}
