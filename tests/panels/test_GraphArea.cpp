// The function-curve graph's coordinate system, step choice, zoom, pan and
// fit, as tables of cases against the mapping written out from its definition.
#include "PanelsTestSupport.h"

#include "motion/CFunctionAdapter.h"
#include "motion/CInterpolation.h"
#include "motion/CSpline.h"
#include "panels/curves/CRuler.h"
#include "panels/curves/CViewArea.h"

#include <QApplication>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Puts a curve graph and its ruler in a host widget and checks the graph against arithmetic done
// separately in the tests. SetUp leaves a 600 x 400 graph with its area and matrices computed. A
// test then sets window, scale and pan, calls one operation and reads the result back through the
// getters, WtoD and DtoW, or the ruler. Expected positions come from the GraphView that View()
// returns, so it has to be taken after the settings it should reflect. Zoom and pan tests also
// count ViewAreaExpand signals.
class GraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        graph = CViewArea::CreateWithRuler(host.get());
        Resize(600, 400);
        host->show();
    }
    // The order matters: both widgets get their size, pending Qt events are delivered, and only
    // then are the area and the matrices derived from the new geometry. Tests that change the
    // width have to come through here, or the area would still belong to the old size.
    void Resize(int w, int h)
    {
        host->resize(w, h);
        graph->setGeometry(0, 0, w, h);
        QApplication::sendPostedEvents();
        graph->InitArea(true);
        graph->computeMatrices();
    }
    GraphView View() const { return ViewOf(*graph); }
    // The first candidate whose labelled ticks stand far enough apart, by the rule.
    double ExpectedHStep() const
    {
        const GraphView v = View();
        const QRect r = graph->rect();
        const double a = v.WorldX(r.left()), b = v.WorldX(r.right());
        // Lower bound from the visible range: 1000 visible frames give floor(90.9) = 90, so 100 is
        // the smallest candidate that can pass.
        const double minimum = std::floor((b - a) / 11.0);
        const QFontMetrics fm(QApplication::font());
        // The label measured is the one at the right edge, rounded away from zero so that a
        // fractional edge does not yield too short a text.
        const int w = fm.horizontalAdvance(QString::number(static_cast<long long>(b >= 0 ? std::ceil(b) : std::floor(b))));
        // The window's width covers the area less 30 pixels: 580 - 30 = 550 pixels for a 600 pixel
        // widget, so 100 frames at scale 1 get 5.5 pixels each.
        const double pixelsPerFrame = v.sx * (v.aw() - 30) / v.W;
        // Candidates rise, so the first one to meet both conditions is the smallest. If none does,
        // as with 200000 visible frames where the minimum is 18181, the result is 5000 even though
        // it lies below that minimum.
        for (double s : {1, 2, 5, 10, 25, 50, 100, 250, 500, 1000, 2500})
            if (minimum <= s && s * pixelsPerFrame > w + 5 + 0.01)
                return s;
        return 5000;
    }

    std::unique_ptr<QWidget> host;
    // A plain pointer that the fixture does not delete; it must not be used once host is gone.
    CViewArea* graph = nullptr;
};

} // namespace

