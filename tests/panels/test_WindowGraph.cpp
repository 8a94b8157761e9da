// The function-curve graph in a real window (Xvfb): the grabbed picture shows
// the functions of the motion model exactly where their own values put them,
// through the world-to-device mapping written out in GraphView; and the graph
// with its rulers matches a reference QPainter rendering of the same state.
#include "PanelsTestSupport.h"

#include "core/geometry/UT_Measure.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunctionAdapter.h"
#include "motion/CFunctionAdapter.h"
#include "panels/curves/CRuler.h"
#include "panels/curves/CViewArea.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QCursor>
#include <QTest>

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <string>

namespace {

const QRgb kBackground = qRgb(255, 255, 224);
const QRgb kCurve = qRgb(0, 192, 0);
const QRgb kKey = qRgb(128, 0, 0);
const QRgb kSelected = qRgb(255, 0, 255);
const QRgb kUnlocked = qRgb(0, 128, 0);
const QRgb kHandle = qRgb(0, 128, 0);
const QRgb kIndicator = qRgb(0, 0, 192);

constexpr int kWidth = 720;
constexpr int kHeight = 460;

struct Shown {
    CFunctionBase* function;
    int startFrame;
    double X, Y, W, H;
    std::function<double(double)> display; // stored value to the value shown, by the unit rules
    int selectedKey;
    std::vector<QRgb> keyColours;         // expected colour of each key
};

class WindowGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->setFixedSize(kWidth, kHeight);
        graph = CViewArea::CreateWithRuler(host.get());
        graph->setGeometry(0, 0, kWidth, kHeight);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        peg.reset(AS_PegLevelObj::BuildPeg(UT_String("Peg"), DopeSheetLevelId(1), 100));
        camera.reset(AS_CameraLevelObj::BuildCamera(UT_String("Cam"), DopeSheetLevelId(2), 100, 640, 480));
        camera->SetConstantFOV(false);
    }
    void TearDown() override
    {
        graph->SetAdapter(nullptr);
        host.reset();
    }

    QImage Show(const Shown& s, bool withRulers = false)
    {
        // The curve is checked on its own; the rulers in their own test.
        graph->GetRuler()->setVisible(withRulers);
        graph->SetStartFrame(s.startFrame);
        graph->SetAdapter(s.function);
        graph->SetWindowPosition(s.X, s.Y, s.W, s.H);
        if (s.selectedKey >= 0)
            graph->SelectKeyPoint(s.selectedKey);
        else
            graph->ClearSelection();
        return graph->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    GraphView View() const { return ViewOf(*graph); }

    // Checks the picture of one function.
    void CheckPicture(const QImage& image, const Shown& s)
    {
        ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
        if (qEnvironmentVariableIsSet("VZ_PANELS_DUMP"))
            image.save(QString("/tmp/vz_panels_%1.png").arg(QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        const GraphView v = View();
        CFunctionBase* f = s.function;
        auto shownAt = [&](double worldFrame) { return s.display(f->ValueAt(worldFrame - s.startFrame)); };

        // Where keys, handles and the frame indicator cover the curve, it need not show.
        std::vector<int> covered;
        const CFunctionPointList& keys = f->GetPointList();
        ASSERT_EQ(keys.size(), s.keyColours.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            const int x = static_cast<int>(v.DeviceX(s.startFrame + keys[i]->GetFrame()));
            const int y = static_cast<int>(v.DeviceY(s.display(keys[i]->GetValue())));
            covered.push_back(x);
            if (x >= 4 && x + 3 < kWidth && y >= 4 && y + 3 < kHeight)
                CheckSquare(image, x - 4, y - 4, s.keyColours[i], "key " + std::to_string(i));
        }
        if (s.selectedKey >= 0 && !graph->Is1DEditor()) {
            CFunctionPoint* key = keys[static_cast<size_t>(s.selectedKey)];
            for (const CUIControlPoint* h : {key->GetLeftControlPoint(), key->GetRightControlPoint()}) {
                if (!h || (h == key->GetLeftControlPoint() && s.selectedKey == 0) ||
                    (h == key->GetRightControlPoint() && s.selectedKey + 1 == static_cast<int>(keys.size())))
                    continue;
                const double qx = v.DeviceX(s.startFrame + h->GetFrame()), qy = v.DeviceY(s.display(h->GetValue()));
                CheckSquare(image, static_cast<int>(qx - 3), static_cast<int>(qy - 3), kHandle, "handle");
                covered.push_back(static_cast<int>(qx));
            }
        }
        if (s.selectedKey >= 0) {
            // The frame indicator spans the widget's height at the selected key's frame.
            const int x = static_cast<int>(v.DeviceX(s.startFrame + keys[static_cast<size_t>(s.selectedKey)]->GetFrame()));
            for (int y : {2, kHeight - 3})
                EXPECT_TRUE(image.pixel(x, y) == kIndicator || image.pixel(x - 1, y) == kIndicator) << y;
        }

        // In every column the middle of the curve's pixels lies within one pixel
        // of the function's value there. The 2-pixel pen is centred on the
        // polyline; device points are truncated, which moves the polyline by
        // less than a pixel left and up, so the line at column c shows the
        // function between c + 0.5 and c + 1.5, up to a pixel higher.
        int checked = 0;
        for (int c = 0; c < kWidth; ++c) {
            if (v.WorldX(c - 1) < 0.0)
                continue; // the curve starts at world frame 0
            double lo = 1e9, hi = -1e9;
            for (double x = c + 0.5; x <= c + 1.5 + 1e-9; x += 0.125) {
                const double y = v.DeviceY(shownAt(v.WorldX(x)));
                lo = std::min(lo, y - 1.0);
                hi = std::max(hi, y);
            }
            int top = kHeight, bottom = -1;
            for (int r = 0; r < kHeight; ++r)
                if (image.pixel(c, r) == kCurve) {
                    top = std::min(top, r);
                    bottom = std::max(bottom, r);
                }
            const bool mayBeHidden =
                std::any_of(covered.begin(), covered.end(), [&](int x) { return std::abs(x - c) <= 6; });
            if (bottom < 0) {
                EXPECT_TRUE(mayBeHidden) << "no curve in column " << c;
                continue;
            }
            if (mayBeHidden)
                continue; // a square may hide part of the run
            const double middle = (top + bottom + 1) / 2.0;
            EXPECT_GE(middle, lo - 1.0) << "column " << c << " frame " << v.WorldX(c) << " rows " << top << ".." << bottom;
            EXPECT_LE(middle, hi + 1.0) << "column " << c << " frame " << v.WorldX(c) << " rows " << top << ".." << bottom;
            ++checked;
        }
        EXPECT_GT(checked, kWidth / 2);

        // Flat from the last sample to the right edge.
        const int lastRow = static_cast<int>(v.DeviceY(s.display(keys.back()->GetValue())));
        bool atEdge = false;
        for (int r = lastRow - 1; r <= lastRow + 1; ++r)
            atEdge = atEdge || image.pixel(kWidth - 1, r) == kCurve;
        EXPECT_TRUE(atEdge);

        // Nothing else on the light yellow background.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const QRgb p = image.pixel(x, y);
                ASSERT_TRUE(p == kBackground || p == kCurve || p == kKey || p == kSelected || p == kHandle ||
                            p == kIndicator)
                    << x << "," << y << " " << std::hex << p;
            }
        EXPECT_EQ(image.pixel(kWidth - 1, 0), kBackground);
    }

    // A 7 x 7 square of one colour with its top-left corner at (x, y), one
    // pixel either way for the truncation of single-precision device points.
    void CheckSquare(const QImage& image, int x, int y, QRgb colour, const std::string& what)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int n = 0;
                for (int j = 0; j < 7; ++j)
                    for (int i = 0; i < 7; ++i)
                        n += image.pixel(x + dx + i, y + dy + j) == colour;
                if (n == 49) {
                    // Exactly 7 wide: its top row stops on both sides (a handle's
                    // line may leave through the middle).
                    const int row = y + dy;
                    EXPECT_NE(image.pixel(x + dx - 1, row), colour) << what;
                    EXPECT_NE(image.pixel(x + dx + 7, row), colour) << what;
                    return;
                }
            }
        ADD_FAILURE() << what << ": no 7 x 7 square at " << x << "," << y;
    }

    std::unique_ptr<QWidget> host;
    CViewArea* graph = nullptr;
    std::unique_ptr<AS_PegLevelObj> peg;
    std::unique_ptr<AS_CameraLevelObj> camera;
};

