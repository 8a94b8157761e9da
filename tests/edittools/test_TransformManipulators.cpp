// The texture and gradient handle sets headless: what each draws (handle
// shapes, places and sizes at several zooms and view turns, the guide lines,
// the radial circle), the picking pass, the hit order as tables (overlapping
// handles of a tiny texture included), the cursor angle, and every drag
// checked against affine maps composed here in homogeneous 3 x 3 form,
// independent of the matrix class the manipulators use.
#include "edittools/manipulators/DT_TransformManipulator.h"
#include "views/RecordingRasterCanvas.h"

#include "canvas/VS_Canvas.h"
#include "render/CGraphicOpsRend.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Tests the texture, radial and linear manipulators in three groups: drawing, hit testing and
// dragging. View gives the graphics ops a projection and repeats the same mapping in plain
// doubles, so expected device points do not pass through the matrices under test. DrawOf records
// what a manipulator paints and sorts it into handles, line lists and the rest, and ExpectHandles
// compares the handles, in drawing order, with the lists from TextureHandles or LinearHandles.
// Expected drag results are composed as H3 maps, which ExpectSame compares entry by entry.
constexpr double kPi = 3.14159265358979323846;
constexpr int kW = 512;
constexpr int kH = 384;

using TM = DT_TransformManipulator;

// Model (x, y) shows at device (w/2, h/2) + k (x cos r + y sin r, x sin r − y cos r).
struct View {
    // The rotation is given in degrees and kept in radians, the form that Dev and the radial test
    // use.
    explicit View(double pixelsPerUnit = 1.0, double rotationDegrees = 0.0)
        : k(pixelsPerUnit), r(rotationDegrees * kPi / 180.0)
    {
        ops.SetWindowCoord(0, 0, kW, kH);
        VS_Matrix p = VS_Matrix::CreateIdentity();
        // Clip space is 2 wide across kW pixels, so one unit at zoom k takes 2k / kW of it.
        // Entries 0 and 4 make clip x out of model x and y, and 1 and 5 make clip y. Clip y points
        // up and device y down, hence the opposite signs in Dev. The entries are floats, so device
        // positions are compared within 2e-3 and not exactly.
        p.m[0] = float(2 * k * std::cos(r) / kW);
        p.m[1] = float(-2 * k * std::sin(r) / kH);
        p.m[4] = float(2 * k * std::sin(r) / kW);
        p.m[5] = float(2 * k * std::cos(r) / kH);
        ops.SetProjectionMatrix(p);
    }
    GR_Point2d Dev(const GR_Point2d& m) const
    {
        // At zoom 2 without a turn, model (10, 5) gives (256 + 20, 192 - 10) = (276, 182).
        return {kW / 2.0 + k * (m.x * std::cos(r) + m.y * std::sin(r)),
                kH / 2.0 + k * (m.x * std::sin(r) - m.y * std::cos(r))};
    }
    UT_Point DevInt(const GR_Point2d& m) const
    {
        // Pointer positions are whole pixels, so the device point is rounded to the nearest one.
        // Truncating could put the pointer almost a pixel off the handle and upset the three-pixel
        // checks.
        const GR_Point2d d = Dev(m);
        return UT_Point(int(std::lround(d.x)), int(std::lround(d.y)));
    }

    double k;
    double r;
    CGraphicOps ops;
};

// A homogeneous affine map, column vectors: p' = H p.
struct H3 {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    static H3 Of(const GR_Matrix2x3& g)
    {
        // The six numbers run column by column: a, b is the first axis, c, d the second and e, f
        // the origin. For kPlacement the unit point (1, 0) lands at (40 - 20, 10 + 15) = (20, 25).
        H3 h;
        h.m[0][0] = g.a, h.m[0][1] = g.c, h.m[0][2] = g.e;
        h.m[1][0] = g.b, h.m[1][1] = g.d, h.m[1][2] = g.f;
        return h;
    }
    static H3 Translate(double x, double y)
    {
        H3 h;
        h.m[0][2] = x, h.m[1][2] = y;
        return h;
    }
    static H3 Rotate(double t)
    {
        H3 h;
        // A positive angle turns the x axis towards the y axis, the same sense in which atan2
        // grows, so differences of atan2 can be passed in directly.
        h.m[0][0] = std::cos(t), h.m[0][1] = -std::sin(t);
        h.m[1][0] = std::sin(t), h.m[1][1] = std::cos(t);
        return h;
    }
    static H3 Scale(double x, double y)
    {
        H3 h;
        h.m[0][0] = x, h.m[1][1] = y;
        return h;
    }
    // (this ∘ o): o first.
    H3 operator*(const H3& o) const
    {
        H3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // A new H3 starts as the identity, so each entry is cleared before the products
                // are summed. Otherwise the diagonal would come out one too large.
                r.m[i][j] = 0;
                for (int k = 0; k < 3; ++k)
                    r.m[i][j] += m[i][k] * o.m[k][j];
            }
        return r;
    }
    GR_Point2d Apply(double x, double y) const
    {
        // The bottom row is taken to be 0, 0, 1, which holds for each builder here and for their
        // products, so there is no division by a third coordinate.
        return {m[0][0] * x + m[0][1] * y + m[0][2], m[1][0] * x + m[1][1] * y + m[1][2]};
    }
    // The map with its columns (first axis, second axis, origin) given.
    static H3 Columns(const GR_Point2d& x, const GR_Point2d& y, const GR_Point2d& o)
    {
        // The first two arguments are directions, not end points. Callers subtract the origin from
        // a mapped axis end before passing it, and only the third argument is a position.
        H3 h;
        h.m[0][0] = x.x, h.m[1][0] = x.y, h.m[0][1] = y.x, h.m[1][1] = y.y, h.m[0][2] = o.x, h.m[1][2] = o.y;
        return h;
    }
    // Solves H p = q for p.
    GR_Point2d Solve(const GR_Point2d& q) const
    {
        // Takes off the origin and applies the inverse of the 2 x 2 part. The determinant must not
        // be zero; for kPlacement it is 40 * 30 + 6 * 10 = 1260.
        const double det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
        const double x = q.x - m[0][2], y = q.y - m[1][2];
        return {(m[1][1] * x - m[0][1] * y) / det, (m[0][0] * y - m[1][0] * x) / det};
    }
};