// Checks WtoD against the GraphView formulas and DtoW as its inverse, for windows with offset,
// unequal scales and pan, then pins a few absolute pixel positions.
TEST_F(GraphTest, WorldToDeviceFollowsTheDefinition)
{
    struct Case {
        double X, Y, W, H, sx, sy, tx, ty;
    };
    const Case cases[] = {
        {0, 0, 100, 10, 1, 1, 0, 0},
        {10, -50, 70, 200, 1.25, 0.8, 3, -7},
        {-0.25, 0, 4, 4, 25, 0.04, -1, 2},
    };
    for (const Case& c : cases) {
        graph->SetWindowPosition(c.X, c.Y, c.W, c.H);
        graph->SetScale(c.sx, c.sy);
        graph->SetTranslate(c.tx, c.ty);
        const GraphView v = View();
        // Two opposite corners of the window and one inner point. The inner point uses different
        // fractions, 0.3 and 0.7, so exchanged or mirrored axes would show.
        for (auto [wx, wy] : {std::pair{c.X, c.Y}, {c.X + c.W, c.Y + c.H}, {c.X + 0.3 * c.W, c.Y + 0.7 * c.H}}) {
            const VS_Vector d = graph->WtoD(wx, wy);
            EXPECT_NEAR(d.x, v.DeviceX(wx), 0.02) << wx;
            EXPECT_NEAR(d.y, v.DeviceY(wy), 0.02) << wy;
            const VS_Vector w = graph->DtoW(d.x, d.y);
            // The tolerance grows with the window, because a rounding error in device space covers
            // more world units when the window is large; below size 1 it stays at 1e-3.
            EXPECT_NEAR(w.x, wx, 1e-3 * std::max(1.0, c.W));
            EXPECT_NEAR(w.y, wy, 1e-3 * std::max(1.0, c.H));
        }
        // At scale 1 without pan the window fills the area but the rulers' margin.
        int pw, ph;
        double ww, wh;
        graph->GetPixelStats(pw, ph, ww, wh);
        EXPECT_EQ(pw, 580);
        EXPECT_EQ(ph, 380);
        // 580 pixels have 579 intervals between the first and the last, while the window spans
        // 550. With W = 100 and scale 1 that is 579 * 100 / 550 = 105.27 frames, slightly more
        // than the window itself.
        EXPECT_NEAR(ww, 579 * c.W / (550 * c.sx), 1e-3 * ww);
        EXPECT_NEAR(wh, 379 * c.H / (350 * c.sy), 1e-3 * wh);
    }
    graph->SetWindowPosition(0, 0, 100, 10);
    graph->SetScale(1, 1);
    graph->SetTranslate(0, 0);
    const VS_Vector origin = graph->WtoD(0, 0);
    EXPECT_NEAR(origin.x, 40, 1e-3); // left 10 + 30
    EXPECT_NEAR(origin.y, 390, 1e-3); // bottom of the area
    // The argument is a device position, and the result is the nearest whole frame rather than the
    // one below: 41.6 gives 42 and 41.4 gives 41.
    EXPECT_EQ(graph->findNearestFrame(graph->WtoD(41.6, 0).x), 42);
    EXPECT_EQ(graph->findNearestFrame(graph->WtoD(41.4, 0).x), 41);
}

// Only the start is limited, the width is kept. Asking for -5 to 5 therefore stores -0.25 to 9.75,
// and a start of -0.1 passes unchanged.
TEST_F(GraphTest, WindowXIsNeverBelowAQuarterFrameBefore0)
{
    const std::pair<double, double> cases[] = {{-5, -0.25}, {-0.25, -0.25}, {-0.1, -0.1}, {3, 3}};
    for (auto [asked, stored] : cases) {
        graph->SetWindowPosition(asked, 0, 10, 10);
        double x, y, w, h;
        graph->GetWindowPosition(x, y, w, h);
        EXPECT_EQ(x, stored) << asked;
        EXPECT_EQ(w, 10);
    }
}

// Compares the chosen frame step with ExpectedHStep over narrow and wide widgets and short and
// very long ranges, and requires the ruler to hold the same step as the graph.
TEST_F(GraphTest, FrameStepsByVisibleFrames)
{
    struct Case {
        int widgetWidth;
        double visibleFrames;
    };
    const Case cases[] = {{300, 1000}, {600, 1000}, {1200, 1000}, {1200, 20}, {600, 60}, {600, 5000}, {600, 200000}};
    for (const Case& c : cases) {
        Resize(c.widgetWidth, 400);
        const GraphView v0 = View();
        // Window width for which the whole widget shows this many frames.
        const double W = c.visibleFrames * (v0.aw() - 30) / (c.widgetWidth - 1);
        graph->SetWindowPosition(0, 0, W, 10);
        const double step = graph->GetHorizontalStep();
        EXPECT_EQ(step, ExpectedHStep()) << c.widgetWidth << " " << c.visibleFrames;
        EXPECT_EQ(graph->GetRuler()->GetStep(CRuler::kHorizontal), step);
        // From 1000 frames on, the range rule alone demands at least 100: floor(1000 / 11) = 90
        // rules out 50. This check does not depend on the font.
        if (c.visibleFrames >= 1000 && c.visibleFrames < 50000) {
            EXPECT_GE(step, 100) << c.widgetWidth;
        }
    }
}