double Same(double v) { return v; }

} // namespace

TEST_F(WindowGraph, RotationSplineEntersAtTheLeftEdge)
{
    SetKeys(peg->GetPegRotationAngle(), {{0, 10.0}, {20, 90.0}, {45, -30.0}, {70, 45.0}});
    peg->GetPegRotationAngle()->Reshape(2); // eased in and out: flat at every key
    CRotationFunctionAdapter adapter(peg->GetPegRotationAngleBox());
    graph->SetConversionParameter(false, 0, 0);
    const Shown s{&adapter, 0, 12, -60, 80, 180, Same, 2, {kKey, kKey, kSelected, kKey}};
    const QImage image = Show(s);
    CheckPicture(image, s);
    // The view starts after frame 0: the curve enters at the left edge.
    const GraphView v = View();
    const int row = static_cast<int>(v.DeviceY(adapter.ValueAt(v.WorldX(0))));
    bool entered = false;
    for (int r = row - 2; r <= row + 2; ++r)
        entered = entered || image.pixel(0, r) == kCurve;
    EXPECT_TRUE(entered);
}

TEST_F(WindowGraph, VelocityBasedScale)
{
    SetKeys(peg->GetPegVelocity(), {{0, 0.0}, {30, 40.0}, {60, 100.0}});
    SetKeys(peg->GetPegScaleNS(), {{0, 1.0}, {60, 4.0}});
    CScaleFunctionAdapter adapter(peg->GetPegScaleNSBox(), peg->GetPegVelocityBox());
    adapter.ChangeCurveType(kSPCurveVelocityBased);
    ASSERT_EQ(adapter.GetCurveType(), kSPCurveVelocityBased);
    graph->SetConversionParameter(false, 0, 0);
    const Shown s{&adapter, 3, -0.25, 0, 80, 5, Same, -1, {kKey, kKey}};
    CheckPicture(Show(s), s);
    // The velocity shapes the scale: halfway in time it has not reached halfway in value.
    EXPECT_LT(adapter.ValueAt(30), 2.5);
}

