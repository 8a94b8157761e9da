// The freehand recorder's path, pressure map, drawing, fitting and bounds.
#include "drawtools/freehand/DT_FreehandRecorder.h"

#include "core/geometry/VS_Matrix.h"
#include "render/brush/GR_ShapeBuilders.h"
#include "vector/graphics/CGraphicOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Every segment the tip is asked to draw; nothing reaches a canvas.
struct Segment {
    GR_Point2d from, to;
    double fromWidth, toWidth;
};
class RecordingBuilder : public GR_AbstractShapeBuilder {
public:
    VS_CanvasObj* getCanvasObj(CGraphicOps&, const GR_Point2d& from, const GR_Point2d& to, double fromWidth,
                               double toWidth, double, double) override
    {
        segments.push_back({from, to, fromWidth, toWidth});
        // The recorder gets no canvas object back, yet goes on to the next segment, so a whole
        // stroke can be drawn against this builder.
        return nullptr;
    }
    void drawPreview(const PL_DeviceContext&, UT_Rect&, unsigned long, unsigned long, float, float, double,
                     double) override
    {
    }
    void getOutline(const GR_Point2d&, const GR_Point2d&, double, double, double, double,
                    std::vector<GR_Point2d>&) override
    {
    }
    std::vector<Segment> segments;
};

// Model units at half a device pixel: device (x, y) is model
// ((x - 100) / 2, (y - 100) / 2) in a 200 x 200 window.
void HalfPixelOps(CGraphicOps& ops)
{
    ops.SetWindowCoord(0, 0, 200, 200);
    // The steps apply in the order written. Model (10, -20) is scaled to (20, -40), shifted to the
    // pixel (120, 60), then brought into -1 to 1 as (0.2, 0.4), with y flipped because device y
    // grows downwards. Swapping the first two would double the 100-pixel shift.
    VS_Matrix p = VS_Matrix::CreateIdentity();
    p.Scale(2.0f, 2.0f, 1);
    p.Translate(100.0f, 100.0f, 0);
    p.Scale(2.0f / 200.0f, -2.0f / 200.0f, 1);
    p.Translate(-1, 1, 0);
    ops.SetProjectionMatrix(p);
}

struct Recorder : testing::Test {
    // shape takes the address of builder, and Start hands the recorder the address of shape, so
    // the members are declared in that order and the recorder is destroyed first.
    Recorder() : shape(&builder) { HalfPixelOps(ops); }
    void Start(int minimum, int maximum) { recorder.SetPenAttributes(minimum, maximum, &shape); }
    RecordingBuilder builder;
    GR_BrushShape shape;
    CGraphicOps ops;
    DT_FreehandRecorder recorder;
};

TEST_F(Recorder, TheViewMapsModelUnitsToHalfPixels)
{
    GR_Point2d model;
    ops.DeviceToModel(UT_Point(120, 60), model);
    EXPECT_NEAR(model.x, 10.0, 1e-4);
    EXPECT_NEAR(model.y, -20.0, 1e-4);
    EXPECT_NEAR(ops.ModelToDevice(1.0), 2.0, 1e-5);
}

