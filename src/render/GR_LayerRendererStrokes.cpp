// Stroke tessellation: thick lines as convex polygons (capsules with round
// joins, or mitred quads for plain ends) emitted as triangles, thin lines as
// polylines, and stroked paths on canvases that draw paths; the outlines and
// single paths the tools draw.

#include "render/GR_LayerRenderer.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "canvas/VS_StrokeJoin.h"
#include "canvas/VS_VectorizationCanvas.h"
#include "core/settings/PR_Preferences.h"
#include "document/colour/CM_Color.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/text/GR_TextLayer.h"

#include <algorithm>
#include <cmath>

namespace {

VS_CanvasObjBuilder* Builder(CGraphicOps& ops)
{
    VS_RendPart* part = VS_RendPart::Of(ops);
    return part ? part->GetVisualBuilder() : nullptr;
}

VS_Vector At(const GR_Point2d& p, float depth) { return VS_Vector(float(p.x), float(p.y), depth); }

GR_Vector2d Unit(const GR_Vector2d& v)
{
    const double len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 0.0 && std::isfinite(len) ? GR_Vector2d(v.x / len, v.y / len) : GR_Vector2d(0.0, 0.0);
}

GR_Vector2d LeftNormal(const GR_Vector2d& d) { return GR_Vector2d(-d.y, d.x); }

// Collects one convex polygon and emits it as a fan of independent triangles.
class Polygon {
public:
    Polygon(VS_CanvasObjBuilder* builder, float depth) : m_helper(builder, VS_TriangleListHelper::Fan), m_depth(depth)
    {
    }
    void Add(const GR_Point2d& p) { m_helper.AddVector(At(p, m_depth)); }

private:
    VS_TriangleListHelper m_helper;
    float m_depth;
};

bool UseStencilForPencils()
{
    return PR_Preferences::LoadUserPref(UT_String("Renderer"), UT_String("useStencilForPencils"), 1) == 1;
}

} // namespace

// ---- circles ----

const std::vector<GR_Vector2d>& GR_LayerRenderer::GetCircle(int k)
{
    static const std::vector<std::vector<GR_Vector2d>> table = [] {
        std::vector<std::vector<GR_Vector2d>> t(25);
        for (int j = 0; j < 25; ++j) {
            const int n = j + 3;
            for (int i = 0; i < n; ++i) {
                const double a = 2.0 * M_PI * i / n;
                t[size_t(j)].emplace_back(std::cos(a), std::sin(a));
            }
        }
        return t;
    }();
    return table[size_t(std::clamp(k, 0, 24))];
}

// ---- parameters and flattening ----

bool GR_LayerRenderer::GetStrokeRenderingParameter(CGraphicOps& ops, const GR_LineStyle& style, VS_RGBA& colour,
                                                   bool& hairline, float& halfWidth, bool& roundedEnds) const
{
    hairline = false;
    halfWidth = static_cast<float>(ops.DeviceToModel(1.0));
    bool visible = false;
    if (style.GetLineType() == GR_LineStyle::Hairline) {
        hairline = true;
        visible = true;
    } else if (style.GetLineType() == GR_LineStyle::ThickLine) {
        halfWidth = style.GetThickness();
        roundedEnds = style.GetLineFlag();
        visible = true;
    }
    colour = VS_RGBA(64, 128, 255, 255);
    if (ops.m_pickMode == CGraphicOps::PickToolPass) {
        colour = ops.ApplyColor(0ul);
        return visible;
    }
    if (!visible)
        return false;
    const CM_StylizedColor found = ops.GetColor(style.GetColorID());
    if (found.m_color && found.m_color->GetKindOfColor() != 0) {
        colour = ops.ApplyColor(0ul);
        colour.alpha = 255;
    } else if (auto* c = dynamic_cast<const CM_Color*>(found.m_color); c && c->GetColorType() != CM_Color::Solid) {
        const VS_RGBA at = c->GetColor(found.m_style, 0.0);
        const unsigned long packed = at.red | (unsigned long)(at.green) << 8 | (unsigned long)(at.blue) << 16;
        colour = ops.ApplyColor(packed);
        colour.alpha = at.alpha;
    } else {
        colour = ops.ApplyColor(style.GetColorID());
    }
    return true;
}