TEST_F(WindowGraph, CameraFieldOfViewInRadians)
{
    SetKeys(camera->GetFOVFunction(), {{0, 30.0}, {15, 80.0}, {35, 20.0}, {50, 60.0}});
    camera->GetFOVFunction()->Reshape(5); // steep at every key
    CFOVFunctionAdapter adapter(camera->GetFOVFunctionBox());
    graph->SetConversionParameter(true, UT_Angle::eDegrees, UT_Angle::eRadians);
    graph->SetUseAngleForConversion(true);
    auto radians = [](double degrees) { return degrees * std::numbers::pi / 180.0; };
    const Shown s{&adapter, 0, -0.25, 0.2, 60, 1.4, radians, 1, {kKey, kSelected, kKey, kKey}};
    CheckPicture(Show(s), s);
    graph->SetConversionParameter(false, 0, 0);
    graph->SetUseAngleForConversion(false);
}

TEST_F(WindowGraph, MotionPathAxisInFields)
{
    C3DFunction* path = peg->GetPegMotionPath();
    SetPathKeys(path, {{0, C3DPoint(0, 0, 0)}, {20, C3DPoint(100, 300, 0)}, {40, C3DPoint(250, -100, 0)},
                       {60, C3DPoint(400, 200, 0)}});
    path->GetFunctionPoint(2)->SetLockInTime(false);
    C3DFunctionAdapter adapter(peg->GetPegMotionPathBox(), false, C3DFunctionAdapter::kY);
    adapter.RebuildPointList();
    graph->Set1DEditor(true);
    graph->SetConversionParameter(true, UT_Coordinate::eWorldUnits, UT_Coordinate::eNorthSouthFields);
    graph->SetUseAngleForConversion(false);
    const double fieldNS = 0.75 * static_cast<double>(5000.0f / 24.0f);
    auto fields = [fieldNS](double wu) { return wu / fieldNS; };
    const Shown s{&adapter, 0, -0.25, -1.5, 80, 4.5, fields, 1, {kKey, kSelected, kUnlocked, kKey}};
    CheckPicture(Show(s), s);
    graph->Set1DEditor(false);
    graph->SetConversionParameter(false, 0, 0);
}

