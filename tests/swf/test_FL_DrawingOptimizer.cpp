// The curve optimiser: tolerance and degree reduction, the straight and
// collinear filters, clean-up, the merges, the write order; and, against
// outside references, cu2qu on the same cubics and QPainter's rendering.
#include "SwfTestSupport.h"

#include "swf/FL_DrawingOptimizer.h"

#include "document/colour/CM_PaletteList.h"
#include "vector/DrawingHelpers.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/text/GR_TextLayer.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <cmath>
#include <random>
#include <set>

using namespace swftest;

namespace {

// Only the two inner points go through Ctl, so the path has two on-curve points and Segments
// counts it as one segment. Quad does the same with one inner point.
GR_BezierPath2d Cubic(GR_Point2d p0, GR_Point2d p1, GR_Point2d p2, GR_Point2d p3)
{
    return MakePath({{p0.x, p0.y}, Ctl(p1.x, p1.y), Ctl(p2.x, p2.y), {p3.x, p3.y}});
}

GR_BezierPath2d Quad(GR_Point2d p0, GR_Point2d p1, GR_Point2d p2)
{
    return MakePath({{p0.x, p0.y}, Ctl(p1.x, p1.y), {p2.x, p2.y}});
}

// A stroke put straight into the layer, its line style as given.
GR_VectorStroke* Put(GR_Layer* layer, const GR_BezierPath2d& path, int lineType = 0,
                     const UT_SharedPtr<GR_Color>& left = {}, const UT_SharedPtr<GR_Color>& right = {})
{
    return vt::AddStyledStroke(layer, path, lineType, left, right);
}

// N on-curve points bound N − 1 segments. The guard makes an empty path or a lone point count 0,
// so that loops over the segments simply do not run.
int Segments(const GR_BezierPath2d& p)
{
    return p.GetNumPointsOnCurve() < 2 ? 0 : int(p.GetNumPointsOnCurve()) - 1;
}

// A path without segments gives 0, so a test that expects degree 1 or 2 also fails when the result
// is empty.
int MaxDegree(const GR_BezierPath2d& p)
{
    int d = 0;
    for (int k = 0; k < Segments(p); ++k)
        d = std::max(d, int(p.GetDegree(unsigned(k))));
    return d;
}

// Lists control points as well as on-curve ones, in stored order, so two lists compare equal only
// when the curves' inner points agree too.
std::vector<GR_Point2d> Points(const GR_BezierPath2d& p)
{
    std::vector<GR_Point2d> out;
    for (unsigned i = 0; i < p.GetNumPoints(); ++i)
        out.push_back(p.GetPoint(i));
    return out;
}

// An optimiser with its own palettes and an empty drawing. The palettes are declared before opt
// because opt's initialiser takes them and members are built in declaration order. The
// constructor's body runs once all three exist, so it can hand the drawing over.
struct Optimiser {
    Optimiser()
    {
        // Scale 1 lies in the flat part of GetTolerance, so tests that leave it alone reduce
        // curves at a tolerance of 100.
        opt.SetCurrentDrawing(&drawing, 1.0);
        // Pixels are drawing units: 100 × 0.01.
        opt.SetFrameSize(100, 100);
        opt.SetScale(0.01, 0.01);
    }
    CM_PaletteList palettes;
    FL_DrawingOptimizer opt{palettes, AS_DopeSheetId(0)};
    GR_VectorDrawingObj drawing;
};

} // namespace

// ---------------------------------------------------------------- degree reduction

TEST(SwfOptimiser, ToleranceFollowsTheDrawingScale)
{
    // Up to and including a scale of 10 the tolerance is 100; above that it is 100 / ln(scale).
    // The function therefore jumps: 10 gives 100, but a hair more gives 100 / 2.3026 = 43.43. At
    // e^4 the logarithm is 4, which gives 25.
    const struct {
        double scale, tolerance;
    } cases[] = {{0.5, 100}, {10, 100}, {10.0000001, 100 / std::log(10.0)}, {std::exp(4.0), 25}, {100, 100 / std::log(100.0)}};
    for (const auto& c : cases)
        EXPECT_NEAR(FL_DrawingOptimizer::GetTolerance(c.scale), c.tolerance, 1e-6) << c.scale;
    EXPECT_NEAR(FL_DrawingOptimizer::GetTolerance(10.0000001), 43.43, 0.01);
}

TEST(SwfOptimiser, RaisedQuadraticBecomesOneQuadraticOnTheSameCurve)
{
    Optimiser o;
    // Raising the quadratic puts each inner point two thirds of the way from an end to the control
    // point: 2/3 of (50, 100) is (33.3, 66.7). The third difference of such a cubic is zero (in x:
    // 100 − 200 + 100 − 0), so one piece is enough, and the control point comes back as (3 × 33.3
    // − 0) / 2 = 50, (3 × 66.7 − 0) / 2 = 100.
    GR_Layer* layer = vt::AddLayer(o.drawing);
    // The cubic form of the quadratic (0, 0), (50, 100), (100, 0).
    Put(layer, Cubic({0, 0}, {100.0 / 3, 200.0 / 3}, {200.0 / 3, 200.0 / 3}, {100, 0}));
    o.opt.ReduceDegreeAndCopyToSimplifiedMap(2, false);
    ASSERT_EQ(o.opt.GetSimplifiedMap().size(), 1u);
    const GR_BezierPath2d& p = o.opt.GetSimplifiedMap().begin()->second.GetPath();
    ASSERT_EQ(p.GetNumPoints(), 3u);
    EXPECT_EQ(Segments(p), 1);
    EXPECT_NEAR(p.GetPoint(1).x, 50, 1e-3);
    EXPECT_NEAR(p.GetPoint(1).y, 100, 1e-3);
}

// k = floor((|third difference| × (3 − 2) / t)^(1/3)), k + 1 pieces.
TEST(SwfOptimiser, CurvedCubicSplitsIntoTheFormulasPieceCount)
{
    const GR_BezierPath2d cubic = Cubic({0, 0}, {0, 3000}, {3000, 3000}, {3000, 0}); // |Δ³| = 6000
    // At scale 1 the tolerance is 100: the cube root of 6000 / 100 is 3.91, so k = 3 and there are
    // 4 pieces. At e^4 it is 25: the cube root of 240 is 6.21, giving 7. At a million it is about
    // 7.24: the cube root of 829 is 9.39, giving 10.
    const struct {
        double scale;
        int pieces;
    } cases[] = {{1, 4}, {std::exp(4.0), 7}, {1e6, 1 + int(std::floor(std::cbrt(6000 / (100 / std::log(1e6)))))}};
    for (const auto& c : cases) {
        Optimiser o;
        // Replaces the scale of 1 that the constructor set. It has to come before the reduction,
        // which takes its tolerance from this scale.
        o.opt.SetCurrentDrawing(&o.drawing, c.scale);
        Put(vt::AddLayer(o.drawing), cubic);
        o.opt.ReduceDegreeAndCopyToSimplifiedMap(2, false);
        const GR_StrokeData& entry = o.opt.GetSimplifiedMap().begin()->second;
        EXPECT_EQ(Segments(entry.GetPath()), c.pieces) << c.scale;
        EXPECT_EQ(MaxDegree(entry.GetPath()), 2);
        // The end point is compared exactly: splitting may move the curve within the tolerance but
        // not its ends, or strokes that meet there would come apart.
        EXPECT_EQ(entry.GetPath().GetToPoint(), GR_Point2d(3000, 0));
    }
}

