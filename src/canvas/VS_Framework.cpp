/*
 * Keeps the registry of back-end makers, makes one framework current, and paints gradient fills
 * for it. The gradient shader asks the installed resolver for a colour's type and stops, then
 * emits either one strip along x or a disc and rings around the origin. Bounds are in the
 * gradient's own space, and areas beyond the last stop are filled with its colour. Registration
 * has to come before the matching Create call, which otherwise answers false.
 */
#include "canvas/VS_Framework.h"

#include "bitmap/BM_ReducedBitmap.h"
#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"

#include <cmath>
#include <map>

VS_Framework* VS_Framework::m_pInst = nullptr;

namespace {
// A function-local map is built on first use, so a back end can register during static
// initialisation whichever source file is initialised first.
std::map<int, VS_Framework::Maker>& Makers()
{
    static std::map<int, VS_Framework::Maker> makers;
    return makers;
}

// The current framework is replaced only after a maker has returned one; on each failure m_pInst
// keeps its value.
bool MakeCurrent(VS_Framework::Kind kind)
{
    auto it = Makers().find(kind);
    if (it == Makers().end() || !it->second)
        return false;
    VS_Framework* framework = it->second();
    if (!framework)
        return false;
    VS_Framework::m_pInst = framework;
    return true;
}
} // namespace

namespace {
// Reduced copies of bitmaps are tiled to what the current back end takes.
struct TileSizeSource {
    TileSizeSource()
    {
        // The lambda reads m_pInst at each call, not now, so it follows a later change of
        // framework and gives 0 while there is none.
        BM_ReducedBitmap::SetMaximumTileSizeSource(
            [] { return VS_Framework::m_pInst ? VS_Framework::m_pInst->MaximumTileSize() : 0u; });
    }
} g_tileSizeSource;
} // namespace

void VS_Framework::RegisterFrameworkMaker(Kind kind, Maker maker)
{
    // A second maker for the same kind replaces the first.
    Makers()[kind] = std::move(maker);
}

bool VS_Framework::CreateOpenGLFramework()
{
    return MakeCurrent(OpenGL);
}

bool VS_Framework::CreateCoreGraphicsFramework()
{
    return MakeCurrent(CoreGraphics);
}

VS_Shader* VS_Framework::CreateGradientShader(CM_Color* colour)
{
    return new VS_GradientShader(colour);
}

// ---------------------------------------------------------------- gradients

namespace {
// Cosines and sines of the first quarter circle only, in steps of pi / 128; CirclePoint mirrors
// them into the other three quarters.
struct RingTables {
    float c[64];
    float s[64];
    RingTables()
    {
        const double pi = 3.14159265358979323846;
        for (int i = 0; i < 64; ++i) {
            c[i] = static_cast<float>(std::cos(i * pi / 128));
            s[i] = static_cast<float>(std::sin(i * pi / 128));
        }
    }
};

const RingTables& Tables()
{
    static const RingTables tables;
    return tables;
}

VS_RGBA Transformed(VS_ColorTransform* transform, const VS_RGBA& c)
{
    return transform ? transform->ApplyColorTransform(c) : c;
}

// The angles of the walk: four runs of 64, skipping pi/2 and 3pi/2.
int WalkAngle(int i)
{
    // The walk avoids angles 64 and 192, for which the quarter tables have no entry. Index 63
    // gives 63 and 64 gives 65; 127 and 128 both give 128, a step of no length; 255 gives 256, the
    // full turn.
    if (i < 64)
        return i;
    if (i < 128)
        return i + 1;
    if (i < 192)
        return i;
    return i + 1;
}
} // namespace