// The same range gives different steps depending on m_angleSteps. With H = 360 the 399 pixel
// intervals show 399 * 360 / 350 = 410.4 values, and a twelfth of that rounds down to 34. The
// plain list then gives 50 and the degree list 45.
TEST_F(GraphTest, ValueStepsPlainAndInDegrees)
{
    const std::vector<double> plain{1, 2, 5, 10, 25, 50, 100, 250, 500, 1000, 2500, 5000, 10000};
    const std::vector<double> degrees{1, 2, 5, 10, 15, 30, 45, 90, 180, 360, 720, 1440, 2880, 5760, 11520};
    struct Case {
        double H;
        bool angle;
        double expected;
    };
    // 400 pixels high: the area spans 350 pixels for the window's height.
    const Case cases[] = {
        {360, false, 50}, {360, true, 45}, {6.283185307179586, false, 1}, {150, true, 15},
        {100, false, 10}, {1e7, false, 10000}, {1e7, true, 11520},
    };
    for (const Case& c : cases) {
        graph->m_angleSteps = c.angle;
        graph->SetWindowPosition(0, 0, 100, c.H);
        const double step = graph->GetVerticalStep();
        EXPECT_EQ(step, c.expected) << c.H << " " << c.angle;
        const auto& list = c.angle ? degrees : plain;
        EXPECT_NE(std::find(list.begin(), list.end(), step), list.end());
        // Never below a twelfth of the visible values.
        const GraphView v = View();
        // The last entry of a list is also the fallback when the range outgrows the list, as with
        // H = 1e7, so the lower bound cannot be demanded of it.
        if (step != plain.back() && step != degrees.back()) {
            EXPECT_GE(step, std::floor((v.WorldY(0) - v.WorldY(399)) / 12.0));
        }
        EXPECT_EQ(graph->GetRuler()->GetStep(CRuler::kVertical), step);
    }
    graph->m_angleSteps = false;
}

// A zoom step multiplies both scales by 1.25 or 0.8, or changes neither. A step that one axis
// cannot take is refused for both, which keeps their ratio.
TEST_F(GraphTest, ZoomStepsAndTheirLimits)
{
    struct Case {
        double sx, sy;
        bool out;
        double ex, ey;
    };
    // 20 * 1.25 = 25 is accepted but 24 * 1.25 = 30 is refused, and in that case y stays at 1 as
    // well. Going out, 0.05 * 0.8 = 0.04 is accepted and 0.04 * 0.8 = 0.032 refused. A scale of 29
    // may still step out to 23.2.
    const Case cases[] = {
        {1, 1, false, 1.25, 1.25}, {1, 1, true, 0.8, 0.8},     {20, 20, false, 25, 25},
        {25, 25, false, 25, 25},   {24, 1, false, 24, 1},      {0.04, 0.04, true, 0.04, 0.04},
        {0.05, 0.05, true, 0.04, 0.04}, {1, 0.04, true, 1, 0.04}, {29, 29, true, 23.2, 23.2},
    };
    QSignalSpy expanded(graph, &CViewArea::ViewAreaExpand);
    graph->SetWindowPosition(0, 0, 100, 10);
    for (const Case& c : cases) {
        graph->SetScale(c.sx, c.sy);
        graph->SetTranslate(1.5, -2.0);
        // With true as second argument the pan stays as it was, which the exact comparisons of tx
        // and ty below rely on.
        graph->Zoom(c.out, true);
        double sx, sy, tx, ty;
        graph->GetScale(sx, sy);
        graph->GetTranslate(tx, ty);
        EXPECT_NEAR(sx, c.ex, 1e-12) << c.sx << (c.out ? " out" : " in");
        EXPECT_NEAR(sy, c.ey, 1e-12);
        EXPECT_EQ(tx, 1.5);
        EXPECT_EQ(ty, -2.0);
    }
    // The signal count equals the number of cases, so a refused step announces itself too, and the
    // SetScale and SetTranslate calls in between add nothing.
    EXPECT_EQ(expanded.count(), static_cast<int>(std::size(cases)));

    // The zoom tool moves the view about the point under the mouse.
    graph->SetScale(1, 1);
    graph->SetTranslate(0, 0);
    // Zoom takes no position, so the mouse point has to be stored before the call.
    graph->SetLastMousePosition(QPoint(200, 100));
    const VS_Vector w = graph->DtoW(200, 100);
    graph->Zoom(false, false);
    double tx, ty;
    graph->GetTranslate(tx, ty);
    // The point under the mouse keeps its place if its distance to the view's centre shrinks by
    // 1.25. Pixel 200 is frame (200 - 40) / 5.5 = 29.09, 20.91 left of the centre 50. The new
    // centre is 29.09 + 16.73 = 45.82, so the pan is 4.18.
    EXPECT_NEAR(tx, 50.0 - (w.x - (w.x - 50.0) / 1.25), 1e-4);
    EXPECT_NEAR(ty, 5.0 - (w.y - (w.y - 5.0) / 1.25), 1e-4);
}

