// The perspective lattice headless: bilinear mapping and its closed-form
// inverse on seeded random quadrilaterals, exact corners, the degenerate
// fallback, laying on a rotated view, anchors, picks, plain and mirrored
// drags, the picking pass and the lattice record.
#include "edittools/SelectionFixture.h"

#include "core/store/DB_Exception.h"
#include "edittools/perspective/DT_SelectableLatticeManipulator.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using Lattice = DT_SelectableLatticeManipulator::Lattice;

// The step is a power of two, so multiples of it at these sizes are held exactly in a double, and
// sums and differences of such points stay exact. That is what lets the tests compare mapped
// corners with EXPECT_EQ instead of a tolerance.
constexpr double kGrid = 1.0 / 1024.0;

// Two device pixels per model unit, model origin at device (100, 100) in a
// 200 x 200 window: device (x, y) is model ((x - 100) / 2, (y - 100) / 2);
// the view turned by degrees about the origin.
void ZoomedOps(CGraphicOps& ops, float degrees = 0.0f)
{
    ops.SetWindowCoord(0, 0, 200, 200);
    VS_Matrix p = VS_Matrix::CreateIdentity();
    if (degrees != 0.0f)
        p.RotateZ(float(degrees * M_PI / 180.0));
    // Each call acts after the ones before it, so the turn above is about the model origin and the
    // shift by 100 comes after the zoom. Model (10, 10) becomes (20, 20) here and (120, 120) after
    // the translation.
    p.Scale(2.0f, 2.0f, 1);
    p.Translate(100.0f, 100.0f, 0);
    // From pixels to the projection's -1 to 1 range, with y flipped because device y runs down:
    // (120, 120) becomes (1.2, -1.2), and the last translation makes it (0.2, -0.2).
    p.Scale(2.0f / 200.0f, -2.0f / 200.0f, 1);
    p.Translate(-1, 1, 0);
    ops.SetProjectionMatrix(p);
}

// Independent reference for the mapping under test. u runs from corner 0 to corner 1 and v from
// corner 0 to corner 3. The twist term f is zero for a parallelogram; at u = v = 1 the terms add
// up to exactly corner 2.
GR_Point2d Bilinear(const Lattice& q, double u, double v)
{
    const GR_Vector2d e1 = q[1] - q[0], e3 = q[3] - q[0], f = (q[2] - q[3]) - e1;
    return q[0] + e1 * u + e3 * v + f * (u * v);
}

GR_Point2d OnGrid(double x, double y) { return GR_Point2d(x, y).Round(kGrid); }

// Whether the corners turn one way all round (a strictly convex quadrilateral).
bool Convex(const Lattice& q)
{
    // Zero means that no corner has been looked at yet, so the first one sets the direction that
    // the other three must share.
    int sign = 0;
    for (size_t k = 0; k < 4; ++k) {
        const double c = GR_Cross(q[(k + 1) % 4] - q[k], q[(k + 2) % 4] - q[(k + 1) % 4]);
        // The cross product is the area spanned by two neighbouring sides. Under one square unit
        // the corner is almost straight or two corners almost coincide, which would make the
        // inverse ill-conditioned, so such shapes are refused as well as concave or crossed ones.
        if (std::fabs(c) < 1.0)
            return false;
        const int s = c > 0 ? 1 : -1;
        if (sign && s != sign)
            return false;
        sign = s;
    }
    return true;
}

// Corners in lattice order as the screen shows them with the ops above (y
// down): top-left, bottom-left, bottom-right, top-right.
Lattice Rectangle(double x, double y, double w, double h)
{
    // Corners on a common side pass the same x or y into the rounding, so the result is still a
    // true axis-aligned rectangle after it.
    return {OnGrid(x, y), OnGrid(x, y + h), OnGrid(x + w, y + h), OnGrid(x + w, y)};
}

