/*
 * Exercises GR_VZTriangulation by feeding it outlines, running Triangulate and comparing the
 * triangles with independent answers: exact areas, Qt's rasterised non-zero fill and, where GLU is
 * available, its tessellator. Feed fills the point collection owned by the triangulation, and the
 * triangles then refer to those points by index, so coordinates are looked up there afterwards.
 * CheckAgainstReferences joins the steps for one shape: scale it to an image, paint triangles and
 * references, ignore a band along the outline, and compare pixels and area. Hand-made shapes pin
 * down exact counts and indices, while seeded random shapes and glyphs rely on that comparison.
 */
#include "vector/geometry/GR_VZTriangulation.h"

#include "support/LogCapture.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <array>
#include <memory>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#ifdef VZ_HAVE_GLU
#include <GL/glu.h>
#endif

namespace {

using Outline = std::vector<GR_Point2d>;
using Shape = std::vector<Outline>;
using Tri = GR_VZTriangulation::Triangle;

const double kPi = std::acos(-1.0);

// Clearing first lets one triangulation be fed again, since Triangulate appends crossing points to
// the same collection. AddPoint drops a repeat of the previous point, so a stored index matches
// the outline's own numbering just where nothing was dropped.
void Feed(GR_VZTriangulation& tr, const Shape& shape)
{
    GR_TriangulationPointCollection& pc = tr.GetPoints();
    pc.Clear();
    for (const Outline& o : shape) {
        pc.BeginPath();
        for (const GR_Point2d& p : o)
            pc.AddPoint(p.x, p.y);
        pc.EndPath();
    }
}

// The indices may also refer to points added at crossings, so this has to look in the collection
// after Triangulate and not in the original outline. The const_cast gives a const triangulation
// access to GetPoints; the points are read and copied out, not changed.
std::vector<GR_Point2d> TrianglePoints(const GR_VZTriangulation& tr, const Tri& t)
{
    const auto& pts = const_cast<GR_VZTriangulation&>(tr).GetPoints().points;
    return {pts[size_t(t.a)].position, pts[size_t(t.b)].position, pts[size_t(t.c)].position};
}

// Half the absolute cross product of two sides, so the direction of the triangle does not matter.
// For (0,0), (10,0), (0,10) it is |10*10 - 0*0| / 2 = 50.
double TriangleArea(const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c)
{
    return std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.0;
}

// A region covered by two triangles counts twice here. That is intended: it exposes overlaps,
// which painted triangles hide.
double TotalArea(const GR_VZTriangulation& tr)
{
    double sum = 0.0;
    for (const Tri& t : tr.GetTriangles()) {
        auto p = TrianglePoints(tr, t);
        sum += TriangleArea(p[0], p[1], p[2]);
    }
    return sum;
}

// The default phase turns the polygon slightly; without it a square would have two vertices at
// practically the same height. The ccw flag flips the sign of the angle step and is meant for y
// pointing up.
Outline RegularPolygon(int n, double cx, double cy, double r, bool ccw = true, double phase = 0.1)
{
    Outline o;
    for (int k = 0; k < n; ++k) {
        double a = phase + 2 * kPi * k / n * (ccw ? 1 : -1);
        o.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return o;
}

// With y up, ccw runs along the bottom edge first. Direction matters under the non-zero rule: an
// inner rectangle makes a hole if it runs against the outer one.
Outline Rect(double x0, double y0, double x1, double y1, bool ccw = true)
{
    if (ccw)
        return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

// ---- raster comparison ---------------------------------------------------------

// Pixels of a w × h image over the drawing box [x0, x0 + w/k] × [y0, y0 + h/k], y up.
struct Raster {
    int w = 256, h = 256;
    double x0 = 0, y0 = 0, k = 1;

    // Flips y, as image rows count downwards: y0 lands on row h at the bottom and y0 + h/k on row
    // 0, while x0 lands on column 0.
    QTransform Transform() const { return QTransform(k, 0, 0, -k, -x0 * k, y0 * k + h); }

    QImage Blank() const
    {
        QImage img(w, h, QImage::Format_ARGB32);
        // A new QImage has uninitialised pixels, so it must be filled before anything is painted
        // on it.
        img.fill(Qt::white);
        return img;
    }

    QPainterPath PathOf(const Shape& shape, Qt::FillRule rule) const
    {
        QPainterPath path;
        path.setFillRule(rule);
        for (const Outline& o : shape) {
            QPolygonF poly;
            for (const GR_Point2d& p : o)
                poly << QPointF(p.x, p.y);
            // addPolygon leaves the subpath open. Filling would close it anyway, but the stroke in
            // Edges needs the last edge spelled out. An outline must have at least one point for
            // front() to be valid.
            poly << poly.front();
            path.addPolygon(poly);
        }
        return path;
    }

    QImage Fill(const Shape& shape, Qt::FillRule rule) const
    {
        QImage img = Blank();
        QPainter p(&img);
        p.setTransform(Transform());
        // Without a pen the fill is not widened by a stroke. Antialiasing is left off, so the
        // painted pixels are plain black or white and the threshold in Black is clear-cut.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(PathOf(shape, rule));
        return img;
    }

    // Triangles are painted one by one in the same black, so the image is their union. It shows
    // gaps and excess but not double coverage, which is why CheckAgainstReferences compares areas
    // as well.
    QImage Triangles(const std::vector<std::array<GR_Point2d, 3>>& tris) const
    {
        QImage img = Blank();
        QPainter p(&img);
        p.setTransform(Transform());
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (const auto& t : tris) {
            QPolygonF poly;
            for (const GR_Point2d& q : t)
                poly << QPointF(q.x, q.y);
            p.drawPolygon(poly);
        }
        return img;
    }

    // Pixels within about a pixel of an outline, where the two rasterisations
    // may round differently.
    QImage Edges(const Shape& shape) const
    {
        QImage img = Blank();
        QPainter p(&img);
        QPen pen(Qt::black);
        pen.setWidthF(3.0);
        // A cosmetic pen keeps its width of 3 pixels whatever the scale k. Otherwise the width
        // would be taken in drawing units and the ignored band would grow or shrink with the
        // shape.
        pen.setCosmetic(true);
        p.setTransform(Transform());
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(PathOf(shape, Qt::WindingFill));
        return img;
    }
};

bool Black(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

// Number of pixels away from the outline where a and b differ; also the number
// of set pixels of a there.
int CountDifferences(const QImage& a, const QImage& b, const QImage& edges, int* setPixels = nullptr)
{
    int diff = 0, set = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Skipped pixels count neither as differences nor as set pixels. A shape too thin for
            // the image could thus be masked completely, which the caller notices by asking for
            // setPixels. All three images must have the same size.
            if (Black(edges, x, y))
                continue;
            bool pa = Black(a, x, y), pb = Black(b, x, y);
            set += pa;
            diff += pa != pb;
        }
    if (setPixels)
        *setPixels = set;
    return diff;
}

// Fits the longer side of the bounding box into the image with 4 pixels to spare all round, enough
// to hold the outline stroke of Edges. For a 100 × 100 square at the origin and size 256, k is 248
// / 100 = 2.48 and x0 is -4 / 2.48, about -1.61. The shape needs some extent, as the span is a
// divisor.
Raster RasterFor(const Shape& shape, int size = 256)
{
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const Outline& o : shape)
        for (const GR_Point2d& p : o) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    Raster r;
    r.w = r.h = size;
    double span = std::max(maxX - minX, maxY - minY);
    r.k = (size - 8) / span;
    r.x0 = minX - 4 / r.k;
    r.y0 = minY - 4 / r.k;
    return r;
}

// Copies the coordinates, so the result stays valid when the triangulation is fed again.
std::vector<std::array<GR_Point2d, 3>> OurTriangles(const GR_VZTriangulation& tr)
{
    std::vector<std::array<GR_Point2d, 3>> out;
    for (const Tri& t : tr.GetTriangles()) {
        auto p = TrianglePoints(tr, t);
        out.push_back({p[0], p[1], p[2]});
    }
    return out;
}

#ifdef VZ_HAVE_GLU
// The GLU tessellator as a second reference, with the non-zero rule.
struct GluResult {
    std::vector<std::array<GR_Point2d, 3>> triangles;
    // Collects the corners of the triangle being delivered; GluVertex empties it after every third
    // one.
    std::vector<GR_Point2d> current;
    // Owns the vertices made at crossings. GLU keeps raw pointers to them and passes them to
    // GluVertex later, so they must live until the polygon is finished. Growth of the vector moves
    // the unique_ptrs but not the arrays they point to.
    std::vector<std::unique_ptr<GLdouble[]>> combined;
};

void GLAPIENTRY GluBegin(GLenum, void*) {}
// Does nothing, but must stay registered: with an edge flag callback GLU delivers separate
// triangles and no fans or strips, and GluVertex depends on that when it groups vertices by
// threes.
void GLAPIENTRY GluEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY GluVertex(void* v, void* data)
{
    auto* r = static_cast<GluResult*>(data);
    const GLdouble* d = static_cast<const GLdouble*>(v);
    r->current.emplace_back(d[0], d[1]);
    if (r->current.size() == 3) {
        r->triangles.push_back({r->current[0], r->current[1], r->current[2]});
        r->current.clear();
    }
}
void GLAPIENTRY GluEnd(void* data) { static_cast<GluResult*>(data)->current.clear(); }
// Called where edges cross or vertices merge. The position GLU computed is enough here, so the
// source vertices and weights are ignored.
void GLAPIENTRY GluCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data)
{
    auto* r = static_cast<GluResult*>(data);
    r->combined.emplace_back(new GLdouble[3]{coords[0], coords[1], coords[2]});
    *out = r->combined.back().get();
}

std::vector<std::array<GR_Point2d, 3>> GluTriangles(const Shape& shape)
{
    GluResult result;
    std::vector<std::array<GLdouble, 3>> storage;
    size_t total = 0;
    for (const Outline& o : shape)
        total += o.size();
    // gluTessVertex keeps the pointers it is given until gluTessEndPolygon. Reserving the full
    // count up front keeps push_back from reallocating and leaving those pointers dangling.
    storage.reserve(total);
    GLUtesselator* tess = gluNewTess();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&GluBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&GluEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&GluVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&GluEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&GluCombine));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // Fixes the projection to the xy plane, so GLU does not have to derive a normal from the
    // vertices.
    gluTessNormal(tess, 0, 0, 1);
    // The pointer given here arrives as the last argument of the _DATA callbacks, which is how
    // they reach the result without globals.
    gluTessBeginPolygon(tess, &result);
    for (const Outline& o : shape) {
        gluTessBeginContour(tess);
        for (const GR_Point2d& p : o) {
            storage.push_back({p.x, p.y, 0.0});
            gluTessVertex(tess, storage.back().data(), storage.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    return result.triangles;
}
#endif

// Triangulates the shape and checks its triangles against the outline's
// non-zero fill and against GLU: same pixels away from the outline, and no
// pixel covered twice (the triangle areas add up to the filled area).
void CheckAgainstReferences(const Shape& shape, const char* what, int* addedPoints = nullptr)
{
    // Names the shape in failure messages; the checks below are shared by many shapes and would
    // otherwise look alike.
    SCOPED_TRACE(what);
    GR_VZTriangulation tr(nullptr);
    Feed(tr, shape);
    tr.Triangulate();
    if (addedPoints)
        *addedPoints = tr.GetAddedPointCount();
    Raster r = RasterFor(shape);
    QImage ours = r.Triangles(OurTriangles(tr));
    QImage fill = r.Fill(shape, Qt::WindingFill);
    QImage edges = r.Edges(shape);
    int set = 0;
    EXPECT_EQ(CountDifferences(fill, ours, edges, &set), 0);
    // Guards against an empty comparison: if no filled pixel lay outside the band, the check above
    // could pass without having compared any interior.
    EXPECT_GT(set, 0);
#ifdef VZ_HAVE_GLU
    QImage glu = r.Triangles(GluTriangles(shape));
    EXPECT_EQ(CountDifferences(glu, ours, edges), 0);
#endif
    // Overlapping triangles would add area beyond the fill: compare the sum of
    // the triangle areas with the pixel count, allowing the outline band.
    int filled = 0, band = 0;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            filled += Black(fill, x, y);
            band += Black(edges, x, y);
        }
    // Multiplying by k squared turns drawing units into pixels. The sum can differ from the pixel
    // count by partly covered pixels along the outline, so the whole band is granted as tolerance
    // in both directions.
    double area = TotalArea(tr) * r.k * r.k;
    EXPECT_LE(area, filled + band);
    EXPECT_GE(area, filled - band);
}

// ---- edge cases ----------------------------------------------------------------

TEST(Triangulation, ThreePointsGiveOneTriangleWithoutSweep)
{
    // One counter-clockwise, one clockwise and one colinear outline. Each is expected to come back
    // as the single triangle 0, 1, 2 in input order, so even the colinear one yields a triangle,
    // of zero area.
    for (const Outline& o : {Outline{{0, 0}, {10, 0}, {0, 10}}, Outline{{0, 0}, {0, 10}, {10, 0}},
                             Outline{{0, 0}, {5, 5}, {10, 10}}}) {
        GR_VZTriangulation tr(nullptr);
        Feed(tr, {o});
        tr.Triangulate();
        ASSERT_EQ(tr.GetTriangles().size(), 1u);
        EXPECT_EQ(tr.GetTriangles()[0].a, 0);
        EXPECT_EQ(tr.GetTriangles()[0].b, 1);
        EXPECT_EQ(tr.GetTriangles()[0].c, 2);
    }
    // Two points cannot span a triangle, and the result must be empty.
    GR_VZTriangulation tr(nullptr);
    Feed(tr, {{{0, 0}, {1, 1}}});
    tr.Triangulate();
    EXPECT_TRUE(tr.GetTriangles().empty());
}

TEST(Triangulation, ConvexOutlineInBothDirections)
{
    for (int n : {4, 5, 12, 40}) {
        for (bool ccw : {true, false}) {
            Outline o = RegularPolygon(n, 50, 50, 40, ccw);
            GR_VZTriangulation tr(nullptr);
            Feed(tr, {o});
            tr.Triangulate();
            // A convex polygon with n corners splits into n - 2 triangles in either direction, for
            // example 10 for n = 12.
            EXPECT_EQ(tr.GetTriangles().size(), size_t(n - 2)) << n << " " << ccw;
            // The expected area comes from the stored points and not from o, because AddPoint
            // rounds coordinates and the difference would exceed the tolerance. The sum is twice
            // the signed area, negative for clockwise outlines, hence the fabs below.
            double area = 0;
            for (size_t i = 0; i < o.size(); ++i) {
                const GR_Point2d& a = tr.GetPoints().points[i].position;
                const GR_Point2d& b = tr.GetPoints().points[(i + 1) % o.size()].position;
                area += a.x * b.y - a.y * b.x;
            }
            EXPECT_NEAR(TotalArea(tr), std::fabs(area) / 2, 1e-6);
            CheckAgainstReferences({o}, ccw ? "convex ccw" : "convex cw");
        }
    }
}

TEST(Triangulation, RingAndOverlappingSquares)
{
    // The inner square runs the other way, so the winding number inside it is 1 - 1 = 0 and it
    // stays empty, leaving 10000 - 1600 = 8400.
    Shape ring = {Rect(0, 0, 100, 100, true), Rect(30, 30, 70, 70, false)};
    GR_VZTriangulation tr(nullptr);
    Feed(tr, ring);
    tr.Triangulate();
    EXPECT_NEAR(TotalArea(tr), 100 * 100 - 40 * 40, 1e-9);
    CheckAgainstReferences(ring, "ring");

    // Same direction: the non-zero rule fills the inner square too; the
    // even-odd rule would not.
    Shape nested = {Rect(0, 0, 100, 100, true), Rect(30, 30, 70, 70, true)};
    Feed(tr, nested);
    tr.Triangulate();
    EXPECT_NEAR(TotalArea(tr), 100 * 100, 1e-9);
    CheckAgainstReferences(nested, "nested same direction");

    // Ring with an opposite hole: non-zero and even-odd agree.
    Raster r = RasterFor(ring);
    Feed(tr, ring);
    tr.Triangulate();
    EXPECT_EQ(CountDifferences(r.Fill(ring, Qt::OddEvenFill), r.Triangles(OurTriangles(tr)), r.Edges(ring)), 0);

    // The squares cross at (60, 30) and (30, 60). Their common 30 × 30 part has winding number 2
    // and is filled once, so the area is 7200 - 900 = 6300.
    Shape overlap = {Rect(0, 0, 60, 60), Rect(30, 30, 90, 90)};
    Feed(tr, overlap);
    tr.Triangulate();
    // Two crossings, each a new vertex of both edges.
    EXPECT_EQ(tr.GetAddedPointCount(), 4);
    EXPECT_NEAR(TotalArea(tr), 2 * 3600 - 900, 1e-9);
    CheckAgainstReferences(overlap, "overlapping squares");
}

TEST(Triangulation, FigureEightGetsOneCrossingPointOnEachEdge)
{
    // The edges 0-1 and 2-3 are the diagonals and meet at (50, 50). What remains is a left and a
    // right triangle, each 100 * 50 / 2 = 2500. They wind in opposite directions, yet both are
    // filled by the non-zero rule.
    Shape eight = {{{0, 0}, {100, 100}, {100, 0}, {0, 100}}};
    GR_VZTriangulation tr(nullptr);
    Feed(tr, eight);
    tr.Triangulate();
    ASSERT_EQ(tr.GetAddedPointCount(), 2);
    const auto& pts = tr.GetPoints().points;
    // Four input points plus one new point for each crossing edge; the new ones are appended, so
    // the input keeps its indices 0 to 3.
    ASSERT_EQ(pts.size(), 6u);
    EXPECT_EQ(pts[4].position, GR_Point2d(50, 50));
    EXPECT_EQ(pts[5].position, GR_Point2d(50, 50));
    EXPECT_TRUE(pts[4].coincident);
    EXPECT_TRUE(pts[5].coincident);
    EXPECT_NEAR(TotalArea(tr), 2 * 2500, 1e-9);
    CheckAgainstReferences(eight, "figure eight");
}

TEST(Triangulation, PointsAreRoundedAndRepeatsDropped)
{
    GR_TriangulationPointCollection pc;
    pc.BeginPath();
    EXPECT_EQ(pc.AddPoint(1.0001, 2.0), 0);
    EXPECT_EQ(pc.points[0].position, GR_Point2d(1.0, 2.0));
    // The second point of an outline equal to its first is kept.
    EXPECT_EQ(pc.AddPoint(1.0, 2.0), 1);
    EXPECT_TRUE(pc.points[0].coincident);
    EXPECT_TRUE(pc.points[1].coincident);
    EXPECT_EQ(pc.AddPoint(5.0, 2.0), 2);
    // A repeat of the previous point is dropped, also after rounding.
    EXPECT_EQ(pc.AddPoint(5.0002, 2.0001), 0);
    // A dropped repeat returns 0, which is also the index of the first point, so only the size
    // shows that nothing was stored.
    EXPECT_EQ(pc.Size(), 3);
    EXPECT_EQ(pc.AddPoint(5.0, 7.0), 3);
    pc.EndPath();
    // EndPath closes the ring: the last point leads to the first and the first points back to the
    // last.
    EXPECT_EQ(pc.points[3].pathNext, 0);
    EXPECT_EQ(pc.points[0].pathPrevious, 3);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(pc.points[size_t(i)].pathPrevious, i - 1);
    // Sorted from the top down; equal y goes from small to large x.
    std::vector<int> order;
    for (int v = pc.highest; v != -1; v = pc.points[size_t(v)].sortedDown)
        order.push_back(v);
    // The points are now (1,2), (1,2), (5,2) and (5,7). Point 3 comes first by height, the two
    // equal points follow, and point 2 ends the list because it has the largest x at y = 2. The
    // order of the equal pair is left open.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], 3);
    EXPECT_EQ(pc.lowest, order.back());
    EXPECT_EQ(pc.points[size_t(order[3])].position.x, 5.0);
    pc.Clear();
    EXPECT_EQ(pc.Size(), 0);
    EXPECT_EQ(pc.highest, -1);
    EXPECT_EQ(pc.lowest, -1);
    EXPECT_EQ(pc.last, -1);
}

TEST(Triangulation, SortedListMatchesSweepOrder)
{
    // A fixed seed keeps the run repeatable. The grid has just 41 × 41 positions for up to 600
    // points, so equal heights and coincident points from different paths are to be expected.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(0, 40);
    GR_TriangulationPointCollection pc;
    for (int path = 0; path < 20; ++path) {
        pc.BeginPath();
        for (int i = 0; i < 30; ++i)
            pc.AddPoint(coord(rng) * 0.5, coord(rng) * 0.25);
        pc.EndPath();
    }
    int count = 0;
    int prev = -1;
    for (int v = pc.highest; v != -1; v = pc.points[size_t(v)].sortedDown, ++count) {
        if (prev != -1) {
            EXPECT_TRUE(pc.points[size_t(v)] <= pc.points[size_t(prev)]);
            // Checks the links in both directions, as a walk down alone would not reveal a broken
            // sortedUp.
            EXPECT_EQ(pc.points[size_t(v)].sortedUp, prev);
            if (pc.points[size_t(v)] == pc.points[size_t(prev)]) {
                EXPECT_TRUE(pc.points[size_t(v)].coincident);
                EXPECT_TRUE(pc.points[size_t(prev)].coincident);
            }
        }
        prev = v;
    }
    // Compared with Size and not with 600, since repeats in a row are dropped. A smaller count
    // would mean that an insertion had lost part of the list.
    EXPECT_EQ(count, pc.Size());
    EXPECT_EQ(prev, pc.lowest);
}

TEST(Triangulation, CoincidentAfterRoundingFormOneGroup)
{
    // Two triangles touching at a vertex that only agrees after rounding.
    Shape bow = {{{0, 0}, {50, 50.0002}, {0, 100}}, {{100, 0}, {100, 100}, {50.0001, 50}}};
    GR_VZTriangulation tr(nullptr);
    Feed(tr, bow);
    const auto& pts = tr.GetPoints().points;
    // Indices run on across outlines: 1 is the tip of the first triangle and 5 that of the second,
    // which starts at 3.
    EXPECT_EQ(pts[1].position, pts[5].position);
    EXPECT_TRUE(pts[1].coincident);
    EXPECT_TRUE(pts[5].coincident);
    tr.Triangulate();
    // A shared vertex is no crossing, so no point may be added.
    EXPECT_EQ(tr.GetAddedPointCount(), 0);
    EXPECT_NEAR(TotalArea(tr), 2 * 2500, 1e-3);
    CheckAgainstReferences(bow, "bow tie of two outlines");
}

TEST(Triangulation, UpwardNeedleIsCutOut)
{
    // A square whose top edge carries a spike up and straight back down.
    Shape spiked = {{{0, 0}, {100, 0}, {100, 100}, {50, 100}, {50, 150}, {50, 100}, {0, 100}}};
    GR_VZTriangulation tr(nullptr);
    Feed(tr, spiked);
    tr.Triangulate();
    // The spike goes up and back along the same line and encloses nothing, so the area is that of
    // the square alone.
    EXPECT_NEAR(TotalArea(tr), 100 * 100, 1e-9);
    CheckAgainstReferences({Rect(0, 0, 100, 100)}, "square");
    Raster r = RasterFor(spiked);
    // The expected image is the plain square, but painted with the raster of the spiked shape so
    // that both images share one scale. The edge band covers the spike itself.
    EXPECT_EQ(CountDifferences(r.Fill({Rect(0, 0, 100, 100)}, Qt::WindingFill), r.Triangles(OurTriangles(tr)),
                               r.Edges(spiked)),
              0);
}

TEST(Triangulation, ReusedInstanceGivesTheSameResult)
{
    Shape shape = {RegularPolygon(7, 0, 0, 50), Rect(-10, -10, 10, 10, false)};
    GR_VZTriangulation tr(nullptr);
    Feed(tr, shape);
    tr.Triangulate();
    // A copy, because the second run replaces the triangles it is compared with.
    auto first = tr.GetTriangles();
    size_t pool = tr.GetPoolSize();
    EXPECT_GT(pool, 0u);
    Feed(tr, shape);
    tr.Triangulate();
    ASSERT_EQ(tr.GetTriangles().size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(tr.GetTriangles()[i].a, first[i].a);
        EXPECT_EQ(tr.GetTriangles()[i].b, first[i].b);
        EXPECT_EQ(tr.GetTriangles()[i].c, first[i].c);
    }
    // The same input must not make the pool grow on a second run.
    EXPECT_EQ(tr.GetPoolSize(), pool);
}

// The triangulation writes a polygon into the buffer and then calls PolygonDone. The polygon is
// copied at that moment, since the same buffer serves for the next one.
class RecordingCallback : public GR_VZTriangulation::TriangulationCallback {
public:
    std::vector<GR_Point2d>& GetPolygonBuffer() override { return buffer; }
    void PolygonDone() override { polygons.push_back(buffer); }
    std::vector<GR_Point2d> buffer;
    std::vector<std::vector<GR_Point2d>> polygons;
};

TEST(Triangulation, CallbackReceivesEachMonotonePolygon)
{
    RecordingCallback cb;
    // A leftover point put in on purpose: the first polygon must still have 4 points, so the
    // triangulation has to empty the buffer before filling it.
    cb.buffer.push_back({9, 9});
    GR_VZTriangulation tr(&cb);
    Feed(tr, {Rect(0, 0, 10, 10)});
    tr.Triangulate();
    ASSERT_EQ(cb.polygons.size(), 1u);
    EXPECT_EQ(cb.polygons[0].size(), 4u);
    cb.polygons.clear();
    // A U shape splits into monotone pieces whose areas add up.
    Shape u = {{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}};
    Feed(tr, u);
    tr.Triangulate();
    EXPECT_GE(cb.polygons.size(), 2u);
    // Signed areas are summed across the pieces and made positive only at the end, so the check
    // also fails if pieces run in different directions and cancel out. The U is a 30 × 30 square
    // less a 10 × 20 notch: 900 - 200 = 700.
    double area = 0;
    for (const auto& poly : cb.polygons)
        for (size_t i = 0; i < poly.size(); ++i) {
            const GR_Point2d& a = poly[i];
            const GR_Point2d& b = poly[(i + 1) % poly.size()];
            area += (a.x * b.y - a.y * b.x) / 2;
        }
    EXPECT_NEAR(std::fabs(area), 900 - 200, 1e-9);
    // A three-point outline must reach the callback too, with its points in input order.
    Feed(tr, {{{0, 0}, {1, 0}, {0, 1}}});
    cb.polygons.clear();
    tr.Triangulate();
    ASSERT_EQ(cb.polygons.size(), 1u);
    EXPECT_EQ(cb.polygons[0], (std::vector<GR_Point2d>{{0, 0}, {1, 0}, {0, 1}}));
}

// ---- random and real outlines --------------------------------------------------

Outline RandomStarPolygon(std::mt19937& rng, int n, double cx, double cy, double r)
{
    std::uniform_real_distribution<double> radius(0.2 * r, r);
    std::vector<double> angles;
    std::uniform_real_distribution<double> ang(0, 2 * kPi);
    for (int i = 0; i < n; ++i)
        angles.push_back(ang(rng));
    // Sorted angles make the outline visit its vertices in order around the centre; unsorted ones
    // would jump across it and cross as in RandomScribble. The minimum radius of 0.2 * r keeps
    // vertices away from the centre.
    std::sort(angles.begin(), angles.end());
    Outline o;
    for (double a : angles) {
        double rr = radius(rng);
        o.emplace_back(cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    return o;
}

Outline RandomScribble(std::mt19937& rng, int n, double size)
{
    std::uniform_real_distribution<double> c(0, size);
    Outline o;
    for (int i = 0; i < n; ++i)
        o.emplace_back(c(rng), c(rng));
    return o;
}

TEST(Triangulation, RandomSimplePolygons)
{
    std::mt19937 rng(11);
    for (int i = 0; i < 30; ++i) {
        Outline o = RandomStarPolygon(rng, 5 + i, 100, 100, 90);
        // Every second outline is reversed, so that both directions are covered.
        if (i % 2)
            std::reverse(o.begin(), o.end());
        CheckAgainstReferences({o}, ("star " + std::to_string(i)).c_str());
    }
}

TEST(Triangulation, RandomSelfIntersectingOutlines)
{
    std::mt19937 rng(5);
    for (int i = 0; i < 30; ++i) {
        Outline o = RandomScribble(rng, 4 + i % 12, 200);
        int added = 0;
        CheckAgainstReferences({o}, ("scribble " + std::to_string(i)).c_str(), &added);
    }
}

TEST(Triangulation, RandomRingsAndOverlaps)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> pos(40, 160);
    for (int i = 0; i < 20; ++i) {
        Shape s;
        s.push_back(RegularPolygon(8 + i, 100, 100, 90, true, 0.05 * i));
        s.push_back(RandomStarPolygon(rng, 6 + i, 100, 100, 50));
        // The inner star is built counter-clockwise; reversing it makes it a hole in the outer
        // polygon.
        std::reverse(s.back().begin(), s.back().end());
        // An extra outline overlapping both, in either direction.
        Outline extra = RegularPolygon(5 + i % 4, pos(rng), pos(rng), 30, i % 2 == 0, 0.3);
        s.push_back(extra);
        CheckAgainstReferences(s, ("ring " + std::to_string(i)).c_str());
    }
}

TEST(Triangulation, GlyphOutlines)
{
    // DejaVu comes with the build dependencies.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(200);
    const QString texts[] = {"B", "g", "%", "Q&8", "@"};
    int checked = 0;
    for (const QString& text : texts) {
        QPainterPath path;
        path.addText(0, 0, font, text);
        Shape shape;
        // Gives the curves of the glyphs as line segments. All outlines of a text go into one
        // shape, so counters such as those in "B" have to come out as holes.
        for (const QPolygonF& poly : path.toSubpathPolygons()) {
            Outline o;
            // Stops before the last point, which repeats the first, because EndPath closes the
            // outline itself. Y is negated as Qt's text coordinates point down.
            for (int i = 0; i + 1 < poly.size(); ++i)
                o.emplace_back(poly[i].x(), -poly[i].y());
            if (o.size() >= 3)
                shape.push_back(o);
        }
        ASSERT_FALSE(shape.empty()) << text.toStdString();
        CheckAgainstReferences(shape, text.toUtf8().constData());
        ++checked;
    }
    EXPECT_EQ(checked, 5);
}

TEST(Triangulation, LastResolutionPassLogsTheWarning)
{
    Shape eight = {{{0, 0}, {100, 100}, {100, 0}, {0, 100}}};
    GR_VZTriangulation tr(nullptr);
    Feed(tr, eight);
    {
        LogCapture log;
        tr.Triangulate();
        // At the default limit a single crossing settles without a warning.
        EXPECT_EQ(log.Texts(), QStringList());
    }

    // A single allowed pass: the warning comes after it, whatever it found,
    // and the sweep runs on the points as they are.
    tr.SetResolvePassLimit(1);
    // Has to be fed again: the first run left its crossing points in the collection, and the count
    // checked below would no longer describe a fresh shape.
    Feed(tr, eight);
    {
        LogCapture log;
        tr.Triangulate();
        EXPECT_EQ(log.Texts(), QStringList{"Warning.... infinite loop detected in triangulation."});
    }
    EXPECT_EQ(tr.GetAddedPointCount(), 2);
    EXPECT_NEAR(TotalArea(tr), 2 * 2500, 1e-9);
}

TEST(Triangulation, CrossingsThatNeverSettleStopAfterTwentyOnePasses)
{
    // A vertex far beyond any drawing overflows the crossing arithmetic: the
    // same crossings come back on every pass.
    Shape wild = {{{0, 1e155}, {1, 0}, {2, 3}, {0, 3}, {2, 0}}};
    GR_VZTriangulation tr(nullptr);
    Feed(tr, wild);
    {
        LogCapture log;
        tr.Triangulate();
        EXPECT_EQ(log.Texts(), QStringList{"Warning.... infinite loop detected in triangulation."});
    }
    const int points = tr.GetPoints().Size();
    // No particular triangles are expected here, just consistent bookkeeping: the five input
    // points are still there besides the added ones, and every index in a triangle refers to an
    // existing point.
    EXPECT_EQ(points - tr.GetAddedPointCount(), 5);
    for (const Tri& t : tr.GetTriangles())
        for (int32_t v : {t.a, t.b, t.c}) {
            EXPECT_GE(v, 0);
            EXPECT_LT(v, points);
        }
}

// Shapes on a coarse grid: shared and colinear edges, vertices on edges,
// coincident vertices of several outlines. Outlines that retrace an edge at
// a vertex (zero-width spikes) or have no area are left out.
bool HasNoSpikes(const Shape& s)
{
    for (const Outline& o : s) {
        size_t n = o.size();
        if (n < 3)
            return false;
        bool flat = true;
        for (size_t i = 0; i < n; ++i) {
            const GR_Point2d &a = o[i], &b = o[(i + 1) % n], &c = o[(i + 2) % n];
            if (a == b || a == c)
                return false;
            GR_Vector2d u = b - a, v = c - b;
            // A zero cross product means the two edges are parallel, and the dot product then
            // tells straight on from turning back. From (0,0) via (100,0) to (50,0) the dot
            // product is 100 * -50 = -5000, a spike; on to (150,0) it is positive and allowed.
            // Comparing with exactly 0 works because grid coordinates are small whole multiples of
            // 50.
            double cross = u.x * v.y - u.y * v.x;
            if (cross != 0)
                flat = false;
            else if (u.x * v.x + u.y * v.y < 0)
                return false;
        }
        if (flat)
            return false;
    }
    return true;
}

TEST(Triangulation, DegenerateGridShapes)
{
    std::mt19937 rng(29);
    int checked = 0;
    // Shapes are drawn until 120 have passed the filter. The bound of 2000 ends the loop if the
    // filter rejects too many, and the check after it then reports the shortfall.
    for (int i = 0; checked < 120 && i < 2000; ++i) {
        Shape s;
        int outlines = 1 + i % 3;
        for (int k = 0; k < outlines; ++k) {
            Outline o;
            int n = 3 + int(rng() % 8);
            for (int j = 0; j < n; ++j) {
                // Just 5 × 5 positions, 50 apart, so that shared edges and vertices lying on other
                // edges turn up often.
                GR_Point2d p((rng() % 5) * 50.0, (rng() % 5) * 50.0);
                if (o.empty() || !(o.back() == p))
                    o.push_back(p);
            }
            // Repeats in a row were skipped above, but the last point can still equal the first,
            // which would make a closing edge of zero length.
            while (o.size() > 1 && o.back() == o.front())
                o.pop_back();
            s.push_back(o);
        }
        if (!HasNoSpikes(s))
            continue;
        ++checked;
        CheckAgainstReferences(s, ("grid shape " + std::to_string(i)).c_str());
    }
    EXPECT_EQ(checked, 120);
}

}  // namespace