void ExpectSame(const GR_Matrix2x3& got, const H3& want, double tolerance = 1e-9)
{
    // H3 stores rows while GR_Matrix2x3 names its entries by column, so b pairs with m[1][0] and c
    // with m[0][1]. Swapping them would compare against the transpose.
    EXPECT_NEAR(got.a, want.m[0][0], tolerance);
    EXPECT_NEAR(got.b, want.m[1][0], tolerance);
    EXPECT_NEAR(got.c, want.m[0][1], tolerance);
    EXPECT_NEAR(got.d, want.m[1][1], tolerance);
    EXPECT_NEAR(got.e, want.m[0][2], tolerance);
    EXPECT_NEAR(got.f, want.m[1][2], tolerance);
}

GR_Point2d Sub(const GR_Point2d& a, const GR_Point2d& b) { return {a.x - b.x, a.y - b.y}; }

// A skewed, turned placement with an origin off the view's centre.
const GR_Matrix2x3 kPlacement(40.0, 10.0, -6.0, 30.0, -20.0, 15.0);

// ---- drawing ----------------------------------------------------------------------------------

struct Drawn {
    // Centre and size are those of the outline's bounding box. The handles are kept in the order
    // they were drawn, which ExpectHandles relies on.
    struct Handle {
        bool square;
        GR_Point2d centre;
        double width, height;
    };
    std::vector<Handle> handles;
    std::vector<RecordingRasterCanvas::Primitive> lineLists;
    std::vector<RecordingRasterCanvas::Primitive> others;
};

Drawn DrawOf(TM& manipulator, View& view)
{
    RecordingRasterCanvas canvas(kW, kH);
    {
        // The canvas is bound only within this block, so the primitives are read after the binding
        // has ended.
        GR_GraphicOpsCanvas bound(view.ops, &canvas);
        manipulator.Draw(view.ops);
    }
    Drawn out;
    for (const auto& p : canvas.primitives) {
        if (p.kind == VS_CanvasObjBuilder::LineList) {
            out.lineLists.push_back(p);
            continue;
        }
        // A handle's outline: a closed polyline of 5 (square) or 9 (circle) points.
        const bool closed = p.kind == VS_CanvasObjBuilder::Polyline && p.points.size() >= 5 &&
                            p.points.front() == p.points.back();
        // The radial gradient's circle is blue as well. It reaches the remaining primitives only
        // because it is not a closed polyline of exactly 5 or 9 points, so a change in how finely
        // circles are divided could make it count as a handle.
        if (closed && (p.points.size() == 5 || p.points.size() == 9) && p.colour == TM::kBlue) {
            double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
            for (const QPointF& q : p.points) {
                x0 = std::min(x0, q.x()), x1 = std::max(x1, q.x());
                y0 = std::min(y0, q.y()), y1 = std::max(y1, q.y());
            }
            out.handles.push_back({p.points.size() == 5, {(x0 + x1) / 2, (y0 + y1) / 2}, x1 - x0, y1 - y0});
        } else if (p.colour == TM::kWhite) {
            // the handles' fills
        } else {
            // Anything that is neither a line list, a handle outline nor white ends up here. The
            // texture test expects this list to be empty, and the radial test reads the circle
            // from it.
            out.others.push_back(p);
        }
    }
    return out;
}

// The device point 15 pixels beyond b on the line from a, worked out from the view.
GR_Point2d Beyond(const View& view, const GR_Point2d& a, const GR_Point2d& b)
{
    const GR_Point2d da = view.Dev(a), db = view.Dev(b);
    const double dx = db.x - da.x, dy = db.y - da.y, l = std::hypot(dx, dy);
    return {da.x + dx * (l + 15) / l, da.y + dy * (l + 15) / l};
}

struct Expected {
    bool square;
    GR_Point2d device;
};

std::vector<Expected> TextureHandles(const View& v, const GR_Matrix2x3& m)
{
    // The order is the drawing order, which by id is 4, 1, 6, 5, 7, 3, 2 as in the picking test.
    // Moving and rotating have circles, and the scale and skew handles have squares.
    auto at = [&](double x, double y) { return v.Dev(m.Transform(GR_Point2d(x, y))); };
    const GR_Point2d B = m.Transform(GR_Point2d(0, 0)), F = m.Transform(GR_Point2d(1, 0));
    return {{true, at(0, 1)},  {false, at(0, 0)}, {true, at(0.5, 1)},       {true, at(1, 1)},
            {true, at(1, 0.5)}, {true, at(1, 0)}, {false, Beyond(v, B, F)}};
}

