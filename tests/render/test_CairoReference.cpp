// The tessellation against independent references: cairo strokes and
// even-odd fills of the same flattened geometry (both rasterised without
// anti-aliasing) and GLU's tessellator for fill areas.

#include "RenderHelpers.h"

#include <GL/glu.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <deque>
#include <random>

namespace {

using namespace rt;

// Each test draws the same random geometry twice, once as triangles built by the layer renderer
// and once with cairo, and compares the two bitmaps pixel by pixel. Context holds what a build
// needs and flattens the canvas object into a plain triangle list; Raster fills those triangles or
// lends its cairo context for the reference, and Read turns either picture into a Mask. The stroke
// test adds a search for uncovered pixels near the line, the ring test a comparison of areas with
// GLU's. The random generators have fixed seeds, so a failing case number can be run again.
constexpr int W = 400, H = 400;

struct Mask {
    std::vector<uint8_t> on = std::vector<uint8_t>(size_t(W) * H, 0);
    // Row by row, without a range check: x must be in 0..W-1 and y in 0..H-1. Pixel (3, 2) is
    // entry 2 * 400 + 3 = 803.
    bool At(int x, int y) const { return on[size_t(y) * W + size_t(x)] != 0; }
};

// Owns the surface and the context that draws on it. Nothing wipes the surface between drawings,
// so the tests make a new Raster for each picture.
class Raster {
public:
    Raster()
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_A8, W, H)), m_cr(cairo_create(m_surface))
    {
        // Without anti-aliasing a pixel is either fully set or untouched, so the threshold in Read
        // decides nothing by degree.
        cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgba(m_cr, 0, 0, 0, 1);
    }
    ~Raster()
    {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    cairo_t* cr() { return m_cr; }
    void Triangles(const std::vector<Triangle>& triangles)
    {
        // One fill each: overlapping triangles of opposite turn must not cancel.
        for (const Triangle& t : triangles) {
            cairo_move_to(m_cr, t.a.x, t.a.y);
            cairo_line_to(m_cr, t.b.x, t.b.y);
            cairo_line_to(m_cr, t.c.x, t.c.y);
            cairo_close_path(m_cr);
            // cairo_fill also clears the path, so the next triangle starts from an empty one. The
            // default winding rule fills a triangle whichever way it turns.
            cairo_fill(m_cr);
        }
    }
    Mask Read()
    {
        // cairo may hold back drawing; the flush must come before the pixel memory is read
        // directly.
        cairo_surface_flush(m_surface);
        Mask m;
        const unsigned char* data = cairo_image_surface_get_data(m_surface);
        // Rows may be padded, so the stride, not W, leads from one row to the next.
        const int stride = cairo_image_surface_get_stride(m_surface);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                m.on[size_t(y) * W + size_t(x)] = data[y * stride + x] > 127;
        return m;
    }

private:
    // Declared before m_cr because members are initialised in this order and the context is
    // created from the surface.
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

// Pixels set in both masks over pixels set in either. With 90 shared and 5 more on each side the
// result is 90 / 100 = 0.9. Two empty masks count as equal, which also avoids dividing by zero.
double IoU(const Mask& a, const Mask& b)
{
    size_t both = 0, any = 0;
    for (size_t i = 0; i < a.on.size(); ++i) {
        both += a.on[i] && b.on[i];
        any += a.on[i] || b.on[i];
    }
    return any ? double(both) / double(any) : 1.0;
}

// Distance from p to the segment; beyond an open (butt) end nothing is near.
double SegmentDistance(const GR_Point2d& p, const GR_Point2d& a, const GR_Point2d& b, bool openA = false,
                       bool openB = false)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // Position of p's projection along the segment, 0 at a and 1 at b. A segment of no length gets
    // 0, so the result is the distance to a.
    double u = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    // Has to be tested before the clamp, which removes the overshoot. For a (0, 0), b (10, 0) and
    // p (-2, 0), u is -0.2: an open end answers 1e30, a closed one clamps to 0 and answers 2.
    if ((openA && u < 0) || (openB && u > 1))
        return 1e30;
    u = std::clamp(u, 0.0, 1.0);
    return std::hypot(p.x - (a.x + u * dx), p.y - (a.y + u * dy));
}

