// Centre-line graphs of test regions, the Triangle input and its checks,
// hair removal, path extraction, colour breaks and stacking constraints.

#include "CenterLineShapes.h"

#include "support/LogCapture.h"
#include "vector/centreline/GR_CenterLineExtractor.h"
#include "vector/centreline/GR_ConstraintGraph.h"
#include "vector/centreline/GR_TriangleIOWrapper.h"

#include <QFont>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using Edge = GR_CenterLineExtractor::Edge;
using Segment = GR_TriangleIOWrapper::Segment;

// Every shape test hands its input over in this order: outlines, hole points, duplicates merged,
// record filled. The record comes last so that it is made from the merged points, and BuildGraph
// is called only after it.
void FillInput(GR_TriangleIOWrapper& in, const TestShape& s)
{
    for (const Loop& loop : s.loops)
        in.AddOutline(loop);
    for (const GR_Point2d& h : s.holes)
        in.AddHolePoint(h);
    in.RemoveDuplicatePoints();
    in.FillRecord();
}

// Every vertex and edge midpoint of the graph lies inside the shape, at least
// minDistance from its boundary.
void ExpectInsideAndCentred(const TestShape& s, const GR_CenterLineExtractor& x, double minDistance)
{
    const auto& v = x.GetVertices();
    // A graph without edges would pass the loop below unseen. The assertion leaves only this
    // helper; the calling test goes on with its own checks.
    ASSERT_FALSE(x.GetEdges().empty());
    for (const Edge& e : x.GetEdges()) {
        const GR_Point2d& a = v[size_t(e.first)].position;
        const GR_Point2d& b = v[size_t(e.second)].position;
        // Only an edge's first end and its midpoint are measured. The second end is covered where
        // it is also the first end of another edge. The midpoint catches an edge that cuts across
        // a corner between two good vertices.
        const GR_Point2d m((a.x + b.x) / 2, (a.y + b.y) / 2);
        for (const GR_Point2d& p : {a, m}) {
            EXPECT_TRUE(InsideShape(s, p)) << p.x << "," << p.y;
            EXPECT_GE(BoundaryDistance(s, p), minDistance) << p.x << "," << p.y;
        }
    }
}