std::vector<Expected> LinearHandles(const View& v, const GR_Matrix2x3& m)
{
    // By id the order is 1, 3, 2. The move handle sits halfway along the first axis, not at the
    // origin as it does for a texture.
    const GR_Point2d S = m.Transform(GR_Point2d(0.5, 0)), F = m.Transform(GR_Point2d(1, 0));
    return {{false, v.Dev(S)}, {true, v.Dev(F)}, {false, Beyond(v, S, F)}};
}

void ExpectHandles(const Drawn& drawn, const std::vector<Expected>& want)
{
    // The sizes must agree before the loop, which indexes both lists in step. A handle drawn out
    // of turn therefore fails just like one in the wrong place.
    ASSERT_EQ(drawn.handles.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "handle " << i);
        const Drawn::Handle& h = drawn.handles[i];
        EXPECT_EQ(h.square, want[i].square);
        EXPECT_NEAR(h.centre.x, want[i].device.x, 2e-3);
        EXPECT_NEAR(h.centre.y, want[i].device.y, 2e-3);
        // Six pixels whatever the zoom (a circle's eight-sided outline is a
        // little narrower than its diameter one way).
        EXPECT_NEAR(std::max(h.width, h.height), TM::kHandleSize, 2e-3);
    }
}

bool Near(const QPointF& p, const GR_Point2d& q) { return std::fabs(p.x() - q.x) < 2e-3 && std::fabs(p.y() - q.y) < 2e-3; }

TEST(TransformManipulatorDrawing, TextureHandlesAndSidesAtFixedScreenSizeAtEveryZoom)
{
    for (double zoom : {0.25, 1.0, 3.0, 12.0})
        for (double turn : {0.0, 35.0}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", turn " << turn);
            View view(zoom, turn);
            // At zoom 12 the first axis of kPlacement, about 41 units long, would span some 495
            // pixels. The smaller placement's axis spans about 49, which keeps its handles within
            // the 512 by 384 view.
            const GR_Matrix2x3 m = zoom > 4 ? GR_Matrix2x3(4, 1, -0.5, 3, -2, 1.5) : kPlacement;
            DT_TextureManipulator texture(m);
            const Drawn drawn = DrawOf(texture, view);
            ExpectHandles(drawn, TextureHandles(view, m));
            // One blue line list: A–B, A–D, B–G, D–F.
            ASSERT_EQ(drawn.lineLists.size(), 1u);
            const auto& lines = drawn.lineLists.front();
            EXPECT_EQ(lines.colour, TM::kBlue);
            ASSERT_EQ(lines.points.size(), 8u);
            auto at = [&](double x, double y) { return view.Dev(m.Transform(GR_Point2d(x, y))); };
            // Two points in a row make one line. The third line runs from the origin out to the
            // rotate handle and so passes through the first-axis handle at (1, 0), which needs no
            // line of its own.
            const GR_Point2d ends[8] = {at(0, 1), at(0, 0), at(0, 1), at(1, 1),
                                        at(0, 0), Beyond(view, m.Transform(GR_Point2d(0, 0)), m.Transform(GR_Point2d(1, 0))),
                                        at(1, 1), at(1, 0)};
            for (int i = 0; i < 8; ++i)
                EXPECT_TRUE(Near(lines.points[size_t(i)], ends[i])) << "line end " << i;
            EXPECT_TRUE(drawn.others.empty());
        }
}

TEST(TransformManipulatorDrawing, RadialGradientAddsItsCircleToTheTextureHandles)
{
    for (double zoom : {0.5, 2.0}) {
        View view(zoom, 20.0);
        DT_RadialGradientManipulator radial(kPlacement);
        const Drawn drawn = DrawOf(radial, view);
        ExpectHandles(drawn, TextureHandles(view, kPlacement));
        ASSERT_EQ(drawn.lineLists.size(), 1u);
        // The circle: every point it draws lies on the unit circle mapped by the placement.
        size_t onCircle = 0;
        H3 h = H3::Of(kPlacement);
        for (const auto& p : drawn.others) {
            EXPECT_EQ(p.colour, TM::kBlue);
            for (const QPointF& q : p.points) {
                // Device back to model, then to unit space.
                const double u = q.x() - kW / 2.0, w = q.y() - kH / 2.0, r = view.r, k = view.k;
                // Undoes Dev. The turn combined with the flip of y is its own inverse, so the same
                // pattern of sines and cosines appears again, followed by a division by the zoom.
                const GR_Point2d model((u * std::cos(r) + w * std::sin(r)) / k, (u * std::sin(r) - w * std::cos(r)) / k);
                const GR_Point2d unit = h.Solve(model);
                EXPECT_NEAR(std::hypot(unit.x, unit.y), 1.0, 2e-3) << q.x() << ", " << q.y();
                ++onCircle;
            }
        }
        // The checks inside the loop would pass if no circle were drawn at all. Asking for at
        // least 16 points rules that out.
        EXPECT_GE(onCircle, 16u);
    }
}

