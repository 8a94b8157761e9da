// The spectrum sampler on small ImageMagick fixtures: the scan order and
// ties of its two colour searches, selection by point and kind, the mouse
// sequence of a drag, and the indicator painted against QPainter references.
#include "FavouriteTestSupport.h"

#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/UT_Config.h"
#include "support/WaitFor.h"

#include <QPainter>
#include <QTest>

using namespace favouritetest;

namespace {

// Zero in all four channels, so it equals the 0 that GetColor() returns outside the image. Without
// alpha it is the same black as K, which produces a tie in the closest colour search.
const QRgb T = qRgba(0, 0, 0, 0);
const QRgb R = qRgba(255, 0, 0, 255);
const QRgb G = qRgba(0, 255, 0, 255);
const QRgb B = qRgba(0, 0, 255, 255);
const QRgb W = qRgba(255, 255, 255, 255);
const QRgb K = qRgba(0, 0, 0, 255);
const QRgb Rh = qRgba(255, 0, 0, 128); // red, half transparent
const QRgb G2 = qRgba(0, 250, 0, 255);

// 4 × 3: red three times, green twice, transparent twice.
QImage Fixture()
{
    // Each inner list is one row, from the top down, so entry x of row y is the pixel (x, y): (2,
    // 1) is Rh and (3, 2) is G2.
    static const QImage image = MagickImage({{T, R, G, R}, {B, G, Rh, W}, {R, T, K, G2}});
    return image;
}

class ColorSampling : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Fixture().isNull());
        sampler.SetColorSamplingImage(Fixture());
    }
    CUI_ColorSampling sampler{nullptr, "sampler"};
};