TEST(CenterLineGraph, ThickBarGivesOneLineAlongItsMiddleWithShortenedEnds)
{
    const TestShape bar = Bar();
    GR_TriangleIOWrapper in;
    FillInput(in, bar);
    GR_CenterLineExtractor x;
    ASSERT_TRUE(x.BuildGraph(in));
    ExpectInsideAndCentred(bar, x, 12.0);
    // Start values far outside the bar, so the first edge replaces both.
    double minX = 1e9, maxX = -1e9;
    for (const Edge& e : x.GetEdges()) {
        const GR_Point2d& p = x.GetVertices()[size_t(e.first)].position;
        EXPECT_NEAR(p.y, 20.0, 1.0);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    // The width measured across the bar is its full width; the strokes get half.
    EXPECT_NEAR(x.GetAverageWidth(), 40.0, 4.0);
    // Free ends shortened by about the average width, never beyond two.
    EXPECT_GT(minX, 20.0);
    // With the width allowed above, 36 to 44, the left end must lie between 20 and at most 108,
    // and the right end mirrors it from 380 downwards.
    EXPECT_LT(minX, 20.0 + 2 * x.GetAverageWidth());
    EXPECT_LT(maxX, 380.0);
    EXPECT_GT(maxX, 380.0 - 2 * x.GetAverageWidth());
    // BuildPieces uses up the graph's edges, as the last check shows, so everything measured on
    // the edges has to come before it.
    std::vector<GR_CenterLineExtractor::Piece> pieces;
    x.SetMode(1);
    x.BuildPieces(pieces, false, UT_Id(-1));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(x.GetEdges().empty());
}

TEST(CenterLineGraph, RingGivesAClosedLineAndNoLineInTheHole)
{
    const TestShape ring = Ring();
    GR_TriangleIOWrapper in;
    FillInput(in, ring);
    GR_CenterLineExtractor x;
    ASSERT_TRUE(x.BuildGraph(in));
    ExpectInsideAndCentred(ring, x, 12.0);
    // The distance is taken from the origin, so the line has to run as a circle of radius 80, give
    // or take 4.
    for (const Edge& e : x.GetEdges())
        EXPECT_NEAR(x.GetVertices()[size_t(e.first)].position.GetDistance(), 80.0, 4.0);
    // A closed line has no free end, so no triangle may be recorded as a tip.
    EXPECT_TRUE(x.GetTips().empty());
    std::vector<std::deque<int>> paths;
    x.ExtractPaths(paths, false, UT_Id(-1));
    ASSERT_EQ(paths.size(), 1u);
    // A closed path names its starting vertex again at its end; that is how it is told from an
    // open one.
    EXPECT_EQ(paths[0].front(), paths[0].back());
    // A circle of radius 80 is about 503 long, so more than 40 entries means steps of under 13
    // units on average.
    EXPECT_GT(paths[0].size(), 40u);
}

TEST(CenterLineGraph, LetterOutlineFollowsBothArms)
{
    const TestShape l = LetterL();
    GR_TriangleIOWrapper in;
    FillInput(in, l);
    GR_CenterLineExtractor x;
    ASSERT_TRUE(x.BuildGraph(in));
    ExpectInsideAndCentred(l, x, 10.0);
    // The distance checks below run only for vertices far out on an arm. Without these flags a
    // graph that lacked an arm altogether would pass.
    bool horizontal = false, vertical = false;
    for (const Edge& e : x.GetEdges()) {
        const GR_Point2d& p = x.GetVertices()[size_t(e.first)].position;
        // Beyond 120 the line has left the corner, where it bends from one arm into the other and
        // keeps to neither middle.
        if (p.x > 120) {
            horizontal = true;
            EXPECT_NEAR(p.y, 20.0, 1.0);
        }
        if (p.y > 120) {
            vertical = true;
            EXPECT_NEAR(p.x, 20.0, 1.0);
        }
    }
    EXPECT_TRUE(horizontal && vertical);
    std::vector<std::deque<int>> paths;
    x.ExtractPaths(paths, false, UT_Id(-1));
    // The bend is no junction, so both arms come out as a single path.
    EXPECT_EQ(paths.size(), 1u);
}

// Inside by the even-odd rule over every loop (glyph holes included).
bool InsideEvenOdd(const TestShape& s, const GR_Point2d& p)
{
    // Each loop around the point adds one. In a stem of the B only the outer loop counts, giving
    // 1, inside; in a counter the outer loop and the counter's own give 2, outside.
    int n = 0;
    for (const Loop& l : s.loops)
        n += InsideLoop(l, p);
    return n % 2 == 1;
}

TEST(CenterLineGraph, GlyphOutlineWithHolesStaysInsideItsStrokes)
{
    // DejaVu comes with the build dependencies.
    QFont font(QStringLiteral("DejaVu Sans"));
    // The size is set in pixels so that the outline's measures do not depend on the screen's
    // resolution.
    font.setPixelSize(300);
    QPainterPath path;
    path.addText(0, 0, font, QStringLiteral("B"));
    TestShape b;
    GR_TriangleIOWrapper in;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        // A closed subpath polygon repeats its first point at the end, so the copy stops one
        // short. Qt's y axis points down; the sign change turns the glyph upright and also
        // reverses the direction in which its loops run.
        Loop loop;
        for (int i = 0; i + 1 < poly.size(); ++i)
            loop.emplace_back(std::round(poly[i].x() * 1024) / 1024, -std::round(poly[i].y() * 1024) / 1024);
        // Painted zones come as dense polylines.
        loop = Densify(loop, 6.0);
        // Densify puts in points of its own, which need not lie on the 1/1024 grid, hence this
        // second rounding.
        for (GR_Point2d& p : loop)
            p.Round(1.0 / 1024);
        // The shape and the input get the same rounded loop, so the checks below measure against
        // exactly what was triangulated.
        b.loops.push_back(loop);
        in.AddOutline(loop);
    }
    // One outer outline and the two counters of the B.
    ASSERT_EQ(b.loops.size(), 3u);
    // The counters are the loops inside another loop.
    for (size_t i = 0; i < b.loops.size(); ++i)
        for (size_t j = 0; j < b.loops.size(); ++j)
            if (i != j && InsideLoop(b.loops[j], b.loops[i][0])) {
                const Loop& l = b.loops[i];
                // The shoelace sum is twice the signed area. Only its sign matters: positive for a
                // loop that runs counterclockwise with y upwards, which is what FindPointInside is
                // told by its second argument.
                double area = 0;
                for (size_t k = 0; k < l.size(); ++k)
                    area += l[k].x * l[(k + 1) % l.size()].y - l[(k + 1) % l.size()].x * l[k].y;
                in.AddHolePoint(GR_TriangleIOWrapper::FindPointInside(l, area > 0));
            }
    ASSERT_EQ(in.GetHolePoints().size(), 2u);
    // A hole point has to lie in a counter. One inside a stem would have the triangulation eat
    // away the stem itself.
    for (const GR_Point2d& h : in.GetHolePoints())
        EXPECT_FALSE(InsideEvenOdd(b, h));
    in.RemoveDuplicatePoints();
    in.FillRecord();
    GR_CenterLineExtractor x;
    ASSERT_TRUE(x.BuildGraph(in));
    ASSERT_GT(x.GetEdges().size(), 20u);
    // Counts the edges whose first end keeps at least 8 units from every outline. With 100 edges,
    // more than 90 must do so; the rest leaves room for places where the line strays from the
    // middle.
    size_t far = 0;
    for (const Edge& e : x.GetEdges()) {
        const GR_Point2d& p = x.GetVertices()[size_t(e.first)].position;
        EXPECT_TRUE(InsideEvenOdd(b, p)) << p.x << "," << p.y;
        if (BoundaryDistance(b, p) >= 8.0)
            ++far;
    }
    // Stems are about 40 units wide: the line keeps to their middle.
    EXPECT_GT(far, x.GetEdges().size() * 9 / 10);
    std::vector<std::deque<int>> paths;
    x.ExtractPaths(paths, false, UT_Id(-1));
    EXPECT_GE(paths.size(), 2u);
}