TEST(TransformManipulatorDrawing, LinearGradientThreeHandlesAndItsBars)
{
    for (double zoom : {0.25, 1.0, 6.0}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        View view(zoom, -15.0);
        DT_LinearGradientManipulator linear(kPlacement);
        const Drawn drawn = DrawOf(linear, view);
        ExpectHandles(drawn, LinearHandles(view, kPlacement));
        ASSERT_EQ(drawn.lineLists.size(), 1u);
        const auto& lines = drawn.lineLists.front();
        ASSERT_EQ(lines.points.size(), 6u);
        auto at = [&](double x, double y) { return view.Dev(kPlacement.Transform(GR_Point2d(x, y))); };
        // The three lines are a bar across the origin, the axis from the origin to the rotate
        // handle, and a bar across the axis end. Each bar reaches half a second axis to either
        // side. The rotate handle is placed beyond the end as seen from the move handle at (0.5,
        // 0), which gives the same direction as from the origin.
        const GR_Point2d ends[6] = {at(0, 0.5), at(0, -0.5), at(0, 0),
                                    Beyond(view, kPlacement.Transform(GR_Point2d(0.5, 0)),
                                           kPlacement.Transform(GR_Point2d(1, 0))),
                                    at(1, 0.5), at(1, -0.5)};
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(Near(lines.points[size_t(i)], ends[i])) << "line end " << i;
    }
}