// One generator runs through all trials of a test, so each trial sees new shapes while a fixed
// seed repeats the run. The numbers that the distribution draws from a seed can differ between
// standard libraries, so no test may count on a particular quadrilateral.
struct RandomQuads {
    explicit RandomQuads(unsigned seed) : rng(seed) {}
    double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    // A rectangle and a convex quadrilateral made by pulling its corners about.
    void Next(Lattice& initial, Lattice& current)
    {
        const double x = Uniform(-300, 300), y = Uniform(-300, 300);
        const double w = Uniform(20, 400), h = Uniform(20, 400);
        initial = Rectangle(x, y, w, h);
        // Pulling corners can still give a concave shape: in a 20 by 20 rectangle, corner 0 can
        // move to (9, 9) while its neighbours move to (-9, 11) and (11, -9). Such draws are thrown
        // away and made again.
        do {
            // Without this a retry would append four more corners to the refused ones.
            current.clear();
            // Less than half the shorter side, so two neighbouring corners can't pass each other
            // along it: with a side of 20 each moves at most 9, leaving a gap of about 2.
            const double reach = 0.45 * std::min(w, h);
            for (const GR_Point2d& p : initial)
                current.push_back(OnGrid(p.x + Uniform(-reach, reach) + 37.0, p.y + Uniform(-reach, reach) - 11.0));
        } while (!Convex(current));
    }
    std::mt19937 rng;
};

GR_Point2d Device(const CGraphicOps& ops, const GR_Point2d& model)
{
    GR_Point2d d;
    ops.ModelToDevice(model, d);
    return d;
}

// Pointer positions are whole pixels. Rounding moves the point by at most half a pixel on each
// axis, well inside the reach of an anchor.
UT_Point DevicePixel(const CGraphicOps& ops, const GR_Point2d& model)
{
    const GR_Point2d d = Device(ops, model);
    return UT_Point(int(std::lround(d.x)), int(std::lround(d.y)));
}

} // namespace

TEST(LatticeManipulator, PointsOfTheInitialRectangleKeepTheirRelativePlaceAndComeBackThroughTheInverse)
{
    RandomQuads random(20261215);
    double worstForward = 0.0, worstBack = 0.0;
    for (int trial = 0; trial < 300; ++trial) {
        Lattice initial, current;
        random.Next(initial, current);
        DT_SelectableLatticeManipulator lattice;
        lattice.SetLattices(initial, current);
        // The inverse direction: the same quadrilateral taken as the initial shape.
        DT_SelectableLatticeManipulator inverse;
        // CalculateVAndU measures against the initial lattice, so putting the distorted shape
        // there makes it answer where a mapped point lies within that shape.
        inverse.SetLattices(current, current);
        for (int i = 0; i < 20; ++i) {
            const double u = random.Uniform(0, 1), v = random.Uniform(0, 1);
            const GR_Point2d p = Bilinear(initial, u, v);
            // Starting outside 0 to 1 makes a result that was never written fail the checks. Note
            // the argument order of the call: v comes before u.
            double gotU = -1, gotV = -1;
            lattice.CalculateVAndU(p, gotV, gotU);
            ASSERT_NEAR(gotU, u, 1e-9) << "trial " << trial;
            ASSERT_NEAR(gotV, v, 1e-9) << "trial " << trial;

            const GR_Point2d mapped = lattice.TransformPoint(p);
            const GR_Point2d expected = Bilinear(current, u, v);
            worstForward = std::max(worstForward, mapped.GetDistance(expected));
            EXPECT_EQ(mapped, GR_Point2d(mapped).Round(kGrid)) << "results lie on the 1/1024 grid";

            double backU = -1, backV = -1;
            inverse.CalculateVAndU(mapped, backV, backU);
            worstBack = std::max({worstBack, std::fabs(backU - u), std::fabs(backV - v)});
        }
    }
    // Rounding moves each coordinate by at most half a grid step, so the distance is at most half
    // a step times the square root of two, about 0.00069 units. The extra 1e-9 allows for
    // floating-point error.
    EXPECT_LE(worstForward, 0.5 * std::sqrt(2.0) * kGrid + 1e-9);
    // Far looser than the 1e-9 above because the point going back has already been rounded:
    // 0.00069 units across a side of 20 is about 3.5e-5 of that side, and slanted shapes can
    // enlarge it.
    EXPECT_LT(worstBack, 1e-4);
}