// One optimiser reads drawing after drawing, keeping the simplified map's
// entries between them: each drawing's map is what a fresh optimiser makes
// of it (paths appended to by the reducer included), whatever the last one
// held, edited by hand or not.
TEST(SwfOptimiser, AMapAfterOtherDrawingsIsWhatAFreshOptimiserMakes)
{
    const UT_SharedPtr<GR_Color> red(new GR_Color(CM_ColorId_t(7)));
    struct Drawing {
        std::vector<GR_BezierPath2d> paths;
        int lineType;
    };
    // The list varies what could be left over from one drawing to the next: curves that split into
    // several pieces, straight runs, a cubic whose four points coincide, other line types, a
    // changing number of strokes, and an empty drawing followed by a filled one.
    const std::vector<Drawing> drawings = {
        {{Cubic({0, 0}, {0, 3000}, {3000, 3000}, {3000, 0}), Quad({5, 5}, {60, 90}, {120, 5}),
          MakePath({{0, 0}, {10, 10}, {20, 0}})},
         4},
        {{Cubic({100, 0}, {100, 900}, {900, 900}, {900, 100}), MakePath({{1, 1}, {2, 8}})}, 3},
        {{Quad({0, 0}, {7, 9}, {20, 0}), Cubic({0, 0}, {40, 0}, {40, 40}, {0, 40}), Cubic({9, 9}, {9, 9}, {9, 9}, {9, 9})},
         0},
        {{}, 4},
        {{MakePath({{3, 3}, {30, 33}, {60, 3}, {90, 33}})}, 4},
    };
    CM_PaletteList palettes;
    // Lives through the whole loop, while its counterpart is built anew for each drawing. Moving
    // it into the loop would leave nothing to compare.
    FL_DrawingOptimizer kept(palettes, AS_DopeSheetId(0));
    for (size_t d = 0; d < drawings.size(); ++d) {
        GR_VectorDrawingObj drawing;
        GR_Layer* layer = vt::AddLayer(drawing);
        for (const GR_BezierPath2d& path : drawings[d].paths)
            Put(layer, path, drawings[d].lineType, red, {});
        FL_DrawingOptimizer fresh(palettes, AS_DopeSheetId(0));
        // Both optimisers read the same drawing object, so their maps are keyed by the same
        // strokes and can be compared key by key.
        for (FL_DrawingOptimizer* opt : {&kept, &fresh}) {
            opt->SetCurrentDrawing(&drawing, 1.0);
            opt->ReduceDegreeAndCopyToSimplifiedMap(2, false);
        }
        const auto& got = kept.GetSimplifiedMap();
        const auto& want = fresh.GetSimplifiedMap();
        ASSERT_EQ(got.size(), want.size()) << d;
        // The two maps are walked in step. The size check before it keeps w from running past its
        // end, and the key check stops the test before entries of different strokes are compared.
        for (auto g = got.begin(), w = want.begin(); g != got.end(); ++g, ++w) {
            ASSERT_EQ(g->first, w->first) << d;
            const GR_StrokeData& a = g->second;
            const GR_StrokeData& b = w->second;
            EXPECT_EQ(Points(a.GetPath()), Points(b.GetPath())) << d;
            // Equal points could still be divided into segments differently, so the indices and
            // the uniform degree are compared as well.
            EXPECT_EQ(a.GetPath().GetIndices(), b.GetPath().GetIndices()) << d;
            EXPECT_EQ(a.GetPath().GetUniformDegree(), b.GetPath().GetUniformDegree()) << d;
            EXPECT_EQ(a.GetColor(0).get(), b.GetColor(0).get()) << d;
            EXPECT_EQ(a.GetColor(1).get(), b.GetColor(1).get()) << d;
            EXPECT_TRUE(a.GetLineStyle() == b.GetLineStyle()) << d;
            EXPECT_EQ(a.GetPen().GetMaxSize(), b.GetPen().GetMaxSize()) << d;
            EXPECT_EQ(a.GetPen().GetShape(), b.GetPen().GetShape()) << d;
            EXPECT_EQ(a.GetHeadCut(), b.GetHeadCut()) << d;
            EXPECT_EQ(a.GetTailCut(), b.GetTailCut()) << d;
        }
        // Edited by hand, as a caller may: the next drawing must not see it.
        for (auto& [stroke, data] : kept.GetSimplifiedMap()) {
            data.SetHeadCut(true);
            data.SetTailCut(true);
            CPenStyle pen;
            pen.SetMaxSize(40);
            data.SetPenAttributes(pen);
            data.GetPath().Append(GR_Point2d(1e4, 1e4), true);
        }
        // The entries hold no colour once the drawing is left (the strokes
        // and the fresh map still do).
        std::map<GR_Color*, int> held;
        // Counts how many sides of map entries refer to each colour object. A colour used by three
        // strokes on one side gives 3, which is how many references must go when the drawing is
        // left.
        for (const auto& [stroke, data] : kept.GetSimplifiedMap())
            for (int side = 0; side < 2; ++side)
                if (GR_Color* c = data.GetColor(side).get())
                    ++held[c];
        // The reference counts are read while the entries still hold their colours. The raw
        // pointers stay valid afterwards because the drawing's strokes keep their own references.
        std::map<GR_Color*, int> counts;
        for (const auto& [c, n] : held)
            counts[c] = c->GetRefCount();
        kept.SetCurrentDrawing(nullptr, 1.0);
        for (const auto& [c, n] : held)
            EXPECT_EQ(c->GetRefCount(), counts[c] - n) << d;
        // Each path was put in with red on its left side, so only the drawing without paths may
        // have held no colour. Without this check the loop above could pass by looking at nothing.
        EXPECT_EQ(held.empty(), drawings[d].paths.empty()) << d;
    }
}

// ---------------------------------------------------------------- filters

TEST(SwfOptimiser, NearlyStraightQuadraticsBecomeLines)
{
    Optimiser o;
    // The arm ratios in the names are those of squared lengths. For (0, 0), (8, 6), (40, 0) the
    // arms square to 64 + 36 = 100 and 1024 + 36 = 1060, hence 1 : 10.6, and the curve is
    // flattened. For (11, 10) they are 221 and 941, or 1 : 4.3, and it stays a curve. The control
    // point beyond the chord's end is nearly on the line, yet that curve reaches x = 13.3 before
    // it turns back to 10, so a straight line would lose the overshoot.
    const struct {
        const char* what;
        GR_Point2d p0, p1, p2;
        bool flatten;
        int degree; // of the result's segments; 0: flattened into several lines
    } cases[] = {
        {"control 0.2 px off the chord", {0, 0}, {5, 0.2}, {10, 0}, true, 1},
        {"control 3 px off", {0, 0}, {5, 3}, {10, 0}, true, 2},
        {"short first arm", {0, 0}, {0.6, 0.6}, {10, 0}, true, 1},
        {"short last arm", {0, 0}, {9.5, 0.7}, {10, 0}, true, 1},
        {"on the line beyond the chord's end", {0, 0}, {20, 0.2}, {10, 0}, true, 2},
        {"arms 1 : 10.6", {0, 0}, {8, 6}, {40, 0}, true, 0},
        {"arms 1 : 10.6, not flattening", {0, 0}, {8, 6}, {40, 0}, false, 2},
        {"arms 1 : 4.3", {0, 0}, {11, 10}, {40, 0}, true, 2},
        {"arms 3.7 : 1", {0, 0}, {29, 12}, {40, 0}, true, 2},
        {"arms 10.6 : 1", {0, 0}, {32, 6}, {40, 0}, true, 0},
    };
    // One optimiser serves all the cases, since this form of the filter takes its input path and
    // its output path as arguments. Only the pixel size set by the constructor matters here.
    for (const auto& c : cases) {
        GR_BezierPath2d out;
        o.opt.FilterLinearBeziers(Quad(c.p0, c.p1, c.p2), out, c.flatten);
        if (c.degree == 0) {
            EXPECT_GT(Segments(out), 2) << c.what;
            EXPECT_EQ(MaxDegree(out), 1) << c.what;
        } else {
            EXPECT_EQ(Segments(out), 1) << c.what;
            EXPECT_EQ(MaxDegree(out), c.degree) << c.what;
        }
        // Whether the curve became a line, stayed or was flattened, its two ends must not move at
        // all.
        EXPECT_EQ(out.GetFromPoint(), c.p0) << c.what;
        EXPECT_EQ(out.GetToPoint(), c.p2) << c.what;
    }
}