// Takes a from 0 to 256 except 64 and 192, whose mirrored index would be 64, one past the tables.
// Angle 100, for example, reads entry 128 - 100 = 28 and negates the cosine.
VS_Vector VS_GradientShader::CirclePoint(int a)
{
    const RingTables& t = Tables();
    if (a <= 63)
        return VS_Vector(t.c[a], t.s[a], 0);
    if (a <= 128)
        return VS_Vector(-t.c[128 - a], t.s[128 - a], 0);
    if (a <= 191)
        return VS_Vector(-t.c[a - 128], -t.s[a - 128], 0);
    return VS_Vector(t.c[256 - a], -t.s[256 - a], 0);
}

// The farthest point of a flat box from the origin is one of its corners: x from -3 to 1 and y
// from -4 to 2 give 5, from the corner (-3, -4).
float VS_GradientShader::Radius(const VS_Vector& min, const VS_Vector& max)
{
    const VS_Vector corners[4] = {VS_Vector(min.x, min.y, min.z), VS_Vector(max.x, max.y, max.z),
                                  VS_Vector(max.x, min.y, min.z), VS_Vector(min.x, max.y, min.z)};
    float r = 0;
    for (const VS_Vector& c : corners)
        r = std::max(r, c.Magnitude());
    return r;
}

void VS_GradientShader::DrawCircle(VS_CanvasObjBuilder& builder, float inner, float outer,
                                   const VS_RGBA& innerColour, const VS_RGBA& outerColour)
{
    builder.BeginTriangleList();
    // Each colour is added right after the vertex it belongs to.
    auto add = [&builder](const VS_Vector& p, const VS_RGBA& c) {
        builder.AddVertice(p);
        builder.AddColor(c);
    };
    const VS_Vector centre(0, 0, 0);
    for (int i = 0; i < 255; ++i) {
        const VS_Vector a = CirclePoint(WalkAngle(i));
        const VS_Vector b = CirclePoint(WalkAngle(i + 1));
        const VS_Vector P(a.x * outer, a.y * outer, 0), Q(b.x * outer, b.y * outer, 0);
        // A disc needs one triangle per step, with the inner colour at the centre. A ring needs
        // two, which split the quad between the inner and outer circles.
        if (inner == 0.0f) {
            add(P, outerColour);
            add(Q, outerColour);
            add(centre, innerColour);
        } else {
            const VS_Vector p(a.x * inner, a.y * inner, 0), q(b.x * inner, b.y * inner, 0);
            add(p, innerColour);
            add(P, outerColour);
            add(q, innerColour);
            add(P, outerColour);
            add(Q, outerColour);
            add(q, innerColour);
        }
    }
    if (inner != 0.0f) {
        // Close at angle 0 (the walk already ends there: zero-area triangles).
        const VS_Vector a = CirclePoint(256);
        const VS_Vector p(a.x * inner, a.y * inner, 0), P(a.x * outer, a.y * outer, 0);
        const VS_Vector q(inner, 0, 0), Q(outer, 0, 0);
        add(p, innerColour);
        add(P, outerColour);
        add(q, innerColour);
        add(P, outerColour);
        add(Q, outerColour);
        add(q, innerColour);
    }
    builder.EndObject();
}

void VS_GradientShader::Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool, const VS_Vector& min,
                             const VS_Vector& max, unsigned char)
{
    VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops);
    VS_GradientColorResolver* resolver = VS_GradientColorResolver::GetInstance();
    if (!canvas || !resolver || !m_colour)
        return;
    // The stops are blended by the canvas between vertex colours, which needs smooth shading. It
    // is off when Draw returns after painting.
    canvas->SetSmoothShading(true);
    if (resolver->GetColorType(m_colour) == 1)
        DrawLinearGradient(ops, *canvas, transform, min, max);
    else
        DrawCircularGradient(ops, *canvas, transform, min, max);
    canvas->SetSmoothShading(false);
}

