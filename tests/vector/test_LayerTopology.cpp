#include "DrawingHelpers.h"
#include "document/colour/CM_PaletteList.h"
#include "vector/graphics/CGraphicOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>

using namespace vt;

namespace {

std::vector<GR_Contour*> Contours(const GR_Layer* l) { return {l->GetContourBegin(), l->GetContourEnd()}; }

TEST(LayerTopology, SingleOpenStroke)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    GR_VectorStroke* s = AddSegment(l, 0, 0, 4, 0);
    auto cs = Contours(l);
    ASSERT_EQ(cs.size(), 1u);
    EXPECT_TRUE(cs[0]->IsOutlineContour());
    EXPECT_EQ(cs[0]->GetWalk().size(), 2u);
    ASSERT_EQ(std::distance(l->GetComponentBegin(), l->GetComponentEnd()), 1);
    EXPECT_TRUE((*l->GetComponentBegin())->GetContours().empty());
    EXPECT_EQ(l->FindComponent(s), *l->GetComponentBegin());
    EXPECT_EQ(l->FindContour(GR_StrokeAccess(s, 1)), cs[0]);
    EXPECT_EQ(l->FindContour(GR_StrokeAccess()), nullptr);
}

TEST(LayerTopology, ClosedStrokeInsideFollowsOrientation)
{
    for (bool ccw : {false, true}) {
        GR_VectorDrawingObj d;
        GR_Layer* l = AddLayer(d);
        GR_VectorStroke* s = AddStroke(l, Square(0, 0, 10, ccw));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(l->FindJoint(GR_Point2d(0, 0))->GetJointDegree(), 2);
        auto cs = Contours(l);
        ASSERT_EQ(cs.size(), 2u);
        const GR_Contour* inner = cs[0]->IsOutlineContour() ? cs[1] : cs[0];
        EXPECT_FALSE(inner->IsOutlineContour());
        ASSERT_EQ(inner->GetWalk().size(), 1u);
        // Clockwise: walking forwards (tail access) has the inside on the right.
        EXPECT_EQ(inner->GetFirstAccess().GetExtremity(), ccw ? GR_StrokeAccess::Head : GR_StrokeAccess::Tail);
        EXPECT_TRUE(inner->IsContaining(GR_Point2d(3.3, 4.1), GR_Constants::NonZero));
        EXPECT_FALSE(inner->IsContaining(GR_Point2d(13, 4), GR_Constants::NonZero));
        // A point on a vertical side is on the boundary, not inside.
        EXPECT_FALSE(inner->IsContaining(GR_Point2d(0, 4), GR_Constants::NonZero));
        EXPECT_EQ(l->FindContainingContour(GR_Point2d(3.3, 4.1)), inner);
    }
}

TEST(LayerTopology, DanglingStrokeWalkedTwice)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    AddStroke(l, Square(0, 0, 10, false));
    GR_VectorStroke* tail = AddSegment(l, 0, 0, 4, 3);
    const GR_Contour* inner = nullptr;
    for (GR_Contour* c : Contours(l))
        if (!c->IsOutlineContour())
            inner = c;
    ASSERT_NE(inner, nullptr);
    int seen = 0;
    for (const GR_StrokeAccess& a : inner->GetWalk())
        seen += a.GetStroke() == tail;
    EXPECT_EQ(seen, 2);
}

TEST(LayerTopology, IdenticalStrokesOrderedBySerial)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    GR_VectorStroke* a = AddSegment(l, 0, 0, 5, 0);
    GR_VectorStroke* b = AddSegment(l, 0, 0, 5, 0);
    ASSERT_LT(a->GetSerial(), b->GetSerial());
    EXPECT_EQ(l->FindJoint(GR_Point2d(0, 0))->GetFirst().GetStroke(), a);
    EXPECT_EQ(l->FindJoint(GR_Point2d(5, 0))->GetFirst().GetStroke(), b);
    auto cs = Contours(l);
    ASSERT_EQ(cs.size(), 2u);
    int outlines = 0;
    for (auto* c : cs)
        outlines += c->IsOutlineContour();
    EXPECT_EQ(outlines, 1);
    EXPECT_EQ(l->FindStroke(b), a);
}