TEST(TransformManipulatorDrawing, APickingPassRegistersOneAnchorPerHandleInDrawingOrderAndNoLines)
{
    struct Case {
        const char* name;
        std::unique_ptr<TM> manipulator;
        std::vector<TM::Id> ids;
    };
    // A plain array builds its elements in place. A std::vector filled from a braced list would
    // have to copy them, which the unique_ptr member does not allow.
    Case cases[] = {
        {"texture", std::make_unique<DT_TextureManipulator>(kPlacement), {4, 1, 6, 5, 7, 3, 2}},
        {"radial", std::make_unique<DT_RadialGradientManipulator>(kPlacement), {4, 1, 6, 5, 7, 3, 2}},
        {"linear", std::make_unique<DT_LinearGradientManipulator>(kPlacement), {1, 3, 2}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        View view(1.0);
        GR_PickingColorTransform picking;
        GR_ColorTransformAutoSetter setter(view.ops);
        setter.Set(&picking);
        // Picking needs both the colour transform, which collects the anchors, and this mode,
        // which the manipulator must answer with the larger pick size and without guide lines.
        // Both are set before Draw.
        view.ops.m_pickMode = CGraphicOps::PickToolPass;
        RecordingRasterCanvas canvas(kW, kH);
        {
            GR_GraphicOpsCanvas bound(view.ops, &canvas);
            c.manipulator->Draw(view.ops);
        }
        ASSERT_EQ(picking.GetObjectCount(), c.ids.size());
        std::vector<VS_RGBA> outlines;
        for (const auto& p : canvas.primitives) {
            EXPECT_NE(p.kind, unsigned(VS_CanvasObjBuilder::LineList));
            if (p.kind == VS_CanvasObjBuilder::Polyline) {
                outlines.push_back(p.colour);
                double x0 = 1e9, x1 = -1e9;
                for (const QPointF& q : p.points)
                    x0 = std::min(x0, q.x()), x1 = std::max(x1, q.x());
                EXPECT_NEAR(x1 - x0, TM::kPickHandleSize, 2e-3);
            }
        }
        ASSERT_EQ(outlines.size(), c.ids.size());
        for (size_t i = 0; i < c.ids.size(); ++i) {
            // Each handle is drawn in its own index colour, which names its anchor.
            const VS_RGBA colour = GR_PickingColorTransform::IndexColor(i + 1);
            EXPECT_EQ(outlines[i], colour) << i;
            auto* anchor = dynamic_cast<GR_AnchorData<TM::Pickable>*>(picking.At(colour));
            ASSERT_NE(anchor, nullptr) << i;
            EXPECT_EQ(anchor->m_value.GetId(), c.ids[i]) << i;
        }
    }
}

// ---- hit test ---------------------------------------------------------------------------------

TEST(TransformManipulatorHits, EveryHandleAnswersItsIdWithinThreePixels)
{
    View view(1.0, 25.0);
    DT_TextureManipulator texture(kPlacement);
    DT_RadialGradientManipulator radial(kPlacement);
    DT_LinearGradientManipulator linear(kPlacement);
    auto dev = [&](double x, double y) { return view.DevInt(kPlacement.Transform(GR_Point2d(x, y))); };
    const GR_Point2d g = Beyond(view, kPlacement.Transform(GR_Point2d(0, 0)), kPlacement.Transform(GR_Point2d(1, 0)));
    // Both rotate handles lie on the first axis's line, 15 pixels beyond its end.
    const UT_Point G(int(std::lround(g.x)), int(std::lround(g.y)));
    // An id of 0 means that no handle is hit. Both columns share the positions: (0.5, 0) is the
    // linear move handle but empty for a texture, and (0.5, 0.5) is empty for both. The radial
    // gradient is checked against the texture column.
    const struct {
        UT_Point at;
        TM::Id texture;
        TM::Id linear;
    } rows[] = {
        {dev(0, 0), 1, 0},   {G, 2, 2},           {dev(1, 0), 3, 3},   {dev(0, 1), 4, 0},
        {dev(1, 1), 5, 0},   {dev(0.5, 1), 6, 0}, {dev(1, 0.5), 7, 0}, {dev(0.5, 0), 0, 1},
        {dev(0.5, 0.5), 0, 0},
    };
    for (const auto& row : rows) {
        for (int dx : {-3, 0, 3})
            for (int dy : {-3, 0, 3}) {
                const UT_Point p(row.at.x + dx, row.at.y + dy);
                EXPECT_EQ(texture.IsOverManipulator(p, view.ops), row.texture) << p.x << ", " << p.y;
                EXPECT_EQ(radial.IsOverManipulator(p, view.ops), row.texture) << p.x << ", " << p.y;
                EXPECT_EQ(linear.IsOverManipulator(p, view.ops), row.linear) << p.x << ", " << p.y;
            }
        // Four pixels off in x or in y misses.
        for (const UT_Point& p : {UT_Point(row.at.x + 4, row.at.y), UT_Point(row.at.x, row.at.y - 4)}) {
            // Rows that expect no handle are skipped, because a correct miss also answers 0 and
            // would fail the comparison. The check is for a different id rather than for 0.
            if (row.texture)
                EXPECT_NE(texture.IsOverManipulator(p, view.ops), row.texture);
        }
    }
}

TEST(TransformManipulatorHits, OverlappingHandlesOfATinyTextureGoByTheFixedOrder)
{
    // Two pixels across: every unit-square handle lies within three pixels
    // of every other.
    View view(1.0);
    // The corners are 2 pixels apart and the hit range is 3, so any pointer on the square touches
    // every handle in it. The order of testing alone decides, and id 3 comes first in both
    // manipulators.
    const GR_Matrix2x3 tiny(2.0, 0.0, 0.0, 2.0, 0.0, 0.0);
    DT_TextureManipulator texture(tiny);
    DT_LinearGradientManipulator linear(tiny);
    const struct {
        GR_Point2d unit;  // where the pointer is, in the texture's unit space
        TM::Id texture;
        TM::Id linear;
    } rows[] = {
        // Over the first-axis and the corner handle: the first axis wins.
        {{1, 1}, 3, 3},
        {{1, 0}, 3, 3},
        {{0, 1}, 3, 3},
        {{0, 0}, 3, 3},
        {{0.5, 0.5}, 3, 3},
    };
    for (const auto& row : rows) {
        const UT_Point p = view.DevInt(tiny.Transform(row.unit));
        EXPECT_EQ(texture.IsOverManipulator(p, view.ops), row.texture) << row.unit.x << ", " << row.unit.y;
        EXPECT_EQ(linear.IsOverManipulator(p, view.ops), row.linear) << row.unit.x << ", " << row.unit.y;
    }
    // Beside them, only the rotate handle 15 pixels out.
    const UT_Point rotate = view.DevInt(GR_Point2d(17, 0));
    // The first axis ends at x = 2, so the rotate handle is at 2 + 15 = 17, well away from the
    // cluster.
    EXPECT_EQ(texture.IsOverManipulator(rotate, view.ops), 2);
    // Four by eight pixels: pairs of neighbours overlap, the order decides.
    const GR_Matrix2x3 small(4.0, 0.0, 0.0, 8.0, 0.0, 0.0);
    DT_TextureManipulator texture2(small);
    // The handles are now at (4, 0), (4, 4), (4, 8), (2, 8), (0, 8) and (0, 0). The pointer (4, 6)
    // is 2 pixels from both the first-axis skew and the corner, and 7 must win. At (-2, 8) the
    // second axis is 2 away but its skew handle is 4 away, so only 4 is left. Taken together the
    // rows fix the order 3, 7, 5, 6, 4, with 3 also ahead of 1.
    const struct {
        GR_Point2d model;
        TM::Id id;
    } pairs[] = {
        {{4, 2}, 3},   // first axis (4, 0) before the first-axis skew (4, 4)
        {{4, 6}, 7},   // first-axis skew before the corner (4, 8)
        {{3, 8}, 5},   // the corner before the second-axis skew (2, 8)
        {{0, 8}, 6},   // the second-axis skew before the second axis (0, 8)
        {{2, 1}, 3},   // the first axis before the move handle (0, 0)
        {{-2, 8}, 4},  // the second axis alone
        {{-2, 0}, 1},  // the move handle alone
        {{4, 8}, 5},
    };
    for (const auto& row : pairs)
        EXPECT_EQ(texture2.IsOverManipulator(view.DevInt(row.model), view.ops), row.id)
            << row.model.x << ", " << row.model.y;
}

// Handles far off the screen lie beyond the range of device pixels: the
// pointer at the screen's far edge, in either direction, hits none of them,
// and the handles on the screen still answer.
TEST(TransformManipulatorHits, HandlesBeyondTheRangeOfPixelsAreNeverHit)
{
    View view(1.0);
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    for (const double length : {1e12, -1e12}) {
        // The first axis and everything past it far out in x; the move handle
        // and the second axis on the screen.
        const GR_Matrix2x3 far(length, 0.0, 0.0, 20.0, 0.0, 0.0);
        DT_TextureManipulator texture(far);
        DT_LinearGradientManipulator linear(far);
        // A handle position clamped to the int range would sit right under these pointers, and the
        // values 2 pixels inside the limit would still be in hit range. Adding the 3-pixel margin
        // to a pointer at the limit would overflow an int. Neither may produce a hit.
        for (const int x : {kMax, kMin, kMax - 2, kMin + 2})
            for (const int y : {view.DevInt(GR_Point2d(0, 0)).y, view.DevInt(GR_Point2d(0, 20)).y}) {
                const UT_Point p(x, y);
                EXPECT_EQ(texture.IsOverManipulator(p, view.ops), 0) << length << ": " << x << ", " << y;
                EXPECT_EQ(linear.IsOverManipulator(p, view.ops), 0) << length << ": " << x << ", " << y;
            }
        EXPECT_EQ(texture.IsOverManipulator(view.DevInt(GR_Point2d(0, 0)), view.ops), 1) << length;
        EXPECT_EQ(texture.IsOverManipulator(view.DevInt(GR_Point2d(0, 20)), view.ops), 4) << length;
    }
}

TEST(TransformManipulatorHits, TheCursorAngleFollowsTheHandlesDirectionOnScreen)
{
    for (double turn : {0.0, 30.0, -70.0}) {
        View view(2.0, turn);
        DT_TextureManipulator texture(kPlacement);
        const struct {
            TM::Id id;
            GR_Point2d unit;
        } rows[] = {{3, {1, 0}}, {4, {0, 1}}, {5, {1, 1}}};
        for (const auto& row : rows) {
            const GR_Point2d o = view.Dev(kPlacement.Transform(GR_Point2d(0, 0)));
            const GR_Point2d e = view.Dev(kPlacement.Transform(row.unit));
            // Device y grows downwards, so the sign is turned to make anticlockwise angles
            // positive. At zoom 2 without a turn the first axis (40, 10) becomes (80, -20) on
            // screen, which gives about 14 degrees.
            const double want = -std::atan2(e.y - o.y, e.x - o.x) * 180.0 / kPi;
            EXPECT_NEAR(texture.GetAngleInDegreeForManipulator(row.id, view.ops), want, 1e-3) << row.id;
        }
        for (TM::Id other : {0, 1, 2, 6, 7})
            EXPECT_EQ(texture.GetAngleInDegreeForManipulator(other, view.ops), 0.0) << other;
    }
}

// ---- drags ------------------------------------------------------------------------------------

TEST(TransformManipulatorDrags, TextureHandlesAgainstIndependentAffineMaps)
{
    const GR_Matrix2x3& M = kPlacement;
    const H3 m = H3::Of(M);
    const GR_Point2d O = m.Apply(0, 0);
    DT_TextureManipulator texture(M);
    DT_RadialGradientManipulator radial(M);
    const GR_Point2d from(12.0, 40.0), to(-31.0, 77.5);

    // The pointer's unit-space position, and its projections on the axes.
    const GR_Point2d p = m.Solve(to);
    // Returns a vector from the origin and not a point, as Columns expects. For the first axis
    // (40, 10) the share is (-440 + 625) / 1700, about 0.109, giving roughly (4.35, 1.09).
    auto projected = [&](const GR_Point2d& axisEnd) {
        const GR_Point2d a = Sub(axisEnd, O), v = Sub(to, O);
        const double s = (v.x * a.x + v.y * a.y) / (a.x * a.x + a.y * a.y);
        return GR_Point2d(a.x * s, a.y * s);
    };
    // The difference is not brought back into a half turn either way, because a full extra turn
    // gives the same rotation matrix.
    const double angle = std::atan2(to.y - O.y, to.x - O.x) - std::atan2(from.y - O.y, from.x - O.x);
    // Products read from right to left, so a rotation first carries the pivot to zero. For the
    // skews, the handle itself has to follow the pointer: the second-axis skew sits at (0.5, 1),
    // so the axis end goes to the pointer less 0.5 along the first axis, here about (-0.464,
    // 2.071). The first-axis skew does the same with the roles exchanged.
    const struct {
        const char* name;
        TM::Id id;
        H3 want;
    } rows[] = {
        {"move", 1, H3::Translate(to.x - from.x, to.y - from.y) * m},
        {"rotate about the origin", 2, H3::Translate(O.x, O.y) * H3::Rotate(angle) * H3::Translate(-O.x, -O.y) * m},
        {"first axis", 3, H3::Columns(projected(m.Apply(1, 0)), Sub(m.Apply(0, 1), O), O)},
        {"second axis", 4, H3::Columns(Sub(m.Apply(1, 0), O), projected(m.Apply(0, 1)), O)},
        {"both", 5, m * H3::Scale(p.x, p.y)},
        {"skew second", 6, H3::Columns(Sub(m.Apply(1, 0), O), Sub(m.Apply(p.x - 0.5, p.y), O), O)},
        {"skew first", 7, H3::Columns(Sub(m.Apply(p.x, p.y - 0.5), O), Sub(m.Apply(0, 1), O), O)},
    };
    // The same manipulators serve each row and each result is measured against M. That requires
    // Drag and MoveManipulator to return the new matrix and leave the one they hold unchanged;
    // otherwise the rows would build on each other.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectSame(texture.Drag(row.id, from, to, false), row.want);
        ExpectSame(radial.Drag(row.id, from, to, false), row.want);
        ExpectSame(texture.MoveManipulator(TM::Pickable(row.id), from, to), row.want);
    }
    // No handle: no change.
    for (TM::Id other : {0, 8, -1})
        EXPECT_EQ(texture.Drag(other, from, to, false), M);
}

