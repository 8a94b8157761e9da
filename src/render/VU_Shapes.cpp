/*
 * Turns circles, rings, discs and boxes into vertex lists, and draws lines, markers and
 * pixel-sized handles on a canvas. The circle builders pass cosine and sine pairs to PointAt,
 * which alone knows how the axis orients the plane; the full ring and the discs take those pairs
 * from a quarter-turn table unfolded by rim. Fixed-size handles go through inDevice, which swaps
 * the canvas's model matrix so that DrawRectangle and DrawCircle can be given plain device pixels.
 * Those two also replace their colours during the pick pass.
 */
#include "render/VU_Shapes.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/graphics/CGraphicOps.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Parallel arrays: c[i] and s[i] belong to the same angle. Rim relies on equal, non-zero lengths,
// which quarter guarantees.
struct Table {
    std::vector<double> c, s;
};

// 2^n quarter-turn entries: cos and sin of i·π/(2·2^n).
Table quarter(int n)
{
    // A negative n counts as 0, leaving one entry and so a four-sided circle. With n = 2 there are
    // 4 entries, at 0, 22.5, 45 and 67.5 degrees; 90 degrees is left out because it is entry 0 of
    // the next quarter.
    const int count = 1 << (n < 0 ? 0 : n);
    Table t;
    t.c.resize(count);
    t.s.resize(count);
    for (int i = 0; i < count; ++i) {
        const double a = i * (kTwoPi / 4.0) / count;
        t.c[i] = std::cos(a);
        t.s[i] = std::sin(a);
    }
    return t;
}

// Rim point k of 4·2^n, running quarter by quarter from angle 0.
void rim(const Table& t, int k, double& c, double& s)
{
    const int count = static_cast<int>(t.c.size());
    // The modulo makes k = 4·count land on angle 0 again; k must not be negative, as it also
    // yields the table index.
    const int q = (k / count) % 4;
    const int i = k % count;
    const double ci = t.c[i], si = t.s[i];
    // Each quarter turn maps (c, s) to (-s, c). With 4 entries, k = 5 gives quarter 1 and entry 1:
    // 90 + 22.5 degrees, so the cosine is -sin 22.5 and the sine is cos 22.5.
    switch (q) {
    case 0: c = ci; s = si; break;
    case 1: c = -si; s = ci; break;
    case 2: c = -ci; s = -si; break;
    default: c = si; s = -ci; break;
    }
}

// In the pick pass the requested colour is dropped for what ApplyColor gives, so a handle is drawn
// in its pick colour; otherwise the colour passes through unchanged.
VS_RGBA pickable(CGraphicOps& ops, const VS_RGBA& colour)
{
    return ops.m_pickMode == CGraphicOps::PickToolPass ? ops.ApplyColor(CM_ColorId_t(0)) : colour;
}

VS_Vector toDevice(CGraphicOps& ops, const VS_Vector& w)
{
    VS_Vector d;
    ops.WorldToDevice(w, d);
    return d;
}

VS_Vector toWorld(CGraphicOps& ops, const VS_Vector& d)
{
    VS_Vector w;
    ops.DeviceToWorld(d, w);
    return w;
}

// Runs draw with the visual canvas's model matrix mapping device pixels
// (turned by angle degrees about d) to the world; puts the model back after.
template <class F>
void inDevice(CGraphicOps& ops, const VS_Vector& p, double angle, bool rotate, F draw)
{
    VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops);
    if (!canvas)
        return;
    VS_Matrix m;
    // This copy serves twice: it takes p from model space to world space, and it is what gets
    // restored at the end.
    canvas->GetModelMatrix(m);
    const VS_Vector d = toDevice(ops, m.TransformVector(p));
    VS_Matrix model = VS_Matrix::CreateIdentity();
    if (rotate) {
        // Row vectors apply the leftmost matrix first: d moves to the origin, the turn happens
        // there, and d moves back. Without the two translations the handle would swing around the
        // device origin.
        model = VS_Matrix::CreateTranslate(-d);
        model.RotateZ(static_cast<float>(angle * 3.14159265358979323846 / 180.0));
        model.Translate(d);
    }
    // The inverse comes last, after the turn, so the rotation acts on pixels and keeps the
    // handle's shape whatever the view's scale.
    model = model * ops.GetInvMatrix();
    canvas->SetModelMatrix(model);
    draw(canvas, d);
    canvas->SetModelMatrix(m);
}

} // namespace