TEST(LayerTopology, NestedSquaresOrderAndContainment)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    GR_VectorStroke* inner = AddStroke(l, Square(20, 20, 10, false));
    GR_VectorStroke* outer = AddStroke(l, Square(0, 0, 100, true));
    auto cs = Contours(l);
    ASSERT_EQ(cs.size(), 4u);
    EXPECT_TRUE(cs[0]->IsOutlineContour());
    EXPECT_EQ(cs[0]->GetFirstAccess().GetStroke(), outer);
    EXPECT_FALSE(cs[1]->IsOutlineContour());
    EXPECT_TRUE(cs[2]->IsOutlineContour());
    EXPECT_EQ(cs[2]->GetFirstAccess().GetStroke(), inner);
    EXPECT_FALSE(cs[3]->IsOutlineContour());
    ASSERT_EQ(cs[1]->GetChildren().size(), 1u);
    EXPECT_EQ(cs[1]->GetChildren()[0], cs[2]->GetComponent());
    EXPECT_EQ(cs[2]->GetComponent()->GetParentContour(), cs[1]);
    EXPECT_EQ(std::distance(l->GetTopLevelComponentBegin(), l->GetTopLevelComponentEnd()), 1);
    EXPECT_EQ(l->FindContainingContour(GR_Point2d(25.5, 25.5)), cs[3]);
    EXPECT_EQ(l->FindContainingContour(GR_Point2d(50.5, 50.5)), cs[1]);
    GR_VectorStroke::StrokeSet strokes;
    cs[1]->GetContourAndChildrenStrokes(strokes);
    EXPECT_EQ(strokes.size(), 2u);
    // Colouring a face and its holes' outlines.
    auto blue = GR_Color::CreateWith(CM_ColorId_t(9));
    cs[1]->SetContourAndChildrenColor(blue);
    EXPECT_EQ(cs[1]->GetInsideColor(), blue);
    EXPECT_EQ(cs[2]->GetInsideColor(), blue);
    EXPECT_TRUE(l->IsTopologyBuilt());
    GR_Box2d coloured = l->GetColoredContourBox();
    EXPECT_EQ(coloured.GetMax().x, 100.0);
    // Any insertion discards the topology; the next query rebuilds it.
    AddSegment(l, 200, 200, 210, 200);
    EXPECT_FALSE(l->IsTopologyBuilt());
    EXPECT_EQ(l->GetNumContours(), 5);
}

TEST(LayerTopology, ContourQueriesOnPaths)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    AddStroke(l, Square(0, 0, 10, false));
    GR_Contour* inner = l->FindContainingContour(GR_Point2d(5.5, 5.5));
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->IsContaining(Square(2, 2, 3, true), GR_Constants::NonZero));
    EXPECT_FALSE(inner->IsContaining(Square(8, 8, 5, true), GR_Constants::NonZero));
    EXPECT_TRUE(inner->IsOutside(Square(20, 20, 3, true), GR_Constants::NonZero));
    EXPECT_FALSE(inner->IsOutside(Square(8, 8, 5, true), GR_Constants::NonZero));
    GR_BezierPath2d::IntersectionVector hits;
    EXPECT_EQ(inner->GetIntersections(GR_Segment2d(GR_Point2d(-1, 5), GR_Point2d(11, 5)), hits), 2);
    GR_Segment2d line;
    bool vertical = true;
    ASSERT_TRUE(inner->GetLineThrough(line, vertical));
    EXPECT_FALSE(vertical);
    EXPECT_EQ(line.GetFrom().y, 5.0 - 1.0 / 2048.0);
}

