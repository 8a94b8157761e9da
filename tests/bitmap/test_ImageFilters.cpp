// The noise blur, the line-art filters and the light-table blend: one table
// of cases per function, with ImageMagick's -fx as the luminance reference.
#include "bitmap/IMA_Filters.h"
#include "support/RunQueueClock.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

QImage Filled(int w, int h, QRgb colour, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

// Pixels are written into an ARGB32 image first and converted at the end, so callers give plain
// colours whatever the format, premultiplied ones included.
QImage Row(const std::vector<QRgb>& pixels, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(int(pixels.size()), 1, QImage::Format_ARGB32);
    for (int x = 0; x < int(pixels.size()); ++x)
        image.setPixel(x, 0, pixels[x]);
    return image.convertToFormat(format);
}

// Writes the raw bytes through scanLine, so no colour conversion can alter a value on its way in.
QImage Bytes(const std::vector<uchar>& values)
{
    QImage image(int(values.size()), 1, QImage::Format_Grayscale8);
    for (int x = 0; x < int(values.size()); ++x)
        image.scanLine(0)[x] = values[x];
    return image;
}

std::string Hex(QRgb p)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", p);
    return text;
}

// Every pixel of the images as words (32-bit) or bytes (8-bit).
void ExpectSamePixels(const QImage& actual, const QImage& expected)
{
    // Size and format come first because the loops read expected by the coordinates and depth of
    // actual. A failing ASSERT leaves only this helper, not the calling test.
    ASSERT_EQ(actual.size(), expected.size());
    ASSERT_EQ(actual.format(), expected.format());
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.depth() == 8)
                ASSERT_EQ(actual.constScanLine(y)[x], expected.constScanLine(y)[x]) << x << "," << y;
            else
                ASSERT_EQ(Hex(actual.pixel(x, y)), Hex(expected.pixel(x, y))) << x << "," << y;
}

// Reads the stored 32-bit word, where QImage::pixel would first turn a premultiplied one into a
// plain colour. Only for 32-bit formats.
QRgb Word(const QImage& image, int x, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]; }

} // namespace