// The map-wide pass flattens unbalanced quadratics; the per-path filter only when asked.
TEST(SwfOptimiser, MapWidePassFlattensUnbalancedQuadratics)
{
    Optimiser o;
    // The squared arms are 4 + 25 = 29 and 1444 + 25 = 1469, about 1 : 51, well past the ratio at
    // which the cases above are flattened.
    Put(vt::AddLayer(o.drawing), Quad({0, 0}, {2, 5}, {40, 0}));
    // The filters without arguments work on the simplified map, so the reduction has to run first
    // to fill it, even when the stroke is already quadratic.
    o.opt.ReduceDegreeAndCopyToSimplifiedMap(2, false);
    o.opt.FilterLinearBeziers();
    const GR_BezierPath2d& p = o.opt.GetSimplifiedMap().begin()->second.GetPath();
    EXPECT_GT(Segments(p), 2);
    EXPECT_EQ(MaxDegree(p), 1);
}

TEST(SwfOptimiser, CollinearPointsNearTheRunsEndAreDropped)
{
    Optimiser o;
    // A point is dropped when the next one lies just beyond it in the same direction. In the last
    // case (10, 0) gives way to (10.05, 0.01), and that one to (10.08, 0); the next point is
    // almost 20 units on, so (10.08, 0) stays. Points that are merely collinear are kept, as the
    // second case shows.
    const struct {
        const char* what;
        GR_BezierPath2d in;
        std::vector<GR_Point2d> out;
    } cases[] = {
        {"C 0.05 px beyond B", MakePath({{0, 0}, {10, 0}, {10.05, 0}}), {{0, 0}, {10.05, 0}}},
        {"C farther along", MakePath({{0, 0}, {10, 0}, {20, 0}}), {{0, 0}, {10, 0}, {20, 0}}},
        {"C turns away", MakePath({{0, 0}, {10, 0}, {10, 5}}), {{0, 0}, {10, 0}, {10, 5}}},
        {"C back inside", MakePath({{0, 0}, {10, 0}, {5, 0.01}}), {{0, 0}, {10, 0}, {5, 0.01}}},
        {"two points", MakePath({{0, 0}, {10, 0}}), {{0, 0}, {10, 0}}},
        {"runs on", MakePath({{0, 0}, {10, 0}, {10.05, 0.01}, {10.08, 0}, {30, 0}}), {{0, 0}, {10.08, 0}, {30, 0}}},
    };
    for (const auto& c : cases) {
        GR_BezierPath2d out;
        o.opt.FilterColinearities(c.in, out);
        const std::vector<GR_Point2d> got = Points(out);
        // The loop below indexes both lists by the same counter, so unequal sizes have to end the
        // test here.
        ASSERT_EQ(got.size(), c.out.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.out[i].x, 1e-6) << c.what;
            EXPECT_NEAR(got[i].y, c.out[i].y, 1e-6) << c.what;
        }
    }
}

// The map-wide pass filters runs of straight segments and leaves curves be.
TEST(SwfOptimiser, MapWideCollinearPassKeepsCurves)
{
    Optimiser o;
    // Two straight segments, a quadratic and another straight segment. The short step from 10 to
    // 10.05 is absorbed into the first line, which leaves line, curve, line: the three segments
    // checked below.
    GR_BezierPath2d path = MakePath({{0, 0}, {10, 0}, {10.05, 0}, Ctl(15, 5), {20, 0}, {30, 0}});
    Put(vt::AddLayer(o.drawing), path);
    o.opt.ReduceDegreeAndCopyToSimplifiedMap(2, false);
    o.opt.FilterColinearities();
    const GR_BezierPath2d& p = o.opt.GetSimplifiedMap().begin()->second.GetPath();
    ASSERT_EQ(Segments(p), 3) << ::testing::PrintToString(Points(p));
    EXPECT_EQ(p.GetDegree(0), 1u);
    EXPECT_EQ(p.GetDegree(1), 2u);
    EXPECT_NEAR(p.GetPoint(1).x, 10.05, 1e-3); // stored on a grid of 1/1024
}

// ---------------------------------------------------------------- clean-up and merges

TEST(SwfOptimiser, CleanUpTurnsCuttingLinesIntoEdgesAndErasesInvisibleThinLines)
{
    Optimiser o;
    GR_Layer* layer = vt::AddLayer(o.drawing);
    UT_SharedPtr<GR_Color> red = GR_Color::CreateWith(CM_ColorId_t(5)), blue = GR_Color::CreateWith(CM_ColorId_t(6));
    // A red square whose bottom edge is a cutting line.
    const GR_Point2d p[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    // Only the first side, from (0, 0) to (10, 0), gets line type 1; the other three are plain
    // edges of type 0. All four have red on the left and nothing on the right.
    for (int i = 0; i < 4; ++i)
        Put(layer, MakePath({{p[i].x, p[i].y}, {p[i + 1].x, p[i + 1].y}}), i == 0 ? 1 : 0, red);
    // The same colour object lies on both sides, so this thin line separates nothing and must go.
    // The next one has red on one side and blue on the other and must stay.
    Put(layer, MakePath({{0, 20}, {10, 20}}), 2, red, red);
    Put(layer, MakePath({{0, 40}, {10, 40}}), 2, red, blue);
    o.opt.CleanUpInvisibleStrokes();
    // Collects the line type of each surviving stroke. A multiset keeps duplicates, so the
    // comparison at the end checks how many strokes are left as well as their types.
    std::multiset<int> types;
    bool bottom = false;
    for (const GR_VectorStroke* s : layer->GetStrokes()) {
        types.insert(s->GetLineStyle().GetLineType());
        EXPECT_NE(s->Head().y, 20) << "the thin line between one colour object is gone";
        if (s->Head().y == 0 && s->Tail().y == 0) {
            bottom = true;
            EXPECT_EQ(s->GetLineStyle().GetLineType(), GR_LineStyle::NoLine);
            EXPECT_EQ(s->GetLineStyle().GetColorID(), CM_ColorId_t(0));
            EXPECT_FLOAT_EQ(s->GetLineStyle().GetRawThickness(), 1.0f);
        }
    }
    // Shows that the bottom edge was found. If the clean-up had erased it, the checks inside the
    // loop would not have run and nothing there would have failed.
    EXPECT_TRUE(bottom);
    EXPECT_EQ(types, (std::multiset<int>{0, 0, 0, 0, GR_LineStyle::ThinLine}));
}

namespace {

// Two layers of cubic strokes, reduced and filtered.
void TwoLayers(Optimiser& o)
{
    // The three curves lie apart, so bringing them into one layer makes no crossing that could cut
    // a stroke and change its points. Their first points differ too, which gives PathSet a
    // definite order. The layers still hold the cubics on return; only the simplified map has the
    // reduced paths.
    GR_Layer* a = vt::AddLayer(o.drawing);
    GR_Layer* b = vt::AddLayer(o.drawing);
    Put(a, Cubic({0, 0}, {0, 300}, {300, 300}, {300, 0}), 2);
    Put(b, Cubic({500, 0}, {500, 200}, {800, 200}, {800, 0}), 2);
    Put(b, Cubic({500, 500}, {600, 900}, {700, 100}, {800, 500}), 2);
    o.opt.ReduceDegreeAndCopyToSimplifiedMap(2, false);
    o.opt.FilterLinearBeziers();
    o.opt.FilterColinearities();
}

// The paths' points, sorted by their first point.
std::vector<std::vector<GR_Point2d>> PathSet(const std::vector<const GR_BezierPath2d*>& paths)
{
    // Copies the points out, so the result no longer depends on the paths it was given. Sorting
    // removes the order in which they were found, which differs between a map and the layers.
    std::vector<std::vector<GR_Point2d>> out;
    for (const GR_BezierPath2d* p : paths)
        out.push_back(Points(*p));
    // An empty path has no first point to read, so when either is empty the sizes decide and empty
    // paths come first.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.empty() || b.empty() ? a.size() < b.size() : GR_Point2d::PointLessYX(a[0], b[0]);
    });
    return out;
}