// Rounds to multiples of 1/1024, which at these sizes both float and double hold exactly, so a
// conversion between them changes nothing. 0.3 becomes 307/1024.
GR_Point2d Grid(double x, double y) { return GR_Point2d(std::round(x * 1024) / 1024, std::round(y * 1024) / 1024); }

struct Context {
    Context()
    {
        colour = pal.Add(CM_Rgba(200, 10, 10, 255));
        ops.AttachPalettes(&pal.list, 0);
        Attach(ops, &canvas);
        Place(ops, W, H, 1.0); // drawing-mode scale 1: model units are device pixels
    }
    // Runs before the members are destroyed. The canvas is declared after ops and goes first, so
    // it is detached while both still exist.
    ~Context() { Attach(ops, nullptr); }
    // Copies the triangles of all flat objects into one list, which outlives the canvas object
    // freed on return. Ids and colours are dropped, as coverage doesn't need them.
    std::vector<Triangle> Build(const GR_Layer* layer)
    {
        std::unique_ptr<VS_CanvasObj> list(renderer.BuildCanvasObj(ops, layer, true, true, 2.0));
        std::vector<Triangle> out;
        for (const FlatObject& o : Read(*list).objects)
            out.insert(out.end(), o.triangles.begin(), o.triangles.end());
        return out;
    }
    Palettes pal;
    CM_Color* colour;
    CGraphicOps ops;
    DepthCanvas canvas;
    GR_VectorDrawingObj drawing;
    GR_LayerRenderer renderer;
};

