// The graph's rulers: where ticks stand and what they read, from the pure
// functions, and what a ruler without steps paints.
#include "PanelsTestSupport.h"

#include "panels/curves/CRuler.h"
#include "panels/curves/CViewArea.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Collects the matrices of a real graph together with a GraphView of the same window, so that
// ruler ticks can be compared with separate arithmetic. The tick tests pass these matrices to
// ComputeHorizontalTicks and ComputeVerticalTicks and check value, position and label without
// painting. The paint tests render a ruler over a coloured image and compare it pixel by pixel.
// Steps are zero there, which leaves only axis lines and titles to account for.
struct Matrices {
    VS_Matrix toWorld, toDevice;
    GraphView view;
};

// The graph's matrices for a 600 x 400 widget over a window.
Matrices MatricesFor(double X, double Y, double W, double H)
{
    // The widgets live only for this call, so the matrices are copied into the result before they
    // are destroyed.
    QWidget host;
    CViewArea* graph = CViewArea::CreateWithRuler(&host);
    graph->setGeometry(0, 0, 600, 400);
    graph->InitArea(true);
    // The window is set after the area is initialised, and the matrices are read last so that they
    // reflect both.
    graph->SetWindowPosition(X, Y, W, H);
    Matrices m;
    m.toWorld = graph->GetDeviceToWorld();
    m.toDevice = graph->GetWorldToDevice();
    m.view.X = X;
    m.view.Y = Y;
    m.view.W = W;
    m.view.H = H;
    m.view.widget = QRect(0, 0, 600, 400);
    return m;
}

// Matches the widget size in MatricesFor; its last column is 599 and its last row 399, the edges
// the tick tests use.
const QRect kRect(0, 0, 600, 400);

// A 300 x 200 ruler over MatricesFor(0, 0, 100, 10), without steps.
void MakeStepless(CRuler& ruler)
{
    ruler.resize(300, 200);
    // The area is derived from the widget's size, so the resize has to come first.
    ruler.InitArea();
    const Matrices m = MatricesFor(0, 0, 100, 10);
    ruler.SetMatrices(m.toWorld, m.toDevice);
    ruler.SetStep(CRuler::kBoth, 0);
}