int GR_LayerRenderer::DiscretizeBezierPath(double scale, std::vector<GR_Point2d>& out, const GR_BezierPath2d& path)
{
    // The discretiser keeps its scale; a fresh one per scale costs nothing.
    GR_BezierPathDiscretizer discretizer(scale);
    return discretizer.Discretize(path, out);
}

GR_LayerRenderer::DiscretizedVectorStrokeInfo GR_LayerRenderer::GetDiscretizedStrokeInfo(GR_VectorStroke* stroke)
{
    if (!stroke)
        return {};
    const auto it = m_strokeMap.find(stroke);
    if (it != m_strokeMap.end())
        return it->second;
    DiscretizedVectorStrokeInfo info;
    info.first = static_cast<uint32_t>(m_points.size());
    info.count = static_cast<uint32_t>(std::max(0, DiscretizeBezierPath(m_scale, m_points, stroke->GetPath())));
    m_strokeMap.emplace(stroke, info);
    return info;
}

// ---- the build ----

void GR_LayerRenderer::DrawStrokeGroups(CGraphicOps& ops, VS_CanvasObjBuilder* builder, const GR_Layer* layer,
                                        unsigned& counter)
{
    std::vector<std::vector<GR_VectorStroke*>> groups;
    FillAndSortStrokeCol(groups, layer);

    if (builder->SupportHighLevelContour()) {
        for (const auto& group : groups) {
            if (group.empty())
                continue;
            VS_RGBA colour;
            bool hairline = false, rounded = true;
            float halfWidth = 0;
            const GR_LineStyle& style = group.front()->GetLineStyle();
            GetStrokeRenderingParameter(ops, style, colour, hairline, halfWidth, rounded);
            const unsigned char flags = style.GetLineType() == GR_LineStyle::ThinLine ? 2 : 3;
            float width;
            if (hairline) {
                width = 1.0f;
                halfWidth = 1.0f;
            } else {
                width = static_cast<float>(std::fabs(m_scale * halfWidth * 2.0));
            }
            std::vector<DiscretizedVectorStrokeInfo> pieces;
            GR_Box2d box;
            for (GR_VectorStroke* s : group) {
                const DiscretizedVectorStrokeInfo info = GetDiscretizedStrokeInfo(s);
                if (info.count == 0)
                    continue;
                pieces.push_back(info);
                for (uint32_t k = 0; k < info.count; ++k)
                    box.AddClosed(m_points[info.first + k]);
            }
            box.Enlarge(2.0 * halfWidth);
            ++counter;
            const VS_Vector lo = box.IsEmpty() ? VS_Vector(0, 0, 0) : At(box.GetMin(), 0);
            const VS_Vector hi = box.IsEmpty() ? VS_Vector(0, 0, 0) : At(box.GetMax(), 0);
            builder->BeginFlatObject(lo, hi, counter, flags);
            builder->AddColor(colour);
            builder->SetLineWidth(width);
            for (size_t i = 0; i < pieces.size(); ++i) {
                if (i == 0)
                    builder->BeginPath();
                else
                    builder->BeginSubPath();
                for (uint32_t k = 0; k < pieces[i].count; ++k)
                    builder->AddVertice(At(m_points[pieces[i].first + k], 0));
                builder->EndObject();
            }
            builder->SetStrokeColor(colour);
            builder->StrokePath();
            builder->EndFlatObject();
            builder->SetLineWidth(1.0f);
        }
        return;
    }

    const bool stencil = UseStencilForPencils();
    bool maskOpen = false;
    for (const auto& group : groups) {
        ++counter;
        for (GR_VectorStroke* s : group) {
            VS_RGBA colour;
            bool hairline = false, rounded = true;
            float halfWidth = 0;
            const GR_LineStyle& style = s->GetLineStyle();
            const bool visible = GetStrokeRenderingParameter(ops, style, colour, hairline, halfWidth, rounded);
            if (visible) {
                if (stencil && style.GetLineType() == GR_LineStyle::ThickLine && !maskOpen) {
                    // Overlapping parts of translucent pencil lines then
                    // cover each pixel once.
                    builder->BeginClippingMask(false, 1);
                    maskOpen = true;
                }
                DiscretizedVectorStrokeInfo info = GetDiscretizedStrokeInfo(s);
                DrawStroke(ops, info, colour, hairline, halfWidth, rounded, counter, 3);
            } else if (style.GetLineType() == GR_LineStyle::ThinLine) {
                DiscretizedVectorStrokeInfo info = GetDiscretizedStrokeInfo(s);
                DrawStroke(ops, info, colour, hairline, halfWidth, rounded, counter, 2);
            }
        }
    }
    if (maskOpen) {
        builder->EndClippingMask(1);
        const VS_Vector lo = m_strokeBox.IsEmpty() ? VS_Vector(0, 0, 0) : At(m_strokeBox.GetMin(), 0);
        const VS_Vector hi = m_strokeBox.IsEmpty() ? VS_Vector(0, 0, 0) : At(m_strokeBox.GetMax(), 0);
        builder->ClearClippingMask(lo, hi, 1);
    }
}