// The graph with its rulers beside a reference drawn with QPainter from the
// same state by the written-out mapping: at most 0.5% of the pixels may differ
// (where single-precision matrices and the double formula truncate a point to
// neighbouring pixels).
TEST_F(WindowGraph, RulersMatchAReferenceRendering)
{
    SetKeys(peg->GetPegRotationAngle(), {{0, 10.0}, {20, 90.0}, {45, -30.0}, {70, 45.0}});
    CRotationFunctionAdapter adapter(peg->GetPegRotationAngleBox());
    graph->SetConversionParameter(false, 0, 0);
    graph->m_angleSteps = true;
    graph->ActivateVRuler(UT_String("Degrees"));
    graph->ActivateHRuler(UT_String("Frames"));
    const Shown s{&adapter, 0, -0.25, -60, 80, 180, Same, -1, {kKey, kKey, kKey, kKey}};
    const QImage shot = Show(s, true);
    const GraphView v = View();
    CRuler* ruler = graph->GetRuler();

    QImage ref(kWidth, kHeight, QImage::Format_RGB32);
    ref.fill(kBackground);
    QPainter p(&ref);
    const QPen initial = p.pen();
    // The curve from the function's own samples.
    CDiscretizedCurve samples;
    adapter.DiscretizeCurve(samples, 35.0);
    QPolygon poly;
    CCurvePoint c;
    samples.GetCurvePoint(0, c);
    poly << QPoint(int(v.DeviceX(0)), int(v.DeviceY(c.GetNS())));
    for (int i = 0; i < samples.GetCurveLength(); ++i) {
        samples.GetCurvePoint(i, c);
        poly << QPoint(int(v.DeviceX(c.GetEW())), int(v.DeviceY(c.GetNS())));
    }
    const int lastY = poly.back().y();
    const CFunctionPoint* last = adapter.GetPointList().back();
    poly << QPoint(int(v.DeviceX(last->GetFrame())), int(v.DeviceY(last->GetValue())));
    poly << QPoint(kWidth - 1, lastY);
    QPen curve(QColor(kCurve), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    p.setPen(curve);
    p.drawPolyline(poly);
    for (const CFunctionPoint* k : adapter.GetPointList())
        p.fillRect(QRect(int(v.DeviceX(k->GetFrame())) - 4, int(v.DeviceY(k->GetValue())) - 4, 7, 7), QColor(kKey));

    // The rulers: value title down the left, frame ticks along the top, value
    // ticks beside the title, the frame title at the top right.
    p.setPen(initial);
    p.setPen(ruler->palette().color(QPalette::WindowText));
    const QColor paper(kBackground);
    const QFontMetrics title(ruler->GetTitleFont()), tick(ruler->GetTickFont());
    const QString vTitle = QStringLiteral("Degrees");
    int tw = 0;
    for (QChar ch : vTitle)
        tw = std::max(tw, title.horizontalAdvance(ch));
    auto drawVerticalTitle = [&] {
        p.setFont(ruler->GetTitleFont());
        p.fillRect(QRect(0, 1, tw + 4, kHeight), paper);
        int y = 1;
        for (QChar ch : vTitle) {
            y += title.height();
            p.drawText((tw - title.horizontalAdvance(ch)) / 2 + 3, y, QString(ch));
        }
    };
    drawVerticalTitle();
    p.setFont(ruler->GetTickFont());
    p.drawLine(0, 0, kWidth - 1, 0);
    const double hs = graph->GetHorizontalStep();
    bool major = true;
    for (double f = std::floor(v.WorldX(0) / hs) * hs; f <= v.WorldX(kWidth - 1); f += hs / 2, major = !major) {
        const int x = int(v.DeviceX(f));
        p.drawLine(x, 1, x, major ? 8 : 5);
        if (!major)
            continue;
        const QString label = QString::number(std::lround(f) + 1);
        const int w = tick.horizontalAdvance(label), h = tick.height();
        p.fillRect(QRect(x - w / 2 - 1, 10, w + 2, h), paper);
        p.drawText(x - w / 2, h + 9, label);
    }
    const int x0 = tw + 4;
    p.drawLine(x0, 0, x0, kHeight - 1);
    const double vs = graph->GetVerticalStep();
    EXPECT_EQ(vs, 30.0); // whole-degree steps
    major = true;
    for (double val = std::floor(v.WorldY(kHeight - 1) / vs) * vs; val <= v.WorldY(0); val += vs / 2, major = !major) {
        const int y = int(v.DeviceY(val));
        p.drawLine(x0 + 1, y, x0 + (major ? 8 : 5), y);
        if (!major)
            continue;
        const QString label = QString::number(std::lround(val));
        const int w = tick.horizontalAdvance(label), h = tick.height();
        const int cy = y + h / 2;
        p.fillRect(QRect(x0 + 10, cy - h, w + 2, h), paper);
        p.drawText(x0 + 11, cy - 1, label);
    }
    drawVerticalTitle();
    p.setFont(ruler->GetTitleFont());
    const QString hTitle = QStringLiteral("Frames");
    const int hw = title.horizontalAdvance(hTitle), hh = title.height();
    p.fillRect(QRect(kWidth - 1 - hw - 4, 1, hw + 4, hh + 3), paper);
    p.drawText(kWidth - 1 - hw - 2, hh, hTitle);
    p.end();

    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += shot.pixel(x, y) != ref.pixel(x, y);
    EXPECT_LE(differing, kWidth * kHeight / 200) << differing << " pixels differ";
    std::printf("graph with rulers: %d of %d pixels differ from the reference\n", differing, kWidth * kHeight);
    // The labels are there: the frame label "1" of world frame 0 and title letters are dark.
    int dark = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < 30; ++x)
            dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 50);
    if (differing > kWidth * kHeight / 200 || qEnvironmentVariableIsSet("VZ_PANELS_DUMP")) {
        shot.save(QStringLiteral("/tmp/vz_panels_shot.png"));
        ref.save(QStringLiteral("/tmp/vz_panels_ref.png"));
    }
    graph->m_angleSteps = false;
}

