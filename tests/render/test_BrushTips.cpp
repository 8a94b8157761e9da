// Brush tips: the registry, the geometry of each shape builder, the display
// list of a segment, the previews, and a property over random segments.

#include "render/brush/GR_ShapeBuilders.h"

#include "canvas/TraceCanvas.h"
#include "core/platform/PL_DeviceContext.h"
#include "render/CGraphicOpsRend.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <random>

namespace {

constexpr double kPi = 3.14159265358979323846;

GR_BrushShape* Tip(int style) { return GR_ShapeBuilderList::Instance().GetShape(style); }

std::vector<GR_Point2d> Outline(int style, GR_Point2d from, GR_Point2d to, double fw, double tw)
{
    std::vector<GR_Point2d> out;
    Tip(style)->getOutline(from, to, fw, tw, out);
    return out;
}

bool Has(const std::vector<GR_Point2d>& pts, const GR_Point2d& p, double eps = 1e-9)
{
    for (const GR_Point2d& q : pts)
        if (std::fabs(q.x - p.x) < eps && std::fabs(q.y - p.y) < eps)
            return true;
    return false;
}

double Cross(const GR_Point2d& o, const GR_Point2d& a, const GR_Point2d& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// +1 or -1 when the closed polygon turns one way only (collinear runs and
// repeated points allowed), 0 otherwise.
int ConvexOrientation(const std::vector<GR_Point2d>& p, double eps)
{
    std::vector<GR_Point2d> q;
    for (const GR_Point2d& v : p)
        if (q.empty() || v.GetDistance(q.back()) > 1e-9)
            q.push_back(v);
    while (q.size() > 1 && q.front().GetDistance(q.back()) <= 1e-9)
        q.pop_back();
    const size_t n = q.size();
    int sign = 0;
    for (size_t i = 0; i < n; ++i) {
        const double c = Cross(q[i], q[(i + 1) % n], q[(i + 2) % n]);
        if (std::fabs(c) <= eps)
            continue;
        const int s = c > 0 ? 1 : -1;
        if (sign && s != sign)
            return 0;
        sign = s;
    }
    // Once around: the exterior angles add up to one full turn.
    double turn = 0;
    for (size_t i = 0; i < n; ++i) {
        const GR_Point2d& a = q[i];
        const GR_Point2d& b = q[(i + 1) % n];
        const GR_Point2d& c = q[(i + 2) % n];
        turn += std::atan2(Cross(a, b, c), (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y));
    }
    if (std::fabs(std::fabs(turn) - 2 * kPi) > 1e-6)
        return 0;
    return sign;
}

// Inside or on the convex polygon of the given orientation, within eps.
bool Inside(const std::vector<GR_Point2d>& poly, int orientation, const GR_Point2d& p, double eps)
{
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const GR_Point2d& a = poly[i];
        const GR_Point2d& b = poly[(i + 1) % n];
        const double len = a.GetDistance(b);
        if (len < 1e-12)
            continue;
        if (orientation * Cross(a, b, p) / len < -eps)
            return false;
    }
    return true;
}

} // namespace

// ---- registry ----