// A rubber band sets each scale to window size over band size, capped at 30, and pans the band's
// centre to the window's centre.
TEST_F(GraphTest, BandZoomMayGoBelowTheStepLimitButNeverAbove30)
{
    graph->SetWindowPosition(0, 0, 100, 10);
    struct Case {
        double scale;
        QRect band;
    };
    // QRect's right() is left + width - 1, so 3 pixels span 2 / 5.5 = 0.364 frames, and 100 /
    // 0.364 = 275 is capped. At scale 0.02 the whole widget spans 599 / 0.11 = 5445 frames, giving
    // 0.018. The ordinary band gives about 2.76 by 2.35, so the axes scale independently.
    const Case cases[] = {
        {1.0, QRect(100, 100, 3, 3)},    // tiny band: capped at 30
        {0.02, QRect(0, 0, 600, 400)},   // whole widget at a small scale: below 1/30
        {1.0, QRect(140, 90, 200, 150)}, // ordinary
    };
    for (const Case& c : cases) {
        graph->SetScale(c.scale, c.scale);
        graph->SetTranslate(0, 0);
        // World values grow upwards while device y grows downwards, so the bottom left corner
        // holds both minima and dx and dy come out positive. They must be read before the zoom,
        // which changes the mapping.
        const VS_Vector a = graph->DtoW(c.band.left(), c.band.bottom());
        const VS_Vector b = graph->DtoW(c.band.right(), c.band.top());
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        graph->handleRubberBandZoomTool(false, c.band);
        double sx, sy, tx, ty;
        graph->GetScale(sx, sy);
        graph->GetTranslate(tx, ty);
        EXPECT_NEAR(sx, std::min(100.0 / dx, 30.0), 1e-6 * sx);
        EXPECT_NEAR(sy, std::min(10.0 / dy, 30.0), 1e-6 * sy);
        EXPECT_LE(sx, 30.0);
        EXPECT_NEAR(tx, 50.0 - (a.x + dx / 2), 1e-4);
        EXPECT_NEAR(ty, 5.0 - (a.y + dy / 2), 1e-4);
    }
    double sx, sy;
    graph->SetScale(0.02, 0.02);
    graph->handleRubberBandZoomTool(false, QRect(0, 0, 600, 400));
    graph->GetScale(sx, sy);
    EXPECT_LT(sx, 1.0 / 30.0);
    // A band without height changes nothing.
    graph->SetScale(2, 2);
    // With height 1, top() equals bottom() and the band spans no values, so there is no finite
    // scale to derive from it.
    graph->handleRubberBandZoomTool(false, QRect(100, 100, 50, 1));
    graph->GetScale(sx, sy);
    EXPECT_EQ(sx, 2);
}

// The world point under the mouse at the start of a drag must lie under it at the end. The pan is
// not reset between drags, so later ones start from an already moved view.
TEST_F(GraphTest, PanMakesTheContentFollowTheMouse)
{
    graph->SetWindowPosition(0, -10, 100, 20);
    const std::pair<QPoint, QPoint> drags[] = {
        {{100, 100}, {150, 130}}, {{300, 200}, {250, 260}}, {{50, 300}, {50, 290}}};
    QSignalSpy expanded(graph, &CViewArea::ViewAreaExpand);
    for (auto [from, to] : drags) {
        graph->SetLastMousePosition(from);
        const VS_Vector grabbed = graph->DtoW(from.x(), from.y());
        graph->handleGrabberTool(to.x(), to.y());
        const VS_Vector now = graph->WtoD(grabbed.x, grabbed.y);
        EXPECT_NEAR(now.x, to.x(), 0.05);
        EXPECT_NEAR(now.y, to.y(), 0.05);
        // The handler stores the new position itself, so the next mouse move is measured from
        // where this one ended.
        EXPECT_EQ(graph->GetLastMousePosition(), to);
    }
    EXPECT_EQ(expanded.count(), 3);
}