TEST(LayerTopology, BezierAccessWalk)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    GR_VectorStroke* s = AddStroke(l, MakePath({{0, 0}, Ctl(1, 2), {2, 0}, {4, 0}}));
    GR_VectorStroke* t = AddSegment(l, 4, 0, 4, 4);
    GR_BezierAccess tail(GR_StrokeAccess(s, GR_StrokeAccess::Tail));
    EXPECT_EQ(tail.GetBezierIndex(), 1u);
    EXPECT_EQ(tail.GetNumBezier(), 2u);
    EXPECT_TRUE(tail.IsStrokeExtremity());
    EXPECT_EQ(tail.GetJointPosition(), GR_Point2d(4, 0));
    EXPECT_EQ(tail.GetRightTurn().GetStrokePointer(), t);
    GR_BezierAccess head(GR_StrokeAccess(s, GR_StrokeAccess::Tail), 0);
    EXPECT_FALSE(head.IsStrokeExtremity());
    EXPECT_EQ(head.GetDegree(), 2u);
    EXPECT_EQ(head.GetControlPoint(), GR_Point2d(1, 2));
    GR_BezierAccess next = head.GetRightTurn();
    EXPECT_EQ(next.GetBezierIndex(), 1u);
    EXPECT_EQ(next.GetStrokeExtremity(), GR_StrokeAccess::Head);
    EXPECT_TRUE(GR_BezierAccess::BezierLess(head, next));
    EXPECT_TRUE(head.GetOtherExtremity() < head);
}

TEST(LayerTopology, SemiTransparentContours)
{
    CM_PaletteList list;
    CM_Palette* p = list.CreateNewPalette(UT_String("Pal"), UT_String("Day"));
    const CM_StyleId style = p->GetCurrentStyleId();
    for (auto [id, alpha] : {std::pair<long long, int>{77, 128}, {78, 255}}) {
        auto* c = new CM_Color(style, UT_String("c"), CM_Color::Solid, id, true);
        c->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(10, 20, 30, static_cast<unsigned char>(alpha))));
        p->AddColor(c);
    }
    CGraphicOps ops;
    ops.AttachPalettes(&list, 0);
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    AddStroke(l, Square(0, 0, 10, false), {}, GR_Color::CreateWith(CM_ColorId_t(77)));
    AddStroke(l, Square(20, 0, 10, false), {}, GR_Color::CreateWith(CM_ColorId_t(78)));
    const GR_Box2d box = l->GetSemiTransparentContourBox(ops);
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_EQ(box.GetMax().x, 10.0);
    EXPECT_EQ(l->GetColoredContourBox().GetMax().x, 30.0);
}

// The topology of a layer is the same whatever addresses its strokes get:
// contours as sequences of (stroke position in the list, extremity).
std::vector<std::vector<std::pair<int, int>>> Shape(const GR_Layer* l)
{
    std::map<const GR_VectorStroke*, int> index;
    for (const GR_VectorStroke* s : l->GetStrokes())
        index.emplace(s, int(index.size()));
    std::vector<std::vector<std::pair<int, int>>> out;
    for (auto it = l->GetContourBegin(); it != l->GetContourEnd(); ++it) {
        out.emplace_back();
        for (const GR_StrokeAccess& a : (*it)->GetWalk())
            out.back().emplace_back(index[a.GetStroke()], int(a.GetExtremity()));
        out.back().emplace_back(-1, (*it)->IsOutlineContour());
    }
    return out;
}

TEST(LayerTopology, RepeatableWhateverTheAddresses)
{
    auto build = [](GR_VectorDrawingObj& d, int padding) {
        std::vector<std::unique_ptr<char[]>> pad;
        GR_Layer* l = AddLayer(d);
        std::mt19937 rng(5);
        for (int i = 0; i < 30; ++i) {
            pad.emplace_back(new char[size_t(padding * (i % 7) + 1)]);
            // Overlapping copies and fans around shared points exercise every tie-break.
            const double x = double(rng() % 4) * 16, y = double(rng() % 4) * 16;
            AddSegment(l, x, y, x + 16 * double(rng() % 3), y + 16);
            AddSegment(l, x, y, x + 16 * double(rng() % 3), y + 16);
        }
        return l;
    };
    GR_VectorDrawingObj a, b;
    const GR_Layer* la = build(a, 1);
    const GR_Layer* lb = build(b, 333);
    EXPECT_EQ(Shape(la), Shape(lb));
}

