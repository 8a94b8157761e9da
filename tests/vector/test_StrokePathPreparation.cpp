// A new stroke's path is prepared for the drawing's registry (rounded to the
// grid, curves that are lines made lines, the on-curve list compacted). Over
// a table of paths the path a stroke holds is the one the full preparation
// gives: the same points, the same on-curve list and the same uniform
// degree.

#include "DrawingHelpers.h"

#include "vector/geometry/GR_Constants.h"

#include <gtest/gtest.h>

#include <vector>

// Named, not anonymous: the test programs are built in unity batches.
namespace strokepathprep {

struct Row {
    const char* name;
    GR_BezierPath2d path;
};

// Every step of the preparation, in its order.
GR_BezierPath2d Prepared(const GR_BezierPath2d& path)
{
    GR_BezierPath2d p = path;
    p.Round(GR_ROUND_STEP);
    p.Straighten();
    p.OptimizeMemory();
    return p;
}

std::vector<Row> Rows()
{
    std::vector<Row> rows;
    rows.push_back({"segment", MakePath({{0, 0}, {10, 0}})});
    rows.push_back({"polyline", MakePath({{0.0001, 0.3}, {10.2, 5.49}, {20.71, -3.3}, {33, 1}})});
    rows.push_back({"closed polyline", Square(1.5, 2.25, 40)});
    rows.push_back({"polyline with a repeated point", MakePath({{0, 0}, {5, 5}, {5, 5}, {9, 1}})});
    rows.push_back({"polyline off the grid", MakePath({{1.0 / 3, 2.0 / 3}, {1e-5, 7.77777}, {-3.14159, 2.71828}})});
    rows.push_back({"quadratic", MakePath({{0, 0}, Ctl(5, 10), {10, 0}})});
    rows.push_back({"quadratic on its line", MakePath({{0, 0}, Ctl(5, 0), {10, 0}})});
    rows.push_back({"cubic on its line", MakePath({{0, 0}, Ctl(3, 3), Ctl(6, 6), {9, 9}})});
    rows.push_back({"cubic", MakePath({{0, 0}, Ctl(3, 8), Ctl(6, -8), {9, 0}})});
    rows.push_back({"line then curve", MakePath({{0, 0}, {4, 0}, Ctl(6, 2), {8, 0}})});
    rows.push_back({"curve on its line then line", MakePath({{0, 0}, Ctl(2, 0), {4, 0}, {4, 7}})});
    rows.push_back({"curves of two degrees", MakePath({{0, 0}, Ctl(1, 1), {2, 0}, Ctl(3, 1), Ctl(4, -1), {5, 0}})});
    rows.push_back({"control point on the grid's half step",
                    MakePath({{0, 0}, Ctl(GR_ROUND_STEP * 0.5, 0), {GR_ROUND_STEP, 0}})});
    rows.push_back({"long polyline", [] {
                        GR_BezierPath2d p;
                        for (int i = 0; i < 200; ++i)
                            p.Append(GR_Point2d(i * 0.37, (i % 7) * 1.1 - 3), true);
                        return p;
                    }()});
    return rows;
}

} // namespace strokepathprep

TEST(StrokePathPreparation, AStrokeHoldsTheFullyPreparedPath)
{
    for (const strokepathprep::Row& row : strokepathprep::Rows()) {
        SCOPED_TRACE(row.name);
        const GR_BezierPath2d expected = strokepathprep::Prepared(row.path);
        GR_VectorDrawingObj drawing;
        GR_Layer* layer = vt::AddLayer(drawing);
        GR_StrokeData data = vt::Data(row.path);
        GR_VectorStroke stroke(data, layer);
        const GR_BezierPath2d& held = stroke.GetPath();
        ASSERT_EQ(held.GetNumPoints(), expected.GetNumPoints());
        for (unsigned i = 0; i < held.GetNumPoints(); ++i) {
            EXPECT_EQ(held.GetPoint(i).x, expected.GetPoint(i).x) << "point " << i;
            EXPECT_EQ(held.GetPoint(i).y, expected.GetPoint(i).y) << "point " << i;
        }
        EXPECT_EQ(held.GetUniformDegree(), expected.GetUniformDegree());
        EXPECT_EQ(held.GetIndices(), expected.GetIndices());
        EXPECT_EQ(held.GetNumPointsOnCurve(), expected.GetNumPointsOnCurve());
    }
}