void GR_LayerRenderer::DrawStroke(CGraphicOps& ops, DiscretizedVectorStrokeInfo& info, VS_RGBA colour,
                                  bool hairline, float t, bool rounded, unsigned id, unsigned flags) const
{
    VS_CanvasObjBuilder* builder = Builder(ops);
    if (!builder || info.count == 0 || size_t(info.first) + info.count > m_points.size())
        return;
    float w;
    if (hairline) {
        t = 1.0f;
        w = 1.0f;
    } else {
        w = static_cast<float>(std::fabs(m_scale * t * 2.0));
    }
    const GR_Point2d* P = m_points.data() + info.first;
    const size_t n = info.count;

    GR_Box2d box;
    for (size_t i = 0; i < n; ++i)
        box.AddClosed(P[i]);
    box.Enlarge(2.0 * t);
    m_strokeBox.Add(box);
    builder->BeginFlatObject(At(box.GetMin(), 0), At(box.GetMax(), 0), id, static_cast<unsigned char>(flags));
    builder->AddColor(colour);

    if (w <= 1.2f) {
        builder->BeginPolyline();
        for (size_t i = 0; i < n; ++i)
            builder->AddVertice(At(P[i], 0));
        builder->EndObject();
    } else if (rounded) {
        const std::vector<GR_Vector2d>& C = GetCircle(static_cast<int>(w * 0.25f));
        builder->BeginTriangleList();
        if (n == 1) {
            DrawStrokeSegment(builder, C, P[0], P[0], t, 0, false);
        } else {
            DrawStrokeSegment(builder, C, P[0], P[1], t, 0, false);
            for (size_t i = 2; i + 1 < n; ++i)
                DrawInnerStrokeSegment(builder, C, P[i - 1], P[i], P[i + 1], t, 0);
            if (n > 2)
                DrawStrokeSegment(builder, C, P[n - 2], P[n - 1], t, 0, true);
        }
        builder->EndObject();
    } else {
        builder->BeginTriangleList();
        if (n == 1) {
            DrawPlainStrokeSegment(builder, P[0], P[0], P[0], P[0], t, true, true, 0);
        } else if (n == 2) {
            DrawPlainStrokeSegment(builder, P[0], P[0], P[1], P[1], t, true, true, 0);
        } else {
            const bool closed = P[n - 1] == P[0];
            for (size_t j = 0; j + 1 < n; ++j) {
                const GR_Point2d& before = j == 0 ? P[n - 2] : P[j - 1];
                const GR_Point2d& after = j + 2 < n ? P[j + 2] : P[1];
                const bool openStart = j == 0 && !closed;
                const bool openEnd = j + 2 == n && !closed;
                DrawPlainStrokeSegment(builder, before, P[j], P[j + 1], after, t, openStart, openEnd, 0);
            }
        }
        builder->EndObject();
    }
    builder->EndFlatObject();
}