TEST(CairoReference, RandomStrokesCoverWhatCairoStrokes)
{
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> u(0, 1);
    double worst = 1.0;
    for (int n = 0; n < 40; ++n) {
        // n walks through the four combinations in turn: 0 is rounded and sharp, 1 butt and sharp,
        // 2 rounded and gentle, 3 butt and gentle.
        const bool rounded = n % 2 == 0;
        const bool sharp = (n / 2) % 2 == 0;
        // Half the line width, from 3 to 12; cairo wants the full width and gets 2 * t below.
        const double t = 3 + 9 * u(rng);
        std::vector<GR_Point2d> pts{Grid(100 + 200 * u(rng), 100 + 200 * u(rng))};
        double heading = 2 * M_PI * u(rng);
        const int count = 3 + int(6 * u(rng));
        for (int i = 1; i < count; ++i) {
            // Sharp lines turn by up to 170 degrees, gentle ones by up to 30.
            heading += (sharp ? 2.97 : 0.52) * (2 * u(rng) - 1);
            const double len = 25 + 40 * u(rng);
            const GR_Point2d p = pts.back();
            // Keeps the points 30 pixels inside the picture, more than the largest half width. A
            // clamped point changes the segment's direction, so the next turn is relative to the
            // unclamped heading.
            pts.push_back(Grid(std::clamp(p.x + len * std::cos(heading), 30.0, 370.0),
                               std::clamp(p.y + len * std::sin(heading), 30.0, 370.0)));
            // Clamped in a corner, a step can end where it began; a segment without length has no
            // direction, so the point is dropped.
            if (pts.back() == p)
                pts.pop_back();
        }
        if (pts.size() < 2)
            continue;

        Context c;
        GR_Layer* layer = AddLayer(c.drawing);
        ASSERT_TRUE(AddStroke(layer, Polyline(pts),
                              GR_LineStyle(GR_LineStyle::ThickLine, c.colour->GetColorId(), float(t), rounded)));
        Raster ours;
        ours.Triangles(c.Build(layer));
        const Mask mine = ours.Read();

        Raster ref;
        cairo_set_line_width(ref.cr(), 2 * t);
        cairo_set_line_join(ref.cr(), rounded ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
        cairo_set_line_cap(ref.cr(), rounded ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_set_miter_limit(ref.cr(), 4.0); // the same limit: mitre length over width
        cairo_move_to(ref.cr(), pts[0].x, pts[0].y);
        for (size_t i = 1; i < pts.size(); ++i)
            cairo_line_to(ref.cr(), pts[i].x, pts[i].y);
        cairo_stroke(ref.cr());
        const Mask theirs = ref.Read();

        const double iou = IoU(mine, theirs);
        worst = std::min(worst, iou);
        EXPECT_GT(iou, 0.9) << "line " << n << " rounded " << rounded << " sharp " << sharp << " t " << t;

        // No gap anywhere along the line, joins included: every pixel whose
        // centre lies within half the half width of the polyline, and that
        // cairo covers, is covered. (Past a bevelled near reversal neither
        // covers the joint's far side.)
        int gaps = 0;
        // Checked apart from the overlap, because a crack a few pixels long hardly moves the
        // ratio.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const GR_Point2d centre(x + 0.5, y + 0.5);
                double d = 1e30;
                // For butt caps the start of the first segment and the end of the last are open.
                // Inner ends stay closed, so the pixels around a joint are still measured.
                for (size_t i = 1; i < pts.size(); ++i)
                    d = std::min(d, SegmentDistance(centre, pts[i - 1], pts[i], !rounded && i == 1,
                                                    !rounded && i + 1 == pts.size()));
                if (d < 0.5 * t && theirs.At(x, y) && !mine.At(x, y))
                    ++gaps;
            }
        EXPECT_EQ(gaps, 0) << "line " << n << " rounded " << rounded << " sharp " << sharp << " t " << t;
    }
    std::printf("worst stroke IoU against cairo: %.4f\n", worst);
}

// GLU's tessellation of rings under the odd winding rule, as triangle area.
struct GluArea {
    // GLU calls plain functions, so these static ones recover the object from the polygon data
    // pointer that Measure passes as this.
    static void Begin(GLenum type, void* self) { static_cast<GluArea*>(self)->Start(type); }
    static void Vertex(void* v, void* self) { static_cast<GluArea*>(self)->Add(static_cast<GLdouble*>(v)); }
    static void Combine(GLdouble c[3], void*[4], GLfloat[4], void** out, void* self)
    {
        auto* me = static_cast<GluArea*>(self);
        // GLU keeps the returned pointer until the polygon ends. A deque leaves existing elements
        // in place when it grows at the back; a vector could move them.
        me->extra.push_back({c[0], c[1], 0});
        *out = me->extra.back().data();
    }
    void Start(GLenum type)
    {
        mode = type;
        run.clear();
    }
    // With no edge flag callback set, GLU may send fans and strips as well as separate triangles.
    // Each vertex that completes a triangle adds its area: five vertices give three triangles in a
    // fan or strip, but one as separate triangles.
    void Add(const GLdouble* v)
    {
        run.push_back({v[0], v[1]});
        const size_t n = run.size();
        if (mode == GL_TRIANGLES && n % 3 == 0)
            area += Tri(run[n - 3], run[n - 2], run[n - 1]);
        else if (mode == GL_TRIANGLE_FAN && n >= 3)
            area += Tri(run[0], run[n - 2], run[n - 1]);
        else if (mode == GL_TRIANGLE_STRIP && n >= 3)
            area += Tri(run[n - 3], run[n - 2], run[n - 1]);
    }
    // Half the cross product of two sides, without its sign, since triangles of a strip alternate
    // in turn. (0, 0), (4, 0), (0, 3) gives 6.
    static double Tri(const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c)
    {
        return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    // Adds to area without resetting it, so each measurement needs a new GluArea.
    double Measure(const std::vector<std::vector<GR_Point2d>>& rings)
    {
        GLUtesselator* tess = gluNewTess();
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
        gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<void (*)()>(&Begin));
        gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void (*)()>(&Vertex));
        gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void (*)()>(&Combine));
        // Filled completely before GLU sees a pointer into it, as growing the vector could move
        // its elements.
        std::vector<std::array<GLdouble, 3>> coords;
        for (const auto& ring : rings)
            for (const GR_Point2d& p : ring)
                coords.push_back({p.x, p.y, 0});
        gluTessBeginPolygon(tess, this);
        size_t k = 0;
        for (const auto& ring : rings) {
            gluTessBeginContour(tess);
            // k runs on across the rings, in the order coords was filled. The same array serves as
            // the position and as the pointer handed back to Vertex.
            for (size_t i = 0; i < ring.size(); ++i, ++k)
                gluTessVertex(tess, coords[k].data(), coords[k].data());
            gluTessEndContour(tess);
        }
        gluTessEndPolygon(tess);
        gluDeleteTess(tess);
        return area;
    }
    GLenum mode = 0;
    std::vector<GR_Point2d> run;
    std::deque<std::array<GLdouble, 3>> extra;
    double area = 0;
};