// Axis (1, 0, 0) gives a circle in the y-z plane and (0, 1, 0) one in the z-x plane. The axis is
// not normalised, so its length scales the result: (0, 0, 2) doubles the radius.
VS_Vector VU_Circle::PointAt(const VS_Vector& c, const VS_Vector& a, double r, double cs, double sn)
{
    return VS_Vector(static_cast<float>(c.x + r * (a.z * cs + a.y * sn)),
                     static_cast<float>(c.y + r * (a.x * cs + a.z * sn)),
                     static_cast<float>(c.z + r * (a.y * cs + a.x * sn)));
}

void VU_Circle::Build(VS_CanvasObjBuilder& b, const VS_Vector& centre, const VS_Vector& axis, double radius,
                      int level) const
{
    // Filled once: the shared table every level samples.
    static float fCosArray[1024];
    static float fSinArray[1024];
    static bool first = true;
    if (first) {
        for (int i = 0; i < 1024; ++i) {
            fCosArray[i] = static_cast<float>(std::cos(i * kTwoPi / 1024));
            fSinArray[i] = static_cast<float>(std::sin(i * kTwoPi / 1024));
        }
        first = false;
    }
    // Level 5 gives shift 3 and step 8, hence 128 segments. The step is a power of two no larger
    // than 64, so it divides 1024 and the samples stay evenly spaced.
    const int shift = level > 8 ? 0 : level < 2 ? 6 : 8 - level;
    const int step = 1 << shift;
    b.BeginPolyline();
    for (int i = 0; i < 1024; i += step)
        b.AddVertice(PointAt(centre, axis, radius, fCosArray[i], fSinArray[i]));
    // The loop stops one step short of the full turn; repeating sample 0 closes the line with
    // exactly the same point, so level 2 emits 17 vertices.
    b.AddVertice(PointAt(centre, axis, radius, fCosArray[0], fSinArray[0]));
    b.EndObject();
}

// Each segment is a quad between the inner and outer rims, split along the diagonal from i0 to o1.
void VU_Circle::BuildThick(VS_CanvasObjBuilder& b, const VS_Vector& centre, const VS_Vector& axis, double radius,
                           int n, float width) const
{
    const Table t = quarter(n);
    const int segments = 4 * static_cast<int>(t.c.size());
    const double inner = radius - width / 2.0, outer = radius + width / 2.0;
    b.BeginTriangleList();
    for (int k = 0; k < segments; ++k) {
        double c0, s0, c1, s1;
        rim(t, k, c0, s0);
        // The wrap makes the last quad end on rim point 0, so the ring closes without a seam.
        rim(t, (k + 1) % segments, c1, s1);
        const VS_Vector i0 = PointAt(centre, axis, inner, c0, s0), o0 = PointAt(centre, axis, outer, c0, s0);
        const VS_Vector i1 = PointAt(centre, axis, inner, c1, s1), o1 = PointAt(centre, axis, outer, c1, s1);
        b.AddVertice(i0); b.AddVertice(o0); b.AddVertice(o1);
        b.AddVertice(i0); b.AddVertice(o1); b.AddVertice(i1);
    }
    b.EndObject();
}

void VU_Circle::BuildThickArc(VS_CanvasObjBuilder& b, const VS_Vector& centre, const VS_Vector& axis, double radius,
                              int n, float start, float end, float width) const
{
    const int segments = 4 * (1 << (n < 0 ? 0 : n));
    // Products in single precision, the division in double, as the indices
    // must match the full ring's.
    const int first = static_cast<int>(static_cast<double>(start * static_cast<float>(segments)) / kTwoPi);
    // The loop below excludes this index. With n = 2 there are 16 segments; start 0 and end π give
    // first 0 and last 7, so segments 0 to 6 are drawn. A range too short to leave an index emits
    // no triangles.
    const int last = static_cast<int>(static_cast<double>(end * static_cast<float>(segments)) / kTwoPi) - 1;
    const double inner = radius - width / 2.0, outer = radius + width / 2.0;
    b.BeginTriangleList();
    for (int i = first; i < last; ++i) {
        // The minus sign makes the arc run clockwise for axis (0, 0, 1), opposite to the direction
        // of the full ring.
        const double a0 = -kTwoPi * i / segments, a1 = -kTwoPi * (i + 1) / segments;
        const VS_Vector i0 = PointAt(centre, axis, inner, std::cos(a0), std::sin(a0));
        const VS_Vector o0 = PointAt(centre, axis, outer, std::cos(a0), std::sin(a0));
        const VS_Vector i1 = PointAt(centre, axis, inner, std::cos(a1), std::sin(a1));
        const VS_Vector o1 = PointAt(centre, axis, outer, std::cos(a1), std::sin(a1));
        b.AddVertice(i0); b.AddVertice(o0); b.AddVertice(o1);
        b.AddVertice(i0); b.AddVertice(o1); b.AddVertice(i1);
    }
    b.EndObject();
}

