// The rubber-band recorders: the rectangle's closed five-point path in every
// drag direction, the lasso's repeats and closing point, the path in drawing
// coordinates and its fitting, and what each draws on an overlay window.
#include "edittools/recorders/DT_BezierPathRecorder.h"

#include "core/geometry/VS_Matrix.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/overlay/DT_OverlayWindow.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Two device pixels per model unit, model origin at device (100, 100), in a
// 200 x 200 window: device (x, y) is model ((x - 100) / 2, (y - 100) / 2).
void ZoomedOps(CGraphicOps& ops)
{
    ops.SetWindowCoord(0, 0, 200, 200);
    VS_Matrix p = VS_Matrix::CreateIdentity();
    p.Scale(2.0f, 2.0f, 1);
    p.Translate(100.0f, 100.0f, 0);
    p.Scale(2.0f / 200.0f, -2.0f / 200.0f, 1);
    p.Translate(-1, 1, 0);
    ops.SetProjectionMatrix(p);
}

std::vector<UT_Point> Pts(std::initializer_list<UT_Point> list)
{
    return std::vector<UT_Point>(list);
}

// The overlay over a plain widget of 200 x 200 pixels.
struct Overlay {
    Overlay()
    {
        widget.resize(200, 200);
        overlay = std::make_unique<DT_OverlayWindow>(&widget);
    }
    // Whether the marks at (x, y) are not transparent.
    bool Marked(int x, int y) const { return qAlpha(overlay->GetMarks().pixel(x, y)) != 0; }
    int CountMarked() const
    {
        int n = 0;
        const QImage& marks = overlay->GetMarks();
        for (int y = 0; y < marks.height(); ++y)
            for (int x = 0; x < marks.width(); ++x)
                n += qAlpha(marks.pixel(x, y)) != 0;
        return n;
    }
    QWidget widget;
    std::unique_ptr<DT_OverlayWindow> overlay;
};

}  // namespace