TEST(BrushTips, RegistryHoldsTheTenTipsAndNothingOutside)
{
    struct Row {
        int style;
        const char* kind;
        double angle, squash;
    };
    const Row rows[] = {{0, "disc", 0, 1},   {1, "oval", 0, 4},   {2, "oval", 90, 4},  {3, "oval", 45, 4},
                        {4, "oval", 135, 4}, {5, "square", 0, 1}, {6, "nib", 0, 1},    {7, "nib", 90, 1},
                        {8, "nib", 45, 1},   {9, "nib", 135, 1}};
    GR_ShapeBuilderList& list = GR_ShapeBuilderList::Instance();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.style);
        GR_BrushShape* tip = list.GetShape(r.style);
        ASSERT_NE(tip, nullptr);
        GR_AbstractShapeBuilder* b = tip->GetBuilder();
        const std::string kind = dynamic_cast<GR_DefaultShapeBuilder*>(b)  ? "disc"
                                 : dynamic_cast<GR_OvalShapeBuilder*>(b)   ? "oval"
                                 : dynamic_cast<GR_SquareShapeBuilder*>(b) ? "square"
                                 : dynamic_cast<GR_LineShapeBuilder*>(b)   ? "nib"
                                                                           : "?";
        EXPECT_EQ(kind, r.kind);
        EXPECT_EQ(tip->GetAngle(), r.angle);
        EXPECT_EQ(tip->GetSquash(), r.squash);
    }
    // Tips of one kind share their builder; the kinds map as listed.
    EXPECT_EQ(list.GetShape(1)->GetBuilder(), list.GetShape(4)->GetBuilder());
    EXPECT_EQ(list.GetShape(0)->GetBuilder(), list.GetBuilder(0));
    EXPECT_EQ(list.GetShape(6)->GetBuilder(), list.GetBuilder(1));
    EXPECT_EQ(list.GetShape(5)->GetBuilder(), list.GetBuilder(2));
    EXPECT_EQ(list.GetShape(1)->GetBuilder(), list.GetBuilder(3));
    EXPECT_EQ(list.GetBuilder(4), nullptr);

    for (int outside : {-1, 10, 1000})
        EXPECT_EQ(list.GetShape(outside), nullptr);
    std::vector<int> order;
    for (auto it = list.BeginShape(); it != list.EndShape(); ++it)
        order.push_back(it->first);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})); // no entry added by the misses
}

// ---- contained ends ----

TEST(BrushTips, ContainedEndsDrawOnlyTheLargerShape)
{
    struct Case {
        GR_Point2d from, to; // in the tip's own frame: x along its long axis
        double fw, tw;
        bool fromLarger;
    };
    const Case cases[] = {
        {{5, 5}, {5, 5}, 3, 7, false}, // equal end points, the larger width
        {{5, 5}, {5, 5}, 7, 3, true},
        {{0, 0}, {3, 0}, 10, 2, true}, // widths differ by more than the length
        {{0, 0}, {5, 0}, 1, 6, false}, // exactly the length: still contained
    };
    for (int style : {0, 1, 2, 3, 4}) {
        GR_BrushShape* tip = Tip(style);
        const double r = tip->GetAngle() * kPi / 180;
        auto turn = [&](const GR_Point2d& p) {
            return GR_Point2d(p.x * std::cos(r) - p.y * std::sin(r), p.x * std::sin(r) + p.y * std::cos(r));
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "style " << style << " widths " << c.fw << " " << c.tw);
            const GR_Point2d centre = turn(c.fromLarger ? c.from : c.to);
            const double width = std::max(c.fw, c.tw);
            const std::vector<GR_Point2d> pts = Outline(style, turn(c.from), turn(c.to), c.fw, c.tw);
            ASSERT_EQ(pts.size(), 28u);
            for (int i = 0; i < 28; ++i) {
                // Back in the tip's frame the points are the 28 table directions.
                const double dx = pts[i].x - centre.x, dy = pts[i].y - centre.y;
                const double lx = dx * std::cos(r) + dy * std::sin(r);
                const double ly = -dx * std::sin(r) + dy * std::cos(r);
                const double a = i * 2 * kPi / 28;
                EXPECT_NEAR(lx, width * std::cos(a), 1e-9);
                EXPECT_NEAR(ly, width * std::sin(a) / tip->GetSquash(), 1e-9);
            }
        }
    }
    // Across the oval's short axis the small end stands out of the large
    // one even within the width difference: the hull is drawn.
    EXPECT_GT(Outline(1, {0, 0}, {0, 3}, 10, 2).size(), 28u);
    // The square: a larger square holding the other is drawn alone.
    const std::vector<GR_Point2d> square = Outline(5, {0, 0}, {1, 1}, 10, 2);
    ASSERT_EQ(square.size(), 4u);
    for (const GR_Point2d& p : square)
        EXPECT_NEAR(std::hypot(p.x, p.y), 10, 1e-9);
}

// ---- disc ----