// Equal within the rounding of stored points.
void ExpectSamePaths(const std::vector<std::vector<GR_Point2d>>& got, const std::vector<std::vector<GR_Point2d>>& want)
{
    // A failed ASSERT in a helper leaves only the helper, and the calling test goes on. Here it
    // keeps the loops from indexing past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].size(), want[i].size()) << i;
        for (size_t j = 0; j < got[i].size(); ++j) {
            EXPECT_NEAR(got[i][j].x, want[i][j].x, 0.01) << i << ":" << j;
            EXPECT_NEAR(got[i][j].y, want[i][j].y, 0.01) << i << ":" << j;
        }
    }
}

} // namespace

TEST(SwfOptimiser, MergeReplacesEveryStrokeBySimplifiedData)
{
    // The set of paths must come out the same for both values of the argument; with true, the
    // strokes must also all end up in the top layer.
    for (bool single : {false, true}) {
        Optimiser o;
        TwoLayers(o);
        std::vector<const GR_BezierPath2d*> expected;
        for (const auto& [stroke, data] : o.opt.GetSimplifiedMap())
            expected.push_back(&data.GetPath());
        // The points are copied before Merge runs, because the expected pointers lead into the
        // optimiser's own map and should not be read after a call that may change it.
        const auto wanted = PathSet(expected);
        o.opt.Merge(single);
        std::vector<const GR_BezierPath2d*> got;
        int layersWithStrokes = 0;
        for (int i = 0; i < o.drawing.GetLayerCount(); ++i) {
            const GR_Layer* layer = o.drawing.GetLayerAt(unsigned(i));
            if (layer->GetStrokeCount())
                ++layersWithStrokes;
            for (const GR_VectorStroke* s : layer->GetStrokes())
                got.push_back(&s->GetPath());
        }
        ExpectSamePaths(PathSet(got), wanted);
        if (single) {
            EXPECT_EQ(layersWithStrokes, 1);
            EXPECT_GT(o.drawing.GetTopLayer()->GetStrokeCount(), 0u);
        }
    }
}

TEST(SwfOptimiser, BakedPlacementDividesByTheLastDiagonalTermAndMovesText)
{
    Optimiser o;
    GR_VectorDrawingObj source, target;
    // This access works through the optimiser's own graphic operations, so making the source
    // current here also affects the optimiser. It is let go again below, before the merge.
    GR_DrawingAccess a(&o.opt.GetGraphicOps());
    a.SetCurrentDrawing(&source);
    Put(vt::AddLayer(source), MakePath({{0, 0}, {10, 0}}), 2, GR_Color::CreateWith(CM_ColorId_t(5)),
        GR_Color::CreateWith(CM_ColorId_t(6)));
    GR_TextLayer* text = a.CreateTextLayerAboveNoUndo(nullptr);
    ASSERT_NE(text, nullptr);
    text->setTransform(GR_Matrix2x3(1, 0, 0, 1, 5, 5));
    a.SetCurrentDrawing(nullptr);

    // The last diagonal term is 2, so the scale 4 becomes 2 and the offsets 8 and 12 become 4 and
    // 6. The stroke's end (10, 0) lands on (2 × 10 + 4, 6) = (24, 6), and the text's offset (5, 5)
    // on (2 × 5 + 4, 2 × 5 + 6) = (14, 16).
    VS_Matrix m(4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 8, 12, 0, 2); // (2 × scale, +4, +6) once divided
    o.opt.MergeDrawings(&source, &target, m);
    std::vector<GR_Point2d> ends;
    for (int i = 0; i < target.GetLayerCount(); ++i)
        for (const GR_VectorStroke* s : target.GetLayerAt(unsigned(i))->GetStrokes())
            ends.push_back(s->Head()), ends.push_back(s->Tail());
    ASSERT_EQ(ends.size(), 2u);
    // The test does not care which end of the merged stroke is its head. The ends' x values, 4 and
    // 24, differ, so sorting by x fixes the order.
    std::sort(ends.begin(), ends.end(), [](auto p, auto q) { return p.x < q.x; });
    EXPECT_EQ(ends[0], GR_Point2d(4, 6));
    EXPECT_EQ(ends[1], GR_Point2d(24, 6));
    ASSERT_EQ(target.GetTextLayerCount(), 1);
    const GR_Matrix2x3 t = target.GetTextLayerAt(0)->getTransform();
    EXPECT_EQ(t, GR_Matrix2x3(2, 0, 0, 2, 14, 16));
    EXPECT_EQ(o.opt.GetCurrentDrawing(), &o.drawing) << "the optimiser's drawing is current again";

    // A last diagonal term of 0 leaves the terms as they are.
    EXPECT_EQ(FL_DrawingOptimizer::ToMatrix2x3(VS_Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 0)),
              GR_Matrix2x3(1, 0, 0, 1, 3, 0));
}

TEST(SwfOptimiser, BakedPlacementConvertsPencilStrokes)
{
    Optimiser o;
    GR_VectorDrawingObj source, target;
    GR_Layer* pencil = vt::AddLayer(source, GR_Layer::Pencil);
    GR_StrokeData d = vt::Data(MakePath({{0, 0}, {100, 0}, {100, 100}}));
    d.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, CM_ColorId_t(3), 8.0f, true));
    auto* s = new GR_VectorStroke(d, pencil);
    ASSERT_TRUE(pencil->Insert(s));
    o.opt.MergeDrawings(&source, &target, VS_Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    int strokes = 0;
    for (int i = 0; i < target.GetLayerCount(); ++i) {
        // The source has just a pencil layer and the placement is the identity, so a layer type
        // other than Pencil in the target must come from converting the stroke.
        EXPECT_NE(target.GetLayerAt(unsigned(i))->GetType(), GR_Layer::Pencil);
        strokes += int(target.GetLayerAt(unsigned(i))->GetStrokeCount());
    }
    // The number of strokes is left to the conversion. The check only rules out that the pencil
    // stroke was dropped, in which case the loop above would have passed with nothing to show.
    EXPECT_GT(strokes, 0);
}