void VU_Circle::BuildFilled(VS_CanvasObjBuilder& b, const VS_Vector& centre, const VS_Vector& axis, double radius,
                            int n) const
{
    const Table t = quarter(n);
    const int segments = 4 * static_cast<int>(t.c.size());
    b.BeginTriangleList();
    // Counting from 1 lets each triangle join the previous rim point to the current one; at k =
    // segments the modulo returns to point 0 and closes the disc.
    for (int k = 1; k <= segments; ++k) {
        double c0, s0, c1, s1;
        rim(t, k - 1, c0, s0);
        rim(t, k % segments, c1, s1);
        b.AddVertice(PointAt(centre, axis, radius, c0, s0));
        b.AddVertice(PointAt(centre, axis, radius, c1, s1));
        b.AddVertice(centre);
    }
    b.EndObject();
}

void VU_Circle::BuildFilledOutline(VS_CanvasObjBuilder& b, const VS_Vector& centre, const VS_Vector& axis,
                                   double radius, int n, const VS_RGBA& fill, const VS_RGBA& outline) const
{
    const Table t = quarter(n);
    const int segments = 4 * static_cast<int>(t.c.size());
    // The rim is kept because it is emitted twice, so fill and outline share identical points. It
    // holds at least 4 points, so front() is valid.
    std::vector<VS_Vector> pts;
    for (int k = 0; k < segments; ++k) {
        double c, s;
        rim(t, k, c, s);
        pts.push_back(PointAt(centre, axis, radius, c, s));
    }
    b.AddColor(fill);
    b.BeginTriangleDuv();
    b.AddVertice(centre);
    for (const VS_Vector& p : pts)
        b.AddVertice(p);
    // The fan needs the first rim point again, or the last wedge would be left open.
    b.AddVertice(pts.front());
    b.EndObject();
    // The colour changes between the two objects, and the outline follows the fill so that it is
    // drawn over it.
    b.AddColor(outline);
    b.BeginPolyline();
    for (const VS_Vector& p : pts)
        b.AddVertice(p);
    b.AddVertice(pts.front());
    b.EndObject();
}

void VU_Rectangle::BuildFilledBoxZ(VS_CanvasObjBuilder& b, const VS_Vector& c, double width, double height) const
{
    const float w = static_cast<float>(width / 2), h = static_cast<float>(height / 2);
    // The corners go in zigzag order, as a strip builds each triangle from the last three
    // vertices; perimeter order would leave part of the box uncovered.
    b.BeginTriangleStrip();
    b.AddVertice(VS_Vector(c.x - w, c.y - h, c.z));
    b.AddVertice(VS_Vector(c.x + w, c.y - h, c.z));
    b.AddVertice(VS_Vector(c.x - w, c.y + h, c.z));
    b.AddVertice(VS_Vector(c.x + w, c.y + h, c.z));
    b.EndObject();
}

void VU_Rectangle::BuildThickZ(VS_CanvasObjBuilder& b, const VS_Vector& c, double width, double height,
                               double thickness) const
{
    const double t = thickness / 2;
    // Past this limit an inner half-size would turn negative and the band would cross itself. A 10
    // by 6 box with thickness 8 has t = 4 > 3 and becomes a filled 18 by 14 box.
    if (t > width / 2 || t > height / 2) {
        BuildFilledBoxZ(b, c, width + thickness, height + thickness);
        return;
    }
    // A 10 by 6 box with thickness 2 has inner half-sizes 4 and 2, outer ones 6 and 4.
    const float iw = static_cast<float>(width / 2 - t), ih = static_cast<float>(height / 2 - t);
    const float ow = static_cast<float>(width / 2 + t), oh = static_cast<float>(height / 2 + t);
    // Signs of the corners in perimeter order; the fifth repeats the first, so the strip of inner
    // and outer pairs closes after four sides.
    const float sx[5] = {-1, 1, 1, -1, -1}, sy[5] = {-1, -1, 1, 1, -1};
    b.BeginTriangleStrip();
    for (int i = 0; i < 5; ++i) {
        b.AddVertice(VS_Vector(c.x + sx[i] * iw, c.y + sy[i] * ih, c.z));
        b.AddVertice(VS_Vector(c.x + sx[i] * ow, c.y + sy[i] * oh, c.z));
    }
    b.EndObject();
}