// The grid: dashed frame lines at every horizontal step and value lines at
// every vertical step, under the curve.
TEST_F(WindowGraph, GridAtTheSteps)
{
    SetKeys(peg->GetPegRotationAngle(), {{0, 10.0}, {20, 90.0}, {45, -30.0}, {70, 45.0}});
    CRotationFunctionAdapter adapter(peg->GetPegRotationAngleBox());
    graph->SetConversionParameter(false, 0, 0);
    graph->SetGrid(true);
    const Shown s{&adapter, 0, -0.25, -60, 80, 180, Same, -1, {kKey, kKey, kKey, kKey}};
    const QImage image = Show(s);
    graph->SetGrid(false);
    const GraphView v = View();
    const QRgb frameGrid = qRgb(192, 192, 192), valueGrid = qRgb(96, 96, 96);
    const double hs = graph->GetHorizontalStep(), vs = graph->GetVerticalStep();
    ASSERT_GT(hs, 0);
    ASSERT_GT(vs, 0);
    std::set<int> columns, rows;
    for (double f = std::floor(v.WorldX(10) / hs) * hs; f <= v.WorldX(kWidth - 1); f += hs)
        columns.insert(static_cast<int>(v.DeviceX(f)));
    for (double val = std::floor(v.WorldY(kHeight - 11) / vs) * vs; val <= v.WorldY(0); val += vs)
        rows.insert(static_cast<int>(v.DeviceY(val)));
    int frameDashes = 0, valueDashes = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const QRgb p = image.pixel(x, y);
            auto near = [](const std::set<int>& at, int c) { return at.count(c) || at.count(c - 1) || at.count(c + 1); };
            if (p == frameGrid) {
                ++frameDashes;
                ASSERT_TRUE(near(columns, x)) << x << "," << y;
            } else if (p == valueGrid) {
                ++valueDashes;
                ASSERT_TRUE(near(rows, y)) << x << "," << y;
            }
        }
    // Dashed: each line shows at least a third of its pixels.
    EXPECT_GT(frameDashes, static_cast<int>(columns.size()) * kHeight / 4);
    EXPECT_GT(valueDashes, static_cast<int>(rows.size()) * kWidth / 4);
}