TEST(RectRecorder, FivePointClosedPathInEveryDragDirection)
{
    const UT_Point press(50, 60);
    const struct {
        const char* name;
        UT_Point to;
    } cases[] = {
        {"down right", {90, 100}}, {"down left", {10, 100}}, {"up right", {90, 20}},
        {"up left", {10, 20}},     {"flat", {90, 60}},       {"on the press point", {50, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DT_RectRecorder recorder;
        recorder.OnLButtonDown(press);
        EXPECT_EQ(recorder.GetAnchorPoint(), press);
        ASSERT_EQ(recorder.GetPoints().size(), 5u);
        const UT_Point moves[] = {{70, 70}, {20, 30}, c.to};
        recorder.OnMouseMove(moves, 3);
        const std::vector<UT_Point> expected =
            Pts({press, {press.x, c.to.y}, c.to, {c.to.x, press.y}, press});
        EXPECT_EQ(recorder.GetPoints(), expected);
        EXPECT_EQ(recorder.GetPoints().front(), recorder.GetPoints().back());
        // No points and the release leave the rectangle as it is.
        recorder.OnMouseMove(nullptr, 0);
        recorder.OnLButtonUp(UT_Point(0, 0));
        EXPECT_EQ(recorder.GetPoints(), expected);
    }
}

TEST(RectRecorder, NewPressStartsAgainFromItsPoint)
{
    DT_RectRecorder recorder;
    recorder.OnLButtonDown(UT_Point(5, 5));
    const UT_Point to(40, 40);
    recorder.OnMouseMove(&to, 1);
    recorder.OnLButtonDown(UT_Point(30, 20));
    EXPECT_EQ(recorder.GetPoints(), std::vector<UT_Point>(5, UT_Point(30, 20)));
}

TEST(LassoRecorder, RepeatsKeptOnceAndReleaseClosesTheLoop)
{
    DT_LassoRecorder recorder;
    recorder.OnLButtonDown(UT_Point(10, 10));
    EXPECT_EQ(recorder.GetPoints(), Pts({{10, 10}}));
    EXPECT_EQ(recorder.GetPendingCount(), 0u);
    // The press point again, a point twice in a row, then a return to an
    // earlier point (not a repeat of the last one).
    const UT_Point moves[] = {{10, 10}, {20, 10}, {20, 10}, {20, 30}, {20, 10}};
    recorder.OnMouseMove(moves, 5);
    EXPECT_EQ(recorder.GetPoints(), Pts({{10, 10}, {20, 10}, {20, 30}, {20, 10}}));
    EXPECT_EQ(recorder.GetPendingCount(), 5u);
    recorder.OnLButtonUp(UT_Point(99, 99));
    EXPECT_EQ(recorder.GetPoints(), Pts({{10, 10}, {20, 10}, {20, 30}, {20, 10}, {10, 10}}));
}

TEST(LassoRecorder, ReleaseOnThePressPointAddsNoRepeat)
{
    DT_LassoRecorder recorder;
    recorder.OnLButtonDown(UT_Point(3, 4));
    const UT_Point moves[] = {{8, 4}, {8, 9}, {3, 4}};
    recorder.OnMouseMove(moves, 3);
    recorder.OnLButtonUp(UT_Point(3, 4));
    EXPECT_EQ(recorder.GetPoints(), Pts({{3, 4}, {8, 4}, {8, 9}, {3, 4}}));
    // A new press forgets the old loop.
    recorder.OnLButtonDown(UT_Point(1, 1));
    EXPECT_EQ(recorder.GetPoints(), Pts({{1, 1}}));
    EXPECT_EQ(recorder.GetAnchorPoint(), UT_Point(1, 1));
}

TEST(BezierPathRecorder, BaseEventsRecordNothingAndAddPointsSkipsRepeats)
{
    // The base's own press, move and release do nothing; a rectangle recorder
    // reached through the base still records.
    struct Plain : DT_BezierPathRecorder {
        void Draw(const CGraphicOps&, DT_OverlayWindow&) override {}
    } plain;
    plain.OnLButtonDown(UT_Point(1, 2));
    const UT_Point one(3, 3);
    plain.OnMouseMove(&one, 1);
    plain.OnLButtonUp(UT_Point(4, 4));
    EXPECT_TRUE(plain.GetPoints().empty());
    EXPECT_EQ(plain.GetAnchorPoint(), UT_Point());

    const UT_Point points[] = {{1, 1}, {1, 1}, {2, 1}, {1, 1}, {1, 1}};
    plain.AddPoints(points, 5);
    EXPECT_EQ(plain.GetPoints(), Pts({{1, 1}, {2, 1}, {1, 1}}));
    plain.SetRectPath(UT_Point(0, 0), UT_Point(4, 2));
    EXPECT_EQ(plain.GetPoints(), Pts({{0, 0}, {0, 2}, {4, 2}, {4, 0}, {0, 0}}));

    std::unique_ptr<DT_BezierPathRecorder> rect = std::make_unique<DT_RectRecorder>();
    rect->OnLButtonDown(UT_Point(0, 0));
    const UT_Point to(6, 8);
    rect->OnMouseMove(&to, 1);
    EXPECT_EQ(rect->GetPoints()[2], to);
}

TEST(BezierPathRecorder, PathIsThePointsInDrawingCoordinatesAsCorners)
{
    CGraphicOps ops;
    ZoomedOps(ops);
    DT_LassoRecorder recorder;
    recorder.OnLButtonDown(UT_Point(100, 100));
    const UT_Point moves[] = {{140, 100}, {140, 60}};
    recorder.OnMouseMove(moves, 2);
    recorder.OnLButtonUp(UT_Point(140, 60));

    GR_BezierPath2d path;
    path.Append(GR_Point2d(500, 500), true);  // replaced, not appended to
    recorder.GetPath(ops, path);
    ASSERT_EQ(path.GetNumPoints(), 4u);
    EXPECT_TRUE(path.IsPolyline());
    const GR_Point2d expected[] = {{0, 0}, {20, 0}, {20, -20}, {0, 0}};
    for (unsigned i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(path.IsOnCurve(int(i)));
        EXPECT_NEAR(path.GetPoint(i).x, expected[i].x, 1e-4);
        EXPECT_NEAR(path.GetPoint(i).y, expected[i].y, 1e-4);
    }
    DT_RectRecorder empty;
    empty.GetPath(ops, path);
    EXPECT_EQ(path.GetNumPoints(), 0u);
}

TEST(BezierPathRecorder, FittedPathFollowsTheLassoWithinTheTolerance)
{
    CGraphicOps ops;
    ZoomedOps(ops);
    // A circle of radius 60 device pixels around (100, 100), one point per 3 degrees.
    DT_LassoRecorder recorder;
    recorder.OnLButtonDown(UT_Point(160, 100));
    std::vector<UT_Point> circle;
    for (int a = 3; a < 360; a += 3) {
        const double r = a * M_PI / 180.0;
        circle.emplace_back(int(std::lround(100 + 60 * std::cos(r))), int(std::lround(100 + 60 * std::sin(r))));
    }
    recorder.OnMouseMove(circle.data(), unsigned(circle.size()));
    recorder.OnLButtonUp(UT_Point(160, 100));

    GR_BezierPath2d polyline, fitted, fine;
    recorder.GetPath(ops, polyline);
    recorder.GetFittedPath(ops, 2.0, fitted);
    recorder.GetFittedPath(ops, 0.25, fine);
    ASSERT_GT(fitted.GetNumPoints(), 1u);
    EXPECT_FALSE(fitted.IsPolyline());
    EXPECT_LT(fitted.GetNumPointsOnCurve(), polyline.GetNumPoints() / 4);
    // A finer tolerance needs at least as many pieces.
    EXPECT_GE(fine.GetNumPointsOnCurve(), fitted.GetNumPointsOnCurve());
    // The ends stay where the loop starts and closes.
    EXPECT_NEAR(fitted.GetPoint(0).x, 30.0, 1e-3);
    EXPECT_NEAR(fitted.GetPoint(fitted.GetNumPoints() - 1).x, 30.0, 1e-3);
    // The tolerance is in device pixels: 2 pixels are 1 model unit here.
    for (unsigned i = 0; i < polyline.GetNumPoints(); ++i) {
        double distanceSq = 1e9, t = 0.0;
        ASSERT_TRUE(fitted.GetClosestPoint(polyline.GetPoint(i), distanceSq, t));
        EXPECT_LE(std::sqrt(distanceSq), 2.0 / ops.GetDiscretizationScale() * 1.5) << "point " << i;
    }
}

TEST(RectRecorder, DrawErasesTheRectangleDrawnLast)
{
    CGraphicOps ops;
    ZoomedOps(ops);
    Overlay o;
    ASSERT_TRUE(o.overlay->HasDrawingContext());
    DT_RectRecorder recorder;
    recorder.OnLButtonDown(UT_Point(20, 20));
    const UT_Point first(60, 60);
    recorder.OnMouseMove(&first, 1);
    recorder.Draw(ops, *o.overlay);
    EXPECT_EQ(recorder.GetDrawnPoints(), recorder.GetPoints());
    EXPECT_TRUE(o.Marked(40, 40));
    EXPECT_TRUE(o.Marked(60, 40));  // the outline
    EXPECT_FALSE(o.Marked(80, 80));

    // Dragged back up and to the left of the press point.
    const UT_Point second(10, 5);
    recorder.OnMouseMove(&second, 1);
    recorder.Draw(ops, *o.overlay);
    EXPECT_FALSE(o.Marked(40, 40));
    EXPECT_FALSE(o.Marked(60, 60));
    EXPECT_TRUE(o.Marked(15, 10));
    EXPECT_FALSE(o.Marked(30, 30));
    EXPECT_EQ(recorder.GetDrawnPoints(), recorder.GetPoints());
}

TEST(LassoRecorder, DrawShowsOnlyThePointsSinceTheLastDraw)
{
    CGraphicOps ops;
    ZoomedOps(ops);
    Overlay o;
    DT_LassoRecorder recorder;
    recorder.OnLButtonDown(UT_Point(20, 20));
    const UT_Point first[] = {{80, 20}};
    recorder.OnMouseMove(first, 1);
    recorder.Draw(ops, *o.overlay);
    EXPECT_EQ(recorder.GetPendingCount(), 0u);
    EXPECT_TRUE(o.Marked(50, 20));
    const int afterFirst = o.CountMarked();

    // Drawing again with nothing new adds nothing.
    recorder.Draw(ops, *o.overlay);
    EXPECT_EQ(o.CountMarked(), afterFirst);

    // The next segment goes down from (80, 20); the first one is kept.
    const UT_Point second[] = {{80, 80}};
    recorder.OnMouseMove(second, 1);
    recorder.Draw(ops, *o.overlay);
    EXPECT_TRUE(o.Marked(80, 50));
    EXPECT_TRUE(o.Marked(50, 20));
    EXPECT_FALSE(o.Marked(50, 50));
    EXPECT_GT(o.CountMarked(), afterFirst + 40);
}