// Fitting covers the curve's samples and its inner handles, with frames shifted by the start
// frame. ResetTransform also returns zoom and pan to neutral, whereas AdjustWindowPosition only
// extends the current window.
TEST_F(GraphTest, FitToTheFunction)
{
    CFunctionBox box;
    CRotationFunctionAdapter adapter(&box);
    // The adapter and its box are locals, while the graph lives until the fixture is destroyed.
    // The adapter is therefore detached again at the end of the test.
    graph->SetAdapter(&adapter);
    graph->SetStartFrame(10);

    // One key without handles (linear, and a spline's lone key): a 4 by 4 window around it.
    std::unique_ptr<CFunctionBase> linear(new CInterpolation(0.0f, 0, 7.0, 0, 7.0));
    std::unique_ptr<CFunctionBase> spline(new CSpline(0.0f, 0, 7.0));
    for (CFunctionBase* f : {linear.get(), spline.get()}) {
        box.Set(f);
        graph->SetScale(3, 3);
        graph->SetTranslate(5, 5);
        double x, y, w, h;
        graph->ResetTransform(x, y, w, h);
        // The key at frame 0 stands at world frame 10 because of the start frame, so the window
        // begins at 10 - 2 = 8. The value 7 gives 7 - 2 = 5.
        EXPECT_DOUBLE_EQ(x, 8.0);
        EXPECT_DOUBLE_EQ(y, 5.0);
        EXPECT_DOUBLE_EQ(w, 4.0);
        EXPECT_DOUBLE_EQ(h, 4.0);
        double sx, sy, tx, ty;
        graph->GetScale(sx, sy);
        graph->GetTranslate(tx, ty);
        EXPECT_EQ(sx, 1.0);
        EXPECT_EQ(ty, 0.0);
    }

    // Samples and the inner handles of a spline.
    std::unique_ptr<CFunctionBase> curve(new CSpline());
    SetKeys(curve.get(), {{0, 0.0}, {10, 50.0}, {30, -20.0}});
    // The middle key's handles reach past anything the curve itself reaches.
    curve->GetPointList()[1]->GetLeftControlPoint()->SetValue(90.0);
    curve->GetPointList()[1]->GetRightControlPoint()->SetValue(90.0);
    box.Set(curve.get());
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    ASSERT_TRUE(graph->findFunctionBBox(xmin, xmax, ymin, ymax));
    CDiscretizedCurve samples;
    curve->DiscretizeCurve(samples, 35.0);
    double exmin = 1e9, exmax = -1e9, eymin = 1e9, eymax = -1e9;
    // Grows the expected box by one point. The frame is relative to the function and gets the
    // start frame 10 added; the value is taken as it is.
    auto widen = [&](double f, double v) {
        exmin = std::min(exmin, 10 + f);
        exmax = std::max(exmax, 10 + f);
        eymin = std::min(eymin, v);
        eymax = std::max(eymax, v);
    };
    for (int i = 0; i < samples.GetCurveLength(); ++i) {
        CCurvePoint p;
        samples.GetCurvePoint(i, p);
        // GetEW supplies the frame and GetNS the value here.
        widen(p.GetEW(), p.GetNS());
    }
    const CFunctionPointList& keys = curve->GetPointList();
    for (size_t i = 0; i < keys.size(); ++i) {
        // The first key's left handle and the last key's right handle point away from the curve
        // and are left out; a key may also have no handle at all.
        if (i > 0 && keys[i]->GetLeftControlPoint())
            widen(keys[i]->GetLeftControlPoint()->GetFrame(), keys[i]->GetLeftControlPoint()->GetValue());
        if (i + 1 < keys.size() && keys[i]->GetRightControlPoint())
            widen(keys[i]->GetRightControlPoint()->GetFrame(), keys[i]->GetRightControlPoint()->GetValue());
    }
    EXPECT_DOUBLE_EQ(xmin, exmin);
    EXPECT_DOUBLE_EQ(xmax, exmax);
    EXPECT_DOUBLE_EQ(ymin, eymin);
    EXPECT_DOUBLE_EQ(ymax, eymax);
    // The highest key is 50, so 90 can only come from the middle key's handles. This pins the
    // result apart from the box computed above.
    EXPECT_EQ(ymax, 90.0);

    // Adjusting only grows the window.
    graph->SetWindowPosition(12, 0, 5, 5);
    graph->AdjustWindowPosition();
    double x, y, w, h;
    graph->GetWindowPosition(x, y, w, h);
    EXPECT_DOUBLE_EQ(x, 10.0);
    EXPECT_DOUBLE_EQ(y, eymin);
    EXPECT_DOUBLE_EQ(w, exmax - 10.0);
    EXPECT_DOUBLE_EQ(h, eymax - eymin);
    // This window already contains the curve, so it must come back exactly as set.
    graph->SetWindowPosition(-0.25, -100, 200, 300);
    graph->AdjustWindowPosition();
    graph->GetWindowPosition(x, y, w, h);
    EXPECT_EQ(x, -0.25);
    EXPECT_EQ(y, -100);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 300);
    graph->SetAdapter(nullptr);
}