TEST(BrushTips, DiscHullTouchesBothDiscsOnTheOuterTangents)
{
    const GR_Point2d from(0, 0), to(10, 0);
    const std::vector<GR_Point2d> pts = Outline(0, from, to, 2, 4);
    // o = 0.2, c = sqrt(0.96): A = (-0.2, c), B = (-0.2, -c).
    const double c = std::sqrt(0.96);
    const GR_Point2d fa(-0.4, 2 * c), ta(10 - 0.8, 4 * c), fb(-0.4, -2 * c), tb(10 - 0.8, -4 * c);
    for (const GR_Point2d& p : {fa, ta, fb, tb})
        EXPECT_TRUE(Has(pts, p, 1e-12)) << p.x << "," << p.y;
    // Each pair is a hull edge: consecutive in the walk and every point on
    // its inner side.
    for (auto [p, q] : {std::pair{fb, tb}, std::pair{ta, fa}}) {
        size_t i = 0;
        while (i < pts.size() && pts[i].GetDistance(p) > 1e-12)
            ++i;
        ASSERT_LT(i, pts.size());
        EXPECT_LT(pts[(i + 1) % pts.size()].GetDistance(q), 1e-12);
        for (const GR_Point2d& v : pts)
            EXPECT_GE(Cross(p, q, v), -1e-9);
    }
    // The walk starts at direction 0 (on the 'to' disc here: (14, 0)) and
    // holds 28 directions plus the four touching points.
    EXPECT_EQ(pts.size(), 32u);
    EXPECT_NEAR(pts[0].x, 14, 1e-12);
    EXPECT_NEAR(pts[0].y, 0, 1e-12);
    // Directions on the 'from' side are on the small disc.
    EXPECT_TRUE(Has(pts, GR_Point2d(-2, 0), 1e-12));
    EXPECT_FALSE(Has(pts, GR_Point2d(-4, 0), 1e-6));
}

TEST(BrushTips, DiscWalkStartsOnTheFromDiscWhenDirectionZeroIsBehind)
{
    // Heading left: direction 0 lies on the 'from' side.
    const std::vector<GR_Point2d> pts = Outline(0, {0, 0}, {-10, 0}, 3, 3);
    ASSERT_EQ(pts.size(), 32u);
    EXPECT_NEAR(pts[0].x, 3, 1e-12);
    EXPECT_NEAR(pts[0].y, 0, 1e-12);
    EXPECT_TRUE(Has(pts, GR_Point2d(-13, 0), 1e-12));
    // Equal widths: the tangents are parallel to the stroke.
    EXPECT_TRUE(Has(pts, GR_Point2d(0, 3), 1e-12));
    EXPECT_TRUE(Has(pts, GR_Point2d(-10, -3), 1e-12));
}

// ---- oval ----

TEST(BrushTips, OvalStrokeAlongItsLongAxisTouchesAtHalfPi)
{
    // Tip 1 is long along x, tip 2 along y.
    EXPECT_DOUBLE_EQ(GR_OvalShapeBuilder::TouchParameter(1, 0, 0, 4), kPi / 2);
    EXPECT_DOUBLE_EQ(GR_OvalShapeBuilder::TouchParameter(-7, 0, 0, 4), kPi / 2);
    EXPECT_DOUBLE_EQ(GR_OvalShapeBuilder::TouchParameter(0, 3, 90, 4), kPi / 2);
    EXPECT_DOUBLE_EQ(GR_OvalShapeBuilder::TouchParameter(1, 1, 45, 4), kPi / 2);
    // Across the long axis it touches at the ends of the long axis.
    EXPECT_NEAR(GR_OvalShapeBuilder::TouchParameter(0, 1, 0, 4), 0, 1e-12);
    // A general direction: atan(tan(phi) / squash).
    EXPECT_NEAR(GR_OvalShapeBuilder::TouchParameter(1, -1, 0, 4), std::atan(1.0 / 4), 1e-12);

    // The hull runs along the ends of the short axes: (x, +-w/4).
    const std::vector<GR_Point2d> pts = Outline(1, {0, 0}, {20, 0}, 8, 8);
    for (const GR_Point2d& p : {GR_Point2d(0, 2), GR_Point2d(20, 2), GR_Point2d(0, -2), GR_Point2d(20, -2)})
        EXPECT_TRUE(Has(pts, p, 1e-9)) << p.x << "," << p.y;
    EXPECT_TRUE(Has(pts, GR_Point2d(28, 0), 1e-9));
    EXPECT_TRUE(Has(pts, GR_Point2d(-8, 0), 1e-9));
    for (const GR_Point2d& p : pts)
        EXPECT_LE(std::fabs(p.y), 2 + 1e-9);
}