// ---------------------------------------------------------------- traversal

namespace {

// Each entry of an order names the stroke's end at which the pen arrives, so the stroke began at
// the opposite end. The order is continuous when each stroke begins where the one before it ended.
// Orders of fewer than two entries count as continuous.
bool Continuous(const std::vector<GR_StrokeAccess>& order)
{
    for (size_t i = 0; i + 1 < order.size(); ++i)
        if (!(order[i].GetJointPosition() == order[i + 1].GetOpposite().GetJointPosition()))
            return false;
    return true;
}

} // namespace

TEST(SwfOptimiser, ClosedLoopStartsAtTheFirstJointsStoredAccess)
{
    Optimiser o;
    GR_Layer* layer = vt::AddLayer(o.drawing);
    // Four lines close into a diamond. Two strokes meet at each corner, so there is no free end to
    // begin from and the start has to come from the joints.
    const GR_Point2d p[5] = {{10, 0}, {20, 10}, {10, 20}, {0, 10}, {10, 0}};
    for (int i = 0; i < 4; ++i)
        Put(layer, MakePath({{p[i].x, p[i].y}, {p[i + 1].x, p[i + 1].y}}));
    std::vector<GR_StrokeAccess> order;
    o.opt.FindOptimalTraversalOrder(layer, order);
    ASSERT_EQ(order.size(), 4u);
    // The next line dereferences the first joint, which must exist.
    ASSERT_FALSE(layer->GetJoints().empty());
    EXPECT_EQ(order[0], layer->GetJoints().begin()->second.GetFirst());
    EXPECT_TRUE(Continuous(order));
}

TEST(SwfOptimiser, OpenChainStartsAtItsFirstFreeEnd)
{
    Optimiser o;
    GR_Layer* layer = vt::AddLayer(o.drawing);
    // Joints in (x, y) order: (0, 10) of degree 2 comes first, then the free end (5, 0).
    GR_VectorStroke* ab = Put(layer, MakePath({{5, 0}, {0, 10}}));
    GR_VectorStroke* bc = Put(layer, MakePath({{0, 10}, {10, 10}}));
    std::vector<GR_StrokeAccess> order;
    o.opt.FindOptimalTraversalOrder(layer, order);
    ASSERT_EQ(order.size(), 2u);
    // The order names the end reached, so a chain begun at the free end (5, 0) lists ab with its
    // tail, the point (0, 10).
    EXPECT_EQ(order[0], GR_StrokeAccess(ab, GR_StrokeAccess::Tail));
    EXPECT_EQ(order[1], GR_StrokeAccess(bc, GR_StrokeAccess::Tail));
}

TEST(SwfOptimiser, EqualCostScanPicksTheLowestStart)
{
    Optimiser o;
    GR_Layer* layer = vt::AddLayer(o.drawing);
    GR_VectorStroke* first = Put(layer, MakePath({{0, 0}, {10, 0}}));
    Put(layer, MakePath({{70, 30}, {80, 30}}));
    // Drawn from right to left, so its tail is the end with the lower x. From (10, 0) the strokes'
    // ends are 60 or 70 units away in x, which is 1200 or 1400 twips; both need 11 bits. The 30
    // units of y are 600 twips and need only 10, so they do not raise the cost.
    GR_VectorStroke* low = Put(layer, MakePath({{80, -30}, {70, -30}}));
    std::vector<GR_StrokeAccess> order;
    o.opt.FindOptimalTraversalOrder(layer, order);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], GR_StrokeAccess(first, GR_StrokeAccess::Tail));
    // Every start is 11 bits of x away: (70, −30), the tail, wins on y, then x.
    GR_StrokeAccess pen = order[0], tail(low, GR_StrokeAccess::Tail), head(low, GR_StrokeAccess::Head);
    EXPECT_EQ(o.opt.Cost(pen, tail), o.opt.Cost(pen, head));
    EXPECT_EQ(order[1], GR_StrokeAccess(low, GR_StrokeAccess::Head));
}

TEST(SwfOptimiser, CostCountsStyleChangesAndPenMoveBits)
{
    Optimiser o;
    GR_Layer* layer = vt::AddLayer(o.drawing);
    UT_SharedPtr<GR_Color> c1 = GR_Color::CreateWith(CM_ColorId_t(5)), c2 = GR_Color::CreateWith(CM_ColorId_t(6)),
                           c3 = GR_Color::CreateWith(CM_ColorId_t(7));
    GR_VectorStroke* s0 = Put(layer, MakePath({{0, 0}, {10, 0}}), 0, c1);
    GR_VectorStroke* s1 = Put(layer, MakePath({{10, 0}, {20, 0}}), 0, c2);
    GR_VectorStroke* s2 = Put(layer, MakePath({{10, 0}, {10, 10}}), 2, c1);
    GR_VectorStroke* s3 = Put(layer, MakePath({{10, 0}, {10, -10}}), 2, c2, c3);
    std::vector<GR_StrokeAccess> order;
    // Run for its side effect: it counts the layer's colours and line styles and sets the two
    // costs that Cost adds for a change. The order itself is not used.
    o.opt.FindOptimalTraversalOrder(layer, order);
    EXPECT_EQ(o.opt.GetColorCost(), 2);     // three colours: 1 + floor(log2 3)
    EXPECT_EQ(o.opt.GetLineStyleCost(), 2); // two line styles
    using A = GR_StrokeAccess;
    // A pen move costs 5 bits plus the bits of the larger distance: 10 units are 200 twips, which
    // lie between 128 and 255 and take 8. The last case changes the left colour and the line style
    // as well, 2 + 2 + 5 + 8 = 17. Where the points coincide there is no move and only the style
    // changes count.
    const struct {
        const char* what;
        A from, to;
        int cost;
    } cases[] = {
        {"same everything, same point", {s0, A::Tail}, {s0, A::Tail}, 0},
        {"side 0 differs", {s0, A::Tail}, {s1, A::Head}, 2},
        {"line style differs", {s0, A::Tail}, {s2, A::Head}, 2},
        {"both sides and the line style", {s0, A::Tail}, {s3, A::Head}, 6},
        {"x 10 away: 200 twips, 8 bits", {s0, A::Head}, {s1, A::Head}, 2 + 5 + 8},
        {"y 10 away: 200 twips", {s2, A::Tail}, {s2, A::Head}, 5 + 8},
        {"(10, 10) to (20, 0)", {s2, A::Tail}, {s1, A::Tail}, 2 + 2 + 5 + 8},
    };
    for (auto c : cases)
        EXPECT_EQ(o.opt.Cost(c.from, c.to), c.cost) << c.what;
}

