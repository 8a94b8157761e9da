// The one-bit tracer: outlines of set and clear regions, the cleared frame,
// corners, holes, the rectangle-only form, regions with the caller's mark
// map, a round trip through cairo's even-odd fill, and brush strokes drawn
// with every tip onto the vectorisation canvas and traced back.

#include "render/trace/GR_Bitmap2Vector.h"

#include "canvas/VS_VectorizationCanvas.h"
#include "core/store/DB_Exception.h"
#include "render/CGraphicOpsRend.h"
#include "render/RenderHelpers.h"
#include "render/brush/GR_ShapeBuilders.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/graphics/CColorList.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace {

// A one-bit image from rows of '#' (set) and '.' (clear).
struct Image {
    explicit Image(const std::vector<std::string>& rows)
        : map(static_cast<unsigned>(rows[0].size()), static_cast<unsigned>(rows.size()))
    {
        for (unsigned y = 0; y < rows.size(); ++y)
            for (unsigned x = 0; x < rows[y].size(); ++x)
                map.SetPixelAt(x, y, BM_Pixel1{static_cast<unsigned char>(rows[y][x] == '#')});
    }
    Image(unsigned w, unsigned h) : map(w, h) {}
    int At(unsigned x, unsigned y) const
    {
        BM_BufferRef ref;
        map.GetRef(ref, true);
        return (map.GetConstData(ref)[y * map.GetRowBytes() + x / 8] >> (7 - x % 8)) & 1;
    }
    void Set(unsigned x, unsigned y, int v) { map.SetPixelAt(x, y, BM_Pixel1{static_cast<unsigned char>(v)}); }
    unsigned W() const { return map.GetWidth(); }
    unsigned H() const { return map.GetHeight(); }
    BM_PixelMap<BM_Pixel1> map;
};

struct Strokes {
    ~Strokes()
    {
        for (GR_StrokeData* s : list)
            delete s;
    }
    std::vector<GR_StrokeData*> list;
    size_t size() const { return list.size(); }
    const GR_StrokeData& operator[](size_t i) const { return *list[i]; }
};

// A colour list whose entry 1 exists.
struct Colours {
    Colours()
    {
        CM_Color* c = palettes.Add(CM_Rgba(10, 20, 30, 255));
        list.GetColor(CM_StylizedColor(c, palettes.palette->GetCurrentStyleId()));
    }
    rt::Palettes palettes;
    CColorList list;
};

void ExpectClosedOnGrid(const Strokes& s)
{
    for (const GR_StrokeData* stroke : s.list) {
        const GR_BezierPath2d& p = stroke->GetPath();
        ASSERT_GE(p.GetNumPoints(), 2u);
        EXPECT_TRUE(p.GetPoint(0) == p.GetPoint(p.GetNumPoints() - 1));
        EXPECT_TRUE(p.IsPolyline());
        for (unsigned i = 0; i < p.GetNumPoints(); ++i) {
            const GR_Point2d q = p.GetPoint(i);
            EXPECT_EQ(q.x * 1024, std::round(q.x * 1024));
            EXPECT_EQ(q.y * 1024, std::round(q.y * 1024));
        }
    }
}

// Fills the outlines even-odd with cairo and reads the fill at the pixel
// centres (the tracer's centres lie on whole numbers). Cairo draws eight
// times larger, so that its rounding of the 45-degree corner cuts a quarter
// pixel from a centre cannot decide; the outline's corners lie level with
// the centres, so the sample sits 1/16 pixel off that level.
std::vector<int> FillEvenOdd(const Strokes& s, unsigned w, unsigned h)
{
    constexpr int k = 8;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, int(w) * k, int(h) * k);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // Our (x, y) lands at device (k x + k / 2, k y + k / 2): device pixel
    // (k X + k / 2) samples our (X - 1 / 16 ...) within the pixel.
    cairo_translate(cr, k / 2.0, k / 2.0);
    cairo_scale(cr, k, k);
    for (const GR_StrokeData* stroke : s.list) {
        const GR_BezierPath2d& p = stroke->GetPath();
        for (unsigned i = 0; i < p.GetNumPoints(); ++i) {
            const GR_Point2d q = p.GetPoint(i);
            if (i == 0)
                cairo_move_to(cr, q.x, q.y);
            else
                cairo_line_to(cr, q.x, q.y);
        }
        cairo_close_path(cr);
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    cairo_surface_flush(surface);
    std::vector<int> out(w * h);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            out[y * w + x] = data[(y * k + k / 2) * stride + x * k + k / 2] > 127;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

Strokes Trace(Image& image, bool rectangleOnly = false)
{
    Colours colours;
    Strokes out;
    GR_Bitmap2Vector<BM_Pixel1> tracer(image.map);
    tracer.Vectorize(out.list, colours.list, rectangleOnly);
    return out;
}

} // namespace