TEST_F(Recorder, AddingPointsBuildsAPolylineAndAPressureProfile)
{
    Start(2, 10);
    recorder.AddPoint(ops, UT_Point(100, 100), 0.5f);
    recorder.AddPoint(ops, UT_Point(106, 92), 0.7f); // 5 model units on
    recorder.AddPoint(ops, UT_Point(106, 92), 0.6f); // same position: kept, larger pressure wins
    recorder.AddPoint(ops, UT_Point(106, 112), 0.9f); // 10 model units on
    const GR_BezierPath2d& path = recorder.GetPath();
    // Four calls leave three points: the repeated position can only raise the pressure stored
    // there, and 0.7 stays because 0.6 is smaller.
    ASSERT_EQ(path.GetNumPoints(), 3u);
    EXPECT_TRUE(path.IsPolyline());
    EXPECT_NEAR(recorder.GetLength(), 15.0, 1e-4);
    const auto& samples = recorder.GetPressureMap().Samples();
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_FLOAT_EQ(samples[0].pressure, 0.5f);
    EXPECT_FLOAT_EQ(samples[1].pressure, 0.7f);
    // Positions are distances walked along the path in model units: 5 after the first step, 5 + 10
    // = 15 after the second.
    EXPECT_FLOAT_EQ(samples[1].position, 5.0f);
    EXPECT_FLOAT_EQ(samples[2].position, 15.0f);
    // Widths: minimum + p x (maximum - minimum), interpolated along the stroke.
    EXPECT_NEAR(recorder.WidthAt(0.0f), 2 + 0.5 * 8, 1e-5);
    // 10 lies halfway between the samples at 5 and 15, so the pressure is (0.7 + 0.9) / 2 = 0.8
    // and the width 8.4. Beyond the end at 15, position 99 takes the last pressure, 0.9.
    EXPECT_NEAR(recorder.WidthAt(10.0f), 2 + 0.8 * 8, 1e-5);
    EXPECT_NEAR(recorder.WidthAt(99.0f), 2 + 0.9 * 8, 1e-5);

    // The newest segment and the one before it, with the widths at their ends.
    recorder.DrawLastSegment(ops);
    // DrawLastSegment works backwards: entry 0 is the step from (3, -4) to (3, 6), entry 1 the
    // step before it.
    ASSERT_EQ(builder.segments.size(), 2u);
    EXPECT_NEAR(builder.segments[0].from.y, -4.0, 1e-4);
    EXPECT_NEAR(builder.segments[0].to.y, 6.0, 1e-4);
    EXPECT_NEAR(builder.segments[0].fromWidth, 2 + 0.7 * 8, 1e-5);
    EXPECT_NEAR(builder.segments[0].toWidth, 2 + 0.9 * 8, 1e-5);
    EXPECT_NEAR(builder.segments[1].fromWidth, 2 + 0.5 * 8, 1e-5);
    EXPECT_NEAR(builder.segments[1].toWidth, 2 + 0.7 * 8, 1e-5);

    // The whole polyline, segment by segment.
    builder.segments.clear();
    // Draw goes forwards, so its first entry starts at the first width, 2 + 0.5 x 8 = 6, and its
    // last ends at 2 + 0.9 x 8 = 9.2. The builder only appends, hence the clear.
    recorder.Draw(ops);
    ASSERT_EQ(builder.segments.size(), 2u);
    EXPECT_NEAR(builder.segments[0].fromWidth, 6.0, 1e-5);
    EXPECT_NEAR(builder.segments[1].toWidth, 9.2, 1e-5);
}