// A function that yields no sample keeps the window it has: fit only resets
// zoom and pan (the window grown to 4 by 4 at least), adjust changes nothing.
TEST_F(GraphTest, FunctionWithoutSamplesKeepsTheCurrentWindow)
{
    // The box is given no function, so the adapter is present but has nothing to sample.
    CFunctionBox empty;
    CRotationFunctionAdapter adapter(&empty);
    graph->SetAdapter(&adapter);
    graph->SetWindowPosition(5, -20, 40, 60);
    graph->SetScale(2, 2);
    graph->SetTranslate(3, 3);
    double x, y, w, h;
    graph->ResetTransform(x, y, w, h);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, -20);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 60);
    double sx, sy;
    graph->GetScale(sx, sy);
    EXPECT_EQ(sx, 1.0);
    // A window from 5 to 7 is widened to 4 about its middle, 6, and so starts at 4.
    graph->SetWindowPosition(5, -20, 2, 60);
    graph->ResetTransform(x, y, w, h);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(w, 4);
    graph->SetWindowPosition(5, -20, 40, 60);
    graph->AdjustWindowPosition();
    graph->GetWindowPosition(x, y, w, h);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, -20);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 60);
    graph->SetAdapter(nullptr);
}

// No adapter is attached here. The resets must leave scale and pan alone and must not emit
// ViewAreaExpand either.
TEST_F(GraphTest, WithoutAFunctionZoomAndCentreResetsDoNothing)
{
    QSignalSpy expanded(graph, &CViewArea::ViewAreaExpand);
    graph->SetScale(2, 3);
    graph->SetTranslate(4, 5);
    graph->ResetZoom();
    graph->ResetCenter();
    graph->ResetTransform();
    double sx, sy, tx, ty;
    graph->GetScale(sx, sy);
    graph->GetTranslate(tx, ty);
    EXPECT_EQ(sx, 2);
    EXPECT_EQ(tx, 4);
    EXPECT_EQ(expanded.count(), 0);
}

TEST_F(GraphTest, PathOffsetMovesOnlyTheRulerLabels)
{
    graph->SetConversionParameter(true, 1, 0); // inches shown as centimetres
    graph->SetPegOffset(2.0);
    // 2 inches * 2.54 = 5.08 centimetres. The graph reports the converted offset and passes the
    // same number to its ruler.
    EXPECT_NEAR(graph->GetPegOffset(), 5.08, 1e-12);
    EXPECT_NEAR(graph->GetRuler()->GetPegOffset(CRuler::kVertical), 5.08, 1e-12);
    const VS_Matrix before = graph->GetWorldToDevice();
    // Adding and then removing the offset must cancel out, and recomputing the matrices must not
    // let the offset into the mapping of the curve.
    graph->AddPegOffset();
    graph->RemovePegOffset();
    graph->computeMatrices();
    EXPECT_NEAR(graph->GetRuler()->GetPegOffset(CRuler::kVertical), 5.08, 1e-12);
    EXPECT_EQ(graph->GetWorldToDevice(), before);
}