TEST(CenterLineGraph, TJunctionMeetsAtOneVertexWithThreeBranches)
{
    const TestShape t = TeeShape();
    GR_TriangleIOWrapper in;
    FillInput(in, t);
    GR_CenterLineExtractor x;
    ASSERT_TRUE(x.BuildGraph(in));
    ExpectInsideAndCentred(t, x, 8.0);
    // Vertices where three or more lines leave.
    std::map<int, int> degree;
    // Edges are counted at their first end only, so a junction shows its three lines here because
    // each line can be walked away from it.
    for (const Edge& e : x.GetEdges())
        ++degree[e.first];
    int branching = 0;
    for (auto [v, d] : degree)
        if (d >= 3) {
            ++branching;
            const GR_Point2d& p = x.GetVertices()[size_t(v)].position;
            EXPECT_NEAR(p.x, 150.0, 20.0);
            EXPECT_NEAR(p.y, 220.0, 20.0);
        }
    // Exactly one: a junction split into two nearby vertices, or a false branch elsewhere, would
    // raise the count.
    EXPECT_EQ(branching, 1);
    std::vector<std::deque<int>> paths;
    x.SetMode(1);
    x.ExtractPaths(paths, false, UT_Id(-1));
    // Paths end at the junction, so each of the three arms is a path of its own.
    EXPECT_EQ(paths.size(), 3u);
}

TEST(CenterLineGraph, TriangulationLogsNothing)
{
    GR_TriangleIOWrapper in;
    // The input is filled before the capture starts, so only what BuildGraph writes is judged.
    FillInput(in, Ring());
    GR_CenterLineExtractor x;
    // The rule switches debug output on for the matching categories; otherwise an empty log could
    // merely mean that debug messages were off.
    LogCapture log(QStringLiteral("vz.*.debug=true"));
    // The result is kept and checked after the capture has stopped, so that a failure message is
    // not itself part of the captured time.
    const bool built = x.BuildGraph(in);
    log.Stop();
    EXPECT_EQ(log.Text(), "");
    EXPECT_TRUE(built);
}

TEST(CenterLineGraph, TwoDistinctPointsProduceNothing)
{
    GR_TriangleIOWrapper in;
    // Four points, but only two places. Merging leaves two, too few for a triangle, so the record
    // stays empty and BuildGraph returns false instead of handing it on.
    in.AddOutline({{0, 0}, {10, 0}, {0, 0}, {10, 0}});
    in.RemoveDuplicatePoints();
    in.FillRecord();
    EXPECT_EQ(in.GetNumberOfRecordPoints(), 0);
    GR_CenterLineExtractor x;
    EXPECT_FALSE(x.BuildGraph(in));
    EXPECT_TRUE(x.GetEdges().empty());
}