TEST(TransformManipulatorDrags, TheCornerWithShiftScalesBothAxesAlikeAndKeepsTheOrigin)
{
    const GR_Matrix2x3& M = kPlacement;
    DT_TextureManipulator texture(M);
    // The drag goes from the corner itself to unit position (2, 3), so the free scale factors are
    // 2 and 3. With Shift both axes take the larger one, 3.
    const GR_Point2d to = M.Transform(GR_Point2d(2.0, 3.0));
    const GR_Point2d from = M.Transform(GR_Point2d(1.0, 1.0));
    const struct {
        bool shift;
        double first, second;
    } rows[] = {{true, 3.0, 3.0}, {false, 2.0, 3.0}};
    for (const auto& row : rows) {
        const GR_Matrix2x3 r = texture.Drag(TM::kScaleBoth, from, to, row.shift);
        EXPECT_NEAR(r.a, M.a * row.first, 1e-9);
        EXPECT_NEAR(r.b, M.b * row.first, 1e-9);
        EXPECT_NEAR(r.c, M.c * row.second, 1e-9);
        EXPECT_NEAR(r.d, M.d * row.second, 1e-9);
        // The origin is compared exactly, since a scale must hand e and f through untouched and
        // not recompute them.
        EXPECT_EQ(r.e, M.e);
        EXPECT_EQ(r.f, M.f);
    }
}