double VU_RendUtils::ScreenSizeToWorld(CGraphicOps& ops, double pixels)
{
    // The step is diagonal, so each component is the length over √2: 10 pixels give k = 7, a step
    // about 9.9 pixels long. Below √2 pixels k is 0.
    const int k = static_cast<int>(pixels / std::sqrt(2.0));
    VS_Vector out;
    ScreenSizeToWorld(ops, VS_Vector(0, 0, 0), k, k, out);
    return static_cast<double>(out.Magnitude());
}

// Finds the box around p that reaches the given number of pixels each way along the local x and y
// axes as seen on screen. The two matrices must be inverses of each other, since the corners
// return through fromWorld.
void VU_RendUtils::SetBBoxFromPoint(const VS_Matrix& toWorld_, const VS_Matrix& fromWorld, CGraphicOps& ops,
                                    const VS_Vector& p, CDRect& out, double pixels)
{
    const VS_Vector d0 = toDevice(ops, toWorld_.TransformVector(p));
    const VS_Vector dx = toDevice(ops, toWorld_.TransformVector(p + VS_Vector(1, 0, 0)));
    const VS_Vector dy = toDevice(ops, toWorld_.TransformVector(p + VS_Vector(0, 1, 0)));
    auto unit = [pixels](VS_Vector v) {
        // Only the length on screen counts, so depth is dropped. An axis seen end-on then has
        // length 0 and yields a zero vector instead of a division by zero.
        v.z = 0;
        const float len = v.Magnitude();
        return len > 0 ? v * static_cast<float>(pixels / len) : VS_Vector(0, 0, 0);
    };
    const VS_Vector ux = unit(dx - d0), uy = unit(dy - d0);
    const VS_Vector a = fromWorld.TransformVector(toWorld(ops, d0 + ux + uy));
    const VS_Vector b = fromWorld.TransformVector(toWorld(ops, d0 - ux - uy));
    // Corner a lies towards +x and +y and b towards -x and -y, so top takes the larger y when the
    // mapping is plain scaling and translation.
    out.left = b.x;
    out.top = a.y;
    out.right = a.x;
    out.bottom = b.y;
}

void VU_RendUtils::DrawLine(CGraphicOps& ops, VS_Canvas* canvas, const VS_Vector& a, const VS_Vector& b,
                            unsigned long colour)
{
    if (!canvas)
        return;
    canvas->AddColor(ops.ApplyColor(colour));
    canvas->BeginPolyline();
    canvas->AddVertice(a);
    canvas->AddVertice(b);
    canvas->EndObject();
}

void VU_RendUtils::DrawOriginMarkers(CGraphicOps& ops, unsigned long colour)
{
    // With no render part of this type, or no visual builder, nothing is drawn.
    auto* part = dynamic_cast<VS_RendPart*>(ops.RendPart());
    VS_CanvasObjBuilder* b = part ? part->GetVisualBuilder() : nullptr;
    if (!b)
        return;
    b->AddColor(ops.ApplyColor(colour));
    // The ends are laid out in device pixels and mapped back to world, so both lines span the
    // window and stay parallel to its edges under any pan, zoom or rotation.
    const VS_Vector o = toDevice(ops, VS_Vector(0, 0, 0));
    const UT_Rect& w = ops.GetWindowCoord();
    b->BeginPolyline();
    b->AddVertice(toWorld(ops, VS_Vector(static_cast<float>(w.Left()), o.y, 0)));
    b->AddVertice(toWorld(ops, VS_Vector(static_cast<float>(w.Right()), o.y, 0)));
    b->EndObject();
    b->BeginPolyline();
    b->AddVertice(toWorld(ops, VS_Vector(o.x, static_cast<float>(w.Top()), 0)));
    b->AddVertice(toWorld(ops, VS_Vector(o.x, static_cast<float>(w.Bottom()), 0)));
    b->EndObject();
}

void VU_RendUtils::DrawRectangle(CGraphicOps& ops, VS_Canvas* canvas, const CDRect& r, bool fill,
                                 const VS_RGBA& fillColour, bool border, const VS_RGBA& borderColour, int lineWidth)
{
    if (!canvas)
        return;
    const float l = static_cast<float>(r.left), t = static_cast<float>(r.top);
    const float rt = static_cast<float>(r.right), bt = static_cast<float>(r.bottom);
    // Perimeter order serves both uses: a fan for the fill and, with the first corner repeated, a
    // closed border.
    const VS_Vector corners[4] = {{l, t, 0}, {rt, t, 0}, {rt, bt, 0}, {l, bt, 0}};
    if (fill) {
        canvas->AddColor(pickable(ops, fillColour));
        canvas->SetLineWidth(static_cast<float>(lineWidth));
        canvas->BeginTriangleDuv();
        for (const VS_Vector& v : corners)
            canvas->AddVertice(v);
        canvas->EndObject();
    }
    if (border) {
        canvas->AddColor(pickable(ops, borderColour));
        canvas->BeginPolyline();
        for (const VS_Vector& v : corners)
            canvas->AddVertice(v);
        canvas->AddVertice(corners[0]);
        canvas->EndObject();
    }
}