TEST(TriangleInput, OutlineIsReversedClosedAndDeduplicated)
{
    GR_TriangleIOWrapper in;
    // The last point repeats the first and is dropped: four points remain, held in reverse order,
    // and the segment from 3 to 0 closes the loop.
    in.AddOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    ASSERT_EQ(in.GetPoints().size(), 4u);
    EXPECT_EQ(in.GetPoints()[0], GR_Point2d(0, 10));
    EXPECT_EQ(in.GetPoints()[3], GR_Point2d(0, 0));
    EXPECT_EQ(in.GetSegments().back(), Segment(3, 0));
    // A second loop sharing two points with the first.
    in.AddOutline({{10, 0}, {20, 0}, {10, 10}});
    // The loops hold 4 + 3 points, two of them shared, which leaves 5. Of the 7 segments, the side
    // between (10,0) and (10,10) occurs once in each direction; direction does not count, so one
    // goes and 6 stay.
    in.RemoveDuplicatePoints();
    EXPECT_EQ(in.GetPoints().size(), 5u);
    for (const Segment& s : in.GetSegments()) {
        EXPECT_LT(s.first, 5);
        EXPECT_LT(s.second, 5);
        EXPECT_NE(s.first, s.second);
    }
    EXPECT_EQ(in.GetSegments().size(), 6u); // the shared side once
    EXPECT_TRUE(GR_TriangleIOWrapper::IsCleanOutlineGraph(in.GetPoints(), in.GetSegments(), {}));
}