TEST(BrushTips, OvalTableIsRebuiltWhenAngleOrSquashChanges)
{
    auto* oval = dynamic_cast<GR_OvalShapeBuilder*>(GR_ShapeBuilderList::Instance().GetBuilder(3));
    ASSERT_NE(oval, nullptr);
    std::vector<GR_Point2d> pts;
    Tip(1)->getOutline({0, 0}, {5, 1}, 2, 2, pts);
    EXPECT_EQ(GR_OvalShapeBuilder::TableAngle(), 0);
    EXPECT_EQ(GR_OvalShapeBuilder::TableSquash(), 4);
    ASSERT_EQ(GR_OvalShapeBuilder::Table().size(), 28u);
    EXPECT_NEAR(GR_OvalShapeBuilder::Table()[7].x, 0, 1e-12);
    EXPECT_NEAR(GR_OvalShapeBuilder::Table()[7].y, 0.25, 1e-12);

    Tip(2)->getOutline({0, 0}, {5, 1}, 2, 2, pts); // angle 90
    EXPECT_EQ(GR_OvalShapeBuilder::TableAngle(), 90);
    EXPECT_NEAR(GR_OvalShapeBuilder::Table()[0].x, 0, 1e-12);
    EXPECT_NEAR(GR_OvalShapeBuilder::Table()[0].y, 1, 1e-12);
    EXPECT_NEAR(GR_OvalShapeBuilder::Table()[7].x, -0.25, 1e-12);

    oval->getOutline({0, 0}, {5, 1}, 2, 2, 90, 2, pts); // squash only
    EXPECT_EQ(GR_OvalShapeBuilder::TableSquash(), 2);
    EXPECT_NEAR(GR_OvalShapeBuilder::Table()[7].x, -0.5, 1e-12);

    // Same tip as before: the oval tips differ only in their angle.
    pts.clear();
    Tip(1)->getOutline({0, 0}, {0, 0}, 4, 4, pts);
    std::vector<GR_Point2d> turned;
    Tip(3)->getOutline({0, 0}, {0, 0}, 4, 4, turned);
    ASSERT_EQ(pts.size(), turned.size());
    const double c = std::cos(kPi / 4), s = std::sin(kPi / 4);
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(turned[i].x, pts[i].x * c - pts[i].y * s, 1e-9);
        EXPECT_NEAR(turned[i].y, pts[i].x * s + pts[i].y * c, 1e-9);
    }
}

// ---- square and flat nib ----

TEST(BrushTips, SquareChoosesItsDiagonalsByQuadrant)
{
    struct Row {
        double dx, dy, first, second;
    };
    const Row rows[] = {
        {1, 0.5, -kPi / 4, 45},        {0, 0, -kPi / 4, 45},         {1, 0, -kPi / 4, 45},
        {0, 1, -3 * kPi / 4, 135},     {-1, 0.5, -3 * kPi / 4, 135}, {-1, 0, 3 * kPi / 4, -135},
        {-1, -0.5, 3 * kPi / 4, -135}, {0, -1, kPi / 4, -45},        {1, -0.5, kPi / 4, -45},
    };
    for (const Row& r : rows) {
        double first = 0, second = 0;
        GR_SquareShapeBuilder::Diagonals(r.dx, r.dy, first, second);
        EXPECT_DOUBLE_EQ(first, r.first) << r.dx << "," << r.dy;
        EXPECT_DOUBLE_EQ(second, r.second) << r.dx << "," << r.dy;
    }
    // Heading up-right: both squares' corners, from - P first.
    const double h = std::sqrt(2.0) / 2;
    const std::vector<GR_Point2d> pts = Outline(5, {0, 0}, {10, 10}, 2, 4);
    const std::vector<GR_Point2d> expected = {{-2 * h, 2 * h},      {-2 * h, -2 * h},     {2 * h, -2 * h},
                                              {10 + 4 * h, 10 - 4 * h}, {10 + 4 * h, 10 + 4 * h}, {10 - 4 * h, 10 + 4 * h}};
    ASSERT_EQ(pts.size(), expected.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(pts[i].x, expected[i].x, 1e-12);
        EXPECT_NEAR(pts[i].y, expected[i].y, 1e-12);
    }
}