TEST(TransformManipulatorDrags, RotationWithShiftSnapsToFifteenDegrees)
{
    // The turn is rounded to the nearest multiple of 15 degrees, with the change-over at half a
    // step: 7.4 falls back to 0 while 7.6 goes on to 15, and 23 is nearer to 30 than to 15.
    // Negative turns mirror this.
    const struct {
        double degrees;
        bool shift;
        double want;
    } rows[] = {
        {20, true, 15}, {23, true, 30}, {7.4, true, 0}, {7.6, true, 15}, {-20, true, -15},
        {-23, true, -30}, {20, false, 20}, {23, false, 23},
    };
    const GR_Matrix2x3& M = kPlacement;
    const H3 m = H3::Of(M);
    for (bool isLinear : {false, true}) {
        // About the origin for textures, about the centre for linear gradients.
        const GR_Point2d c = isLinear ? m.Apply(0.5, 0) : m.Apply(0, 0);
        std::unique_ptr<TM> manipulator;
        if (isLinear)
            manipulator = std::make_unique<DT_LinearGradientManipulator>(M);
        else
            manipulator = std::make_unique<DT_TextureManipulator>(M);
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << (isLinear ? "linear " : "texture ") << row.degrees);
            // The drag starts about 23 degrees round, not on an axis, so snapping the pointer's
            // own direction instead of the turn would fail. The radius grows from 50 to 80, which
            // must not affect the result.
            const double start = 0.4, turn = row.degrees * kPi / 180.0;
            const GR_Point2d from(c.x + 50 * std::cos(start), c.y + 50 * std::sin(start));
            const GR_Point2d to(c.x + 80 * std::cos(start + turn), c.y + 80 * std::sin(start + turn));
            const GR_Matrix2x3 r = manipulator->Drag(TM::kRotate, from, to, row.shift);
            const double w = row.want * kPi / 180.0;
            ExpectSame(r, H3::Translate(c.x, c.y) * H3::Rotate(w) * H3::Translate(-c.x, -c.y) * m, 1e-9);
        }
    }
}