TEST(SwfOptimiser, OrderOfApartStrokesIsTheCheapestStepEachTime)
{
    // Strokes that share no joint: each step goes to the cheapest unvisited
    // stroke end by Cost, which reads the strokes themselves (ties: lower y,
    // then lower x, then the smaller tangent angle). The order's search reads
    // its own copy of each stroke's styles; with and without the grid it must
    // take the same steps.
    const UT_SharedPtr<GR_Color> ink = GR_Color::CreateWith(CM_ColorId_t(5)),
                                 other = GR_Color::CreateWith(CM_ColorId_t(6)), none;
    // The search is checked both ways against the same independent walk, so an error common to
    // both cannot hide the way it could if they were only compared with each other.
    for (const bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "grid" : "full scan");
        Optimiser o;
        o.opt.SetNearFirstSearch(nearFirst);
        GR_Layer* layer = vt::AddLayer(o.drawing);
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 6; ++i) {
                // Strokes are 4 units wide in cells of 10 and at most 3 high in rows 12 apart, so
                // no two touch. Each move is therefore a jump and none follows a joint.
                const double x = 10.0 * i + (j % 2) * 3.0, y = 12.0 * j;
                // Mixes the styles by a fixed rule: the left colour repeats every 3 values of k,
                // the right one every 4 and the line type every 2, so neighbours differ in varying
                // ways and the style costs matter.
                const int k = i * 7 + j * 3;
                const UT_SharedPtr<GR_Color>& left = k % 3 == 0 ? ink : k % 3 == 1 ? other : none;
                const UT_SharedPtr<GR_Color>& right = k % 4 == 0 ? other : ink;
                Put(layer, MakePath({{x, y}, {x + 4.0, y + 1.0 + (k % 5) * 0.5}}), k % 2 ? 2 : 0, left, right);
            }
        ASSERT_EQ(layer->GetStrokeCount(), 30u);
        std::vector<GR_StrokeAccess> order;
        o.opt.FindOptimalTraversalOrder(layer, order);
        ASSERT_EQ(order.size(), 30u);
        // The first entry is taken from the result itself; where an order starts is the subject of
        // other tests. The walk checks the steps that follow.
        std::vector<GR_StrokeAccess> cheapest{order[0]};
        std::set<const GR_VectorStroke*> visited{order[0].GetStroke()};
        GR_StrokeAccess at = order[0];
        while (cheapest.size() < order.size()) {
            GR_StrokeAccess best;
            int bestCost = -1;
            for (GR_VectorStroke* s : layer->GetStrokes()) {
                if (visited.count(s))
                    continue;
                for (const int end : {int(GR_StrokeAccess::Tail), int(GR_StrokeAccess::Head)}) {
                    GR_StrokeAccess to(s, end);
                    const int c = o.opt.Cost(at, to);
                    // A negative best cost means that nothing has been chosen yet, so the first
                    // unvisited end is taken whatever it costs.
                    bool take = bestCost < 0 || c < bestCost;
                    if (!take && c == bestCost) {
                        const GR_Point2d p = to.GetJointPosition(), q = best.GetJointPosition();
                        take = GR_Point2d::PointLessYX(p, q) ||
                               (p.x == q.x && p.y == q.y &&
                                GR_Vector2d::VectorLessSignedAngle(to.GetTangent(), best.GetTangent()));
                    }
                    if (take) {
                        best = to;
                        bestCost = c;
                    }
                }
            }
            // The best access is the end where the stroke is entered. The pen then stands at its
            // opposite end, and that is what the order records.
            at = best.GetOpposite();
            visited.insert(at.GetStroke());
            cheapest.push_back(at);
        }
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i], cheapest[i]) << "step " << i;
    }
}

TEST(SwfOptimiser, PenMoveBitsAtThePowersOfTwoAndTheCap)
{
    // One twip a unit unless a case says otherwise. The move is p − q along
    // each axis, half a twip added before the bit width is taken: a move of
    // −d twips costs the bits of d − 0.5, one of +d the bits of d + 0.5.
    const double inf = HUGE_VAL, nan = std::nan("");
    const struct {
        // Trace of a few: −1.5 plus 0.5 is −1, one bit, so 5 + 1 = 6, while +1.5 plus 0.5 is 2,
        // two bits, so 7. A move that needs no bit still costs 5 as long as the points differ. The
        // width stops at 62 bits: 2^61 needs exactly that, 5 + 62 = 67, and larger, infinite and
        // undefined moves get the same. With a negative rate the signs swap, so −1.5 units cost 7,
        // not 6.
        const char* what;
        double dx, dy; // q − p, in units
        double scaleX, scaleY;
        int cost;
    } cases[] = {
        {"the same point", 0, 0, 0.05, 0.05, 0},
        {"+0.4: 0.9 twips, no bit", -0.4, 0, 0.05, 0.05, 5},
        {"−0.4 along y: 0.1 twips", 0, 0.4, 0.05, 0.05, 5},
        {"+0.5: 1 twip, one bit", -0.5, 0, 0.05, 0.05, 6},
        {"−1.4: 0.9 twips", 1.4, 0, 0.05, 0.05, 5},
        {"−1.5: 1 twip", 1.5, 0, 0.05, 0.05, 6},
        {"+1.49: just under 2", -1.49, 0, 0.05, 0.05, 6},
        {"+1.5: 2 twips", -1.5, 0, 0.05, 0.05, 7},
        {"−2.5 along y: 2 twips", 0, 2.5, 0.05, 0.05, 7},
        {"+1023.5: 1024 twips", -1023.5, 0, 0.05, 0.05, 16},
        {"+1023.25: under 1024", -1023.25, 0, 0.05, 0.05, 15},
        {"the larger axis counts", -3.5, 1000.0, 0.05, 0.05, 15},
        {"2^52 + 0.5", -std::ldexp(1.0, 52), 0, 0.05, 0.05, 58},
        {"2^61", -std::ldexp(1.0, 61), 0, 0.05, 0.05, 67},
        {"2^62: capped", -std::ldexp(1.0, 62), 0, 0.05, 0.05, 67},
        {"1e300: capped", 0, -1e300, 0.05, 0.05, 67},
        {"an infinite rate", -1.0, 0, inf, 0.05, 67},
        {"a rate that is not a number", 0, -1.0, 0.05, nan, 67},
        {"a zero rate", 0, -1.0, 0.05, 0.0, 5},
        {"a negative rate mirrors", 1.5, 0, -0.05, 0.05, 7},
        {"under 1e-300 a unit", -1.0, -1.0, 1e-310, 1e-310, 5},
    };
    for (const auto& c : cases) {
        Optimiser o;
        // The constructor's 100 × 0.01 makes a unit one pixel, or 20 twips. With a frame of 1 and
        // a scale of 0.05 it is a twentieth of that, one twip.
        o.opt.SetFrameSize(1, 1);
        o.opt.SetScale(c.scaleX, c.scaleY);
        // Each stroke on its own layer: nothing cuts them.
        GR_VectorStroke* from = Put(vt::AddLayer(o.drawing), MakePath({{0, 0}, {0, -7}}));
        // Both strokes are of the same form, and the access points used are the two tails, each 7
        // below its head, so they differ by exactly (dx, dy). No colours or line types are given,
        // so the styles agree and the cost is the pen move alone.
        GR_VectorStroke* to = Put(vt::AddLayer(o.drawing), MakePath({{c.dx, c.dy}, {c.dx, c.dy - 7}}));
        GR_StrokeAccess a(from, GR_StrokeAccess::Tail), b(to, GR_StrokeAccess::Tail);
        EXPECT_EQ(o.opt.Cost(a, b), c.cost) << c.what;
    }
}