TEST(BrushTips, FlatNibIsAQuadrilateralAtTheTipAngle)
{
    std::vector<GR_Point2d> pts = Outline(6, {0, 0}, {10, 5}, 2, 3);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_TRUE(pts[0] == GR_Point2d(-2, 0) && pts[1] == GR_Point2d(2, 0) && pts[2] == GR_Point2d(13, 5) &&
                pts[3] == GR_Point2d(7, 5));
    pts = Outline(7, {0, 0}, {10, 5}, 2, 3);
    EXPECT_NEAR(pts[0].x, 0, 1e-12);
    EXPECT_NEAR(pts[0].y, -2, 1e-12);
    EXPECT_NEAR(pts[2].x, 10, 1e-12);
    EXPECT_NEAR(pts[2].y, 8, 1e-12);
    // The squash is not used.
    auto* nib = GR_ShapeBuilderList::Instance().GetBuilder(1);
    std::vector<GR_Point2d> squashed;
    nib->getOutline({0, 0}, {10, 5}, 2, 3, 90, 5, squashed);
    EXPECT_EQ(squashed.size(), pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        EXPECT_EQ(squashed[i], pts[i]);
}

// ---- the display list of a segment ----

TEST(BrushTips, SegmentIsOneFanAndTheCentreLine)
{
    for (int style : {0, 1, 5, 6}) {
        SCOPED_TRACE(style);
        TraceCanvas canvas;
        TraceOps ops(&canvas);
        GR_BrushShape* tip = Tip(style);
        std::unique_ptr<VS_CanvasObj> list(
            tip->GetBuilder()->getCanvasObj(ops, {1, 2}, {11, 6}, 2, 3, tip->GetAngle(), tip->GetSquash()));
        ASSERT_NE(list, nullptr);
        std::vector<GR_Point2d> expected;
        tip->getOutline({1, 2}, {11, 6}, 2, 3, expected);
        std::vector<unsigned> tags;
        const auto& V = list->Vertices();
        for (unsigned pos = list->PrimitiveBegin(); pos < list->PrimitiveEnd(); pos = list->NextPrimitive(pos)) {
            const unsigned tag = list->TagAt(pos);
            tags.push_back(tag);
            if (tag == 29 || tag == 31) {
                const auto* r = list->RecordAt<VS_Record::Shape>(pos);
                if (tag == 29) {
                    ASSERT_EQ(r->vertexCount, expected.size());
                    for (unsigned k = 0; k < r->vertexCount; ++k) {
                        EXPECT_FLOAT_EQ(V[r->vertexStart + k].x, float(expected[k].x));
                        EXPECT_FLOAT_EQ(V[r->vertexStart + k].y, float(expected[k].y));
                        EXPECT_EQ(V[r->vertexStart + k].z, 0.0f);
                    }
                } else {
                    ASSERT_EQ(r->vertexCount, 2u);
                    EXPECT_EQ(V[r->vertexStart].x, 1.0f);
                    EXPECT_EQ(V[r->vertexStart + 1].y, 6.0f);
                }
            }
            if (tag == 14) {
                const auto* r = list->RecordAt<VS_Record::MonadicFloat>(pos);
                EXPECT_EQ(r->value, style == 0 || style == 1 ? 1.0f : 2.0f);
            }
        }
        EXPECT_EQ(tags, (std::vector<unsigned>{29, 14, 31}));

        // draw() plays the list at once: the canvas receives the fan.
        canvas.drawn.clear();
        tip->draw(ops, {1, 2}, {11, 6}, 2, 3);
        ASSERT_GE(canvas.drawn.size(), 1u);
        EXPECT_EQ(canvas.drawn[0].kind, 29u);
        EXPECT_EQ(canvas.drawn[0].vertices.size(), expected.size());
    }
    // No visual builder, or a point that is not finite: no list.
    CGraphicOps bare;
    EXPECT_EQ(Tip(0)->GetBuilder()->getCanvasObj(bare, {0, 0}, {1, 1}, 1, 1, 0, 1), nullptr);
    TraceCanvas canvas;
    TraceOps ops(&canvas);
    EXPECT_EQ(Tip(0)->GetBuilder()->getCanvasObj(ops, {0, NAN}, {1, 1}, 1, 1, 0, 1), nullptr);
    EXPECT_EQ(Tip(1)->GetBuilder()->getCanvasObj(ops, {0, 0}, {1, 1}, INFINITY, 1, 0, 4), nullptr);
}

// ---- previews ----

namespace {

QImage Preview(int style, float minInset, float maxInset)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QPen pen(Qt::blue, 3);
    painter.setPen(pen);
    painter.setBrush(Qt::cyan);
    PL_DeviceContext dc(&painter);
    UT_Rect rect(0, 0, 64, 64);
    Tip(style)->drawPreview(dc, rect, 0x0000FF, 0x00FF00, minInset, maxInset);
    // Pen, brush and transform are the caller's again.
    EXPECT_EQ(painter.pen(), pen);
    EXPECT_EQ(painter.brush(), QBrush(Qt::cyan));
    EXPECT_TRUE(painter.transform().isIdentity());
    return image;
}

char At(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    if (c == qRgb(255, 255, 255))
        return 'w';
    if (c == qRgb(255, 0, 0))
        return 'R'; // maximum colour
    if (c == qRgb(0, 255, 0))
        return 'G'; // minimum colour
    return '?';
}

} // namespace