TEST(LatticeManipulator, TheInitialCornersMapExactlyOntoTheCurrentOnes)
{
    RandomQuads random(7);
    for (int trial = 0; trial < 200; ++trial) {
        Lattice initial, current;
        random.Next(initial, current);
        DT_SelectableLatticeManipulator lattice;
        lattice.SetLattices(initial, current);
        for (size_t k = 0; k < 4; ++k)
            ASSERT_EQ(lattice.TransformPoint(initial[k]), current[k]) << "trial " << trial << " corner " << k;
    }
    // Also when the initial rectangle lies turned in the model, as it does on a rotated view.
    CGraphicOps ops;
    ZoomedOps(ops, 30.0f);
    Lattice turned;
    // Device corners in lattice order, a rectangle of 160 by 140 pixels. Taken back through the
    // turned view they give model corners that are neither axis-aligned nor on the grid.
    for (const GR_Point2d& d : {GR_Point2d(20, 30), GR_Point2d(20, 170), GR_Point2d(180, 170), GR_Point2d(180, 30)}) {
        GR_Point2d m;
        ops.DeviceToModel(d, m);
        turned.push_back(m);
    }
    // Only the target has to lie on the grid for exact equality, since the rounding of the result
    // then removes the small error left by the unrounded source corners.
    const Lattice target = {OnGrid(-60, 50), OnGrid(-40, -70), OnGrid(55, -30), OnGrid(70, 65)};
    DT_SelectableLatticeManipulator lattice;
    lattice.SetLattices(turned, target);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(lattice.TransformPoint(turned[k]), target[k]) << "corner " << k;
}

TEST(LatticeManipulator, WithNoUsableCoefficientOrDenominatorAPointMapsToCornerZero)
{
    // Four equal corners leave no side to measure along, so u and v both come out as 0, which is
    // corner 0 of the current lattice whatever point is asked for.
    const Lattice collapsed(4, GR_Point2d(5.0, -3.0));
    const Lattice current = {OnGrid(-10.25, 20.5), OnGrid(-12, -8), OnGrid(30, -9), OnGrid(31, 22)};
    DT_SelectableLatticeManipulator lattice;
    lattice.SetLattices(collapsed, current);
    for (const GR_Point2d& p : {GR_Point2d(5.0, -3.0), GR_Point2d(100.0, 40.0), GR_Point2d(-7.5, 2.25)}) {
        double u = -1, v = -1;
        lattice.CalculateVAndU(p, v, u);
        EXPECT_EQ(u, 0.0);
        EXPECT_EQ(v, 0.0);
        EXPECT_EQ(lattice.TransformPoint(p), current[0]);
    }
    // Corners closer together than the threshold count as collapsed too.
    const Lattice tiny = {GR_Point2d(1, 1e-7), GR_Point2d(1, 0), GR_Point2d(1 + 1e-7, 0), GR_Point2d(1 + 1e-7, 1e-7)};
    lattice.SetLattices(tiny, current);
    const GR_Point2d mapped = lattice.TransformPoint(GR_Point2d(50, 50));
    // The sides are 1e-7 long, so their products are near 1e-14. Dividing by those would throw
    // (50, 50) hundreds of millions of sides away; the threshold gives corner 0 instead.
    EXPECT_TRUE(mapped.IsFinite());
    EXPECT_EQ(mapped, current[0]);
}

TEST(LatticeManipulator, WithoutALatticeAPointOnlyComesBackRounded)
{
    DT_SelectableLatticeManipulator lattice;
    EXPECT_FALSE(lattice.HasLattice());
    // Rounding goes to the nearest step, not toward zero: 0.4 of a step above 1 falls back to 1,
    // while 0.6 of a step below -2 goes on to the next step down.
    EXPECT_EQ(lattice.TransformPoint(GR_Point2d(1.0 + 0.4 * kGrid, -2.0 - 0.6 * kGrid)), GR_Point2d(1.0, -2.0 - kGrid));
    lattice.SetLattices(Rectangle(0, 0, 10, 10), Rectangle(0, 0, 10, 10));
    EXPECT_EQ(lattice.TransformPoint(GR_Point2d(3.0, 4.0)), GR_Point2d(3.0, 4.0)) << "an untouched lattice maps nothing";
    lattice.Reset();
    EXPECT_TRUE(lattice.GetCurrentLattice().empty());
    EXPECT_TRUE(lattice.GetInitialLattice().empty());
}