TEST(SwfOptimiser, NearFirstSearchChoosesAsTheFullScan)
{
    // Layers where the pen must often jump: short strokes on a jittered
    // grid, ends snapped to a coarse lattice (many ties of cost and place),
    // a far outlier, all ends on one line; two colours, two line styles.
    // Each case's order is the same with and without the near-first search.
    enum Kind { Jittered, Lattice, Outlier, OneLine };
    const struct {
        const char* what;
        Kind kind;
        int strokes, frame;
        double scale;
    } cases[] = {
        {"jittered grid, dense-art scale", Jittered, 300, 640, 0.0002},
        {"jittered grid, pixel scale", Jittered, 300, 100, 0.01},
        {"lattice ties", Lattice, 400, 100, 0.01},
        {"lattice ties, coarse scale", Lattice, 200, 640, 0.0002},
        {"one far outlier", Outlier, 120, 100, 0.01},
        {"all on one line", OneLine, 80, 100, 0.01},
        {"fewer than a grid", Jittered, 10, 100, 0.01},
    };
    for (const auto& c : cases) {
        Optimiser o;
        o.opt.SetFrameSize(c.frame, c.frame);
        o.opt.SetScale(c.scale, c.scale);
        GR_Layer* layer = vt::AddLayer(o.drawing);
        UT_SharedPtr<GR_Color> ink = GR_Color::CreateWith(CM_ColorId_t(5)), other = GR_Color::CreateWith(CM_ColorId_t(6));
        // A fixed seed, different for each stroke count, makes a failing layer come back the same
        // on the next run.
        std::mt19937 rng(77u + unsigned(c.strokes));
        // Takes the upper 24 of 32 bits, which gives a value from 0 up to but not including 1 that
        // a double holds exactly. The standard fixes the sequence of mt19937 but not the results
        // of its distributions, so the scaling is done by hand.
        const auto unit = [&] { return double(rng() >> 8) / double(1u << 24); };
        for (int k = 0; k < c.strokes; ++k) {
            double x = 0, y = 0, dx = 0, dy = 0;
            switch (c.kind) {
            case Jittered:
                // Cells are 250 units wide, twenty to a row. The jitter and the stroke together
                // take up at most 100 of them in x, so these strokes do not touch.
                x = (k % 20 + 0.2 * unit()) * 250.0, y = (k / 20 + 0.2 * unit()) * 250.0;
                dx = 30.0 + 20.0 * unit(), dy = 50.0 * (unit() - 0.5);
                break;
            case Lattice:
                // Starts fall on 8 × 8 places 100 apart and each step is −100, 0 or 100 per axis,
                // so with hundreds of strokes many ends share a place and many moves cost the
                // same.
                x = std::floor(unit() * 8) * 100.0, y = std::floor(unit() * 8) * 100.0;
                dx = std::floor(unit() * 3 - 1) * 100.0, dy = std::floor(unit() * 3 - 1) * 100.0;
                // Both steps can come out 0, which would make a stroke of no length; it is given a
                // length along x instead.
                if (dx == 0 && dy == 0)
                    dx = 100.0;
                break;
            case Outlier:
                x = k == 7 ? 1.0e6 : unit() * 500.0, y = k == 7 ? -1.0e6 : unit() * 500.0;
                dx = 10.0 + unit() * 20.0, dy = unit() * 10.0;
                break;
            case OneLine:
                // There are 40 possible starts for 80 strokes on one horizontal line, so strokes
                // overlap and y cannot decide between ends of equal cost.
                x = std::floor(unit() * 40) * 25.0, y = 3.0;
                dx = 25.0, dy = 0.0;
                break;
            }
            const bool odd = unit() < 0.3;
            Put(layer, MakePath({{x, y}, {x + dx * 0.5, y + dy * 0.3}, {x + dx, y + dy}}), odd ? 2 : 0,
                odd ? other : ink, ink);
        }
        std::vector<GR_StrokeAccess> near, scan;
        o.opt.FindOptimalTraversalOrder(layer, near);
        o.opt.SetNearFirstSearch(false);
        o.opt.FindOptimalTraversalOrder(layer, scan);
        // Compared with the layer's own count and not with the number put in, because strokes that
        // cross or overlap may be cut on the way in. It also shows that two equal but incomplete
        // orders did not pass.
        EXPECT_EQ(near.size(), layer->GetStrokeCount()) << c.what;
        EXPECT_TRUE(near == scan) << c.what;
    }
}

TEST(SwfOptimiser, ZeroCostContinuationEndsTheSearchAroundTheJoint)
{
    Optimiser o;
    GR_Layer* layer = vt::AddLayer(o.drawing);
    GR_VectorStroke* in = Put(layer, MakePath({{0, 0}, {10, 0}}));
    Put(layer, MakePath({{10, 0}, {20, 0}}));
    Put(layer, MakePath({{10, 0}, {10, 10}}));
    Put(layer, MakePath({{10, 0}, {10, -10}}));
    std::vector<GR_StrokeAccess> order;
    o.opt.FindOptimalTraversalOrder(layer, order); // sets the costs and marks all visited
    // A fresh search from the stroke arriving at (10, 0): the first right
    // turn costs nothing and is taken.
    o.opt.FindOptimalTraversalOrder(nullptr, order); // empties the visited set
    GR_StrokeAccess current(in, GR_StrokeAccess::Tail);
    // The three strokes leaving (10, 0) have the arriving stroke's style and start where it ends,
    // so each would cost 0. The answer therefore depends on which is looked at first, the right
    // turn, and is given as that stroke's far end.
    const GR_StrokeAccess next = o.opt.GetBestNextStrokeAccess(layer, current);
    EXPECT_EQ(next, current.GetRightTurn().GetOpposite());
}

// ---------------------------------------------------------------- outside references

namespace {

std::vector<std::array<GR_Point2d, 4>> TestCubics()
{
    // Gives 24 cubics with whole coordinates from 0 to 1999. The generator relies on unsigned
    // arithmetic wrapping at 2^32, and its fixed seed repeats the same numbers on each run.
    std::vector<std::array<GR_Point2d, 4>> out;
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) % 2000);
    };
    for (int i = 0; i < 24; ++i)
        out.push_back({GR_Point2d(next(), next()), GR_Point2d(next(), next()), GR_Point2d(next(), next()),
                       GR_Point2d(next(), next())});
    return out;
}

GR_Point2d Eval(const GR_Bezier2d& c, double t)
{
    return c.Evaluate(t);
}

double SegmentDistance(const GR_Point2d& p, const GR_Point2d& a, const GR_Point2d& b)
{
    // Here len is the squared length, so t is the projection as a fraction of the segment.
    // Clamping holds it to the segment: from (13, 4) to the segment (0, 0)–(10, 0) t becomes 1 and
    // the distance is 5, not 4. Coinciding ends, as where two sampled pieces join, give t = 0 and
    // the distance to that point.
    const double vx = b.x - a.x, vy = b.y - a.y, len = vx * vx + vy * vy;
    const double t = len > 0 ? std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / len, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + t * vx - p.x, a.y + t * vy - p.y);
}

} // namespace