// Random layers of straight strokes that meet only at shared end points:
// each layer is a planar graph, so V − E + F = 1 + C with F counting the
// unbounded face once, that is V − E + (inner contours) = C.
struct Seg {
    int x0, y0, x1, y1;
};

long long cross(long long ax, long long ay, long long bx, long long by) { return ax * by - ay * bx; }

bool onSegment(const Seg& s, int px, int py)
{
    if (cross(s.x1 - s.x0, s.y1 - s.y0, px - s.x0, py - s.y0) != 0)
        return false;
    return std::min(s.x0, s.x1) <= px && px <= std::max(s.x0, s.x1) && std::min(s.y0, s.y1) <= py &&
           py <= std::max(s.y0, s.y1);
}

int orient(int ax, int ay, int bx, int by, int cx, int cy)
{
    const long long v = cross(bx - ax, by - ay, cx - ax, cy - ay);
    return (v > 0) - (v < 0);
}

// Whether a and b meet anywhere but at a common end point.
bool conflicts(const Seg& a, const Seg& b)
{
    auto sameEnd = [](int x, int y, const Seg& s) { return (x == s.x0 && y == s.y0) || (x == s.x1 && y == s.y1); };
    // An end point of one lying inside the other.
    if ((onSegment(b, a.x0, a.y0) && !sameEnd(a.x0, a.y0, b)) || (onSegment(b, a.x1, a.y1) && !sameEnd(a.x1, a.y1, b)) ||
        (onSegment(a, b.x0, b.y0) && !sameEnd(b.x0, b.y0, a)) || (onSegment(a, b.x1, b.y1) && !sameEnd(b.x1, b.y1, a)))
        return true;
    // Colinear segments sharing both ends are duplicates.
    if (sameEnd(a.x0, a.y0, b) && sameEnd(a.x1, a.y1, b))
        return true;
    const int o1 = orient(a.x0, a.y0, a.x1, a.y1, b.x0, b.y0), o2 = orient(a.x0, a.y0, a.x1, a.y1, b.x1, b.y1);
    const int o3 = orient(b.x0, b.y0, b.x1, b.y1, a.x0, a.y0), o4 = orient(b.x0, b.y0, b.x1, b.y1, a.x1, a.y1);
    return o1 * o2 < 0 && o3 * o4 < 0;
}

TEST(LayerTopology, EulerRelationHoldsOnRandomStraightLayers)
{
    std::mt19937 rng(20261214);
    for (int trial = 0; trial < 60; ++trial) {
        GR_VectorDrawingObj d;
        GR_Layer* l = AddLayer(d);
        std::vector<Seg> segs;
        const int grid = 4 + trial % 9;
        std::uniform_int_distribution<int> coord(0, grid);
        const int wanted = 3 + int(rng() % 40);
        for (int tries = 0; tries < 400 && int(segs.size()) < wanted; ++tries) {
            Seg s{coord(rng), coord(rng), coord(rng), coord(rng)};
            if (s.x0 == s.x1 && s.y0 == s.y1)
                continue;
            bool ok = true;
            for (const Seg& o : segs)
                ok = ok && !conflicts(s, o);
            if (!ok)
                continue;
            segs.push_back(s);
            ASSERT_NE(AddSegment(l, s.x0 * 8.0, s.y0 * 8.0, s.x1 * 8.0, s.y1 * 8.0), nullptr);
        }
        SCOPED_TRACE(trial);
        const long long V = static_cast<long long>(l->GetJoints().size());
        const long long E = static_cast<long long>(l->GetStrokeCount());
        long long inner = 0, accesses = 0;
        for (auto it = l->GetContourBegin(); it != l->GetContourEnd(); ++it) {
            inner += !(*it)->IsOutlineContour();
            accesses += static_cast<long long>((*it)->GetWalk().size());
        }
        const long long C = std::distance(l->GetComponentBegin(), l->GetComponentEnd());
        EXPECT_EQ(V - E + inner, C);
        // Every access lies on exactly one contour.
        EXPECT_EQ(accesses, 2 * E);
        // Each component has one outline; nested ones lie in their parent's face.
        for (auto it = l->GetComponentBegin(); it != l->GetComponentEnd(); ++it) {
            ASSERT_NE((*it)->GetOutline(), nullptr);
            if (GR_Contour* parent = (*it)->GetParentContour()) {
                GR_Point2d p;
                ASSERT_TRUE((*it)->GetPointOnComponent(p));
                EXPECT_TRUE(parent->IsContaining(p, GR_Constants::NonZero));
                EXPECT_FALSE(parent->IsOutlineContour());
            }
        }
        // Outlines face outwards: a point just outside the layer box is in no face.
        EXPECT_EQ(l->FindContainingContour(GR_Point2d(-1, -1)), nullptr);
    }
}