// The selected key's handles: none left of the first key, none right of the
// last; none at all while a frame is selected; and while the selected key is
// dragged with the select tool a guide line crosses the widget at its height,
// in the pen of the key drawn before it.
TEST_F(WindowGraph, HandlesFrameSelectionAndGuideLine)
{
    SetKeys(peg->GetPegRotationAngle(), {{0, 10.0}, {20, 90.0}, {45, -30.0}, {70, 45.0}});
    peg->GetPegRotationAngle()->Reshape(2);
    CRotationFunctionAdapter adapter(peg->GetPegRotationAngleBox());
    graph->SetConversionParameter(false, 0, 0);
    Shown s{&adapter, 0, -0.25, -60, 80, 180, Same, 0, {kSelected, kKey, kKey, kKey}};
    auto count = [](const QImage& image, QRgb colour, int fromX, int toX) {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = std::max(0, fromX); x < std::min(kWidth, toX); ++x)
                n += image.pixel(x, y) == colour;
        return n;
    };
    QImage image = Show(s);
    const GraphView v = View();
    const int first = static_cast<int>(v.DeviceX(0)), last = static_cast<int>(v.DeviceX(70));
    EXPECT_EQ(count(image, kHandle, 0, first - 4), 0);
    EXPECT_GE(count(image, kHandle, first + 4, kWidth), 49);

    s.selectedKey = 3;
    s.keyColours = {kKey, kKey, kKey, kSelected};
    image = Show(s);
    EXPECT_GE(count(image, kHandle, 0, last - 4), 49);
    EXPECT_EQ(count(image, kHandle, last + 4, kWidth), 0);

    // A selected frame: the indicator there, no handles.
    graph->SelectFrame(33);
    image = graph->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(graph->GetSelectionType(), 2u);
    EXPECT_EQ(count(image, kHandle, 0, kWidth), 0);
    const int x33 = static_cast<int>(v.DeviceX(33));
    EXPECT_TRUE(image.pixel(x33, 5) == kIndicator || image.pixel(x33 - 1, 5) == kIndicator);
    EXPECT_EQ(count(image, kSelected, 0, kWidth), 0);

    // Dragging key 1: a guide line in key 0's colour across the widget.
    graph->SelectKeyPoint(1);
    graph->SetDragged(true);
    image = graph->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int y1 = static_cast<int>(v.DeviceY(90));
    int guide = 0;
    for (int x = 0; x < kWidth; ++x)
        guide += image.pixel(x, y1) == kKey;
    EXPECT_GT(guide, kWidth * 9 / 10);
    graph->SetDragged(false);
    image = graph->grab().toImage().convertToFormat(QImage::Format_RGB32);
    guide = 0;
    for (int x = 0; x < kWidth; ++x)
        guide += image.pixel(x, y1) == kKey;
    EXPECT_LT(guide, 20);
}

// Centre on mouse: the world point under the pointer moves to the middle.
TEST_F(WindowGraph, CenterOnMouse)
{
    SetKeys(peg->GetPegRotationAngle(), {{0, 10.0}, {70, 45.0}});
    CRotationFunctionAdapter adapter(peg->GetPegRotationAngleBox());
    graph->SetAdapter(&adapter);
    graph->SetWindowPosition(0, 0, 80, 100);
    QCursor::setPos(graph->mapToGlobal(QPoint(150, 120)));
    VZ_WAIT_TRUE(graph->mapFromGlobal(QCursor::pos()) == QPoint(150, 120) && graph->underMouse());
    const VS_Vector under = graph->DtoW(150, 120);
    graph->CenterOnMouse();
    const VS_Vector now = graph->WtoD(under.x, under.y);
    EXPECT_NEAR(now.x, kWidth / 2, 0.05);
    EXPECT_NEAR(now.y, kHeight / 2, 0.05);
}
