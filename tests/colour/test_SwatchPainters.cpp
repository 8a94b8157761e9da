// The swatch painters against goldens computed here from BlendColor and the
// colour model's own gradient evaluation, pixel for pixel.
#include "ColourTestSupport.h"

#include "colour/painters/CUI_DrawHelperQt.h"
#include "document/colour/CM_Texture.h"
#include "document/colour/CM_Tint.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cmath>

using namespace colourtest;

namespace {

// A painted pixel of this colour would pass for an untouched one, so it must differ from every
// colour the swatches are expected to show.
const QRgb kUntouched = qRgb(255, 0, 255);

// Column and row count from the swatch's corner, not the canvas, and the squares are 4 pixels
// wide. At column 4, row 9 the sum is 1 + 2 = 3, which is odd and picks the grey.
QRgb Checker(int c, int r, const CM_Rgba& colour)
{
    unsigned long out = 0;
    BlendColor(((c / 4 + r / 4) % 2 == 0) ? 0xFFFFFFul : 0xD2D2D2ul, colour, out);
    // The blended value is packed with red in the lowest byte, the reverse of QRgb, so the
    // channels are taken out one by one.
    return qRgb(int(out & 0xFF), int((out >> 8) & 0xFF), int((out >> 16) & 0xFF));
}

// The painter's work on a canvas larger than the swatch, at an offset, so
// that drawing outside the rectangle shows.
QImage Paint(const QRect& rect, const std::function<void(QPainter&)>& draw, const QPainterPath* clip = nullptr)
{
    // right() is the last column inside the rectangle, so adding 4 leaves three spare columns
    // beyond it, and likewise three rows below. With a left edge at 3 and a width of 12, right()
    // is 14 and columns 15 to 17 must stay untouched.
    QImage canvas(rect.right() + 4, rect.bottom() + 4, QImage::Format_RGB32);
    canvas.fill(kUntouched);
    QPainter painter(&canvas);
    if (clip)
        painter.setClipPath(*clip);
    draw(painter);
    return canvas;
}

// Every pixel of the rectangle is expected(c, r); every pixel outside it is
// untouched.
void ExpectSwatch(const QImage& canvas, const QRect& rect, const std::function<QRgb(int, int)>& expected)
{
    int wrong = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb want = rect.contains(x, y) ? expected(x - rect.left(), y - rect.top()) : kUntouched;
            // The counter goes up only on a mismatch, and only the first three are described, so a
            // swatch that is wrong throughout doesn't flood the log.
            if (canvas.pixel(x, y) != want && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << canvas.pixel(x, y)
                              << " not " << want;
        }
    EXPECT_EQ(wrong, 0);
}

struct SolidCase {
    // This text also becomes the name of the test instance, so it may hold only letters, digits
    // and underscores and must be unique.
    const char* what;
    int w, h;
    CM_Rgba colour;
};

class SolidSwatch : public ::testing::TestWithParam<SolidCase> {};

TEST_P(SolidSwatch, UpperHalfOpaqueCheckerboardBelow)
{
    const SolidCase& k = GetParam();
    const QRect rect(3, 2, k.w, k.h);
    const QImage out = Paint(rect, [&](QPainter& p) { CUI_DrawHelperQt::DrawSolidColorRect(rect, p, k.colour); });
    ExpectSwatch(out, rect, [&](int c, int r) {
        // The opaque part includes row h / 2 and ignores alpha. A height of 16 gives nine opaque
        // rows, 0 to 8. Heights of 1 and 2 leave no row for the checkerboard, which is why the
        // one-row case shows plain blue at alpha 0.
        return r <= k.h / 2 ? qRgb(k.colour.r, k.colour.g, k.colour.b) : Checker(c, r, k.colour);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SolidSwatch,
    ::testing::Values(SolidCase{"transparent", 12, 12, CM_Rgba(10, 20, 30, 0)},
                      SolidCase{"half", 15, 16, CM_Rgba(200, 40, 90, 128)},
                      SolidCase{"one_row_is_opaque", 9, 1, CM_Rgba(0, 0, 255, 0)},
                      SolidCase{"one_pixel", 1, 1, CM_Rgba(1, 2, 3, 4)},
                      SolidCase{"two_rows", 5, 2, CM_Rgba(90, 90, 0, 60)}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(SolidSwatchChecker, TransparentLowerHalfIsWhiteAndLightGreySquares)
{
    // The expected colours here are written out by hand, so this test would notice a mistake that
    // the painter and the Checker helper had in common.
    const QImage out = Paint(QRect(0, 0, 8, 16), [](QPainter& p) {
        CUI_DrawHelperQt::DrawSolidColorRect(QRect(0, 0, 8, 16), p, CM_Rgba(255, 0, 0, 0));
    });
    EXPECT_EQ(out.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(0, 8), qRgb(255, 0, 0)); // row h/2 still opaque
    EXPECT_EQ(out.pixel(0, 9), qRgb(255, 255, 255)); // (0/4 + 9/4) even
    EXPECT_EQ(out.pixel(4, 9), qRgb(210, 210, 210));
    EXPECT_EQ(out.pixel(0, 12), qRgb(210, 210, 210));
    EXPECT_EQ(out.pixel(4, 12), qRgb(255, 255, 255));
}

struct GradientCase {
    const char* what;
    CM_Color::enColorType type;
    int w, h;
    bool asBar;
};

class GradientSwatch : public ::testing::TestWithParam<GradientCase> {};

TEST_P(GradientSwatch, EachPixelIsTheGradientAtItsPlaceOverTheCheckerboard)
{
    const GradientCase& k = GetParam();
    auto g = Gradient(k.type, {{0.0, CM_Rgba(255, 0, 0, 255)}, {0.4, CM_Rgba(0, 255, 0, 90)},
                               {1.0, CM_Rgba(0, 0, 255, 200)}});
    // This refers to the colour held by g, which has to live until the comparison is done.
    const CM_Color& colour = g->GetColor();
    const QRect rect(2, 1, k.w, k.h);
    const QImage out = Paint(rect, [&](QPainter& p) {
        CUI_DrawHelperQt::DrawColorRect(rect, p, CM_StylizedColor(&g->GetColor(), g->GetStyle()), k.asBar);
    });
    // A radial gradient drawn as a bar runs from left to right like a linear one.
    const bool radial = k.type == CM_Color::RadialGradient && !k.asBar;
    ExpectSwatch(out, rect, [&](int c, int r) {
        double t = 0.0;
        if (radial) {
            // The centre uses whole-number halves and the radius reaches the top left corner. At
            // 17 by 12 the centre is (8, 6) and the radius 10, so the top left pixel is at 1.0,
            // but the bottom right one, (16, 11), only at about 0.94.
            const int cx = k.w / 2, cy = k.h / 2;
            const double radius = std::sqrt(double(cx * cx + cy * cy));
            // At one by one pixel the centre is (0, 0) and the radius 0. The guard takes the
            // gradient's start instead of dividing 0 by 0.
            t = radius > 0 ? std::sqrt(double((c - cx) * (c - cx) + (r - cy) * (r - cy))) / radius : 0.0;
        } else if (k.w > 1) {
            // Dividing by the width less one puts the last column exactly on the gradient's end:
            // in 21 columns, column 10 is at 0.5 and column 20 at 1.0. One column alone stays at
            // 0.
            t = double(c) / double(k.w - 1);
        }
        EXPECT_FALSE(std::isnan(t));
        // Unlike the solid swatch there is no opaque upper half. The checkerboard lies under every
        // row.
        return Checker(c, r, colour.GetColor(g->GetStyle(), t));
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GradientSwatch,
    ::testing::Values(GradientCase{"linear", CM_Color::LinearGradient, 21, 9, false},
                      GradientCase{"radial", CM_Color::RadialGradient, 17, 12, false},
                      GradientCase{"radial_as_bar", CM_Color::RadialGradient, 30, 6, true},
                      GradientCase{"linear_one_by_one", CM_Color::LinearGradient, 1, 1, false},
                      GradientCase{"radial_one_by_one", CM_Color::RadialGradient, 1, 1, false},
                      GradientCase{"bar_one_wide", CM_Color::LinearGradient, 1, 5, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(GradientSwatchFaults, OnePixelSwatchesTakeTheGradientsStartNotNaN)
{
    // The start colour is opaque, so the checkerboard adds nothing and the pixel must equal it
    // exactly.
    auto g = Gradient(CM_Color::RadialGradient, {{0.0, CM_Rgba(12, 34, 56, 255)}, {1.0, CM_Rgba(0, 0, 0, 255)}});
    for (bool bar : {false, true}) {
        const QImage out = Paint(QRect(0, 0, 1, 1), [&](QPainter& p) {
            CUI_DrawHelperQt::DrawColorRect(QRect(0, 0, 1, 1), p, CM_StylizedColor(&g->GetColor(), g->GetStyle()), bar);
        });
        EXPECT_EQ(out.pixel(0, 0), qRgb(12, 34, 56)) << bar;
    }
}

TEST(SwatchPainters, APlainColourObjectPaintsAsTheSolidSwatch)
{
    auto p = Plain(CM_Rgba(0, 128, 255, 77));
    const QRect rect(1, 1, 15, 16);
    const QImage viaColour = Paint(rect, [&](QPainter& painter) {
        CUI_DrawHelperQt::DrawColorRect(rect, painter, CM_StylizedColor(&p->GetColor(), p->GetStyle()), false);
    });
    const QImage viaSolid = Paint(rect, [&](QPainter& painter) {
        CUI_DrawHelperQt::DrawSolidColorRect(rect, painter, CM_Rgba(0, 128, 255, 77));
    });
    // The whole canvases are compared, margins included, so neither path may draw outside the
    // rectangle.
    EXPECT_EQ(viaColour, viaSolid);
}

TEST(SwatchPainters, ATextureShowsItsSmallDisplayBitmapScaled)
{
    QImage picture(40, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, qRgb(x * 6, y * 6, 100));
    // Factors of 6 keep the largest channel at 39 * 6 = 234, so the picture has no wraparound.
    const CM_StyleId style;
    CM_Texture texture(style, UT_String("Bricks"), picture, true);
    const PL_Bitmap small = texture.GetDisplayBmp16x16(style);
    ASSERT_NE(small.GetQPixmap(), nullptr);
    const QRect rect(2, 2, 32, 24);
    const QImage out = Paint(rect, [&](QPainter& p) {
        CUI_DrawHelperQt::DrawColorRect(rect, p, CM_StylizedColor(&texture, style), false);
    });
    // The reference stretches the same small bitmap into the same rectangle, so both sides go
    // through Qt's scaling and can be compared exactly.
    const QImage reference = Paint(rect, [&](QPainter& p) { p.drawPixmap(rect, *small.GetQPixmap()); });
    EXPECT_EQ(out, reference);
    // Two canvases on which nothing was drawn would also be equal. This pixel shows that something
    // was painted.
    EXPECT_NE(out.pixel(3, 3), kUntouched);
}

TEST(SwatchPainters, AClippedPainterFillsOnlyTheMaskAsAPotDoes)
{
    const QRect rect(0, 0, 40, 40);
    QPainterPath mask;
    mask.addRect(QRectF(10, 5, 20, 30));
    const CM_Rgba colour(250, 10, 10, 100);
    const QImage out = Paint(rect, [&](QPainter& p) { CUI_DrawHelperQt::DrawSolidColorRect(rect, p, colour); }, &mask);
    ExpectSwatch(out, QRect(10, 5, 20, 30), [&](int c, int r) {
        // The clip hides pixels but doesn't move the pattern. Adding the mask's offset back gives
        // places in the full 40 by 40 swatch, where row 20 is still the last opaque one. The
        // mask's own row 15 is that row.
        const int row = r + 5, col = c + 10;
        return row <= 20 ? qRgb(250, 10, 10) : Checker(col, row, colour);
    });
}

TEST(SwatchPainters, EmptyRectanglesDrawNothing)
{
    auto g = Gradient(CM_Color::LinearGradient, {{0.0, CM_Rgba(1, 1, 1, 255)}, {1.0, CM_Rgba(2, 2, 2, 255)}});
    const QImage out = Paint(QRect(0, 0, 4, 4), [&](QPainter& p) {
        // The three calls cover a width of 0, a height of 0 and a rectangle with an area but no
        // colour to paint.
        CUI_DrawHelperQt::DrawSolidColorRect(QRect(0, 0, 0, 5), p, CM_Rgba(1, 2, 3, 4));
        CUI_DrawHelperQt::DrawColorRect(QRect(0, 0, 5, 0), p, CM_StylizedColor(&g->GetColor(), g->GetStyle()), true);
        CUI_DrawHelperQt::DrawColorRect(QRect(0, 0, 5, 5), p, CM_StylizedColor(), true);
    });
    // An empty rectangle contains no point, so every pixel of the canvas is compared with the
    // untouched colour.
    ExpectSwatch(out, QRect(), [](int, int) { return kUntouched; });
}

} // namespace