TEST(BrushTips, PreviewsDrawInsetsSquashAndRotation)
{
    struct Probe {
        int x, y;
        char expected;
    };
    struct Case {
        int style;
        float minInset, maxInset;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        // Disc: the maximum ellipse 16..48, the minimum 24..40.
        {0, 0.75f, 0.5f, {{32, 32, 'G'}, {19, 32, 'R'}, {32, 45, 'R'}, {10, 32, 'w'}, {17, 17, 'w'}, {2, 2, 'w'}}},
        // Oval, squash 4: 64 x 16 centred; along x.
        {1, 0.5f, 0.0f, {{32, 32, 'G'}, {4, 32, 'R'}, {32, 20, 'w'}, {32, 4, 'w'}}},
        // Turned by 90: along y.
        {2, 0.5f, 0.0f, {{32, 32, 'G'}, {32, 4, 'R'}, {4, 32, 'w'}, {20, 32, 'w'}}},
        // Turned by 45: along the diagonal from the lower left to the upper right on screen.
        {3, 0.5f, 0.0f, {{32, 32, 'G'}, {12, 52, 'R'}, {52, 12, 'R'}, {12, 12, 'w'}, {52, 52, 'w'}}},
        // Square: rectangles, corners filled.
        {5, 0.75f, 0.5f, {{32, 32, 'G'}, {17, 17, 'R'}, {46, 46, 'R'}, {10, 10, 'w'}}},
        // Flat nib at 0 and at 90: a line of width 2 through the centre.
        {6, 0.5f, 0.0f, {{32, 32, 'G'}, {4, 32, 'R'}, {32, 4, 'w'}, {32, 28, 'w'}}},
        {7, 0.5f, 0.0f, {{32, 32, 'G'}, {32, 4, 'R'}, {4, 32, 'w'}, {28, 32, 'w'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const QImage image = Preview(c.style, c.minInset, c.maxInset);
        for (const Probe& p : c.probes)
            EXPECT_EQ(At(image, p.x, p.y), p.expected) << p.x << "," << p.y;
    }
}

TEST(BrushTips, PreviewInsetsFollowThePenSizes)
{
    struct Row {
        unsigned minimum, maximum;
        bool pressure;
        float minInset, maxInset;
    };
    const Row rows[] = {
        {20, 80, true, 0.8f, 0.2f},   {20, 80, false, 0.2f, 0.2f}, {5, 80, true, 1.0f, 0.2f},
        {20, 5, true, 0.8f, 0.9f},    {50, 200, true, 0.75f, 0.0f}, {300, 150, false, 0.0f, 0.0f},
    };
    for (const Row& r : rows) {
        float lo = -1, hi = -1;
        GR_BrushShape::PreviewInsets(r.minimum, r.maximum, r.pressure, lo, hi);
        EXPECT_FLOAT_EQ(lo, r.minInset) << r.minimum << " " << r.maximum;
        EXPECT_FLOAT_EQ(hi, r.maxInset) << r.minimum << " " << r.maximum;
    }
}

// ---- property over random segments ----

namespace {

// No bow-tie: every triangle of the fan around its first point turns the
// same way (or is flat), and the outline goes once around.
bool FanHasNoFold(const std::vector<GR_Point2d>& fan, double eps)
{
    int sign = 0;
    double turn = 0;
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        const double c = Cross(fan[0], fan[i], fan[i + 1]);
        if (std::fabs(c) > eps) {
            const int s = c > 0 ? 1 : -1;
            if (sign && s != sign)
                return false;
            sign = s;
        }
        const GR_Vector2d u = fan[i] - fan[0], v = fan[i + 1] - fan[0];
        if (u.GetLength() > 1e-12 && v.GetLength() > 1e-12)
            turn += std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
    }
    // The angles seen from the first point add up to at most half a turn
    // for a simple outline through it.
    return std::fabs(turn) <= kPi + 1e-6;
}

} // namespace

// For every tip over random segments, end widths (equal in half the cases,
// a steady pressure) and directions: the fan never folds over itself, the
// outline is convex and it holds both end shapes.
TEST(BrushTips, EveryFanIsConvexAndHoldsBothEndShapes)
{
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> pos(-100, 100), len(0.0, 60), dir(0, 2 * kPi), width(0.25, 20);
    for (int style = 0; style <= 9; ++style) {
        GR_BrushShape* tip = Tip(style);
        for (int n = 0; n < 3000; ++n) {
            const GR_Point2d from(pos(rng), pos(rng));
            const double l = n % 50 == 0 ? 0.0 : len(rng), a = dir(rng);
            const GR_Point2d to(from.x + l * std::cos(a), from.y + l * std::sin(a));
            const double fw = width(rng);
            const double tw = n % 2 ? fw : width(rng);
            std::vector<GR_Point2d> fan;
            tip->getOutline(from, to, fw, tw, fan);
            SCOPED_TRACE(testing::Message() << "style " << style << " from " << from.x << "," << from.y << " to "
                                            << to.x << "," << to.y << " widths " << fw << " " << tw);
            const double scale = std::max(fw, tw);
            ASSERT_TRUE(FanHasNoFold(fan, 1e-9 * scale * scale));
            // A flat nib moved along its own line (or not at all) sweeps no area.
            double area = 0;
            for (size_t i = 0; i < fan.size(); ++i)
                area += Cross(GR_Point2d(0, 0), fan[i], fan[(i + 1) % fan.size()]);
            if (style >= 6 && std::fabs(area) < 1e-9 * scale * scale)
                continue;
            const int orientation = ConvexOrientation(fan, 1e-9 * scale * scale);
            ASSERT_NE(orientation, 0);
            // The end shapes, as the tip's own outline of a point. A vertex
            // of the 28-gons may stand out of the hull of the true discs by
            // up to the polygon's sagitta.
            const bool round = style <= 4;
            const double slack = (round ? scale * (1 - std::cos(kPi / 28)) : 0.0) + 1e-9 * scale;
            for (auto [centre, w] : {std::pair{from, fw}, std::pair{to, tw}}) {
                std::vector<GR_Point2d> end;
                tip->getOutline(centre, centre, w, w, end);
                for (const GR_Point2d& p : end)
                    ASSERT_TRUE(Inside(fan, orientation, p, slack)) << p.x << "," << p.y;
            }
        }
    }
}