TEST(TriangleInput, AdjustVertexIndicesDropsCollapsedSegments)
{
    GR_TriangleIOWrapper in;
    in.AddOutline({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Points are (0,1) (1,1) (1,0) (0,0); make index 2 a duplicate of 1.
    EXPECT_EQ(in.AdjustVertexIndices(2, 1), 3);
    // The segments were 0-1, 1-2, 2-3, 3-0. Turning 2 into 1 makes the second one 1-1, which is
    // dropped, and index 3 moves down to 2 to close the gap.
    const std::vector<Segment> expected{{0, 1}, {1, 2}, {2, 0}};
    EXPECT_EQ(in.GetSegments(), expected);
}

TEST(TriangleInput, UncleanGraphsAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<GR_Point2d> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<Segment> loop{{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    // One row of the table: a graph, its hole points and whether it must be accepted. The name is
    // there for the failure message.
    struct Case {
        const char* name;
        std::vector<GR_Point2d> points;
        std::vector<Segment> segments;
        std::vector<GR_Point2d> holes;
        bool clean;
    };
    // The clean square proves that the check does not simply refuse everything. In the others, the
    // index 4 is one past the last of four points, the bow tie's diagonals cross at (5,5),
    // "touching" puts the end (5,0) in the middle of another segment, and the overlapping pair
    // shares an end but runs along the same line.
    const std::vector<Case> cases{
        {"square", square, loop, {}, true},
        {"not a number", {{0, 0}, {nan, 0}, {10, 10}}, {{0, 1}, {1, 2}, {2, 0}}, {}, false},
        {"infinite", {{0, 0}, {10, 0}, {inf, 10}}, {{0, 1}, {1, 2}, {2, 0}}, {}, false},
        {"huge", {{0, 0}, {1e31, 0}, {10, 10}}, {{0, 1}, {1, 2}, {2, 0}}, {}, false},
        {"hole not a number", square, loop, {{nan, 1}}, false},
        {"tiny", {{0, 0}, {1e-70, 0}, {10, 10}}, {{0, 1}, {1, 2}, {2, 0}}, {}, false},
        {"duplicate point", {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, {{0, 1}, {1, 2}, {2, 3}}, {}, false},
        {"index too high", square, {{0, 1}, {1, 4}}, {}, false},
        {"negative index", square, {{0, 1}, {-1, 2}}, {}, false},
        {"one-point segment", square, {{0, 1}, {2, 2}}, {}, false},
        {"bow tie", square, {{0, 2}, {2, 1}, {1, 3}, {3, 0}}, {}, false},
        {"touching", {{0, 0}, {10, 0}, {5, 0}, {5, 5}}, {{0, 1}, {2, 3}}, {}, false},
        {"overlap at shared end", {{0, 0}, {10, 0}, {5, 0}}, {{0, 1}, {0, 2}}, {}, false},
        {"collinear", {{0, 0}, {1, 1}, {2, 2}}, {{0, 1}}, {}, false},
        {"too few points", {{0, 0}, {1, 0}}, {{0, 1}}, {}, false},
        {"same segment twice", square, {{0, 1}, {1, 0}}, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GR_TriangleIOWrapper::IsCleanOutlineGraph(c.points, c.segments, c.holes), c.clean) << c.name;
}

TEST(TriangleInput, PointInsideHoleAndTriangle)
{
    // On an edge of a clockwise triangle no turn is positive: inside.
    EXPECT_TRUE(GR_TriangleIOWrapper::PointInsideTriangle({5, 0}, {0, 0}, {0, 10}, {10, 0}));
    // This triangle runs counterclockwise, the one above clockwise: the answer must not depend on
    // the direction.
    EXPECT_TRUE(GR_TriangleIOWrapper::PointInsideTriangle({2, 2}, {0, 0}, {10, 0}, {0, 10}));
    // Beyond the slanted side, where x + y is 10; here it is 18.
    EXPECT_FALSE(GR_TriangleIOWrapper::PointInsideTriangle({9, 9}, {0, 0}, {10, 0}, {0, 10}));
    // A C-shaped hole walked clockwise: the first ears hold other points.
    const std::vector<GR_Point2d> c{{0, 0}, {0, 30}, {30, 30}, {30, 20}, {10, 20}, {10, 10}, {30, 10}, {30, 0}};
    // The second argument says whether the loop runs counterclockwise. The corner at (0,30) shows
    // why an ear has to be tested: its triangle with (0,0) and (30,30) also holds the loop's point
    // (10,20).
    const GR_Point2d p = GR_TriangleIOWrapper::FindPointInside(c, false);
    EXPECT_TRUE(InsideLoop(c, p)) << p.x << "," << p.y;
    // The same outline walked the other way, so the result can be checked against the original
    // loop.
    std::vector<GR_Point2d> ccw(c.rbegin(), c.rend());
    const GR_Point2d q = GR_TriangleIOWrapper::FindPointInside(ccw, true);
    EXPECT_TRUE(InsideLoop(c, q)) << q.x << "," << q.y;
}

TEST(TriangleOutput, CornersOutsideTheInputAreIgnored)
{
    GR_CenterLineExtractor x;
    const std::vector<GR_Point2d> pts{{0, 0}, {10, 0}, {0, 10}, {10, 10}};
    // Two triangles; the second names a point the input does not have.
    const int corners[] = {0, 1, 2, 1, 3, 7};
    const int neighbours[] = {-1, -1, -1, -1, -1, -1};
    x.ProcessTriangles(pts, 2, corners, neighbours);
    EXPECT_TRUE(x.GetEdges().empty());
    // Now the bad index is 4, just one past the end, and the first triangle has one neighbour.
    // That makes it a tip with one line, which is kept as two edges.
    const int corners2[] = {0, 1, 2, 1, 4, 2};
    const int neighbours2[] = {1, -1, -1, 0, -1, -1};
    x.InitMaps();
    x.ProcessTriangles(pts, 2, corners2, neighbours2);
    EXPECT_EQ(x.GetEdges().size(), 2u); // only the valid triangle, as a tip
}

TEST(CenterLineGraph, SamePositionKeepsRunningAverageWidth)
{
    // The third width shows which average is meant. The new width is averaged with the kept one:
    // (4 + 8) / 2 = 6, then (6 + 2) / 2 = 4. The mean of all three would be 14 / 3.
    GR_CenterLineExtractor x;
    GR_Point2d a(0, 0), b(1, 0), c(0, 0), d(0, 1);
    x.AddCenterLineStroke(a, b, 4.0);
    x.AddCenterLineStroke(c, d, 8.0);
    ASSERT_EQ(x.GetVertices().size(), 3u);
    EXPECT_DOUBLE_EQ(x.GetVertices()[0].width, 6.0);
    // The points are named variables because AddCenterLineStroke writes the rounded position back
    // into its arguments, as the check on e shows.
    GR_Point2d e(0.0004, 0.0), f(2, 2);
    x.AddCenterLineStroke(e, f, 2.0); // rounds onto the first vertex
    EXPECT_EQ(e, GR_Point2d(0, 0));
    EXPECT_DOUBLE_EQ(x.GetVertices()[0].width, 4.0);
}

TEST(CenterLineGraph, NextEdgeFollowsSleevesAndStopsAtBranches)
{
    GR_CenterLineExtractor x;
    GR_Point2d p0(0, 0), p1(1, 0), p2(2, 0), p3(3, 1), p4(3, -1);
    // Copies for the calls below, since each call may change the points it is given.
    GR_Point2d q1 = p1, q2 = p2, r2 = p2, s2 = p2;
    x.AddCenterLineStroke(p0, q1, 1); // 0-1
    x.AddCenterLineStroke(p1, q2, 1); // 1-2
    x.AddCenterLineStroke(r2, p3, 1); // 2-3
    x.AddCenterLineStroke(s2, p4, 1); // 2-4
    Edge next;
    EXPECT_TRUE(x.GetNextEdge({0, 1}, next));
    EXPECT_EQ(next, Edge(1, 2));
    // Vertex 2 has two ways on, so the answer is false and next is the edge asked about.
    EXPECT_FALSE(x.GetNextEdge({1, 2}, next));
    EXPECT_EQ(next, Edge(1, 2));
    // Vertex 3 is a dead end: the answer is true, yet next is the same edge again. A true result
    // alone therefore does not mean that the walk has moved on.
    EXPECT_TRUE(x.GetNextEdge({2, 3}, next));
    EXPECT_EQ(next, Edge(2, 3));
}

// A straight chain of edges of the given lengths from a tip, then a fork
// (junction) or a long continuation.
void BuildBranch(GR_CenterLineExtractor& x, double length, bool fork)
{
    x.InitMaps();
    // Width 10 everywhere: the average width is 10, the limit 20.
    std::vector<GR_Point2d> chain;
    // A length of 15 puts the vertices 2.5 apart, so one falls exactly at x = 10 and no edge lies
    // across that mark.
    const int steps = 6;
    for (int i = 0; i <= steps; ++i)
        chain.emplace_back(length * i / steps, 0);
    // The rest of the graph.
    if (fork) {
        chain.emplace_back(length + 30, 30);
    } else {
        for (int i = 1; i <= 10; ++i)
            chain.emplace_back(length + 10.0 * i, 0);
    }
    for (size_t k = 0; k + 1 < chain.size(); ++k) {
        // Copies, because the call may round its arguments and the chain's points are used again
        // for the next edge.
        GR_Point2d a = chain[k], b = chain[k + 1];
        x.AddCenterLineStroke(a, b, 10);
    }
    if (fork) {
        // Starts at the chain's vertex at x = length and is merged with it by position, which
        // makes that vertex a junction of three lines. Both arms are then drawn on, each step
        // about 42 long, so only the stretch from the tip is short enough to be a hair.
        GR_Point2d a(length, 0), b(length + 30, -30);
        x.AddCenterLineStroke(a, b, 10);
        GR_Point2d c(length + 30, 30), d(length + 60, 60);
        x.AddCenterLineStroke(c, d, 10);
        GR_Point2d e(length + 30, -30), f(length + 60, -60);
        x.AddCenterLineStroke(e, f, 10);
    }
}

TEST(HairRemoval, BranchToJunctionGoesWholeFreeBranchKeepsItsFarPart)
{
    // The tip is the vertex at x = 0.
    for (bool fork : {true, false}) {
        GR_CenterLineExtractor x;
        BuildBranch(x, 15.0, fork);
        // Record the tip through a tip triangle's rule: a is the tip.
        const_cast<std::vector<int32_t>&>(x.GetTips()).push_back(x.FindVertex({0, 0}));
        x.HairRemoval();
        // The branch is 15 long, under the limit of 20. At a junction all of it goes; on a free
        // line only the first 10, one average width, goes and the edges from 10 to 15 stay. The
        // fork's arms reach to 45 and count as neither.
        bool nearLeft = false, farLeft = false;
        for (const Edge& e : x.GetEdges()) {
            const double ex = x.GetVertices()[size_t(e.first)].position.x;
            const double fx = x.GetVertices()[size_t(e.second)].position.x;
            if (std::max(ex, fx) <= 10.0)
                nearLeft = true;
            else if (std::min(ex, fx) >= 10.0 && std::max(ex, fx) <= 15.0)
                farLeft = true;
        }
        EXPECT_FALSE(nearLeft) << fork;
        EXPECT_EQ(farLeft, !fork) << fork;
        EXPECT_DOUBLE_EQ(x.GetAverageWidth(), 10.0);
    }
}

TEST(HairRemoval, AverageWidthIsAtLeastOne)
{
    GR_CenterLineExtractor x;
    // An empty graph has no widths to average; the result is then 1, not a division by zero.
    x.HairRemoval();
    EXPECT_DOUBLE_EQ(x.GetAverageWidth(), 1.0);
    GR_Point2d a(0, 0), b(5, 0);
    // A width of 0.25 is raised to the same lower bound.
    x.AddCenterLineStroke(a, b, 0.25);
    x.HairRemoval();
    EXPECT_DOUBLE_EQ(x.GetAverageWidth(), 1.0);
}

TEST(CenterLinePaths, ColourBreaksAndFilledColours)
{
    GR_CenterLineExtractor x;
    std::vector<GR_Point2d> pts;
    for (int i = 0; i < 8; ++i)
        pts.emplace_back(10.0 * i, 0);
    for (int i = 0; i + 1 < 8; ++i) {
        // Copies again, so that the list keeps the exact positions.
        GR_Point2d a = pts[size_t(i)], b = pts[size_t(i + 1)];
        x.AddCenterLineStroke(a, b, 2);
    }
    // Vertices 0, 1 uncoloured; 2..4 colour 7; 5..7 colour 9.
    x.ColourVertices([](const GR_Point2d& p, UT_Id& c) {
        if (p.x < 15)
            return false;
        c = UT_Id(p.x < 45 ? 7 : 9);
        return true;
    });
    // Where the callback returns false the vertex keeps the id -1, which stands for no colour.
    EXPECT_EQ(x.GetVertices()[1].colour, UT_Id(-1));
    std::vector<std::deque<int>> paths;
    // The style colour 3 must not show up in what follows: it is not needed as long as the path
    // has a coloured vertex.
    x.ExtractPaths(paths, true, UT_Id(3));
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0].size(), 8u);
    // A path may be walked from either end; the indices expected below count from vertex 0.
    if (paths[0].front() != 0)
        std::reverse(paths[0].begin(), paths[0].end());
    // The first takes the next coloured vertex's colour, the second the first's.
    EXPECT_EQ(x.GetVertices()[0].colour, UT_Id(7));
    EXPECT_EQ(x.GetVertices()[1].colour, UT_Id(7));
    std::vector<std::pair<int, UT_Id>> pieces;
    x.SplitPathAtColorBreaks(paths[0], pieces);
    // Each entry is the index where a piece starts and its colour. Entry 0 covers vertices 0 to 4
    // and entry 5 covers 5 to 7; the last entry is only an end mark, holding the path's length and
    // the last colour.
    const std::vector<std::pair<int, UT_Id>> expected{{0, UT_Id(7)}, {5, UT_Id(9)}, {8, UT_Id(9)}};
    EXPECT_EQ(pieces, expected);
    // Two vertices: one piece.
    std::deque<int> two{3, 4};
    x.SplitPathAtColorBreaks(two, pieces);
    // One piece and its end mark. The three entries left from the call before are gone, so the
    // list is replaced, not added to.
    EXPECT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].second, UT_Id(7));
}

TEST(CenterLinePaths, NoColourFallsBackToTheStyleColour)
{
    GR_CenterLineExtractor x;
    GR_Point2d a(0, 0), b(5, 0);
    x.AddCenterLineStroke(a, b, 1);
    std::vector<GR_CenterLineExtractor::Piece> pieces;
    x.SetMode(1);
    // Colours are asked for, but no vertex has one, so the whole piece takes the style colour
    // passed in.
    x.BuildPieces(pieces, true, UT_Id(42));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].colour, UT_Id(42));
    EXPECT_EQ(pieces[0].path.GetNumPoints(), 2u);
}