TEST_F(Recorder, EdgeCases)
{
    struct Sample {
        UT_Point at;
        float pressure;
    };
    struct Row {
        const char* what;
        std::vector<Sample> samples;
        int smoothPasses, smoothRadius; // -1: no smoothing
        bool fit;
        unsigned points;
        std::vector<float> pressures;
        size_t drawnSegments;
    };
    // With radius 1 the second pressure is copied over the first before averaging: 0.2, 0.5, 0.8
    // becomes 0.5, 0.5, 0.8, whose middle is 1.8 / 3 = 0.6. Averaging the recorded values would
    // give 0.5 there.
    const Row rows[] = {
        {"one point draws a dot", {{{50, 50}, 0.4f}}, -1, 0, false, 1, {0.4f}, 1},
        {"repeated positions keep the larger pressure",
         {{{50, 50}, 0.3f}, {{50, 50}, 0.6f}, {{50, 50}, 0.2f}}, -1, 0, false, 1, {0.6f}, 1},
        {"a press at 1.0 takes the first pen pressure",
         {{{50, 50}, 1.0f}, {{60, 50}, 0.4f}, {{70, 50}, 0.5f}}, -1, 0, false, 3, {0.4f, 0.4f, 0.5f}, 2},
        {"a mouse keeps 1.0 throughout", {{{50, 50}, 1.0f}, {{60, 50}, 1.0f}}, -1, 0, false, 2, {1.0f, 1.0f}, 1},
        {"smoothing radius 0 only copies the second pressure to the first",
         {{{50, 50}, 0.2f}, {{60, 50}, 0.5f}, {{70, 50}, 0.9f}}, 3, 0, false, 3, {0.5f, 0.5f, 0.9f}, 2},
        {"smoothing radius 1 averages three",
         {{{50, 50}, 0.2f}, {{60, 50}, 0.5f}, {{70, 50}, 0.8f}}, 1, 1, false, 3, {0.5f, 0.6f, 0.7f}, 2},
        {"a lone zero pressure smooths to full", {{{50, 50}, 0.0f}}, 1, 1, false, 1, {1.0f}, 1},
        {"fitting a one-point path keeps one on-curve point", {{{50, 50}, 0.5f}}, -1, 0, true, 1, {0.5f}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row has its own builder, shape and recorder, so no points or segments carry over;
        // just the view is shared.
        RecordingBuilder b;
        GR_BrushShape s(&b);
        DT_FreehandRecorder r;
        r.SetPenAttributes(4, 12, &s);
        for (const Sample& sample : row.samples)
            r.AddPoint(ops, sample.at, sample.pressure);
        if (row.smoothPasses >= 0)
            r.SmoothPressureMap(row.smoothPasses, row.smoothRadius);
        if (row.fit)
            r.FitBezierPath(ops, 2.0);
        EXPECT_EQ(r.GetPath().GetNumPoints(), row.points);
        // Equal counts mean the path holds no off-curve control points. The fitted row has a
        // single point and so no curve either.
        EXPECT_EQ(r.GetPath().GetNumPointsOnCurve(), row.points);
        const auto& samples = r.GetPressureMap().Samples();
        ASSERT_EQ(samples.size(), row.pressures.size());
        for (size_t i = 0; i < samples.size(); ++i)
            EXPECT_NEAR(samples[i].pressure, row.pressures[i], 1e-6) << i;
        r.Draw(ops);
        ASSERT_EQ(b.segments.size(), row.drawnSegments);
        if (row.points == 1) {
            // A dot: the point to itself at the width at position 0.
            const Segment& dot = b.segments[0];
            EXPECT_EQ(dot.from.x, dot.to.x);
            EXPECT_EQ(dot.from.y, dot.to.y);
            // The pressure is widened from float before the arithmetic: 0.4f is not the double
            // 0.4, and the difference would be too large for EXPECT_DOUBLE_EQ.
            EXPECT_DOUBLE_EQ(dot.fromWidth, 4 + double(row.pressures[0]) * 8);
            EXPECT_DOUBLE_EQ(dot.toWidth, dot.fromWidth);
        }
        if (row.pressures == std::vector<float>{1.0f, 1.0f}) {
            for (const Segment& seg : b.segments) {
                EXPECT_DOUBLE_EQ(seg.fromWidth, 12.0);
                EXPECT_DOUBLE_EQ(seg.toWidth, 12.0);
            }
        }
    }
}

TEST_F(Recorder, TheDeviceBoxOfOnePointIsASquareAroundIt)
{
    Start(1, 5); // 5 model units: 10 device pixels
    recorder.AddPoint(ops, UT_Point(80, 70), 1.0f);
    const UT_Rect box = recorder.GetDeviceBBox(ops);
    // Side 2 x 10 + 4 around (80, 70); floating-point noise may widen it by a pixel.
    EXPECT_NEAR(box.topLeft.x, 80 - 12, 1);
    EXPECT_NEAR(box.topLeft.y, 70 - 12, 1);
    EXPECT_NEAR(box.bottomRight.x, 80 + 12, 1);
    EXPECT_NEAR(box.bottomRight.y, 70 + 12, 1);
    // The checks above accept a pixel either way; these two let the box grow in x but not shrink
    // inside 68 to 92.
    EXPECT_LE(box.topLeft.x, 68);
    EXPECT_GE(box.bottomRight.x, 92);
    // An empty recorder covers nothing.
    DT_FreehandRecorder empty;
    EXPECT_EQ(empty.GetDeviceBBox(ops).Width(), 0);
}

TEST_F(Recorder, FittingTurnsADenseStrokeIntoFewCubicsAndDrawsAlongThem)
{
    Start(2, 6);
    // Half a sine arch, 120 pixels wide and 40 high. x moves on at every step, so none of the 61
    // points merge, and the constant pressure keeps the width the same throughout.
    for (int i = 0; i <= 60; ++i) {
        const double t = i / 60.0;
        recorder.AddPoint(ops, UT_Point(40 + int(120 * t), 100 - int(std::lround(40 * std::sin(t * 3.14159)))), 1.0f);
    }
    const unsigned dense = recorder.GetPath().GetNumPoints();
    // Taken before the fit, which replaces the path these figures describe.
    const double length = recorder.GetLength();
    recorder.FitBezierPath(ops, 2.0);
    const GR_BezierPath2d& path = recorder.GetPath();
    EXPECT_FALSE(path.IsPolyline());
    // Integer division: 61 / 4 = 15, so at most 14 on-curve points may remain.
    EXPECT_LT(path.GetNumPointsOnCurve(), dense / 4);
    recorder.Draw(ops);
    ASSERT_GT(builder.segments.size(), 4u);
    // Discretised segments chain and cover about the recorded length.
    double walked = 0.0;
    for (size_t i = 0; i < builder.segments.size(); ++i) {
        walked += builder.segments[i].from.GetDistance(builder.segments[i].to);
        if (i > 0) {
            // Compared exactly, since each segment must start at the very point where the last one
            // ended for the stroke to have no gaps.
            EXPECT_EQ(builder.segments[i].from.x, builder.segments[i - 1].to.x);
            EXPECT_EQ(builder.segments[i].from.y, builder.segments[i - 1].to.y);
        }
    }
    EXPECT_NEAR(walked, length, length * 0.05);
}

} // namespace