// Contours keep the walk they were built from and a layer answers its box
// without building: through random inserts and erasures both must match
// what the strokes' links and boxes say at that moment.
TEST(LayerTopology, KeptWalksAndBoxFollowEdits)
{
    std::mt19937 rng(71);
    std::uniform_int_distribution<int> coord(0, 12);
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    std::vector<GR_VectorStroke*> strokes;
    auto sameBox = [](const GR_Box2d& a, const GR_Box2d& b) {
        if (a.IsEmpty() || b.IsEmpty())
            return a.IsEmpty() == b.IsEmpty();
        return a.GetMin().x == b.GetMin().x && a.GetMin().y == b.GetMin().y && a.GetMax().x == b.GetMax().x &&
               a.GetMax().y == b.GetMax().y;
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // A batch of new strokes on a coarse grid (shared ends, fans, crossings)
        // and, after the first rounds, some of the old ones erased.
        for (int i = 0; i < 12; ++i) {
            const int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
            if (x0 == x1 && y0 == y1)
                continue;
            if (GR_VectorStroke* s = AddSegment(l, x0 * 8.0, y0 * 8.0, x1 * 8.0, y1 * 8.0))
                strokes.push_back(s);
        }
        for (int i = 0; round > 3 && i < 5 && !strokes.empty(); ++i) {
            const std::size_t k = rng() % strokes.size();
            GR_VectorStroke* s = strokes[k];
            strokes.erase(strokes.begin() + long(k));
            l->Erase(s);
            delete s;
        }
        // The box asked before any topology query, then again once built.
        GR_Box2d expected;
        for (const GR_VectorStroke* s : l->GetStrokes())
            expected.Add(s->GetBox());
        const GR_Box2d before = l->GetBox();
        std::size_t accesses = 0;
        for (auto it = l->GetContourBegin(); it != l->GetContourEnd(); ++it) {
            const std::vector<GR_StrokeAccess>& kept = (*it)->GetWalk();
            ASSERT_FALSE(kept.empty());
            EXPECT_EQ(kept.front(), (*it)->GetFirstAccess());
            std::vector<GR_StrokeAccess> walked;
            GR_StrokeAccess a = (*it)->GetFirstAccess();
            do {
                walked.push_back(a);
                a = a.GetNextInContour();
            } while (!a.IsNull() && a != (*it)->GetFirstAccess() && walked.size() <= 4 * strokes.size());
            EXPECT_EQ(kept, walked);
            for (const GR_StrokeAccess& x : kept)
                EXPECT_EQ(l->FindContour(x), *it);
            accesses += kept.size();
        }
        EXPECT_EQ(accesses, 2 * std::size_t(l->GetStrokeCount()));
        EXPECT_TRUE(sameBox(before, expected));
        EXPECT_TRUE(sameBox(l->GetBox(), expected));
    }
    ASSERT_FALSE(strokes.empty());
}