TEST(Bitmap2Vector, EmptyImageGivesNoStroke)
{
    Image blank(37, 21);
    EXPECT_EQ(Trace(blank).size(), 0u);
    Image none(0, 0);
    EXPECT_EQ(Trace(none).size(), 0u);
    Image tiny({"#"});
    EXPECT_EQ(Trace(tiny).size(), 0u); // the frame clears it
}

TEST(Bitmap2Vector, FrameIsClearedAndOutlinesStayInside)
{
    Image full(12, 9);
    for (unsigned y = 0; y < 9; ++y)
        for (unsigned x = 0; x < 12; ++x)
            full.Set(x, y, 1);
    Strokes s = Trace(full);
    for (unsigned y = 0; y < 9; ++y)
        for (unsigned x = 0; x < 12; ++x)
            EXPECT_EQ(full.At(x, y), x >= 2 && x <= 9 && y >= 2 && y <= 6) << x << "," << y;
    ASSERT_EQ(s.size(), 1u);
    ExpectClosedOnGrid(s);
    const GR_Box2d box = s[0].GetPath().GetBox();
    EXPECT_GE(box.GetMin().x, 0);
    EXPECT_GE(box.GetMin().y, 0);
    EXPECT_LE(box.GetMax().x, 11);
    EXPECT_LE(box.GetMax().y, 8);
    // The outline runs through the middles of the pixel edges.
    EXPECT_EQ(box.GetMin().x, 1.5);
    EXPECT_EQ(box.GetMax().x, 9.5);
    EXPECT_EQ(box.GetMin().y, 1.5);
    EXPECT_EQ(box.GetMax().y, 6.5);
}

TEST(Bitmap2Vector, SetPixelsJoinAcrossCornersClearOnesDoNot)
{
    Image diagonal({"........",
                    "........",
                    "..#.....",
                    "...#....",
                    "....#...",
                    "........",
                    "........"});
    Strokes joined = Trace(diagonal);
    EXPECT_EQ(joined.size(), 1u);
    ExpectClosedOnGrid(joined);

    // Two clear pixels meeting at a corner inside a set block: two holes.
    Image holes({"..........",
                 "..........",
                 "..######..",
                 "..##.###..",
                 "..###.##..",
                 "..######..",
                 "..........",
                 ".........."});
    Strokes s = Trace(holes);
    EXPECT_EQ(s.size(), 3u);
    ExpectClosedOnGrid(s);
}

TEST(Bitmap2Vector, HoleGivesASecondOutlineWithItsColours)
{
    Image ring({"...........",
                "...........",
                "..#######..",
                "..#######..",
                "..##...##..",
                "..##...##..",
                "..#######..",
                "...........",
                "..........."});
    Colours colours;
    Strokes s;
    GR_Bitmap2Vector<BM_Pixel1> tracer(ring.map);
    tracer.Vectorize(s.list, colours.list, false);
    ASSERT_EQ(s.size(), 2u);
    ExpectClosedOnGrid(s);
    // One outline borders clear outside, the other the hole; each has the
    // set side coloured with entry 1 and the clear side without colour.
    for (const GR_StrokeData* stroke : s.list) {
        const bool inside = stroke->GetColor(0).get() != nullptr;
        const bool outside = stroke->GetColor(1).get() != nullptr;
        EXPECT_NE(inside, outside);
        EXPECT_EQ((inside ? stroke->GetColor(0) : stroke->GetColor(1)).get(), colours.list.GetColorObj(1).get());
    }
    const double a0 = std::fabs(s[0].GetPath().GetPolygonArea());
    const double a1 = std::fabs(s[1].GetPath().GetPolygonArea());
    EXPECT_GT(std::max(a0, a1), std::min(a0, a1));
    EXPECT_EQ(FillEvenOdd(s, ring.W(), ring.H())[4 * ring.W() + 5], 0); // the hole stays open
}