TEST(CairoReference, RingsWithHolesFillWhatCairoFillsEvenOdd)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    for (int n = 0; n < 25; ++n) {
        const GR_Point2d centre(200, 200);
        std::vector<std::vector<GR_Point2d>> rings;
        std::vector<GR_Point2d> outer;
        const int corners = 8 + int(7 * u(rng));
        for (int i = 0; i < corners; ++i) {
            // The jitter is at most 0.3 of a step, so the angles keep increasing and the outline
            // can't cross itself.
            const double a = 2 * M_PI * (i + 0.3 * u(rng)) / corners;
            const double r = 90 + 80 * u(rng);
            outer.push_back(Grid(centre.x + r * std::cos(a), centre.y + r * std::sin(a)));
        }
        rings.push_back(outer);
        const int holes = int(4 * u(rng));
        for (int h = 0; h < holes; ++h) {
            // Small holes in separate sectors within the star's inner disc.
            const double a = 2 * M_PI * (h + 0.5) / 4, r = 45;
            const double s = 6 + 10 * u(rng);
            const GR_Point2d c(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
            rings.push_back({Grid(c.x - s, c.y - s), Grid(c.x + s, c.y - s * 0.5), Grid(c.x + s * 0.7, c.y + s),
                             Grid(c.x - s, c.y + s)});
        }

        Context ctx;
        GR_Layer* layer = AddLayer(ctx.drawing);
        for (const auto& ring : rings)
            AddRing(layer, ring);
        // The holes reach less than 70 from the centre, so a point at 80 is beyond them. Colouring
        // that face alone leaves the holes empty.
        const GR_Contour* face = FaceAt(layer, Grid(centre.x + 80 * std::cos(0.1), centre.y + 80 * std::sin(0.1)));
        ASSERT_NE(face, nullptr);
        face->SetContourColor(GR_Color::CreateWith(ctx.colour->GetColorId()));
        const std::vector<Triangle> triangles = ctx.Build(layer);

        // Plain subtraction is enough because the holes lie inside the outer ring and don't
        // overlap each other.
        double expected = PolygonArea(rings[0]);
        for (size_t h = 1; h < rings.size(); ++h)
            expected -= PolygonArea(rings[h]);
        double area = 0;
        for (const Triangle& t : triangles)
            area += t.Area();
        // The sum counts overlapping triangles twice, which the masks can't show. An area of 40000
        // may be off by 0.04 + 0.05 = 0.09.
        EXPECT_NEAR(area, expected, 1e-6 * expected + 0.05) << "ring " << n;
        GluArea glu;
        EXPECT_NEAR(glu.Measure(rings), expected, 1e-6 * expected + 0.05) << "GLU, ring " << n;

        Raster ours;
        ours.Triangles(triangles);
        Raster ref;
        // With all rings in one path and one fill, even-odd leaves the holes empty whichever way
        // their rings run.
        cairo_set_fill_rule(ref.cr(), CAIRO_FILL_RULE_EVEN_ODD);
        for (const auto& ring : rings) {
            cairo_move_to(ref.cr(), ring[0].x, ring[0].y);
            for (size_t i = 1; i < ring.size(); ++i)
                cairo_line_to(ref.cr(), ring[i].x, ring[i].y);
            cairo_close_path(ref.cr());
        }
        cairo_fill(ref.cr());
        EXPECT_GT(IoU(ours.Read(), ref.Read()), 0.995) << "ring " << n;
    }
}

} // namespace