TEST(ConstraintGraph, SinkingOrderRespectsConstraintsAndBreaksCycles)
{
    GR_ConstraintGraph<int> g;
    for (int k : {1, 2, 3, 4})
        g.AddNode(k);
    g.ConnectNodes(3, 1); // 3 before 1
    g.ConnectNodes(4, 1);
    g.ConnectNodes(2, 3);
    std::vector<int> order;
    while (!g.Empty()) {
        auto n = g.FindSinkingNode();
        // Stops the test before End is read or removed, should nothing be found while nodes
        // remain.
        ASSERT_NE(n, g.End());
        // The key is read before RemoveNode takes the node away.
        order.push_back(n->first);
        g.RemoveNode(n);
    }
    // 2 and 4 are free at the start and the lower key wins. Removing 2 frees 3, which then goes
    // ahead of 4; 1 has to wait for both.
    EXPECT_EQ(order, (std::vector<int>{2, 3, 4, 1}));
    // A cycle: the first node with the fewest predecessors goes first.
    g.ConnectNodes(1, 2);
    g.ConnectNodes(2, 1);
    g.ConnectNodes(3, 2);
    auto n = g.FindSinkingNode();
    ASSERT_NE(n, g.End());
    EXPECT_EQ(n->first, 3);
    g.RemoveNode(n);
    n = g.FindSinkingNode();
    // Left are 1 and 2, each waiting for the other, and the first of them is taken. Finding it
    // changes the graph: the link from 2 to 1 is cut at both ends, so 1 can be removed without
    // leaving a trace in 2.
    EXPECT_EQ(n->first, 1);
    EXPECT_TRUE(n->second.predecessors.empty());
    EXPECT_EQ(g.Nodes().at(2).successors.count(1), 0u);
    g.Clear();
    EXPECT_EQ(g.FindSinkingNode(), g.End());
}