TEST(LatticeManipulator, AnchorsAreFoundWithinSevenPixelsEdgeMiddlesFirstFromCornerThreeDown)
{
    CGraphicOps ops;
    ZoomedOps(ops);
    DT_SelectableLatticeManipulator lattice;
    const GR_Point2d none(-1000, -1000);
    EXPECT_EQ(lattice.IsOverAManipulator(ops, UT_Point(100, 100)), 0) << "no lattice";
    // Device 40..160 across, 60..140 down.
    const Lattice rect = Rectangle(-30, -20, 60, 40);
    lattice.SetLattices(rect, rect);
    struct Row {
        UT_Point device;
        int anchor;
    };
    // Corner k has the number 2k + 1 and the middle of the edge from corner k to the next has 2k +
    // 2. Near misses are included: (46, 60) is 6 pixels from corner 0 and hits, (48, 60) is 8 away
    // and misses, and (33, 141) is about 7.07 from corner 1 and misses.
    const Row rows[] = {
        {{40, 60}, 1},   {{40, 100}, 2},  {{40, 140}, 3},  {{100, 140}, 4}, {{160, 140}, 5},
        {{160, 100}, 6}, {{160, 60}, 7},  {{100, 60}, 8},  {{46, 60}, 1},   {{40, 106}, 2},
        {{48, 60}, 0},   {{100, 100}, 0}, {{100, 68}, 0},  {{105, 64}, 8},  {{33, 141}, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(lattice.IsOverAManipulator(ops, r.device), r.anchor) << r.device.x << "," << r.device.y;

    // Anchors all within reach: the top edge's middle (corner 3's edge) wins.
    const Lattice small = Rectangle(0, 0, 2, 2);
    lattice.SetLattices(small, small);
    EXPECT_EQ(lattice.IsOverAManipulator(ops, UT_Point(100, 98)), 8);
    // The order of the search decides, not the distance. The square covers device 100 to 104, so
    // (99, 104) is 1 pixel from corner 1 but 5 from the top edge's middle at (102, 100), and the
    // middle still wins.
    EXPECT_EQ(lattice.IsOverAManipulator(ops, UT_Point(99, 104)), 8);
}

TEST(LatticeManipulator, PicksTakeTheCornersOfAnAnchorAndAccumulateUntilFlushed)
{
    DT_SelectableLatticeManipulator lattice;
    // Lists the picked corners in the order the container gives them, which the tests below expect
    // to be ascending, and checks that a fresh pick has no displacement recorded yet.
    auto corners = [&] {
        std::vector<int> out;
        for (const auto& [corner, applied] : lattice.GetPickedPoints()) {
            out.push_back(corner);
            EXPECT_TRUE(applied.IsZero());
        }
        return out;
    };
    struct Row {
        int anchor;
        bool result;
        std::vector<int> picked;
    };
    // An odd anchor picks one corner and an even one both ends of its edge: 4 gives corners 1 and
    // 2, 8 gives 3 and 0. The result is false only for 0; numbers above 8 return true yet pick
    // nothing, so true alone doesn't prove a pick.
    const Row rows[] = {{0, false, {}},   {1, true, {0}},    {2, true, {0, 1}}, {4, true, {1, 2}},
                        {5, true, {2}},   {6, true, {2, 3}}, {7, true, {3}},    {8, true, {0, 3}},
                        {9, true, {}},    {42, true, {}}};
    for (const Row& r : rows) {
        lattice.FlushSelection();
        EXPECT_EQ(lattice.Select(r.anchor), r.result) << r.anchor;
        EXPECT_EQ(corners(), r.picked) << r.anchor;
    }
    lattice.FlushSelection();
    lattice.Select(1);
    lattice.Select(4);
    lattice.Select(2);
    // Anchor 1 brings corner 0, anchor 4 corners 1 and 2, and anchor 2 corners 0 and 1 again. A
    // corner picked twice is held once, so a drag can't move it twice.
    EXPECT_EQ(corners(), (std::vector<int>{0, 1, 2}));
    lattice.FlushSelection();
    EXPECT_TRUE(lattice.GetPickedPoints().empty());
}

TEST(LatticeManipulator, ACornerDragFollowsTheTotalDisplacementWithoutAccumulating)
{
    DT_SelectableLatticeManipulator lattice;
    const Lattice rect = Rectangle(0, 0, 100, 50);
    EXPECT_FALSE(lattice.MoveSelection(GR_Vector2d(1, 1), false)) << "no lattice";
    lattice.SetLattices(rect, rect);
    EXPECT_FALSE(lattice.MoveSelection(GR_Vector2d(1, 1), false)) << "nothing picked";
    lattice.Select(5);  // corner 2, bottom right
    // Each delta is measured from the start of the drag and replaces the one before. If they were
    // added up, corner 2 would end at (37, 8) from its start instead of (15, -4).
    for (const GR_Vector2d& delta : {GR_Vector2d(10, 5), GR_Vector2d(12, 7), GR_Vector2d(15, -4)})
        EXPECT_TRUE(lattice.MoveSelection(delta, false));
    const Lattice& now = lattice.GetCurrentLattice();
    EXPECT_EQ(now[2], rect[2] + GR_Vector2d(15, -4));
    for (size_t k : {0u, 1u, 3u})
        EXPECT_EQ(now[k], rect[k]);
    ASSERT_EQ(lattice.GetPickedPoints().size(), 1u);
    // The pick holds the displacement now applied to its corner, the last total and not the last
    // step.
    EXPECT_EQ(lattice.GetPickedPoints().begin()->second, GR_Vector2d(15, -4));
    EXPECT_EQ(lattice.GetInitialLattice(), rect) << "the initial lattice never moves";

    // An edge without the mirror moves both its corners alike.
    lattice.FlushSelection();
    lattice.Select(8);  // the top edge: corners 0 and 3
    lattice.MoveSelection(GR_Vector2d(3, 9), false);
    lattice.MoveSelection(GR_Vector2d(-2, 6), false);
    EXPECT_EQ(lattice.GetCurrentLattice()[0], rect[0] + GR_Vector2d(-2, 6));
    EXPECT_EQ(lattice.GetCurrentLattice()[3], rect[3] + GR_Vector2d(-2, 6));
}

TEST(LatticeManipulator, AMirroredEdgeDragKeepsTheEdgeMiddleFixed)
{
    for (int edge = 0; edge < 4; ++edge) {
        DT_SelectableLatticeManipulator lattice;
        const Lattice rect = Rectangle(-40, -20, 80, 60);
        lattice.SetLattices(rect, rect);
        const int a = edge, b = (edge + 1) % 4;
        // For edge 0 the corners (-40, -20) and (-40, 40) have their middle at (-40, 10). A delta
        // of (4, 1) puts corner 1 at (-36, 11) and corner 0 opposite at (-44, 9), so the middle
        // stays.
        const GR_Point2d middle((rect[a].x + rect[b].x) / 2, (rect[a].y + rect[b].y) / 2);
        ASSERT_TRUE(lattice.Select(2 * edge + 2));
        for (const GR_Vector2d& delta : {GR_Vector2d(4, 1), GR_Vector2d(9, -6), GR_Vector2d(-13, 21)}) {
            ASSERT_TRUE(lattice.MoveSelection(delta, true));
            const Lattice& now = lattice.GetCurrentLattice();
            EXPECT_NEAR((now[a].x + now[b].x) / 2, middle.x, 1e-9) << "edge " << edge;
            EXPECT_NEAR((now[a].y + now[b].y) / 2, middle.y, 1e-9) << "edge " << edge;
            // The corner of higher index follows the pointer from the middle.
            const GR_Point2d lead = now[size_t(std::max(a, b))];
            EXPECT_NEAR(lead.x, middle.x + delta.x, 1e-9);
            EXPECT_NEAR(lead.y, middle.y + delta.y, 1e-9);
            for (int k = 0; k < 4; ++k) {
                if (k != a && k != b) {
                    EXPECT_EQ(now[size_t(k)], rect[size_t(k)]);
                }
            }
        }
    }
    // A single corner ignores the mirror.
    DT_SelectableLatticeManipulator lattice;
    const Lattice rect = Rectangle(0, 0, 10, 10);
    lattice.SetLattices(rect, rect);
    lattice.Select(3);
    lattice.MoveSelection(GR_Vector2d(2, 3), true);
    EXPECT_EQ(lattice.GetCurrentLattice()[1], rect[1] + GR_Vector2d(2, 3));
}

TEST(LatticeManipulator, MirroredCornersSpreadEvenlyAboutTheirCentroid)
{
    DT_SelectableLatticeManipulator lattice;
    const Lattice rect = Rectangle(0, 0, 30, 30);
    lattice.SetLattices(rect, rect);
    lattice.Select(1);
    lattice.Select(3);
    lattice.Select(5);  // corners 0, 1, 2
    GR_Vector2d sum(0, 0);
    for (size_t k : {0u, 1u, 2u})
        sum = sum + (rect[k] - GR_Point2d(0, 0));
    // Corners (0, 0), (0, 30) and (30, 30) have their centroid at (10, 20). With a delta of (6,
    // 0), corner 2 lands at (16, 20) and the other two at x = 7, all 6 units from the centroid.
    const GR_Point2d centre = GR_Point2d(0, 0) + sum / 3.0;
    const GR_Vector2d delta(6, 0);
    ASSERT_TRUE(lattice.MoveSelection(delta, true));
    const Lattice& now = lattice.GetCurrentLattice();
    const size_t order[3] = {2, 1, 0};  // by descending index
    for (int k = 0; k < 3; ++k) {
        // The k-th corner gets the delta turned by k parts of a full circle. With two corners the
        // same rule gives a half turn, which is the mirrored edge of the test before.
        const GR_Vector2d want = delta.GetRotatedVector(2.0 * M_PI * k / 3.0);
        EXPECT_NEAR(now[order[k]].x, centre.x + want.x, 1e-9) << k;
        EXPECT_NEAR(now[order[k]].y, centre.y + want.y, 1e-9) << k;
    }
    EXPECT_EQ(now[3], rect[3]);
}

TEST(LatticeManipulator, TheBackupSwapsWithTheCurrentLatticeAndSurvivesAReset)
{
    DT_SelectableLatticeManipulator lattice;
    const Lattice rect = Rectangle(0, 0, 10, 10);
    lattice.SetLattices(rect, rect);
    // The copy has to be taken before the drag, as the swap only exchanges the two lattices and
    // can't work out an earlier shape.
    lattice.BackupCurrentLattice();
    lattice.Select(1);
    lattice.MoveSelection(GR_Vector2d(5, 5), false);
    const Lattice moved = lattice.GetCurrentLattice();
    lattice.SwapBackupWithCurrentLattice();
    EXPECT_EQ(lattice.GetCurrentLattice(), rect);
    EXPECT_EQ(lattice.GetBackupLattice(), moved);
    // A reset drops the lattice and the picks but leaves the backup, so code that needs the old
    // shape can still get it afterwards.
    lattice.Reset();
    EXPECT_FALSE(lattice.HasLattice());
    EXPECT_TRUE(lattice.GetPickedPoints().empty());
    EXPECT_EQ(lattice.GetBackupLattice(), moved);
}

TEST(LatticeManipulator, ThePickingPassRegistersOneAnchorRecordPerCornerAndEdgeMiddle)
{
    CGraphicOps ops;
    ZoomedOps(ops);
    DT_SelectableLatticeManipulator lattice;
    const Lattice rect = Rectangle(-30, -20, 60, 40);
    lattice.SetLattices(rect, rect);
    GR_PickingColorTransform picking;
    GR_ColorTransformAutoSetter setter(ops);
    setter.Set(&picking);
    // The pass is chosen by this mode, not by the transform set above. Draw must stay silent in
    // it, and DrawPickingPoint must register only in it.
    ops.m_pickMode = CGraphicOps::PickToolPass;
    lattice.Draw(ops);
    EXPECT_EQ(picking.GetObjectCount(), 0u) << "the visible lattice is not drawn in the picking pass";
    lattice.DrawPickingPoint(ops);
    ASSERT_EQ(picking.GetObjectCount(), 8u);
    std::vector<int> anchors;
    // Record numbers start at 1. Each is turned into its index colour and looked up as a pick
    // would be; the cast gives null if another kind of record was registered, and the list then
    // checks the order of the anchors.
    for (unsigned long n = 1; n <= 8; ++n) {
        auto* anchor = dynamic_cast<GR_AnchorData<DT_SelectableLatticeManipulator::PickedPoint>*>(
            picking.At(GR_PickingColorTransform::IndexColor(n)));
        ASSERT_NE(anchor, nullptr);
        anchors.push_back(DT_SelectableLatticeManipulator::AnchorId(anchor->m_value));
    }
    EXPECT_EQ(anchors, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    ops.m_pickMode = CGraphicOps::NoPicking;
    lattice.DrawPickingPoint(ops);
    EXPECT_EQ(picking.GetObjectCount(), 8u) << "nothing registered outside the picking pass";
}

class LatticeLaying : public SelectionFixture {};

TEST_F(LatticeLaying, TheLatticeIsAScreenAlignedRectangleAroundTheHandleBoxEvenOnATurnedView)
{
    GR_Layer* layer = NewLayer();
    GR_VectorStroke* stroke = Stroke(layer, {{-20, -10}, {25, 15}}, 2);
    GR_StyledStrokeData pick(stroke, layer);
    Sel().AddToSelection(*access, &pick);
    // Without a selection Initialize lays no lattice, so the corner checks below would have
    // nothing to test.
    ASSERT_FALSE(Sel().IsEmpty());
    for (float degrees : {0.0f, 30.0f}) {
        CGraphicOps ops;
        ZoomedOps(ops, degrees);
        DT_SelectableLatticeManipulator lattice;
        lattice.Initialize(ops, Sel());
        const Lattice& corners = lattice.GetCurrentLattice();
        ASSERT_EQ(corners.size(), 4u);
        EXPECT_EQ(lattice.GetInitialLattice(), corners);
        // On screen: 0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right.
        const GR_Point2d d0 = Device(ops, corners[0]), d1 = Device(ops, corners[1]);
        const GR_Point2d d2 = Device(ops, corners[2]), d3 = Device(ops, corners[3]);
        // All comparisons are made in device space, since on the turned view the model corners are
        // not axis-aligned. The tolerance is there because the positions pass through the view's
        // projection and back.
        EXPECT_NEAR(d0.x, d1.x, 1e-3);
        EXPECT_NEAR(d2.x, d3.x, 1e-3);
        EXPECT_NEAR(d0.y, d3.y, 1e-3);
        EXPECT_NEAR(d1.y, d2.y, 1e-3);
        EXPECT_LT(d0.x, d3.x);
        EXPECT_LT(d0.y, d1.y);
        // It holds the device box of the selection's handle box.
        GR_Box2d device;
        ops.ModelToDevice(DT_SelectionManipulator::GetApropriateBoundingBox(ops, Sel()), device);
        EXPECT_NEAR(d0.x, device.GetMin().x, 1e-3);
        EXPECT_NEAR(d0.y, device.GetMin().y, 1e-3);
        EXPECT_NEAR(d2.x, device.GetMax().x, 1e-3);
        EXPECT_NEAR(d2.y, device.GetMax().y, 1e-3);
        // Each corner is an anchor.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(lattice.IsOverAManipulator(ops, DevicePixel(ops, corners[size_t(k)])), 2 * k + 1);
    }
    DT_SelectableLatticeManipulator lattice;
    CGraphicOps ops;
    ZoomedOps(ops);
    // A new manipulator is used here, so the missing lattice is due to the empty selection and not
    // to anything left from the loop.
    Sel().Clear();
    lattice.Initialize(ops, Sel());
    EXPECT_FALSE(lattice.HasLattice()) << "an empty selection gets no lattice";
}

TEST_F(LatticeLaying, TheRecordIsTheSelectionsFollowedByBothLatticesAndComesBackWhole)
{
    GR_Layer* layer = NewLayer();
    GR_VectorStroke* stroke = Stroke(layer, {{-20, -10}, {25, 15}}, 2);
    GR_StyledStrokeData pick(stroke, layer);
    Sel().AddToSelection(*access, &pick);
    CGraphicOps ops;
    ZoomedOps(ops);
    DT_SelectableLatticeManipulator lattice;
    lattice.Initialize(ops, Sel());
    lattice.Select(5);
    // Moves one corner so that the current and initial lattices differ; otherwise a record with
    // the two in the wrong order would pass unnoticed.
    lattice.MoveSelection(GR_Vector2d(7.5, -3.25), false);

    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        EXPECT_TRUE(lattice.StoreSelection(store, Sel(), *context));
    }
    // The tail: two counts, then the current corners and the initial ones.
    const size_t tail = 4 + 4 + 8 * 16;
    ASSERT_GT(file.GetLength(), tail);
    DB_MemFile base;
    {
        CPersistentStore store(&base, true);
        // The plain manipulator writes the selection alone, so the length of its record tells
        // where the lattice part starts without this test knowing the selection's format.
        DT_SelectionManipulator plain;
        plain.StoreSelection(store, Sel(), *context);
    }
    EXPECT_EQ(file.GetLength(), base.GetLength() + tail);
    file.Reset();
    {
        CPersistentStore store(&file, true);
        std::vector<unsigned char> skip(base.GetLength());
        // A short read would leave the stream in the wrong place and make the counts below
        // meaningless, so the test stops here.
        ASSERT_EQ(store.GetStream()->Read(skip.data(), skip.size()), skip.size());
        uint32_t current = 0, initial = 0;
        store >> current >> initial;
        EXPECT_EQ(current, 4u);
        EXPECT_EQ(initial, 4u);
        for (const Lattice* l : {&lattice.GetCurrentLattice(), &lattice.GetInitialLattice()})
            for (const GR_Point2d& p : *l) {
                double x = 0, y = 0;
                store >> x >> y;
                EXPECT_EQ(GR_Point2d(x, y), p);
            }
    }

    Sel().Clear();
    DT_SelectableLatticeManipulator restored;
    // A pick left from before, which restoring must drop: it would otherwise refer to corners of a
    // lattice that has been replaced. The selection is emptied above for a like reason, to show
    // that it really comes from the record.
    restored.Select(1);
    file.Reset();
    {
        CPersistentStore store(&file, true);
        EXPECT_TRUE(restored.RestoreSelection(store, Sel(), *context));
    }
    EXPECT_EQ(restored.GetCurrentLattice(), lattice.GetCurrentLattice());
    EXPECT_EQ(restored.GetInitialLattice(), lattice.GetInitialLattice());
    EXPECT_TRUE(restored.GetPickedPoints().empty());
    EXPECT_TRUE(Sel().IsInSelection(stroke)) << "the selection comes back with it";
}

TEST_F(LatticeLaying, ARecordWithALatticeOfThreeCornersIsDamagedData)
{
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        DT_SelectionManipulator plain;
        plain.StoreSelection(store, Sel(), *context);
        // A lattice has four corners or none in these records, so a count of 3 must be refused
        // even though the other count is right.
        store << uint32_t(3) << uint32_t(4);
        // Writes 14 points, twice the seven that the counts announce, so the exception comes from
        // the bad count and not from reaching the end of the data.
        for (int i = 0; i < 14; ++i)
            store << 1.0 << 2.0;
    }
    file.Reset();
    CPersistentStore store(&file, true);
    DT_SelectableLatticeManipulator lattice;
    EXPECT_THROW(lattice.RestoreSelection(store, Sel(), *context), DB_Exception);
}