// ---- segment shapes ----

void GR_LayerRenderer::DrawStrokeSegment(VS_CanvasObjBuilder* builder, const std::vector<GR_Vector2d>& C,
                                         const GR_Point2d& a, const GR_Point2d& b, float halfWidth, float depth,
                                         bool noStartCap) const
{
    const double t = halfWidth;
    Polygon poly(builder, depth);
    if (a == b) {
        for (const GR_Vector2d& c : C)
            poly.Add(b + c * t);
        return;
    }
    const GR_Vector2d d = Unit(b - a);
    const GR_Vector2d n = LeftNormal(d);
    const size_t count = C.size();
    std::vector<bool> forward(count);
    for (size_t i = 0; i < count; ++i)
        forward[i] = GR_Vector2d::VectorInBetweenAngle(-n, C[i], n);

    // Arcs around b (forward half) and a (backward half), each followed by its
    // two side points, starting with the half of C's first vector.
    auto place = [&](bool fwd, const GR_Vector2d& c) {
        if (fwd)
            poly.Add(b + c * t);
        else if (!noStartCap)
            poly.Add(a + c * t);
    };
    auto sides = [&](bool fwd) {
        if (fwd) {
            poly.Add(b + n * t);
            poly.Add(a + n * t);
        } else {
            poly.Add(a - n * t);
            poly.Add(b - n * t);
        }
    };
    const bool first = count > 0 ? bool(forward[0]) : true;
    size_t i = 0;
    while (i < count && forward[i] == first)
        place(first, C[i++]);
    sides(first);
    while (i < count && forward[i] != first)
        place(!first, C[i++]);
    sides(!first);
    while (i < count)
        place(forward[i], C[i]), ++i;
}

void GR_LayerRenderer::DrawInnerStrokeSegment(VS_CanvasObjBuilder* builder, const std::vector<GR_Vector2d>& C,
                                              const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c,
                                              float halfWidth, float depth) const
{
    if (a == b) {
        DrawStrokeSegment(builder, C, a, b, halfWidth, depth, false);
        return;
    }
    const double t = halfWidth;
    const double X = (a.x - b.x) * (c.y - b.y) - (a.y - b.y) * (c.x - b.x);
    const GR_Vector2d n = LeftNormal(Unit(b - a));
    if (X == 0.0) {
        if ((a.x - b.x) * (c.x - b.x) + (a.y - b.y) * (c.y - b.y) < 0.0) {
            DrawStrokeSegment(builder, C, a, b, halfWidth, depth, true);
        } else {
            Polygon poly(builder, depth);
            poly.Add(b - n * t);
            poly.Add(a - n * t);
            poly.Add(a + n * t);
            poly.Add(b + n * t);
        }
        return;
    }
    const GR_Vector2d n2 = LeftNormal(Unit(c - b));
    const double step = C.size() > 1 ? 2.0 * M_PI / double(C.size()) : 0.0;
    Polygon poly(builder, depth);
    // The round join on the outer side, in steps of the circle's angle.
    auto arc = [&](const GR_Vector2d& from, const GR_Vector2d& to) {
        for (size_t k = 1; k <= C.size() && step > 0.0; ++k) {
            const GR_Vector2d v = from.GetRotatedVector(step * double(k));
            if (!GR_Vector2d::VectorInBetweenAngle(from, v, to))
                break;
            poly.Add(b + v * t);
        }
    };
    if (X < 0.0) {
        poly.Add(b - n2 * t);
        poly.Add(b + n * t);
        poly.Add(a + n * t);
        poly.Add(a - n * t);
        poly.Add(b - n * t);
        arc(-n, -n2);
    } else {
        poly.Add(b + n * t);
        poly.Add(a + n * t);
        poly.Add(a - n * t);
        poly.Add(b - n * t);
        poly.Add(b + n2 * t);
        arc(n2, n);
    }
}