// The ruler painted over paper.
QImage Painted(CRuler& ruler, QRgb paper)
{
    // RGB32 pixels read back with full alpha, as qRgb values have, so they can be compared with
    // the paper colour directly.
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(paper);
    // Without DrawWindowBackground the paper shows wherever the ruler paints nothing, which is
    // what the pixel tests depend on.
    ruler.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(RulerLabels, FramesAreOneBasedAndValuesRoundAwayFromZero)
{
    // The frame is rounded before 1 is added: -0.5 becomes -1 and reads 0, whereas adding first
    // would give 0.5 and read 1. Likewise 2.5 becomes 3 and reads 4.
    const std::pair<double, const char*> frames[] = {{0, "1"}, {99, "100"}, {-0.5, "0"}, {2.5, "4"}, {-10, "-9"}};
    for (auto [f, label] : frames)
        EXPECT_EQ(RulerFrameLabel(f).toStdString(), label) << f;
    struct Value {
        double v;
        bool sign;
        const char* label;
    };
    // With sign labels the magnitude is shown and the suffix carries the sign. The suffix depends
    // on the rounded number, so -0.4 reads plain 0, while -2.5 reads 3 S.
    const Value values[] = {{-20, true, "20 S"}, {20, true, "20 N"}, {0, true, "0"},    {-0.4, true, "0"},
                            {-2.5, true, "3 S"}, {-20, false, "-20"}, {7.5, false, "8"}, {0, false, "0"}};
    for (const Value& c : values)
        EXPECT_EQ(RulerValueLabel(c.v, c.sign, QStringLiteral(" S"), QStringLiteral(" N")).toStdString(), c.label)
            << c.v;
}

// Major ticks stand on multiples of the step and a minor tick stands halfway between two of them,
// so the kinds alternate from a major one at the start.
TEST(RulerTicks, FrameTicksAlternateMajorAndMinor)
{
    const Matrices m = MatricesFor(0, 0, 100, 10);
    const std::vector<CRulerTick> ticks = ComputeHorizontalTicks(m.toWorld, m.toDevice, kRect, kRect, 10);
    ASSERT_GT(ticks.size(), 10u);
    // From the multiple of the step at or left of the left edge to the right edge.
    const double first = std::floor(m.view.WorldX(0) / 10) * 10;
    // The left edge is frame -40 / 5.5 = -7.27, so the first tick is -10, outside the widget.
    // Starting there keeps the minor tick at -5 in the sequence.
    EXPECT_EQ(ticks.front().value, first);
    EXPECT_LE(ticks.back().value, m.view.WorldX(599));
    // The right edge is (599 - 40) / 5.5 = 101.6: the tick at 100 is the last, since another half
    // step would pass the edge.
    EXPECT_GT(ticks.back().value + 5, m.view.WorldX(599));
    for (size_t i = 0; i < ticks.size(); ++i) {
        const CRulerTick& t = ticks[i];
        EXPECT_EQ(t.value, first + 5.0 * static_cast<double>(i));
        EXPECT_EQ(t.major, i % 2 == 0);
        // One pixel of tolerance leaves room for rounding the position to a whole pixel.
        EXPECT_NEAR(t.position, m.view.DeviceX(t.value), 1.0);
        if (t.major)
            EXPECT_EQ(t.label.toStdString(), std::to_string(std::lround(t.value) + 1));
        else
            EXPECT_TRUE(t.label.isEmpty());
    }
    // World frame 0 is labelled 1 and frame 90 (step 10) is labelled 91.
    bool sawZero = false;
    for (const CRulerTick& t : ticks)
        if (t.value == 0) {
            sawZero = true;
            EXPECT_EQ(t.label, QStringLiteral("1"));
            // The area's left margin of 10 plus the 30 pixel inset puts the window's start at
            // pixel 40.
            EXPECT_NEAR(t.position, 40, 1);
        }
    EXPECT_TRUE(sawZero);
    // A tick at frame 99 reads 100.
    const Matrices n = MatricesFor(99, 0, 10, 10);
    const auto late = ComputeHorizontalTicks(n.toWorld, n.toDevice, kRect, kRect, 1);
    bool saw99 = false;
    for (const CRulerTick& t : late)
        if (t.value == 99) {
            saw99 = true;
            EXPECT_EQ(t.label, QStringLiteral("100"));
        }
    EXPECT_TRUE(saw99);
}

// The window runs from -50 to 50, so major and minor ticks are checked on both sides of zero.
TEST(RulerTicks, ValueTicksEveryStepWithMinorTicksBetween)
{
    const Matrices m = MatricesFor(0, -50, 100, 100);
    const auto ticks = ComputeVerticalTicks(m.toWorld, m.toDevice, kRect, kRect, 10, 0, false, {}, {});
    ASSERT_GT(ticks.size(), 20u);
    for (const CRulerTick& t : ticks) {
        // fmod keeps the sign of its first operand, so the absolute value is needed for -5 to
        // leave 5.
        const double r = std::fmod(std::fabs(t.value), 10.0);
        if (t.major) {
            EXPECT_EQ(r, 0.0) << t.value;
            EXPECT_EQ(t.label.toStdString(), std::to_string(std::lround(t.value)));
        } else {
            EXPECT_EQ(r, 5.0) << t.value;
            EXPECT_TRUE(t.label.isEmpty());
        }
        EXPECT_NEAR(t.position, m.view.DeviceY(t.value), 1.0) << t.value;
    }
    // The widget reaches 9 pixels below the window's lower edge. Row 399 is -50 - 9 / 3.5 =
    // -52.57, so the ticks start at -60.
    EXPECT_EQ(ticks.front().value, std::floor(m.view.WorldY(399) / 10) * 10);
}

// The label shows the curve's value plus the offset: with 3.5 the number 4 belongs at 0.5. Ticks
// thus stand on round displayed numbers and not on round curve values.
TEST(RulerTicks, OffsetShiftsTheNumbersNotTheCurve)
{
    const Matrices m = MatricesFor(0, -5, 100, 10);
    const auto ticks = ComputeVerticalTicks(m.toWorld, m.toDevice, kRect, kRect, 1, 3.5, false, {}, {});
    bool saw = false;
    for (const CRulerTick& t : ticks)
        if (t.major && t.label == QStringLiteral("4")) {
            saw = true;
            // Where the graph shows the value 0.5.
            EXPECT_NEAR(t.position, m.view.DeviceY(0.5), 1.0);
        }
    EXPECT_TRUE(saw);
}

TEST(RulerTicks, SignLabelsOnTheValueAxis)
{
    const Matrices m = MatricesFor(0, -50, 100, 100);
    const auto ticks =
        ComputeVerticalTicks(m.toWorld, m.toDevice, kRect, kRect, 10, 0, true, QStringLiteral(" S"), QStringLiteral(" N"));
    // Looking up a value without a major tick yields an empty string, so a missing tick fails the
    // comparisons below.
    std::map<double, QString> labels;
    for (const CRulerTick& t : ticks)
        if (t.major)
            labels[t.value] = t.label;
    EXPECT_EQ(labels[-20], QStringLiteral("20 S"));
    EXPECT_EQ(labels[20], QStringLiteral("20 N"));
    EXPECT_EQ(labels[0], QStringLiteral("0"));
}

// A step of zero or less has no multiples to place ticks on, so the result is an empty list in
// both directions.
TEST(RulerTicks, StepZeroGivesNoTicks)
{
    const Matrices m = MatricesFor(0, 0, 100, 10);
    EXPECT_TRUE(ComputeHorizontalTicks(m.toWorld, m.toDevice, kRect, kRect, 0).empty());
    EXPECT_TRUE(ComputeVerticalTicks(m.toWorld, m.toDevice, kRect, kRect, 0, 0, false, {}, {}).empty());
    EXPECT_TRUE(ComputeVerticalTicks(m.toWorld, m.toDevice, kRect, kRect, -1, 0, false, {}, {}).empty());
}

// Without steps and titles a ruler draws its two axis lines and nothing else:
// the value axis 4 pixels from the left (an empty title takes no room), the
// frame axis along the top.
TEST(RulerPaint, StepZeroDrawsOnlyTheAxisLines)
{
    CRuler ruler(CRuler::kBoth, nullptr);
    MakeStepless(ruler);
    const QRgb paper = qRgb(10, 200, 30);
    const QImage image = Painted(ruler, paper);
    EXPECT_EQ(ruler.GetTitleWidth(), 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            // The empty horizontal title fills a 4 x 3 background patch at the right end.
            if (x >= 295 && y <= 30)
                continue;
            const bool line = x == 4 || y == 0;
            // A pixel must differ from the paper exactly when it lies on an axis line, so missing
            // and surplus paint both fail. ASSERT stops at the first bad pixel rather than
            // reporting thousands.
            ASSERT_EQ(image.pixel(x, y) != paper, line) << x << "," << y;
        }
}

// kBoth writes a setting to both directions, while a single direction leaves the other untouched,
// as the horizontal offset of 0 shows.
TEST(RulerSetters, BothDirectionsAndAreas)
{
    CRuler both(CRuler::kBoth, nullptr);
    both.SetStep(CRuler::kBoth, 5);
    both.SetPegOffset(CRuler::kVertical, 2);
    both.SetText(CRuler::kHorizontal, UT_String("Frames"));
    EXPECT_EQ(both.GetStep(CRuler::kVertical), 5);
    EXPECT_EQ(both.GetStep(CRuler::kHorizontal), 5);
    EXPECT_EQ(both.GetPegOffset(CRuler::kVertical), 2);
    EXPECT_EQ(both.GetPegOffset(CRuler::kHorizontal), 0);
    EXPECT_EQ(both.GetText(CRuler::kHorizontal).ToQString(), QStringLiteral("Frames"));
    // In a 300 x 200 widget the single rulers keep 10 pixels free at each end of their length, 200
    // - 20 = 180 and 300 - 20 = 280. A ruler for both directions uses the whole widget.
    const std::tuple<CRuler::eAxisDirection, QRect> cases[] = {
        {CRuler::kVertical, QRect(0, 10, 50, 180)},
        {CRuler::kHorizontal, QRect(10, 0, 280, 35)},
        {CRuler::kBoth, QRect(0, 0, 300, 200)},
    };
    for (auto [d, area] : cases) {
        CRuler r(d, nullptr);
        r.resize(300, 200);
        r.InitArea();
        EXPECT_EQ(r.GetArea(), area) << d;
    }
    // The limits on the widget's thickness, 50 and 35, equal the thickness of the areas above.
    CRuler vertical(CRuler::kVertical, nullptr);
    EXPECT_EQ(vertical.maximumWidth(), 50);
    EXPECT_EQ(vertical.minimumHeight(), 50);
    CRuler horizontal(CRuler::kHorizontal, nullptr);
    EXPECT_EQ(horizontal.maximumHeight(), 35);
    EXPECT_EQ(horizontal.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

// Text is measured in the pinned font, so label extents and step choices
// agree on every machine; the ticks are 3 points smaller than the titles.
TEST(RulerFonts, PinnedToDejaVuSans)
{
    // QFontInfo reports the font actually in use and not the one requested, so a silent
    // substitution fails here.
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("DejaVu Sans"));
    CRuler ruler(CRuler::kBoth, nullptr);
    EXPECT_EQ(QFontInfo(ruler.GetTitleFont()).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(ruler.GetTickFont().pointSizeF(), ruler.GetTitleFont().pointSizeF() - 3.0);
}

// With titles and no steps: the titles and the axis lines, nothing else.
TEST(RulerPaint, StepZeroWithTitlesDrawsTitlesAndAxisLines)
{
    CRuler ruler(CRuler::kBoth, nullptr);
    MakeStepless(ruler);
    ruler.SetText(CRuler::kVertical, UT_String("Deg"));
    ruler.SetText(CRuler::kHorizontal, UT_String("Frames"));
    const QRgb paper = qRgb(10, 200, 30);
    const QImage image = Painted(ruler, paper);
    const QFontMetrics fm(ruler.GetTitleFont());
    const int tw = ruler.GetTitleWidth();
    // The vertical title is stacked one letter per line: it is as wide as its widest letter and
    // three lines high for three letters.
    EXPECT_EQ(tw, std::max({fm.horizontalAdvance('D'), fm.horizontalAdvance('e'), fm.horizontalAdvance('g')}));
    EXPECT_EQ(ruler.GetTitleHeight(), 3 * fm.height());
    const int hw = fm.horizontalAdvance(QStringLiteral("Frames")), hh = fm.height();
    // The horizontal title is right-aligned and grows leftwards with its text. It starts in row 1,
    // so the axis line in row 0 is still checked above it.
    const QRect hTitle(299 - hw - 4, 1, hw + 4, hh + 3);
    int inTitles = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const bool title = x < tw + 4 || hTitle.contains(x, y);
            // The value axis moves right by the title's width, from x = 4 without a title to tw +
            // 4.
            const bool line = x == tw + 4 || y == 0;
            if (title) {
                // Inside the title zones pixels are counted and not compared, since the shapes of
                // the letters are not predicted here.
                inTitles += image.pixel(x, y) != paper;
                continue;
            }
            ASSERT_EQ(image.pixel(x, y) != paper, line) << x << "," << y;
        }
    EXPECT_GT(inTitles, 100);
}