void VU_RendUtils::DrawCircle(CGraphicOps& ops, VS_Canvas* canvas, const CDRect& r, bool fill,
                              const VS_RGBA& fillColour, bool border, const VS_RGBA& borderColour, float z, int count)
{
    if (!canvas || (!fill && !border))
        return;
    const VS_RGBA fc = pickable(ops, fillColour), bc = pickable(ops, borderColour);
    // A canvas with path support draws a true ellipse from the two corners, so count matters only
    // in the polygon version below.
    if (canvas->SupportHighLevelContour()) {
        canvas->SetLineWidth(1);
        canvas->AddEllipse(VS_Vector(static_cast<float>(r.left), static_cast<float>(r.top), z),
                           VS_Vector(static_cast<float>(r.right), static_cast<float>(r.bottom), z));
        if (fill && border) {
            canvas->SetFillColor(fc);
            canvas->SetStrokeColor(bc);
            canvas->FillAndStrokePath();
        } else if (fill) {
            canvas->SetFillColor(fc);
            canvas->FillPath();
        } else {
            canvas->SetStrokeColor(bc);
            canvas->StrokePath();
        }
        return;
    }
    // Fewer than three points enclose no area, so neither fill nor border is drawn.
    if (count < 3)
        return;
    const double cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Separate half extents turn a non-square rectangle into an ellipse.
    const double hw = r.Width() / 2, hh = r.Height() / 2;
    std::vector<VS_Vector> p;
    for (int i = 0; i < count; ++i) {
        const double phi = i * 6.283184 / count;
        p.emplace_back(static_cast<float>(cx + hw * std::cos(phi)), static_cast<float>(cy + hh * std::sin(phi)), z);
    }
    if (fill) {
        canvas->AddColor(fc);
        canvas->BeginTriangleList();
        // Triangles all share p[0], which suffices for a convex outline: 8 points give 6
        // triangles.
        for (int j = 1; j + 1 < count; ++j) {
            canvas->AddVertice(p[0]);
            canvas->AddVertice(p[j]);
            canvas->AddVertice(p[j + 1]);
        }
        canvas->EndObject();
    }
    if (border) {
        canvas->AddColor(bc);
        canvas->BeginPolyline();
        for (const VS_Vector& v : p)
            canvas->AddVertice(v);
        canvas->AddVertice(p[0]);
        canvas->EndObject();
    }
}

void VU_RendUtils::DrawFixedSizeFilledSquare(CGraphicOps& ops, const VS_Vector& p, double angle,
                                             const VS_RGBA& borderColour, const VS_RGBA& fillColour, double size)
{
    DrawFixedSizeFilledDrawRectangle(ops, p, angle, borderColour, fillColour, size, size);
}

void VU_RendUtils::DrawFixedSizeFilledDrawRectangle(CGraphicOps& ops, const VS_Vector& p, double angle,
                                                    const VS_RGBA& borderColour, const VS_RGBA& fillColour,
                                                    double width, double height)
{
    inDevice(ops, p, angle, true, [&](VS_Canvas* canvas, const VS_Vector& d) {
        // The rectangle stays axis-aligned around d in pixels; the model matrix set by inDevice
        // supplies the turn.
        const CDRect r(d.x - width / 2, d.y - height / 2, d.x + width / 2, d.y + height / 2);
        DrawRectangle(ops, canvas, r, true, fillColour, true, borderColour, 1);
    });
}

void VU_RendUtils::DrawFixedSizeFilledCircle(CGraphicOps& ops, const VS_Vector& p, const VS_RGBA& borderColour,
                                             const VS_RGBA& fillColour, double diameter)
{
    // A circle looks the same at any angle, so the turn is skipped. Without path support its 8
    // points make an octagon.
    inDevice(ops, p, 0.0, false, [&](VS_Canvas* canvas, const VS_Vector& d) {
        const CDRect r(d.x - diameter / 2, d.y - diameter / 2, d.x + diameter / 2, d.y + diameter / 2);
        DrawCircle(ops, canvas, r, true, fillColour, true, borderColour, 0.0f, 8);
    });
}