GR_Point2d GR_LayerRenderer::GetMitreCorner(const GR_Point2d& p, const GR_Vector2d& dir,
                                            const GR_Vector2d& neighbourDir, double t, double side, bool& bevelled)
{
    bevelled = false;
    const GR_Vector2d n = LeftNormal(dir) * (side * t);
    const GR_Point2d butt = p + n;
    const double denominator = GR_Cross(dir, neighbourDir);
    // Parallel offset lines (straight on, reversing, a zero-length piece)
    // meet nowhere: the butt corner closes the quad.
    if (std::fabs(denominator) < 1e-12)
        return butt;
    const GR_Vector2d m = LeftNormal(neighbourDir) * (side * t);
    // p + n + λ·dir = p + m + μ·neighbourDir, solved for λ.
    const double lambda = GR_Cross(m - n, neighbourDir) / denominator;
    const GR_Point2d corner = butt + dir * lambda;
    const GR_Vector2d reach = corner - p;
    if (!std::isfinite(corner.x) || !std::isfinite(corner.y) ||
        reach.x * reach.x + reach.y * reach.y > kVS_MitreLimit * kVS_MitreLimit * t * t) {
        bevelled = true;
        return butt;
    }
    return corner;
}

void GR_LayerRenderer::DrawPlainStrokeSegment(VS_CanvasObjBuilder* builder, const GR_Point2d& before,
                                              const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& after,
                                              float halfWidth, bool openStart, bool openEnd, float depth) const
{
    const double t = halfWidth;
    const GR_Vector2d d = Unit(b - a);
    const GR_Vector2d n = LeftNormal(d);
    const GR_Vector2d dBefore = Unit(a - before);
    const GR_Vector2d dAfter = Unit(after - b);

    GR_Point2d startLeft = a + n * t, startRight = a - n * t;
    GR_Point2d endLeft = b + n * t, endRight = b - n * t;
    bool bevelLeft = false, bevelRight = false, unused = false;
    if (!openStart) {
        startLeft = GetMitreCorner(a, d, dBefore, t, 1.0, bevelLeft);
        startRight = GetMitreCorner(a, d, dBefore, t, -1.0, bevelRight);
    }
    if (!openEnd) {
        endLeft = GetMitreCorner(b, d, dAfter, t, 1.0, unused);
        endRight = GetMitreCorner(b, d, dAfter, t, -1.0, unused);
    }
    // A bevel closes the outer gap between the two butt corners at the start;
    // the outer side is the one the line turns away from.
    const double turn = GR_Cross(dBefore, d);
    const GR_Vector2d nBefore = LeftNormal(dBefore);

    // The bevel point lies behind the start's butt line, between the two
    // start corners in the walk round the quad.
    Polygon poly(builder, depth);
    poly.Add(endRight);
    poly.Add(startRight);
    if (bevelRight && turn > 0.0)
        poly.Add(a - nBefore * t);
    else if (bevelLeft && turn < 0.0)
        poly.Add(a + nBefore * t);
    poly.Add(startLeft);
    poly.Add(endLeft);
}

// ---- single paths and outlines ----

void GR_LayerRenderer::DrawBezierPath(CGraphicOps& ops, const GR_BezierPath2d& path, VS_RGBA colour, bool hairline,
                                      float halfWidth, float scaleFactor)
{
    m_points.clear();
    m_strokeMap.clear();
    m_scale = GetDiscretizationScale(ops);
    DiscretizedVectorStrokeInfo info;
    info.count = static_cast<uint32_t>(std::max(0, DiscretizeBezierPath(m_scale * scaleFactor, m_points, path)));
    DrawStroke(ops, info, colour, hairline, halfWidth, true, 0, 1);
}