void VS_GradientShader::DrawLinearGradient(CGraphicOps& ops, VS_Canvas& canvas, VS_ColorTransform* transform,
                                           const VS_Vector& min, const VS_Vector& max)
{
    VS_GradientColorResolver* resolver = VS_GradientColorResolver::GetInstance();
    std::vector<VS_GradientStop> stops;
    resolver->GetStops(ops, m_colour, stops);
    const VS_RGBA start = Transformed(transform, resolver->GetColor(ops, m_colour, 0.0));
    auto column = [&canvas](float x, float y0, float y1, const VS_RGBA& c) {
        canvas.AddVertice(VS_Vector(x, y0, 0));
        canvas.AddColor(c);
        canvas.AddVertice(VS_Vector(x, y1, 0));
        canvas.AddColor(c);
    };
    // Each column adds a bottom and a top vertex, so the strip needs ascending x. With stops at 0
    // and 1 and bounds from -0.5 to 2, the columns stand at -0.5, 0, 1 and 2, and the two end
    // pieces are flat.
    canvas.BeginTriangleStrip();
    if (min.x < 0)
        column(min.x, min.y, max.y, start);
    VS_RGBA last = start;
    float lastX = min.x;
    for (const VS_GradientStop& stop : stops) {
        last = Transformed(transform, stop.colour);
        lastX = static_cast<float>(stop.position);
        column(lastX, min.y, max.y, last);
    }
    if (max.x > lastX)
        column(max.x, min.y, max.y, last);
    canvas.EndObject();
}

// Paints outward from the origin up to R, the farthest corner. With stops at 0.25 and 1 and R = 2
// it draws a flat disc to 0.25, a blended ring to 1 and a flat ring to 2.
void VS_GradientShader::DrawCircularGradient(CGraphicOps& ops, VS_Canvas& canvas, VS_ColorTransform* transform,
                                             const VS_Vector& min, const VS_Vector& max)
{
    std::vector<VS_GradientStop> stops;
    VS_GradientColorResolver::GetInstance()->GetStops(ops, m_colour, stops);
    if (stops.empty())
        return;
    const float R = Radius(min, max);
    float p = static_cast<float>(stops[0].position);
    VS_RGBA c = Transformed(transform, stops[0].colour);
    // A first stop at 0 draws nothing here; the next stop's circle then has inner radius 0 and
    // becomes a disc.
    if (p > 0 && p < R) {
        DrawCircle(canvas, 0, p, c, c);
    } else if (p > 0 && p >= R) {
        DrawCircle(canvas, 0, R, c, c);
        return;
    }
    for (std::size_t i = 1; i < stops.size(); ++i) {
        const float q = static_cast<float>(stops[i].position);
        const VS_RGBA d = Transformed(transform, stops[i].colour);
        if (q < R) {
            DrawCircle(canvas, p, q, c, d);
            p = q;
            c = d;
        } else {
            DrawCircle(canvas, p, R, c, d);
            return;
        }
    }
    // Reached only when no later stop lies at or beyond R; the last colour fills what remains.
    if (p < R)
        DrawCircle(canvas, p, R, c, c);
}

// A linear region is widened in x to take in 0 to 1, so bounds from 0.2 to 0.7 become 0 to 1. In
// other cases, a missing resolver or colour included, it is the square around the circle of radius
// R, as far as the circular gradient reaches.
bool VS_GradientShader::GetStencilRegion(const VS_Vector& min, const VS_Vector& max, VS_Vector& outMin,
                                         VS_Vector& outMax) const
{
    VS_GradientColorResolver* resolver = VS_GradientColorResolver::GetInstance();
    if (resolver && m_colour && resolver->GetColorType(m_colour) == 1) {
        outMin = min;
        outMax = max;
        if (outMin.x > 0)
            outMin.x = 0;
        if (outMax.x < 1)
            outMax.x = 1;
    } else {
        const float R = Radius(min, max);
        outMin = VS_Vector(-R, -R, 0);
        outMax = VS_Vector(R, R, 0);
    }
    return true;
}

#include "canvas/VS_PickingCanvas.h"

VS_Canvas* VS_Framework::CreatePickingCanvas(long width, long height)
{
    return new VS_PickingCanvas(width, height, false);
}