// cu2qu converts the same cubics at the deviation our tolerance allows; our
// pieces are counted beside its and our deviation measured by sampling.
TEST(SwfOptimiserReference, DegreeReductionBesideCu2qu)
{
    const double tolerance = FL_DrawingOptimizer::GetTolerance(1.0);
    // Replacing a cubic by one quadratic strays by at most √3/36 of its third difference, which
    // shrinks with the cube of the number of pieces. The piece count keeps each piece's difference
    // within the tolerance: 6000 over 4 pieces is 6000 / 64 = 93.75, under 100. At scale 1 the
    // bound is 100 × 0.0481, about 4.81 units.
    const double allowed = tolerance * std::sqrt(3.0) / 36.0; // the deviation bound of one piece
    Optimiser o;
    GR_Layer* layer = vt::AddLayer(o.drawing);
    QJsonArray cubics;
    std::vector<GR_VectorStroke*> strokes;
    for (const auto& c : TestCubics()) {
        strokes.push_back(Put(layer, Cubic(c[0], c[1], c[2], c[3])));
        QJsonArray points;
        for (const GR_Point2d& p : c)
            points.append(QJsonArray{p.x, p.y});
        cubics.append(points);
    }
    o.opt.ReduceDegreeAndCopyToSimplifiedMap(2, false);

    int ours = 0;
    double worst = 0;
    for (GR_VectorStroke* s : strokes) {
        const GR_BezierPath2d& reduced = o.opt.GetSimplifiedMap().at(s).GetPath();
        ours += Segments(reduced);
        GR_Bezier2d cubic;
        // The reduction writes into the map and leaves the stroke as it was, so the original cubic
        // can still be read from it for the comparison.
        s->GetPath().GetBezier(0, cubic);
        std::vector<GR_Point2d> dense;
        for (int k = 0; k < Segments(reduced); ++k) {
            GR_Bezier2d q;
            reduced.GetBezier(k, q);
            for (int i = 0; i <= 200; ++i)
                dense.push_back(Eval(q, i / 200.0));
        }
        // Each sampled point of the cubic is measured against the chords between the quadratics'
        // samples, and the largest of these least distances counts. The points are not matched by
        // parameter, since the two curves need not run at the same speed.
        for (int i = 0; i <= 400; ++i) {
            const GR_Point2d p = Eval(cubic, i / 400.0);
            double best = 1e300;
            for (size_t d = 0; d + 1 < dense.size(); ++d)
                best = std::min(best, SegmentDistance(p, dense[d], dense[d + 1]));
            worst = std::max(worst, best);
        }
    }
    // A spline of n quadratics comes back as n + 2 points, the joins between pieces being implied,
    // so the script takes 2 off each length before adding up.
    const QString script = "import json,sys\n"
                           "from fontTools.cu2qu import curve_to_quadratic\n"
                           "cubics=json.loads(sys.argv[1]); err=float(sys.argv[2])\n"
                           "print(sum(len(curve_to_quadratic([tuple(p) for p in c], err))-2 for c in cubics))\n";
    // The cubics and the bound go in as program arguments. Seventeen significant digits carry a
    // double through text unchanged, so both sides work with the same bound.
    const ProcessResult py = RunProgram("/usr/bin/python3", {"-c", script, QString::fromUtf8(QJsonDocument(cubics).toJson(QJsonDocument::Compact)), QString::number(allowed, 'g', 17)});
    ASSERT_EQ(py.exitCode, 0) << py.err << "\n(python3-fonttools: see scripts/deps.sh)";
    const int theirs = std::stoi(py.out);
    std::printf("degree reduction of %zu cubics at tolerance %g: %d quadratic pieces; cu2qu at %g: %d; "
                "our largest deviation %.3f\n",
                strokes.size(), tolerance, ours, allowed, theirs, worst);
    // Our deviation has a strict bound, but the piece counts only have to be within a factor of
    // two, since the two methods choose their number of pieces differently.
    EXPECT_LE(worst, allowed);
    EXPECT_GE(ours, theirs / 2);
    EXPECT_LE(ours, theirs * 2);
}

namespace {

QImage Render(const std::vector<GR_BezierPath2d>& paths)
{
    QImage image(500, 500, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    // Without smoothing a pixel is either black or white, so the comparison can count pixels and
    // treat the value 0 as filled.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.scale(0.5, 0.5);
    QPainterPath all;
    all.setFillRule(Qt::OddEvenFill);
    for (const GR_BezierPath2d& p : paths) {
        QPainterPath one;
        one.moveTo(p.GetFromPoint().x, p.GetFromPoint().y);
        // The segment's degree selects the painter's call, so the same function draws the original
        // cubics and the reduced quadratics and lines.
        for (int k = 0; k < Segments(p); ++k) {
            GR_Bezier2d c;
            p.GetBezier(k, c);
            const auto pt = [&](unsigned i) { return QPointF(c.GetPoint(i).x, c.GetPoint(i).y); };
            if (c.GetDegree() == 3)
                one.cubicTo(pt(1), pt(2), pt(3));
            else if (c.GetDegree() == 2)
                one.quadTo(pt(1), pt(2));
            else
                one.lineTo(pt(1));
        }
        all.addPath(one);
    }
    painter.fillPath(all, Qt::black);
    return image;
}

} // namespace

// A drawing rasterised before and after optimisation agrees but for pixels
// next to an edge.
TEST(SwfOptimiserReference, RenderedBeforeAndAfterAgreeAwayFromEdges)
{
    Optimiser o;
    o.opt.SetFrameSize(500, 500);
    o.opt.SetScale(0.001, 0.001); // a pixel is two drawing units, as rendered
    GR_Layer* layer = vt::AddLayer(o.drawing);
    std::vector<GR_BezierPath2d> before;
    const GR_Point2d centres[3] = {{250, 250}, {700, 300}, {500, 750}};
    for (const GR_Point2d& c : centres) {
        // A closed blob of four cubics, one of them nearly straight.
        const double r = 180;
        GR_BezierPath2d blob = MakePath({{c.x + r, c.y}, Ctl(c.x + r, c.y + r), Ctl(c.x + 20, c.y + r), {c.x, c.y + r},
                                         Ctl(c.x - r * 1.5, c.y + r), Ctl(c.x - r, c.y + 10), {c.x - r, c.y},
                                         Ctl(c.x - r, c.y - r / 3), Ctl(c.x - r / 3, c.y - r), {c.x, c.y - r},
                                         Ctl(c.x + r / 3, c.y - r + 1), Ctl(c.x + 2 * r / 3, c.y - r / 3),
                                         {c.x + r, c.y}});
        // Keeps its own copy of the path, so the first picture shows the drawing as it was
        // whatever happens to the stroke.
        before.push_back(blob);
        Put(layer, blob);
    }
    o.opt.ReduceDegreeAndCopyToSimplifiedMap(2, false);
    o.opt.FilterLinearBeziers();
    o.opt.FilterColinearities();
    std::vector<GR_BezierPath2d> after;
    for (const auto& [stroke, data] : o.opt.GetSimplifiedMap()) {
        after.push_back(data.GetPath());
        EXPECT_LE(MaxDegree(data.GetPath()), 2);
    }
    const QImage a = Render(before), b = Render(after);
    auto edgeNear = [&](int x, int y) {
        const int v = a.pixelColor(x, y).value();
        // Looks at the 7 × 7 pixels around the point in the first picture and reports an edge if
        // one of them has the other value. Neighbours outside the picture are skipped.
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const int u = x + dx, w = y + dy;
                if (u >= 0 && w >= 0 && u < a.width() && w < a.height() && a.pixelColor(u, w).value() != v)
                    return true;
            }
        return false;
    };
    int differing = 0, filled = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Adds 1 for each black pixel of the first picture, which gives the filled area that
            // the last two checks use.
            filled += a.pixelColor(x, y).value() == 0;
            if (a.pixelColor(x, y) != b.pixelColor(x, y)) {
                ++differing;
                EXPECT_TRUE(edgeNear(x, y)) << x << ", " << y;
            }
        }
    std::printf("rendered before and after: %d of %d filled pixels differ\n", differing, filled);
    // Two blank pictures would agree perfectly, so a minimum filled area has to be there for the
    // comparison to mean something.
    EXPECT_GT(filled, 50000);
    // Even next to edges fewer than 2 % of the filled area may differ; with 60000 filled pixels
    // that allows fewer than 1200.
    EXPECT_LT(differing, filled / 50);
}