TEST_F(ColorSampling, TakesTheImagesSizeFixedAndTheCrossCursor)
{
    EXPECT_EQ(sampler.size(), QSize(4, 3));
    EXPECT_EQ(sampler.minimumSize(), QSize(4, 3));
    EXPECT_EQ(sampler.maximumSize(), QSize(4, 3));
    EXPECT_EQ(sampler.cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(sampler.GetSelectedColorPos(), QPoint(-1, -1));
    EXPECT_EQ(sampler.GetColor(QPoint(2, 1)), Rh);
    EXPECT_EQ(sampler.GetColor(QPoint(4, 0)), 0u) << "outside";
    EXPECT_EQ(sampler.GetColor(QPoint(-1, 0)), 0u);
}

TEST_F(ColorSampling, FirstPointScansRowsFromTheTopAndComparesAlpha)
{
    const struct {
        QRgb colour;
        QPoint expected;
    } cases[] = {
        {R, {1, 0}},                     // before (3, 0) and (0, 2)
        {G, {2, 0}},                     // before (1, 1)
        {Rh, {2, 1}},                    // the half-transparent red only
        {qRgba(255, 0, 0, 200), {-1, -1}}, // red of another alpha is not there
        {T, {0, 0}},
        {K, {2, 2}},
        {qRgba(255, 255, 0, 255), {-1, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sampler.GetFirstPoint(c.colour), c.expected) << std::hex << c.colour;
}

TEST_F(ColorSampling, ClosestColourIgnoresAlphaAndKeepsTheEarliestOfATie)
{
    // The figures are squared channel differences: for green 252, G2 at 250 gives 2 × 2 = 4 and G
    // at 255 gives 3 × 3 = 9; for 253 the two swap. Of equal distances the first in scan order
    // stays, so K finds the transparent pixel (0, 0) and not its exact match at (2, 2).
    const struct {
        QRgb colour;
        QPoint expected;
        QRgb found;
    } cases[] = {
        {qRgba(255, 0, 0, 0), {1, 0}, R},     // alpha ignored: red found; (3, 0) ties and loses
        {Rh, {1, 0}, R},                       // the opaque red comes first, alpha ignored
        {K, {0, 0}, T},                        // the transparent pixel is black as far as distance goes
        {qRgba(0, 252, 0, 255), {3, 2}, G2},   // 4 beats 9
        {qRgba(0, 253, 0, 255), {2, 0}, G},    // 4 beats 9 the other way
        {qRgba(250, 250, 250, 255), {3, 1}, W},
    };
    for (const auto& c : cases) {
        unsigned int rgb = c.colour;
        // Starts outside the image, so a search that did not write its out argument would be
        // noticed. rgb carries the wanted colour in and the found one out.
        QPoint at(7, 7);
        const QPoint returned = sampler.GetClosestColor(rgb, at);
        EXPECT_EQ(at, c.expected) << std::hex << c.colour;
        EXPECT_EQ(returned, c.expected);
        EXPECT_EQ(rgb, c.found) << std::hex << c.colour;
    }
}

TEST_F(ColorSampling, SelectingAPointByKind)
{
    using K_ = CUI_ColorSampling;
    SamplerLog log(sampler);
    // Gives the first rows something to keep: an ignored point must leave (1, 0) and red in place.
    sampler.SetSelectedColorPos(QPoint(1, 0), K_::Final);
    ASSERT_EQ(log.entries.size(), 1u);
    // The rows run in order on one sampler, so each starts from the state the row before it left;
    // moving or inserting one changes what its successors expect. A negative coordinate clears the
    // position even for Advanced, as (-3, 2) shows, whereas (9, 1) is clamped to (3, 1).
    const struct {
        QPoint point;
        CUI_ColorSampling::colorTypeSelected kind;
        QPoint position;   // afterwards
        QRgb colour;       // afterwards
        char signal;       // 0: none
    } cases[] = {
        {{0, 0}, K_::Final, {1, 0}, R, 0},           // transparent: ignored
        {{0, 0}, K_::Intermediate, {1, 0}, R, 0},
        {{9, 1}, K_::Final, {1, 0}, R, 0},           // outside: ignored
        {{2, 1}, K_::Intermediate, {2, 1}, Rh, 'I'}, // half transparent is not transparent
        {{3, 2}, K_::Final, {3, 2}, G2, 'F'},
        {{0, 0}, K_::Advanced, {0, 0}, T, 'A'},      // advanced takes transparent points
        {{9, 1}, K_::Advanced, {3, 1}, W, 'A'},      // and clamps outside ones
        {{2, 7}, K_::Advanced, {2, 2}, K, 'A'},
        {{-1, -1}, K_::Final, {-1, -1}, K, 0},       // cleared, colour kept, no signal
        {{1, 1}, K_::Intermediate, {1, 1}, G, 'I'},
        {{-3, 2}, K_::Advanced, {-1, -1}, G, 0},
        {{2, -1}, K_::Final, {-1, -1}, G, 0},
    };
    for (const auto& c : cases) {
        log.entries.clear();
        sampler.SetSelectedColorPos(c.point, c.kind);
        EXPECT_EQ(sampler.GetSelectedColorPos(), c.position) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(sampler.GetSelectedColor(), c.colour) << c.point.x() << "," << c.point.y();
        if (c.signal == 0) {
            EXPECT_TRUE(log.entries.empty()) << c.point.x() << "," << c.point.y();
        } else {
            ASSERT_EQ(log.entries.size(), 1u) << c.point.x() << "," << c.point.y();
            EXPECT_EQ(log.entries[0].kind, c.signal);
        }
    }
}

TEST_F(ColorSampling, ADragReportsItsPathThenPutsThePressSelectionBackBeforeTheFinalOne)
{
    using E = SamplerLog::Entry;
    // Press and moves report Intermediate where the point has a colour. The release first
    // reselects the position held before the press, also as Intermediate, then sends Final if it
    // landed on a colour. In the first row that gives (2, 0), (0, 1), back to (1, 0), then Final
    // at (3, 1). Restoring (-1, -1) sends no signal.
    const struct {
        const char* what;
        QPoint before; // selection before the press ((-1, -1): none)
        std::vector<QPoint> path;  // press, moves..., release
        std::vector<E> expected;
        QPoint after;
    } cases[] = {
        {"drag and release on colour", {1, 0}, {{2, 0}, {0, 1}, {3, 1}},
         {{'I', {2, 0}, G}, {'I', {0, 1}, B}, {'I', {1, 0}, R}, {'F', {3, 1}, W}}, {3, 1}},
        {"release over transparent", {1, 0}, {{2, 0}, {1, 2}},
         {{'I', {2, 0}, G}, {'I', {1, 0}, R}}, {1, 0}},
        {"release outside", {1, 0}, {{2, 0}, {30, 30}},
         {{'I', {2, 0}, G}, {'I', {1, 0}, R}}, {1, 0}},
        // (QTest takes the point (0, 0) for the widget's centre: (1, 2) is the
        // transparent pixel used here.)
        {"dragging over transparent changes nothing, back on colour resumes", {1, 0},
         {{3, 0}, {1, 2}, {2, 2}, {2, 2}},
         {{'I', {3, 0}, R}, {'I', {2, 2}, K}, {'I', {1, 0}, R}, {'F', {2, 2}, K}}, {2, 2}},
        {"a press on transparent selects nothing", {3, 1}, {{1, 2}, {1, 2}},
         {{'I', {3, 1}, W}}, {3, 1}},
        {"nothing selected before: no intermediate for the press position", {-1, -1}, {{2, 0}, {2, 1}},
         {{'I', {2, 0}, G}, {'F', {2, 1}, Rh}}, {2, 1}},
    };
    for (const auto& c : cases) {
        // Done before the log exists, so this selection is not among the entries compared. It also
        // replaces what the previous case left selected.
        sampler.SetSelectedColorPos(c.before, CUI_ColorSampling::Final);
        SamplerLog log(sampler);
        QTest::mousePress(&sampler, Qt::LeftButton, {}, c.path.front());
        EXPECT_TRUE(sampler.IsDragging());
        for (size_t i = 1; i + 1 < c.path.size(); ++i)
            QTest::mouseMove(&sampler, c.path[i]);
        QTest::mouseRelease(&sampler, Qt::LeftButton, {}, c.path.back());
        EXPECT_FALSE(sampler.IsDragging());
        EXPECT_EQ(log.entries, c.expected) << c.what;
        EXPECT_EQ(sampler.GetSelectedColorPos(), c.after) << c.what;
    }
}

TEST_F(ColorSampling, MovesWithoutAPressAndOtherButtonsSelectNothing)
{
    SamplerLog log(sampler);
    QTest::mouseMove(&sampler, QPoint(2, 0));
    // The right button is pressed and released on a coloured pixel, green at (2, 0), so the
    // silence cannot come from transparency.
    QTest::mousePress(&sampler, Qt::RightButton, {}, QPoint(2, 0));
    QTest::mouseRelease(&sampler, Qt::RightButton, {}, QPoint(2, 0));
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(sampler.GetSelectedColorPos(), QPoint(-1, -1));
}

// ---------------------------------------------------------------- painting

QImage Opaque(int w, int h, QRgb colour)
{
    // A QImage made from a size has undefined content until it is filled. The stripes, where x + y
    // is a multiple of 5, reveal a shifted painting that a single colour would hide.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x + y) % 5 == 0)
                image.setPixel(x, y, qRgba(30, 90, 200, 255));
    return image;
}

// The grab may arrive in another pixel format; converting it to that of the references makes the
// two comparable.
QImage Grab(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

TEST(ColorSamplingPaint, AnIndicatorOfOddSizeIsCentredWithTruncatedHalves)
{
    const QImage spectrum = Opaque(21, 17, qRgba(200, 200, 200, 255));
    QImage indicator(5, 3, QImage::Format_ARGB32);
    indicator.fill(qRgba(255, 0, 0, 255));
    indicator.setPixel(0, 0, qRgba(0, 0, 0, 0)); // its own transparency shows the spectrum
    CUI_ColorSampling sampler(nullptr, "paint");
    sampler.SetColorSamplingImage(spectrum);
    sampler.SetColorIndicatorImage(indicator);

    EXPECT_EQ(CountDifferences(Grab(sampler), spectrum, "nothing selected"), 0);
    // The two corners push part of the indicator outside the widget: at (0, 0) it starts at (-2,
    // -1), and at (20, 16) its upper left 3 × 2 pixels remain.
    const QPoint at[] = {{10, 8}, {0, 0}, {20, 16}};
    for (const QPoint& p : at) {
        sampler.SetSelectedColorPos(p, CUI_ColorSampling::Final);
        QImage reference = spectrum;
        QPainter painter(&reference);
        // The integer halves of 5 × 3 are 2 and 1, so for (10, 8) the indicator covers x 8 to 12
        // and y 7 to 9.
        painter.drawImage(p - QPoint(2, 1), indicator);
        painter.end();
        EXPECT_EQ(CountDifferences(Grab(sampler), reference, "indicator"), 0) << p.x() << "," << p.y();
    }
}

TEST(ColorSamplingPaint, WithoutAnIndicatorImageAnOpenCrossIsDrawn)
{
    const QImage spectrum = Opaque(30, 30, qRgba(220, 220, 100, 255));
    CUI_ColorSampling sampler(nullptr, "cross");
    sampler.SetColorSamplingImage(spectrum);
    ASSERT_TRUE(QCursor(Qt::CrossCursor).pixmap().isNull()) << "a system cursor has no image here";
    sampler.SetSelectedColorPos(QPoint(12, 14), CUI_ColorSampling::Final);
    QImage reference = spectrum;
    {
        QPainter painter(&reference);
        painter.setPen(sampler.palette().color(sampler.foregroundRole()));
        // Each arm is 8 pixels long and stops one short of the selected point: above (12, 14) it
        // covers y 6 to 13, below it y 15 to 22.
        painter.drawLine(12, 6, 12, 13);
        painter.drawLine(12, 22, 12, 15);
        painter.drawLine(4, 14, 11, 14);
        painter.drawLine(20, 14, 13, 14);
    }
    const QImage shot = Grab(sampler);
    EXPECT_EQ(CountDifferences(shot, reference, "cross"), 0);
    EXPECT_EQ(shot.pixel(12, 14), spectrum.pixel(12, 14)) << "the centre stays open";
    // Guards against a pen colour equal to the spectrum here, with which the comparison would pass
    // without a visible cross.
    EXPECT_NE(shot.pixel(12, 13), spectrum.pixel(12, 13));
}

// ---------------------------------------------------------------- floating preview

class WindowColorSamplingPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The option table is static and outlives the test, so the old value is kept and put back
        // in TearDown().
        m_before = UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::ColorSamplingOption);
        UT_Config<GUT_ConfigGUI>::_boolConfigs[GUT_ConfigGUI::ColorSamplingOption] = true;
    }
    void TearDown() override
    {
        UT_Config<GUT_ConfigGUI>::_boolConfigs[GUT_ConfigGUI::ColorSamplingOption] = m_before;
    }

private:
    bool m_before = false;
};

TEST_F(WindowColorSamplingPreview, OffByDefaultInThisProduct)
{
    // SetUp() has turned the option on, so it is turned off again before the sampler is
    // constructed.
    UT_Config<GUT_ConfigGUI>::_boolConfigs[GUT_ConfigGUI::ColorSamplingOption] = false;
    CUI_ColorSampling sampler(nullptr, "plain");
    EXPECT_EQ(sampler.Preview(), nullptr);
}

TEST_F(WindowColorSamplingPreview, FollowsTheDragAndHidesWhenTheHideAnimationEnds)
{
    QWidget window;
    window.resize(200, 120);
    window.move(40, 60);
    auto* sampler = new CUI_ColorSampling(&window, "sampler");
    sampler->SetColorSamplingImage(Opaque(120, 80, qRgba(10, 160, 40, 255)));
    sampler->move(20, 10);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CUI_ColorPreview* preview = sampler->Preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->objectName(), "preview");
    EXPECT_EQ(preview->parentWidget(), &window);
    EXPECT_FALSE(preview->isVisible());

    // Released once the show animation ended, and again while it runs.
    for (bool waitForShow : {true, false}) {
        QTest::mousePress(sampler, Qt::LeftButton, {}, QPoint(30, 20));
        // The preview is placed in screen coordinates although window is its parent, 5 pixels
        // right of and below the mouse. With the contents of window starting at (40, 60), the
        // press at (30, 20) gives (40 + 20 + 30 + 5, 60 + 10 + 20 + 5) = (95, 95).
        EXPECT_EQ(preview->pos(), sampler->mapToGlobal(QPoint(30, 20)) + QPoint(5, 5));
        EXPECT_EQ(preview->Color(), QColor::fromRgba(sampler->GetSelectedColor()));
        VZ_WAIT_TRUE(preview->isVisible());
        // 30 + 20 is a multiple of 5 and 70 + 41 is not, so the press lies on a stripe and this
        // point on the fill: the preview has to change colour on the way.
        QTest::mouseMove(sampler, QPoint(70, 41));
        EXPECT_EQ(preview->pos(), sampler->mapToGlobal(QPoint(70, 41)) + QPoint(5, 5));
        EXPECT_EQ(preview->Color(), QColor::fromRgba(sampler->GetColor(QPoint(70, 41))));
        if (waitForShow) // the show animation ends at full scale
            VZ_WAIT_TRUE(CUI_ColorPreview::PaintTransform().m11() == 1.0);
        QTest::mouseRelease(sampler, Qt::LeftButton, {}, QPoint(70, 41));
        EXPECT_TRUE(preview->isVisible()) << "the hide animation runs first";
        VZ_WAIT_TRUE(!preview->isVisible());
        // The opacity has to be back at full once the preview is hidden, since the next round
        // shows the same preview again.
        EXPECT_EQ(CUI_ColorPreview::PaintOpacity(), 1.0);
    }
}

} // namespace