// Random outlines, clean or not (crossings, repeats, values that are not
// numbers): the library is never handed a graph that would end the process,
// and whatever is built stays inside the outline's box.
TEST(CenterLineFuzz, RandomOutlinesNeverEndTheProcess)
{
    // A fixed seed, so a failing round comes up again on the next run with the same standard
    // library.
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> coord(-100.0, 100.0);
    std::uniform_int_distribution<int> count(0, 24);
    std::uniform_int_distribution<int> kind(0, 9);
    int built = 0;
    for (int round = 0; round < 1500; ++round) {
        GR_TriangleIOWrapper in;
        const int loops = 1 + round % 3;
        for (int l = 0; l < loops; ++l) {
            Loop loop;
            // May be 0, so empty outlines are entered too.
            const int n = count(rng);
            const int k = kind(rng);
            for (int i = 0; i < n; ++i) {
                if (k < 4) { // star-shaped: clean
                    // Angles rise steadily, so a single loop cannot cross itself. Later loops are
                    // drawn smaller: radius 20 to 120 for the first, 10 to 35 for the second.
                    const double a = 2 * M_PI * i / n;
                    const double r = 20 + std::fabs(coord(rng)) / (l + 1);
                    loop.emplace_back(std::cos(a) * r / (l + 1), std::sin(a) * r / (l + 1));
                } else if (k < 7) { // anything
                    // Whole numbers make equal points and points in line far more likely than free
                    // ones do.
                    loop.emplace_back(std::round(coord(rng)), std::round(coord(rng)));
                } else if (k < 8 && i > 0) { // repeats and collinear runs
                    // Two of three points repeat the one before and the third moves right by 1, so
                    // the whole loop lies on one horizontal line. The first point comes from the
                    // last branch, as there is nothing to repeat yet.
                    loop.push_back(i % 3 ? loop.back() : GR_Point2d(loop.back().x + 1, loop.back().y));
                } else if (k == 8 && i == n / 2) {
                    loop.emplace_back(std::numeric_limits<double>::quiet_NaN(), 0);
                } else if (k == 9 && i == n / 2) {
                    // Odd rounds get values far too large, even rounds values next to zero, in one
                    // point of an otherwise ordinary loop.
                    loop.emplace_back(round % 2 ? 1e300 : 1e-300, round % 2 ? -1e300 : 1e-310);
                } else {
                    loop.emplace_back(coord(rng), coord(rng));
                }
            }
            in.AddOutline(loop);
            if (l > 0)
                in.AddHolePoint({coord(rng) / 10, coord(rng) / 10});
        }
        in.RemoveDuplicatePoints();
        in.FillRecord();
        GR_CenterLineExtractor x;
        // A refusal is a valid outcome here; only a graph that was built is measured.
        if (x.BuildGraph(in)) {
            ++built;
            double lo = 1e300, hi = -1e300;
            for (const GR_Point2d& p : in.GetPoints())
                lo = std::min(lo, p.x), hi = std::max(hi, p.x);
            // The small allowance is there because vertex positions are rounded.
            for (const auto& v : x.GetVertices())
                EXPECT_TRUE(v.position.x >= lo - 1e-3 && v.position.x <= hi + 1e-3);
            std::vector<GR_CenterLineExtractor::Piece> pieces;
            x.SetMode(round % 2 ? 3 : 1);
            x.BuildPieces(pieces, false, UT_Id(-1));
        }
    }
    // Without a lower bound, input checks that refused every outline would pass this test.
    EXPECT_GT(built, 300);
}

} // namespace