// A pass weighs the pixel itself 20 and its four direct neighbours 1 each, then divides by 24 and
// truncates: 255 x 20 / 24 = 212 and 255 / 24 = 10. Diagonal neighbours do not count.
TEST(ImageFilters, FastBlur)
{
    // A white dot with alpha 0x80 in the middle of an opaque black 5x5 image.
    QImage dot = Filled(5, 5, qRgb(0, 0, 0));
    // The half-transparent dot shows that alpha is neither blurred nor used as a weight: its
    // neighbours still gain 10 from the full 255 and stay opaque, and the dot keeps 0x80.
    dot.setPixel(2, 2, qRgba(255, 255, 255, 0x80));
    QImage uniform = Filled(7, 5, qRgba(37, 180, 201, 200));
    const QImage single = Filled(1, 1, qRgba(9, 99, 199, 77));
    const QImage rgb = Filled(3, 3, qRgb(1, 2, 3), QImage::Format_RGB32);

    struct Case {
        const char* name;
        const QImage* source;
        double passes;
        std::function<void(const QImage&)> check;
    };
    auto blurred = [&](double passes) {
        QImage out;
        IMA_Filters::fastBlur(dot, out, passes);
        return out;
    };
    const Case cases[] = {
        {"no pass leaves the source", &rgb, 0,
         [&](const QImage& out) {
             EXPECT_EQ(out.format(), QImage::Format_RGB32);
             EXPECT_EQ(out, rgb);
         }},
        {"one pass: 20 in the middle, 1 beside, 0 across, the source's alpha", &dot, 1,
         [](const QImage& out) {
             EXPECT_EQ(out.format(), QImage::Format_ARGB32);
             EXPECT_EQ(Hex(out.pixel(2, 2)), Hex(qRgba(212, 212, 212, 0x80))); // 255 x 20 / 24
             EXPECT_EQ(Hex(out.pixel(1, 2)), Hex(qRgb(10, 10, 10)));           // 255 / 24
             EXPECT_EQ(Hex(out.pixel(2, 3)), Hex(qRgb(10, 10, 10)));
             EXPECT_EQ(Hex(out.pixel(1, 1)), Hex(qRgb(0, 0, 0)));
         }},
        {"2.5 passes run three", &dot, 2.5,
         [&](const QImage& out) {
             EXPECT_EQ(out, blurred(3));
             // Without this check the equality above could hold merely because a further pass
             // changes nothing.
             EXPECT_NE(out, blurred(2));
         }},
        {"a uniform image stays uniform at borders and corners", &uniform, 2,
         [&](const QImage& out) {
             // Border pixels have fewer neighbours, yet the weights must still add up to the
             // divisor, or edges would darken.
             for (int y = 0; y < out.height(); ++y)
                 for (int x = 0; x < out.width(); ++x)
                     ASSERT_EQ(Hex(out.pixel(x, y)), Hex(qRgba(37, 180, 201, 200))) << x << "," << y;
         }},
        {"one pixel keeps its colour", &single, 3,
         [](const QImage& out) { EXPECT_EQ(Hex(out.pixel(0, 0)), Hex(qRgba(9, 99, 199, 77))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage out;
        IMA_Filters::fastBlur(*c.source, out, c.passes);
        c.check(out);
    }
}

TEST(ImageFilters, ConvertToAlpha)
{
    struct Case {
        QImage::Format from;
        QRgb pixel;
    };
    // Values are chosen to survive Row's conversion unchanged: equal channels for the grey format,
    // alpha 255 for the premultiplied one.
    const Case cases[] = {{QImage::Format_RGB32, qRgb(10, 20, 30)},
                          {QImage::Format_ARGB32, qRgba(10, 20, 30, 40)},
                          {QImage::Format_RGB888, qRgb(10, 20, 30)},
                          {QImage::Format_Grayscale8, qRgb(90, 90, 90)},
                          // Premultiplied words are never read as plain ones.
                          {QImage::Format_ARGB32_Premultiplied, qRgba(200, 100, 0, 255)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.from));
        const QImage source = Row({c.pixel}, c.from);
        const QImage out = IMA_Filters::convertToAlpha(source);
        EXPECT_EQ(out.format(), QImage::Format_ARGB32);
        EXPECT_EQ(Hex(Word(out, 0, 0)), Hex(c.pixel));
    }
    // A copy: writing into it leaves the source alone.
    const QImage argb = Row({qRgba(1, 2, 3, 4)});
    QImage copy = IMA_Filters::convertToAlpha(argb);
    copy.setPixel(0, 0, 0);
    EXPECT_EQ(Hex(argb.pixel(0, 0)), Hex(qRgba(1, 2, 3, 4)));
}

// Only red is compared with the limits, 0.5 x 255 = 127 and 0.25 x 255 = 63: the third pixel is
// black although its green and blue are 250.
TEST(ImageFilters, FilterBW)
{
    // Levels 0.5 and 0.25: red above 127 is paper, below 63 black, else white.
    const QImage source = Row({qRgba(200, 0, 0, 0xFF), qRgba(100, 9, 9, 0x80), qRgba(20, 250, 250, 0x40)});
    const QImage background = Row({qRgb(1, 2, 3), qRgb(4, 5, 6)});
    const QImage grey = Bytes({200, 100, 20});
    const QImage greyBack = Bytes({7, 8});
    // Nine pixels need a second byte per row, so a copy that took width / 8 bytes would lose the
    // last column.
    QImage mono(9, 3, QImage::Format_Mono);
    mono.fill(0);
    mono.setPixel(4, 1, 1);

    struct Case {
        const char* name;
        const QImage* source;
        const QImage* background;
        QImage expected;
    };
    // Lines keep the alpha of their source pixel while paper is replaced whole. Of the bytes, 200
    // takes the background's 7, 100 lies between the limits and becomes 255, and 20 becomes 0.
    const Case cases[] = {
        {"a 1-bit image is copied", &mono, &background, mono},
        {"paper transparent white, lines black and white with their alpha", &source, nullptr,
         Row({0x00FFFFFFu, qRgba(255, 255, 255, 0x80), qRgba(0, 0, 0, 0x40)})},
        {"paper takes the background", &source, &background,
         Row({qRgb(1, 2, 3), qRgba(255, 255, 255, 0x80), qRgba(0, 0, 0, 0x40)})},
        {"bytes with a byte background", &grey, &greyBack, Bytes({7, 255, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage out;
        IMA_Filters::filterBW(0.5, 0.25, *c.source, out, c.background);
        ExpectSamePixels(out, c.expected);
    }
}

TEST(ImageFilters, FilterColor)
{
    const QImage ink = Row({qRgb(200, 100, 50), qRgb(255, 255, 255), qRgba(0, 0, 0, 0x30)});
    const QImage background = Row({qRgb(1, 2, 3)});
    const QImage odd = Filled(3, 2, qRgb(0, 0, 255), QImage::Format_RGB16);
    // The curve uses 1 / gamma as its exponent, 0.5 for gamma 2, and truncates: 64 becomes 127.
    auto gamma2 = [](int v) { return int(std::pow(v / 255.0, 0.5) * 255.0); };

    struct Case {
        const char* name;
        double threshold, gamma;
        const QImage* source;
        const QImage* background;
        QImage expected;
    };
    // The first pixel's luminance is 60 + 59 + 5.5, truncated to 124. Its alpha is 255 less its
    // least component, 255 - 50 = 205. The source's own alpha is not kept: black at 0x30 comes out
    // at 255. At threshold 1 no luminance is above the limit, so even white stays opaque.
    const Case cases[] = {
        {"threshold 1 and gamma 1 return the source, whatever its format", 1, 1, &odd, &background, odd},
        // Threshold 0.9 (229): luminance 124 and least 50 give alpha 205; the
        // components lose 50. White is paper: alpha 0, components 0.
        {"without background: the alpha and component rule", 0.9, 1, &ink, nullptr,
         Row({qRgba(150, 50, 0, 205), 0u, qRgba(0, 0, 0, 255)})},
        {"with a background: paper replaced, ink kept", 0.9, 1, &ink, &background,
         Row({qRgba(200, 100, 50, 205), qRgb(1, 2, 3), qRgba(0, 0, 0, 255)})},
        {"threshold 1 with a gamma: opaque, components through the curve", 1, 2, &ink, nullptr,
         Row({qRgb(gamma2(200), gamma2(100), gamma2(50)), qRgb(255, 255, 255), qRgb(0, 0, 0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage out;
        IMA_Filters::filterColor(c.threshold, c.gamma, *c.source, out, c.background);
        ExpectSamePixels(out, c.expected);
    }
    // Bytes above the threshold take the background, the others go through the curve.
    QImage out;
    const QImage greyBack = Bytes({9});
    IMA_Filters::filterColor(0.5, 2, Bytes({200, 64}), out, &greyBack);
    ExpectSamePixels(out, Bytes({9, uchar(gamma2(64))}));
}

// Alpha is 255 less the source grey, taken before any stretching: 100 gives 155 and 200 gives 55,
// whatever grey is written beside it.
TEST(ImageFilters, FilterGrey)
{
    // Greys 100 and 200 and a paper white.
    const QImage source = Row({qRgb(100, 100, 100), qRgb(200, 200, 200), qRgb(255, 255, 255)});
    const QImage background = Row({qRgb(1, 2, 3)});
    auto grey = [](int v, int a) { return qRgba(v, v, v, a); };

    struct Case {
        const char* name;
        double threshold, low, high;
        const QImage* background;
        QImage expected;
    };
    // Limits are scaled by 255. For 0.2 and 0.6 that is 51 and 153, so grey 100 becomes 255 x (100
    // - 51) / (153 - 51) = 122, and 200 becomes 255. With both at 0.4 the span to divide by is
    // zero, so 102 acts as a hard limit. Low 0 and high 1 leave 100 unchanged, which isolates the
    // paper rule.
    const Case cases[] = {
        {"low above high: a hard threshold at low", 0.9, 0.5, 0.2, nullptr,
         Row({grey(0, 155), grey(255, 55), grey(255, 0)})},
        {"between low and high the grey is stretched", 0.9, 0.2, 0.6, nullptr,
         Row({grey(255 * 49 / 102, 155), grey(255, 55), grey(255, 0)})},
        {"equal low and high", 0.9, 0.4, 0.4, nullptr, Row({grey(0, 155), grey(255, 55), grey(255, 0)})},
        {"paper takes the background", 0.5, 0, 1, &background, Row({grey(100, 155), qRgb(1, 2, 3), qRgb(1, 2, 3)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage out;
        IMA_Filters::filterGrey(c.threshold, c.low, c.high, source, out, c.background);
        ExpectSamePixels(out, c.expected);
    }
    QImage bytes;
    const QImage greyBack = Bytes({9});
    // The limits are 204 for paper and 153 for low, which exceeds high and so is a hard limit: 220
    // takes the 9, 100 becomes 0 and 160 becomes 255.
    IMA_Filters::filterGrey(0.8, 0.6, 0.1, Bytes({220, 100, 160}), bytes, &greyBack);
    ExpectSamePixels(bytes, Bytes({9, 0, 255}));
}

TEST(ImageFilters, BackgroundsAreTiledFromTheTopLeftCorner)
{
    // A 3x2 background under a 7x5 page that is paper everywhere.
    QImage background(3, 2, QImage::Format_ARGB32);
    // Each background pixel gets its own colour, so a shifted or swapped tile index shows up.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            background.setPixel(x, y, qRgb(10 * x, 100 + y, 7));
    // 7x5 is no multiple of 3x2 either way, so the last column and row cut a tile short.
    const QImage page = Filled(7, 5, qRgb(255, 255, 255));
    QImage expected(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            expected.setPixel(x, y, background.pixel(x % 3, y % 2));
    // White exceeds the 0.5 limit in all three filters, so each must return nothing but
    // background.
    const std::function<void(QImage&)> filters[] = {
        [&](QImage& out) { IMA_Filters::filterBW(0.5, 0.5, page, out, &background); },
        [&](QImage& out) { IMA_Filters::filterColor(0.5, 1, page, out, &background); },
        [&](QImage& out) { IMA_Filters::filterGrey(0.5, 0, 1, page, out, &background); },
        // A background of another depth is made 32-bit first.
        [&](QImage& out) {
            const QImage rgb24 = background.convertToFormat(QImage::Format_RGB888);
            IMA_Filters::filterGrey(0.5, 0, 1, page, out, &rgb24);
        },
    };
    for (size_t i = 0; i < std::size(filters); ++i) {
        SCOPED_TRACE(i);
        QImage out;
        filters[i](out);
        ExpectSamePixels(out, expected);
    }
}

// ImageMagick computes the grey the grey filter keeps, 0.3 r + 0.59 g + 0.11 b
// truncated, on a drawn colour fixture.
TEST(ImageFilters, GreyLevelsMatchImageMagickLuminance)
{
    // Needs ImageMagick's convert on the search path; without it the test fails rather than skips.
    const QString convert = QStandardPaths::findExecutable("convert");
    ASSERT_FALSE(convert.isEmpty());
    QTemporaryDir dir;
    const QString fixture = dir.filePath("fixture.png");
    const QString grey = dir.filePath("grey.png");
    QProcess p;
    // The gradient and two shapes spread the colours over many luminances, and PNG24 stores them
    // as 8-bit RGB with no alpha.
    p.start(convert, {"-size", "64x48", "gradient:#ff2000-#10c0ff", "-fill", "#40ff80", "-draw", "circle 20,20 30,30",
                      "-fill", "#a02090", "-draw", "rectangle 40,5 60,40", "-depth", "8", "PNG24:" + fixture});
    ASSERT_TRUE(vztest::WaitForFinished(p, 20000));
    // -fx works on channels from 0 to 1, so the sum is scaled to 255, floored and scaled back. The
    // 0.0001 keeps a sum that should be whole from falling to the level below through rounding.
    p.start(convert, {fixture, "-colorspace", "sRGB", "-fx", "floor(255*(0.3*r+0.59*g+0.11*b)+0.0001)/255", "-depth", "8",
                      "-type", "Grayscale", "PNG8:" + grey});
    ASSERT_TRUE(vztest::WaitForFinished(p, 60000));
    const QImage source(fixture);
    const QImage reference = QImage(grey).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(source.isNull());
    ASSERT_EQ(reference.size(), source.size());
    QImage out;
    // Threshold 1 leaves no paper and the range 0 to 1 stretches nothing, so the output grey is
    // the plain luminance.
    IMA_Filters::filterGrey(1.0, 0.0, 1.0, source, out, nullptr);
    int differ = 0, distinct = 0;
    std::vector<bool> seen(256);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb o = out.pixel(x, y);
            const int k = qRed(o);
            ASSERT_EQ(qGreen(o), k);
            ASSERT_EQ(qAlpha(o), 255 - k);
            const int diff = std::abs(k - reference.constScanLine(y)[x]);
            ASSERT_LE(diff, 1) << x << "," << y;
            // diff is 0 or 1 here, so the sum counts the pixels that differ; 1% of 64x48 allows
            // 30.
            differ += diff;
            if (!seen[k]) {
                seen[k] = true;
                ++distinct;
            }
        }
    // Only exact ties between the two floating-point sums may fall apart.
    EXPECT_LE(differ, source.width() * source.height() / 100);
    // A flat fixture would agree trivially; many distinct levels show that the comparison covered
    // a real range.
    EXPECT_GT(distinct, 40);
}

TEST(ImageFilters, Blend)
{
    const QImage half = Row({qRgba(200, 100, 0, 0x80), qRgba(10, 20, 30, 0xFF)});
    // Premultiplying by 0x80 halves the stored channels, so the colour comes back only to within
    // 1, hence the tolerance in its case.
    const QImage premultiplied = Row({qRgba(200, 100, 0, 0x80)}, QImage::Format_ARGB32_Premultiplied);
    const QImage rgb24 = Row({qRgb(1, 2, 3)}, QImage::Format_RGB888);
    const QImage bytes = Bytes({77});
    const QImage wide16 = Filled(2, 1, qRgb(0, 0, 255), QImage::Format_RGB16);
    // Base 6x4 opaque (100, 50, 20); a 2x2 opaque blue overlay lands at (2, 1).
    const QImage base = Filled(6, 4, qRgb(100, 50, 20));
    const QImage blue = Filled(2, 2, qRgb(0, 0, 255));
    // Black at alpha 128 over white is 127 in both images, so the half-and-half blend stays 127;
    // ignoring alpha would give 0.
    const QImage shade = Filled(6, 4, qRgba(0, 0, 0, 128));

    struct Case {
        const char* name;
        double amount;
        const QImage* base;
        const QImage* overlay;
        QColor colour;
        std::function<void(const QImage&)> check;
    };
    // At amount 0 the base's alpha survives, while the last case lays both images over white
    // first. A 16-bit image on either side yields a null result.
    const Case cases[] = {
        {"amount 0: the base in ARGB32, alpha kept", 0, &half, &blue, Qt::white,
         [&](const QImage& out) { ExpectSamePixels(out, half); }},
        {"amount 0 reads premultiplied words as colours", 0, &premultiplied, &blue, Qt::white,
         [](const QImage& out) {
             ASSERT_EQ(out.format(), QImage::Format_ARGB32);
             EXPECT_NEAR(qRed(out.pixel(0, 0)), 200, 1);
             EXPECT_NEAR(qGreen(out.pixel(0, 0)), 100, 1);
             EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0x80);
         }},
        {"24-bit base opaque", 0, &rgb24, &blue, Qt::white,
         [](const QImage& out) { EXPECT_EQ(Hex(out.pixel(0, 0)), Hex(qRgb(1, 2, 3))); }},
        {"8-bit base grey", 0, &bytes, &blue, Qt::white,
         [](const QImage& out) { EXPECT_EQ(Hex(out.pixel(0, 0)), Hex(qRgb(77, 77, 77))); }},
        {"16-bit base: null", 0, &wide16, &blue, Qt::white, [](const QImage& out) { EXPECT_TRUE(out.isNull()); }},
        {"16-bit overlay: null", 0.5, &base, &wide16, Qt::white,
         [](const QImage& out) { EXPECT_TRUE(out.isNull()); }},
        {"a smaller overlay: margins blended toward the colour", 0.25, &base, &blue, Qt::white,
         [](const QImage& out) {
             // Results are truncated. Red in the margin is 63.75 + 75 = 138, inside 0 + 75 = 75.
             // Blue is 78 in both, since white and the overlay both have 255 there.
             ASSERT_EQ(out.size(), QSize(6, 4));
             // 0.25 x 255 + 0.75 x base in the margins; 0.25 x blue + 0.75 x base inside.
             const QRgb margin = qRgb(138, 101, 78), inside = qRgb(75, 37, 78);
             for (int y = 0; y < 4; ++y)
                 for (int x = 0; x < 6; ++x) {
                     // The 2x2 overlay is centred: (6 - 2) / 2 = 2 columns and (4 - 2) / 2 = 1 row
                     // of margin on each side.
                     const bool in = x >= 2 && x < 4 && y >= 1 && y < 3;
                     ASSERT_EQ(Hex(out.pixel(x, y)), Hex(in ? inside : margin)) << x << "," << y;
                 }
         }},
        {"a coloured margin", 1, &base, &blue, QColor(10, 20, 30),
         [](const QImage& out) { EXPECT_EQ(Hex(out.pixel(0, 0)), Hex(qRgb(10, 20, 30))); }},
        {"both laid over white by their alpha", 0.5, &shade, &shade, Qt::white,
         [](const QImage& out) { EXPECT_EQ(Hex(out.pixel(3, 2)), Hex(qRgb(127, 127, 127))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(IMA_Filters::blend(c.amount, *c.base, *c.overlay, c.colour));
    }
}