// The layer's box after one stroke is erased from a known box: kept when the
// stroke shaped no edge, shrunk when it alone reached one, unchanged when
// another stroke reaches the same edge.
TEST(LayerTopology, BoxAfterErasingOneStroke)
{
    struct Case {
        const char* name;
        double x0, y0, x1, y1; // the stroke erased
        double minX, minY, maxX, maxY; // the box after
    };
    // Around it: a frame of strokes from (0, 0) to (100, 50).
    const Case cases[] = {
        {"inside", 20, 10, 60, 40, 0, 0, 100, 50},
        {"alone beyond the left edge", -30, 10, 20, 20, 0, 0, 100, 50},
        {"alone beyond the top", 30, 20, 40, 80, 0, 0, 100, 50},
        {"on the left edge with the frame", 0, 10, 20, 20, 0, 0, 100, 50},
        {"touching the right edge from inside", 50, 25, 100, 25, 0, 0, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GR_VectorDrawingObj d;
        GR_Layer* l = AddLayer(d);
        AddSegment(l, 0, 0, 100, 0);
        AddSegment(l, 100, 0, 100, 50);
        AddSegment(l, 100, 50, 0, 50);
        AddSegment(l, 0, 50, 0, 0);
        GR_VectorStroke* s = AddSegment(l, c.x0, c.y0, c.x1, c.y1);
        ASSERT_NE(s, nullptr);
        // Asked once with the stroke in, as a batch does before it cuts.
        const GR_Box2d with = l->GetBox();
        EXPECT_EQ(with.GetMin().x, std::min(0.0, std::min(c.x0, c.x1)));
        EXPECT_EQ(with.GetMax().y, std::max(50.0, std::max(c.y0, c.y1)));
        l->Erase(s);
        delete s;
        const GR_Box2d box = l->GetBox();
        EXPECT_EQ(box.GetMin().x, c.minX);
        EXPECT_EQ(box.GetMin().y, c.minY);
        EXPECT_EQ(box.GetMax().x, c.maxX);
        EXPECT_EQ(box.GetMax().y, c.maxY);
    }
}

// A stroke leaving the layer leaves every joint that holds its ends, whatever
// its ends hold: an end whose point is not a number has no place in the
// joints' order, so the joint it went into need not be the one a search for
// its point finds later (the joints around it changed meanwhile). Each case
// makes such an end the first of a joint found by another point, then
// erases the stroke; every circle must be free of it before it is deleted,
// and every end of the strokes left must sit in exactly one joint after.
TEST(LayerTopology, ErasedStrokesLeaveJointsWhateverTheirEnds)
{
    const double nan = std::nan("");
    struct Step {
        double x0, y0, x1, y1;
        int erase; // >= 0: erase the stroke the step of that number made instead
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // The end at (7, nan) goes into the joint at (7, 3), the first at that
        // x; a joint at (7, 1) comes later and is found first.
        {"y not a number, a lower joint at the same x comes",
         {{7, 3, 30, 30, -1}, {40, 40, 7, nan, -1}, {0, 0, 0, 0, 0}, {7, 1, 20, 20, -1}, {0, 0, 0, 0, 1}}},
        // The end at (nan, 1) goes into the first joint of all; another
        // comes before it.
        {"x not a number, a joint before every other comes",
         {{0, 0, 10, 0, -1}, {5, 5, nan, 1, -1}, {0, 0, 0, 0, 0}, {-10, -10, -5, -5, -1}, {0, 0, 0, 0, 1}}},
        {"both not numbers at the head",
         {{1, 1, 8, 8, -1}, {nan, nan, 50, 50, -1}, {0, 0, 0, 0, 0}, {-3, 4, -2, 5, -1}, {0, 0, 0, 0, 1}}},
        // Finite strokes around, erased after the odd one.
        {"finite strokes erased after",
         {{7, 3, 30, 30, -1}, {40, 40, 7, nan, -1}, {7, 3, 9, 9, -1}, {0, 0, 0, 0, 0}, {7, 1, 20, 20, -1},
          {0, 0, 0, 0, 1}, {0, 0, 0, 0, 2}, {0, 0, 0, 0, 4}}},
    };
    // The strokes in the circles of the layer's joints, each access once.
    auto circles = [](const GR_Layer* l) {
        std::vector<GR_StrokeAccess> out;
        for (const auto& [point, joint] : l->GetJoints()) {
            const GR_StrokeAccess first = joint.GetFirst();
            EXPECT_FALSE(first.IsNull()) << "an empty joint was kept";
            if (first.IsNull())
                continue;
            GR_StrokeAccess a = first;
            std::size_t guard = 0;
            do {
                out.push_back(a);
                a = a.GetRightTurn();
            } while (!a.IsNull() && a != first && ++guard < 1000);
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GR_VectorDrawingObj d;
        GR_Layer* l = AddLayer(d);
        std::vector<GR_VectorStroke*> made;
        for (std::size_t k = 0; k < c.steps.size(); ++k) {
            SCOPED_TRACE(k);
            const Step& s = c.steps[k];
            if (s.erase < 0) {
                made.push_back(AddSegment(l, s.x0, s.y0, s.x1, s.y1));
                ASSERT_NE(made.back(), nullptr);
                continue;
            }
            made.push_back(nullptr);
            GR_VectorStroke* gone = made[std::size_t(s.erase)];
            ASSERT_NE(gone, nullptr);
            l->Erase(gone);
            bool held = false;
            for (const GR_StrokeAccess& a : circles(l))
                held = held || a.GetStroke() == gone;
            EXPECT_FALSE(held) << "a joint still holds the erased stroke";
            delete gone;
            made[std::size_t(s.erase)] = nullptr;
            std::multiset<std::pair<const GR_VectorStroke*, int>> ends;
            for (const GR_StrokeAccess& a : circles(l))
                ends.emplace(a.GetStroke(), a.GetExtremity());
            std::multiset<std::pair<const GR_VectorStroke*, int>> want;
            for (const GR_VectorStroke* st : l->GetStrokes())
                for (int e = 0; e < 2; ++e)
                    want.emplace(st, e);
            EXPECT_EQ(ends, want);
        }
    }
}

} // namespace

namespace {

// A long walk's inside test visits only the pieces at the point's level: the
// answers (inside, and the nearest crossing to the right) must be those of
// the whole walk, at every level, those of anchor points included. A comb of
// tall teeth, whose pieces cross most levels, is tested whole.
TEST(LayerTopology, BandedInsideTestsAnswerAsTheWholeWalk)
{
    struct Shape {
        const char* name;
        std::vector<GR_Point2d> points;
    };
    std::vector<GR_Point2d> zigzag, comb, teeth;
    for (int i = 0; i <= 40; ++i)
        zigzag.push_back({i * 5.0, (i % 2) * 1.5});
    for (int i = 1; i <= 30; ++i)
        zigzag.push_back({200.0 - (i % 2) * 4.0, i * 3.25});
    for (int i = 39; i >= 0; --i)
        zigzag.push_back({i * 5.0, 97.5 + (i % 3) * 0.75});
    for (int i = 29; i >= 1; --i)
        zigzag.push_back({(i % 2) * 4.0 - 2.0, i * 3.25});
    for (int i = 0; i < 24; ++i) {
        comb.push_back({i * 8.0, 0.0});
        comb.push_back({i * 8.0, 100.0});
        comb.push_back({i * 8.0 + 4.0, 100.0});
        comb.push_back({i * 8.0 + 4.0, 2.0});
    }
    comb.push_back({192.0, 0.0});
    comb.push_back({192.0, -10.0});
    comb.push_back({0.0, -10.0});
    // Tall teeth whose sides are cut into short pieces, as an eraser stroke's
    // outline is where it crosses art: each piece is a tenth of the height.
    for (int i = 0; i < 12; ++i) {
        for (int k = 0; k < 10; ++k)
            teeth.push_back({i * 16.0 + k * 0.25, k * 10.0});
        for (int k = 10; k > 0; --k)
            teeth.push_back({i * 16.0 + 8.0 - k * 0.25, k * 10.0});
    }
    teeth.push_back({192.0, 0.0});
    teeth.push_back({192.0, -10.0});
    teeth.push_back({0.0, -10.0});
    for (const Shape& shape : {Shape{"zigzag", zigzag}, Shape{"comb", comb}, Shape{"teeth", teeth}}) {
        SCOPED_TRACE(shape.name);
        GR_VectorDrawingObj d;
        GR_Layer* l = AddLayer(d);
        const std::vector<GR_Point2d>& p = shape.points;
        for (std::size_t i = 0; i < p.size(); ++i)
            ASSERT_TRUE(AddSegment(l, p[i].x, p[i].y, p[(i + 1) % p.size()].x, p[(i + 1) % p.size()].y));
        const GR_Contour* face = nullptr;
        for (const GR_Contour* c : Contours(l))
            if (!c->IsOutlineContour())
                face = c;
        ASSERT_TRUE(face);
        ASSERT_GE(face->GetWalk().size(), 64u);
        std::vector<double> levels;
        for (const GR_Point2d& q : p)
            levels.push_back(q.y);
        for (double y = -12.0; y <= 104.0; y += 0.875)
            levels.push_back(y);
        int inside = 0, outside = 0;
        for (double y : levels)
            for (double x = -6.0; x <= 206.0; x += 1.75) {
                const GR_Point2d q(x, y);
                double bandedX = -1.0, wholeX = -1.0;
                GR_Contour::SetBandedTests(true);
                const bool banded = face->IsContaining(q, GR_Constants::NonZero, &bandedX);
                GR_Contour::SetBandedTests(false);
                const bool whole = face->IsContaining(q, GR_Constants::NonZero, &wholeX);
                GR_Contour::SetBandedTests(true);
                ASSERT_EQ(banded, whole) << x << ", " << y;
                ASSERT_EQ(bandedX, wholeX) << x << ", " << y;
                ++(banded ? inside : outside);
            }
        EXPECT_GT(inside, 500);
        EXPECT_GT(outside, 500);
    }
}

} // namespace

// A layer's joint nodes come from blocks that double up to a cap and then
// stay there: far past the blocks' doubling, every node is whole memory of
// its own (the address sanitizer sees a node written past its block).
TEST(LayerTopology, JointNodePoolGivesWholeNodesFarPastItsDoubling)
{
    constexpr std::size_t kSize = 72, kNodes = 150000;
    GR_JointNodePool pool;
    ASSERT_TRUE(pool.Takes(kSize));
    std::vector<unsigned char*> nodes;
    nodes.reserve(kNodes);
    for (std::size_t i = 0; i < kNodes; ++i) {
        auto* node = static_cast<unsigned char*>(pool.Allocate());
        std::memset(node, int(i & 0xFF), kSize);
        nodes.push_back(node);
    }
    for (std::size_t i = 0; i < kNodes; ++i)
        ASSERT_EQ(std::count(nodes[i], nodes[i] + kSize, (unsigned char)(i & 0xFF)), std::ptrdiff_t(kSize)) << i;
    std::vector<unsigned char*> sorted = nodes;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i)
        ASSERT_GE(std::size_t(sorted[i] - sorted[i - 1]), kSize);
    // Freed nodes come back before new ones.
    pool.Free(nodes[10]);
    EXPECT_EQ(pool.Allocate(), nodes[10]);
}

// A layer of many strokes with ends of their own, as a dense drawing has:
// more joints than the pool's growing blocks hold.
TEST(LayerTopology, ALayerOfSeventyThousandJointsKeepsThemAll)
{
    GR_VectorDrawingObj drawing;
    auto* layer = new GR_Layer(&drawing, GR_Layer::General);
    drawing.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
    constexpr int kStrokes = 35000;
    for (int i = 0; i < kStrokes; ++i) {
        GR_StrokeData data;
        const double x = (i % 200) * 20.0, y = (i / 200) * 20.0;
        data.Append(GR_Point2d(x, y), true);
        data.Append(GR_Point2d(x + 10.0, y + 5.0), true);
        layer->Insert(data);
    }
    EXPECT_EQ(layer->GetStrokeCount(), std::size_t(kStrokes));
    EXPECT_EQ(layer->GetJoints().size(), std::size_t(2 * kStrokes));
    const GR_Joint* last = layer->FindJoint(GR_Point2d(199 * 20.0 + 10.0, 174 * 20.0 + 5.0));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetJointDegree(), 1);
}