TEST(TransformManipulatorDrags, SingularAndNonFiniteResultsKeepTheMatrix)
{
    const GR_Matrix2x3& M = kPlacement;
    const GR_Point2d O = M.Transform(GR_Point2d(0, 0));
    const GR_Point2d from(5, 5);
    DT_TextureManipulator texture(M);
    DT_LinearGradientManipulator linear(M);
    const double huge = std::numeric_limits<double>::max();
    // Each target would flatten the matrix or overflow it. At (2, 0) the corner's second factor is
    // 0. The second-axis skew dropped at (1.5, 0) would put the axis end at (1, 0), on top of the
    // first axis, and the first-axis skew at (0, 1.5) would put its end at (0, 1), on the second.
    // The flag marks the one row where Shift gives a usable result.
    const struct {
        const char* name;
        TM* manipulator;
        TM::Id id;
        GR_Point2d to;
        bool alsoWithShift = true;
    } rows[] = {
        {"first axis onto the origin", &texture, 3, O},
        {"second axis onto the origin", &texture, 4, O},
        {"corner onto the origin", &texture, 5, O},
        // (With Shift the corner scales both axes by 2 there.)
        {"corner onto the first axis's line", &texture, 5, M.Transform(GR_Point2d(2, 0)), false},
        {"second-axis skew onto the first axis", &texture, 6, M.Transform(GR_Point2d(1.5, 0))},
        {"first-axis skew onto the second axis", &texture, 7, M.Transform(GR_Point2d(0, 1.5))},
        {"linear end onto the origin", &linear, 3, O},
        {"overflowing first axis", &texture, 3, GR_Point2d(huge, huge)},
        {"overflowing scale", &texture, 5, GR_Point2d(huge, -huge)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The comparison is exact: a refused drag has to give back the very matrix it started
        // from, not one rebuilt to nearly the same values.
        EXPECT_EQ(row.manipulator->Drag(row.id, from, row.to, false), M);
        if (row.alsoWithShift)
            EXPECT_EQ(row.manipulator->Drag(row.id, from, row.to, true), M);
    }
    // A placement that is singular already: the unit-space handles cannot move it.
    DT_TextureManipulator flat(GR_Matrix2x3(1, 0, 2, 0, 3, 4));
    // Both axes of this placement, (1, 0) and (2, 0), lie on one line, so its determinant is 0 and
    // a pointer has no unit-space position. These three handles need that position.
    for (TM::Id id : {5, 6, 7})
        EXPECT_EQ(flat.Drag(id, from, GR_Point2d(9, 9), false), GR_Matrix2x3(1, 0, 2, 0, 3, 4)) << id;
    // The determinant is 1 * 4 - 2 * 2 = 0 although no entry is zero.
    EXPECT_FALSE(TM::IsUsablePlacement(GR_Matrix2x3(1, 2, 2, 4, 0, 0)));
    EXPECT_FALSE(TM::IsUsablePlacement(GR_Matrix2x3(1, 0, 0, 1, std::nan(""), 0)));
    // Each entry is finite, but their product overflows to infinity, so checking the entries alone
    // would not be enough.
    EXPECT_FALSE(TM::IsUsablePlacement(GR_Matrix2x3(huge, 0, 0, huge, 0, 0)));
    // A mirrored placement has determinant -1 and is accepted. Only a zero or non-finite one is
    // refused, not a negative one.
    EXPECT_TRUE(TM::IsUsablePlacement(GR_Matrix2x3(-1, 0, 0, 1, 0, 0)));
}

TEST(TransformManipulatorDrags, HandlesDroppedOnTheirOwnPlaceLeaveTheMatrixAsItWas)
{
    // Powers of two: unit-space positions come back exactly.
    const GR_Matrix2x3 M(32.0, 0.0, 0.0, 16.0, 8.0, -4.0);
    DT_TextureManipulator texture(M);
    // Each drag starts and ends on the handle's own place, so the offsets must cancel out. For the
    // second-axis skew, (0.5, 1) less 0.5 along the first axis is (0, 1), the axis end as it was.
    const struct {
        TM::Id id;
        GR_Point2d unit;
    } rows[] = {{6, {0.5, 1}}, {7, {1, 0.5}}, {5, {1, 1}}, {3, {1, 0}}, {4, {0, 1}}};
    for (const auto& row : rows) {
        const GR_Point2d at = M.Transform(row.unit);
        EXPECT_EQ(texture.Drag(row.id, at, at, false), M) << row.id;
    }
    // A skewed, turned placement: the same within rounding.
    DT_TextureManipulator general(kPlacement);
    const GR_Point2d c = kPlacement.Transform(GR_Point2d(0.5, 1));
    // Dividing by the determinant 1260 is not exact in binary, so this placement is compared
    // within 1e-12 where the one above is compared for equality.
    ExpectSame(general.Drag(TM::kSkewSecond, c, c, false), H3::Of(kPlacement), 1e-12);
}

TEST(TransformManipulatorDrags, LinearGradientHandlesAgainstIndependentAffineMaps)
{
    const GR_Matrix2x3& M = kPlacement;
    const H3 m = H3::Of(M);
    const GR_Point2d O = m.Apply(0, 0), S = m.Apply(0.5, 0);
    DT_LinearGradientManipulator linear(M);
    const GR_Point2d from(3.0, -8.0), to(55.0, 21.0);
    const GR_Point2d a = Sub(m.Apply(1, 0), O), v = Sub(to, O);
    const double s = (v.x * a.x + v.y * a.y) / (a.x * a.x + a.y * a.y);
    // Relative to the origin the pointer is at (75, 6). Its share along (40, 10) is 3060 / 1700 =
    // 1.8, so the new first axis is (72, 18).
    const GR_Point2d X(a.x * s, a.y * s);
    const double angle = std::atan2(to.y - S.y, to.x - S.x) - std::atan2(from.y - S.y, from.x - S.x);
    // In the scale row the second axis is the first turned by a quarter, (-18, 72), so the old
    // second axis (-6, 30) and its skew do not survive the drag. Ids 5 and 6 belong to texture
    // handles, and here they must return the matrix unchanged.
    const struct {
        const char* name;
        TM::Id id;
        H3 want;
    } rows[] = {
        {"move", 1, H3::Translate(to.x - from.x, to.y - from.y) * m},
        {"rotate about the centre", 2, H3::Translate(S.x, S.y) * H3::Rotate(angle) * H3::Translate(-S.x, -S.y) * m},
        // A square, unsheared frame along the projected axis.
        {"scale", 3, H3::Columns(X, GR_Point2d(-X.y, X.x), O)},
        {"no such handle here", 5, m},
        {"nor here", 6, m},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectSame(linear.Drag(row.id, from, to, false), row.want);
        ExpectSame(linear.MoveManipulator(TM::Pickable(row.id), from, to), row.want);
    }
}

} // namespace