void GR_LayerRenderer::DrawBezierPath(CGraphicOps& ops, const GR_BezierPath2d& path, const GR_LineStyle& style,
                                      float scaleFactor)
{
    VS_RGBA colour;
    bool hairline = false, rounded = true;
    float halfWidth = 0;
    GetStrokeRenderingParameter(ops, style, colour, hairline, halfWidth, rounded);
    colour.alpha = 255;
    m_points.clear();
    m_strokeMap.clear();
    m_scale = GetDiscretizationScale(ops);
    DiscretizedVectorStrokeInfo info;
    info.count = static_cast<uint32_t>(std::max(0, DiscretizeBezierPath(m_scale * scaleFactor, m_points, path)));
    DrawStroke(ops, info, colour, hairline, halfWidth, rounded, 0, 1);
}

void GR_LayerRenderer::DrawVectorStrokeCenterLine(CGraphicOps& ops, const GR_VectorStroke* stroke, VS_RGBA colour,
                                                  float lineWidth)
{
    VS_CanvasObjBuilder* builder = Builder(ops);
    if (!builder || !stroke)
        return;
    builder->SetLineWidth(lineWidth);
    builder->AddColor(colour);
    m_scale = GetDiscretizationScale(ops);
    m_points.clear();
    m_strokeMap.clear();
    DiscretizeBezierPath(m_scale, m_points, stroke->GetPath());
    builder->BeginPolyline();
    for (const GR_Point2d& p : m_points)
        builder->AddVertice(At(p, 0));
    builder->EndObject();
}

void GR_LayerRenderer::DrawSingleContourOutline(CGraphicOps& ops, const GR_Contour* contour, VS_RGBA colour)
{
    VS_CanvasObjBuilder* builder = Builder(ops);
    if (!builder || !contour)
        return;
    builder->SetLineWidth(1.0f);
    unsigned long packed = colour.red | (unsigned long)(colour.green) << 8 | (unsigned long)(colour.blue) << 16;
    builder->AddColor(ops.ApplyColor(packed));
    m_scale = GetDiscretizationScale(ops);
    for (const GR_StrokeAccess& a : contour->GetWalk()) {
        std::vector<GR_Point2d> points;
        DiscretizeBezierPath(m_scale, points, a.GetStroke()->GetPath());
        builder->BeginPolyline();
        for (const GR_Point2d& p : points)
            builder->AddVertice(At(p, 0));
        builder->EndObject();
    }
}

void GR_LayerRenderer::DrawContourOutline(CGraphicOps& ops, const GR_Contour* contour, VS_RGBA colour)
{
    if (!contour)
        return;
    DrawSingleContourOutline(ops, contour, colour);
    for (const GR_Component* child : contour->GetChildren())
        if (child && child->GetOutline())
            DrawSingleContourOutline(ops, child->GetOutline(), colour);
}

void GR_LayerRenderer::DrawTextLayerOutline(CGraphicOps& ops, GR_TextLayer* textLayer, VS_RGBA colour)
{
    VS_CanvasObjBuilder* builder = Builder(ops);
    if (!builder || !textLayer)
        return;
    const VS_Matrix saved = ops.GetModelMatrix();
    ops.TransformModel(textLayer->getTransform());
    // The glyph drawing: every contour of every glyph layer with its holes.
    if (GR_VectorDrawingObj* glyphs = textLayer->getDrawing(&ops)) {
        for (GR_LayerNode* node = glyphs->GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
            const GR_Layer* layer = node->GetLayer();
            if (!layer)
                continue;
            for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
                if (!(*it)->IsOutlineContour())
                    DrawSingleContourOutline(ops, *it, colour);
        }
    }
    ops.SetModelMatrix(saved);
    GR_Point2d corners[4];
    textLayer->getTransfoBox(corners);
    builder->SetLineWidth(1.0f);
    builder->AddColor(colour);
    builder->BeginPolyline();
    for (int i = 0; i <= 4; ++i)
        builder->AddVertice(At(corners[i % 4], 0));
    builder->EndObject();
}