TEST(Bitmap2Vector, RectangleOnlyGivesTheIterationRectangle)
{
    Image image(20, 10);
    image.Set(7, 5, 1);
    image.Set(12, 3, 1);
    Strokes s = Trace(image, true);
    ASSERT_EQ(s.size(), 1u);
    const GR_BezierPath2d& p = s[0].GetPath();
    const std::vector<GR_Point2d> expected = {{0, 9}, {19, 9}, {19, 0}, {0, 0}, {0, 9}};
    ASSERT_EQ(p.GetNumPoints(), expected.size());
    for (unsigned i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(p.GetPoint(i) == expected[i]) << i;
    // Nothing set: nothing at all.
    Image blank(20, 10);
    EXPECT_EQ(Trace(blank, true).size(), 0u);
}

TEST(Bitmap2Vector, RegionUsesTheCallersMarkMapAndLeavesTheRestAlone)
{
    Image image(40, 30);
    for (unsigned y = 5; y < 10; ++y)
        for (unsigned x = 5; x < 12; ++x)
            image.Set(x, y, 1); // inside the region
    for (unsigned y = 20; y < 25; ++y)
        for (unsigned x = 25; x < 35; ++x)
            image.Set(x, y, 1); // outside it
    image.Set(3, 7, 1);         // in the two-pixel margin around the region
    BM_PixelMap<BM_Pixel2> marks(3, 3); // the wrong size: rebuilt
    Colours colours;
    for (int pass = 0; pass < 2; ++pass) {
        Strokes s;
        GR_Bitmap2Vector<BM_Pixel1> tracer(image.map, marks, UT_Rect(5, 5, 14, 12));
        UT_Rect r;
        tracer.GetIterationRect(r);
        EXPECT_EQ(r, UT_Rect(3, 3, 16, 14));
        tracer.Vectorize(s.list, colours.list, false);
        ASSERT_EQ(s.size(), 1u) << pass; // marks of the first pass are cleared
        const GR_Box2d box = s[0].GetPath().GetBox();
        EXPECT_EQ(box.GetMin().x, 4.5);
        EXPECT_EQ(box.GetMax().y, 9.5);
        EXPECT_EQ(marks.GetWidth(), 40u);
        EXPECT_EQ(marks.GetHeight(), 30u);
    }
    EXPECT_EQ(image.At(3, 7), 0);  // the margin is the cleared frame
    EXPECT_EQ(image.At(30, 22), 1); // outside: untouched
    // A region with negative corners starts at the image's edge.
    GR_Bitmap2Vector<BM_Pixel1> clipped(image.map, marks, UT_Rect(-10, -4, 100, 8));
    UT_Rect r;
    clipped.GetIterationRect(r);
    EXPECT_EQ(r, UT_Rect(0, 0, 39, 10));
}

TEST(Bitmap2Vector, PixelAccessAndEdgeFlags)
{
    Image image(16, 8);
    BM_PixelMap<BM_Pixel2> marks(16, 8);
    GR_Bitmap2Vector<BM_Pixel1> t(image.map, marks, UT_Rect(0, 0, 15, 7));
    t.SetData(9, 3, 1);
    EXPECT_EQ(t.GetData(9, 3), 1);
    EXPECT_EQ(image.At(9, 3), 1);
    EXPECT_EQ(t.GetData(-1, 3), 0);
    EXPECT_EQ(t.GetData(16, 3), 0);
    t.SetData(99, 99, 1); // ignored
    struct Row {
        int direction, x, y, flag;
    };
    // Each direction lands in the bit of the pixel the table names.
    const Row rows[] = {{0, 5, 5, 4}, {1, 5, 5, 2}, {2, 5, 5, 1}, {3, 5, 5, 8}};
    for (const Row& r : rows) {
        BM_PixelMap<BM_Pixel2> fresh(16, 8);
        GR_Bitmap2Vector<BM_Pixel1> u(image.map, fresh, UT_Rect(0, 0, 15, 7));
        u.AddFlag(r.x, r.y, r.direction);
        EXPECT_EQ(u.GetFlag(r.x, r.y), r.flag) << r.direction;
    }
    t.AddFlag(5, 5, 0);
    EXPECT_EQ(t.GetDataFlag(4, 5), 1);
    EXPECT_EQ(t.GetFlag(4, 5), 1); // the left edge of (5, 5) is the right edge of (4, 5)
    t.AddFlag(5, 5, 3);
    EXPECT_EQ(t.GetDataFlag(5, 4), 2);
    t.AddFlag(0, 0, 0); // outside: ignored
}

// Random images traced and filled again equal the input less the frame.
TEST(Bitmap2Vector, RoundTripThroughAnEvenOddFill)
{
    std::mt19937 rng(4242);
    for (int n = 0; n < 60; ++n) {
        const unsigned w = 8 + rng() % 60, h = 8 + rng() % 40;
        Image image(w, h);
        // Noise of varied density, with blocks so that holes and corners occur.
        const double density = 0.2 + 0.6 * (rng() % 100) / 100.0;
        std::bernoulli_distribution bit(density);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                image.Set(x, y, bit(rng));
        std::vector<int> expected(w * h);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                expected[y * w + x] = x >= 2 && x + 2 < w && y >= 2 && y + 2 < h ? image.At(x, y) : 0;
        Strokes s = Trace(image);
        ExpectClosedOnGrid(s);
        const std::vector<int> filled = FillEvenOdd(s, w, h);
        for (unsigned i = 0; i < w * h; ++i)
            ASSERT_EQ(filled[i], expected[i]) << "image " << n << " pixel " << i % w << "," << i / w;
    }
}

// A pressure stroke drawn with each tip onto the vectorisation canvas traces
// back into one closed outline without holes along it. The stroke bends
// from 10 to 35 degrees, so that no flat nib (0, 45, 90, 135) ever moves
// along its own line, where it would leave no ink.
TEST(Bitmap2Vector, BrushStrokeWithEveryTipTracesToOneOutline)
{
    constexpr double kPi = 3.14159265358979323846;
    for (int style = 0; style <= 9; ++style) {
        SCOPED_TRACE(style);
        const unsigned W = 300, H = 150;
        VS_VectorizationCanvas canvas(W, H);
        CGraphicOps ops;
        CGraphicOpsRend::Of(ops)->SetVisualCanvas(&canvas);
        ops.SetProjectionMatrix(VS_Matrix::CreateIdentity());
        ops.SetModelMatrix(VS_Matrix::CreateIdentity());
        canvas.BeginDraw(false, true, false);
        GR_BrushShape* tip = GR_ShapeBuilderList::Instance().GetShape(style);
        const double minSize = 8, maxSize = 20; // the oval's short axis is a quarter of it
        std::vector<GR_Point2d> points{GR_Point2d(25, 25)};
        std::vector<double> widths{minSize};
        for (int i = 1; i <= 80; ++i) {
            const double t = i / 80.0;
            const double heading = (10 + 25 * t) * kPi / 180;
            points.emplace_back(points.back().x + 3 * std::cos(heading), points.back().y + 3 * std::sin(heading));
            const double pressure = std::sin(t * kPi); // rises and falls
            widths.push_back(minSize + pressure * (maxSize - minSize));
        }
        for (size_t i = 1; i < points.size(); ++i)
            tip->draw(ops, points[i - 1], points[i], widths[i - 1], widths[i]);
        canvas.EndDraw(false);
        // Inked along the stroke (a flat nib's ends lie on its outline).
        for (size_t i = 1; i + 1 < points.size(); ++i)
            EXPECT_EQ(canvas.GetPixel(unsigned(std::lround(points[i].x)), unsigned(std::lround(points[i].y))),
                      VS_RGBA(1, 1, 1, 255));

        Colours colours;
        Strokes s;
        BM_PixelMap<BM_Pixel2> marks(W, H);
        GR_Bitmap2Vector<BM_Pixel1> tracer(*canvas.GetBitmap(), marks, UT_Rect(2, 2, W - 3, H - 3));
        tracer.Vectorize(s.list, colours.list, false);
        ASSERT_EQ(s.size(), 1u);
        ExpectClosedOnGrid(s);
        // Ink on one side, entry 1 of the colour list; none on the other.
        EXPECT_NE(s[0].GetColor(0).get() != nullptr, s[0].GetColor(1).get() != nullptr);
        EXPECT_GT(s[0].GetPath().GetNumPoints(), 100u);
        const GR_Box2d box = s[0].GetPath().GetBox();
        EXPECT_LT(box.GetMin().x, points[1].x);
        EXPECT_GT(box.GetMax().x, points[points.size() - 2].x);
        CGraphicOpsRend::Of(ops)->SetVisualCanvas(nullptr);
    }
}

TEST(Bitmap2Vector, OutlineTooLongForAPathIsAnError)
{
    // A comb whose single outline needs more points than a path holds.
    Image comb(6000, 30);
    for (unsigned x = 2; x < 5998; ++x)
        comb.Set(x, 3, 1);
    for (unsigned x = 2; x < 5998; x += 2)
        for (unsigned y = 4; y < 27; ++y)
            comb.Set(x, y, 1);
    Colours colours;
    Strokes s;
    GR_Bitmap2Vector<BM_Pixel1> tracer(comb.map);
    EXPECT_THROW(tracer.Vectorize(s.list, colours.list, false), DB_Exception);
}
