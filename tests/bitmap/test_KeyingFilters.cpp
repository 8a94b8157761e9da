/*
 * Runs small drawn images through the keying filter and checks the resulting alpha, colour and
 * reported progress. Fixtures come from ImageMagick's convert program or are painted pixel by
 * pixel, and most tests go through the Key() helper, which hides the background and returns the
 * filter's output. The filter's stages run in a fixed order: optional luma correction with its
 * blur, the keying itself, then the effect passes. RecordingProgress logs what the stages report
 * and can cancel a run at a chosen step, so exact step counts prove which passes ran. The expected
 * numbers depend on fixture width, because stages step once per column.
 */
#include "bitmap/IMA_Filters.h"
#include "core/base/UT_Progress.h"
#include "support/RunQueueClock.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <array>
#include <cmath>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// A progress that records what it is told and cancels after a number of steps.
class RecordingProgress : public UT_Progress {
public:
    // A negative threshold, the default, never cancels; 0 reports cancelled from the first query,
    // before any step is taken.
    explicit RecordingProgress(long cancelAfter = -1) : m_cancelAfter(cancelAfter) {}
    void SetRange(unsigned lower, unsigned upper, unsigned step) override
    {
        // One entry per announced stage, kept in call order, so ranges[i][1] is the upper bound of
        // stage i. Nothing is reset here: a new range leaves the step count running.
        ranges.push_back({lower, upper, step});
    }
    unsigned GetLower() const override { return 0; }
    unsigned GetUpper() const override { return ranges.empty() ? 0 : ranges.back()[1]; }
    unsigned GetStep() const override { return 1; }
    // Steps accumulate over the whole run, so a cancel threshold counts across stages. With 40
    // columns and no luma correction, steps 1 to 40 belong to keying and step 45 falls in the
    // first effect pass.
    void NextStep() override { ++steps; }
    bool Cancelled() const override { return m_cancelAfter >= 0 && steps >= m_cancelAfter; }
    void SetPos(unsigned) override {}
    unsigned GetPos() const override { return 0; }
    void PeekAndPump() override { ++pumps; }
    void SetMsg(const UT_String& text) override { messages.push_back(text.ToQString()); }
    void setCaption(const UT_String&) override {}
    void Show() override {}
    void Hide() override {}

    std::vector<std::array<unsigned, 3>> ranges;
    std::vector<QString> messages;
    long steps = 0;
    int pumps = 0;

private:
    long m_cancelAfter;
};

// ImageMagick draws the fixtures: a red subject on a green screen, dark
// strokes on a white page.
QImage Magick(const QStringList& args)
{
    QProcess p;
    // The output name "png:-" makes convert write a PNG to standard output, so no output file is
    // needed. It is appended last because convert takes its final argument as the destination.
    p.start(QStandardPaths::findExecutable("convert"), args + QStringList{"png:-"});
    // EXPECT is used since ASSERT macros need a function returning void. After a failure the code
    // carries on and returns a null image, which convertToFormat passes through unchanged.
    EXPECT_TRUE(vztest::WaitForFinished(p, 20000));
    QImage image = QImage::fromData(p.readAllStandardOutput(), "PNG");
    EXPECT_FALSE(image.isNull()) << "convert " << args.join(' ').toStdString();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage GreenScreen()
{
    // Rectangle corners are inclusive, so the subject covers columns 12 to 27 and rows 9 to 20.
    // The tests rely on this: (2,2) and (38,28) are background, and (20,15) lies at least five
    // pixels inside every edge.
    return Magick({"-size", "40x30", "xc:#00ff00", "-fill", "#c03020", "-draw", "rectangle 12,9 27,20"});
}

QImage WhitePage()
{
    return Magick({"-size", "40x30", "xc:white", "-fill", "#101010", "-draw", "rectangle 12,9 27,20"});
}

int AlphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

// Builds an image one pixel high, so x alone picks the sample and a test can list its colours in
// order.
QImage Row(const std::vector<QRgb>& pixels)
{
    QImage image(int(pixels.size()), 1, QImage::Format_ARGB32);
    for (int x = 0; x < int(pixels.size()); ++x)
        image.setPixel(x, 0, pixels[x]);
    return image;
}

// Fixes the arguments most tests don't vary: background hidden and no background image, so cleared
// pixels stay transparent and can be read through alpha. With matte set, the returned image is the
// matte instead of the composed picture.
QImage Key(IMA_Filters::t_ColorSpace kind, QColor key, int lo, int hi, IMA_Filters::t_EffectFilter effect,
           double intensity, const QImage& source, bool matte = false, UT_Progress* progress = nullptr,
           bool luma = false)
{
    QImage out;
    IMA_Filters::filterKeying(kind, key, lo, hi, effect, intensity, matte, true, source, out, QImage(), luma,
                              progress);
    return out;
}

} // namespace

TEST(KeyingFilter, EveryKindAndEffectClearsTheKeyAndKeepsTheSubject)
{
    const QImage green = GreenScreen();
    const QImage page = WhitePage();
    struct Case {
        IMA_Filters::t_ColorSpace kind;
        const QImage* image;
    };
    const Case kinds[] = {{IMA_Filters::eChromaYUV, &green}, {IMA_Filters::eChromaRGB, &green},
                          {IMA_Filters::eLumaYUV, &page}};
    for (const Case& c : kinds)
        for (int effect = 0; effect <= 5; ++effect) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " effect " << effect);
            const QImage out =
                Key(c.kind, QColor(0, 255, 0), 5, 20, IMA_Filters::t_EffectFilter(effect), 1.0, *c.image);
            // Stops here on a size mismatch, since the pixel reads below use coordinates of the
            // source.
            ASSERT_EQ(out.size(), c.image->size());
            // Premultiplied storage changes no colour at alpha 255, which is why the subject's
            // colour can be compared directly with the source further down.
            EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(AlphaAt(out, 2, 2), 0);
            EXPECT_EQ(AlphaAt(out, 38, 28), 0);
            EXPECT_EQ(AlphaAt(out, 20, 15), 255);
            // The subject keeps its colour where the matte is opaque.
            EXPECT_EQ(out.pixel(20, 15) & 0xFFFFFF, c.image->pixel(20, 15) & 0xFFFFFF);
        }
}

TEST(KeyingFilter, BoundsMakeTheRampInRgbAndYuv)
{
    // Distances 0, 50, 100 and 150 from a black key along red.
    const QImage rgb = Row({qRgb(0, 0, 0), qRgb(50, 0, 0), qRgb(100, 0, 0), qRgb(150, 0, 0)});
    // The span 0 to 100 is stretched over 0 to 255 and truncated: 50 / (100 / 255) = 127.5 gives
    // 127. At the upper bound the matte reaches 255, and 150 is clamped there.
    QImage out = Key(IMA_Filters::eChromaRGB, Qt::black, 0, 100, IMA_Filters::eNoEffect, 1.0, rgb, true);
    EXPECT_EQ(AlphaAt(out, 0, 0), 0);
    EXPECT_EQ(AlphaAt(out, 1, 0), 127);
    EXPECT_EQ(AlphaAt(out, 2, 0), 255);
    EXPECT_EQ(AlphaAt(out, 3, 0), 255);
    // Equal bounds: the distance less the bound, unscaled.
    out = Key(IMA_Filters::eChromaRGB, Qt::black, 30, 30, IMA_Filters::eNoEffect, 1.0, rgb, true);
    // Distance 0 lies below the bound of 30 and is clamped to 0 rather than going negative; 50 -
    // 30 gives 20 and 100 - 30 gives 70. Equal bounds would otherwise make the scale divide by a
    // span of zero.
    EXPECT_EQ(AlphaAt(out, 0, 0), 0);
    EXPECT_EQ(AlphaAt(out, 1, 0), 20);
    EXPECT_EQ(AlphaAt(out, 2, 0), 70);
    // YUV: |dU| + |dV| from the key, scaled between the bounds.
    const QRgb key = qRgb(0, 255, 0);
    const QRgb p = qRgb(40, 200, 30);
    // rgb2yuv fills four floats: Y, U, V and alpha. Only indexes 1 and 2 enter the distance, so
    // brightness has no part in this kind of key.
    float k[4], v[4];
    IMA_Filters::rgb2yuv(key, k);
    IMA_Filters::rgb2yuv(p, v);
    const double d = std::fabs(v[1] - k[1]) + std::fabs(v[2] - k[2]);
    out = Key(IMA_Filters::eChromaYUV, QColor(key), 10, 200, IMA_Filters::eNoEffect, 1.0, Row({key, p}), true);
    EXPECT_EQ(AlphaAt(out, 0, 0), 0);
    // The span 10 to 200 is 190 wide, hence the divisor 190 / 255; the cast truncates just as the
    // RGB ramp does.
    EXPECT_EQ(AlphaAt(out, 1, 0), int((d - 10) / (190.0 / 255.0)));
    // Guards the test itself: a distance close to the lower bound of 10 would make the expected
    // alpha nearly 0 and prove little.
    EXPECT_GT(d, 30.0);
    // Luma ignores the key: white clears whatever colour is passed.
    out = Key(IMA_Filters::eLumaYUV, Qt::red, 0, 50, IMA_Filters::eNoEffect, 1.0,
              Row({qRgb(255, 255, 255), qRgb(0, 0, 0)}), true);
    // Here the distance is measured from white, so white gives 0 and black lies far beyond the
    // upper bound of 50.
    EXPECT_EQ(AlphaAt(out, 0, 0), 0);
    EXPECT_EQ(AlphaAt(out, 1, 0), 255);
}

TEST(KeyingFilter, YuvOfPrimaries)
{
    float f[4];
    // Pure red leaves a single coefficient in each of Y, U and V: 76.245, -37.485 and 156.825. The
    // top byte 0x80 comes back unscaled as 128 in the fourth slot.
    IMA_Filters::rgb2yuv(0x80FF0000u, f);
    EXPECT_FLOAT_EQ(f[0], float(0.299 * 255));
    EXPECT_FLOAT_EQ(f[1], float(-0.147 * 255));
    EXPECT_FLOAT_EQ(f[2], float(0.615 * 255));
    EXPECT_FLOAT_EQ(f[3], 128.f);
}

TEST(KeyingFilter, ErodeAndDilateGrowOnePixelPerPass)
{
    // A 9x9 matte: opaque block in the middle (3..5) over the key.
    QImage image(9, 9, QImage::Format_ARGB32);
    // Black equals the key used below, so everything outside the white block becomes transparent.
    image.fill(qRgb(0, 0, 0));
    for (int y = 3; y <= 5; ++y)
        for (int x = 3; x <= 5; ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    // Counts fully opaque pixels only; partly transparent ones are left out, so the count is the
    // area of a binary matte.
    auto opaque = [](const QImage& out) {
        int n = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                n += AlphaAt(out, x, y) == 255;
        return n;
    };
    const QColor key(0, 0, 0);
    // Bounds 0 and 1 make the matte binary: black is at distance 0 and white far past 1. The plain
    // result is the 3x3 block, 9 pixels.
    EXPECT_EQ(opaque(Key(IMA_Filters::eChromaRGB, key, 0, 1, IMA_Filters::eNoEffect, 1, image)), 9);
    // One pass adds a ring, 5x5 = 25. Intensity 1.5 on the next line runs two passes, 7x7 = 49,
    // which still fits inside the 9x9 image, so no growth is cut off by the border.
    EXPECT_EQ(opaque(Key(IMA_Filters::eChromaRGB, key, 0, 1, IMA_Filters::eDilate, 1, image)), 25);
    EXPECT_EQ(opaque(Key(IMA_Filters::eChromaRGB, key, 0, 1, IMA_Filters::eDilate, 1.5, image)), 49);
    // Erosion peels a ring off instead: 3x3 shrinks to its centre pixel, and a second pass leaves
    // nothing.
    EXPECT_EQ(opaque(Key(IMA_Filters::eChromaRGB, key, 0, 1, IMA_Filters::eErode, 1, image)), 1);
    EXPECT_EQ(opaque(Key(IMA_Filters::eChromaRGB, key, 0, 1, IMA_Filters::eErode, 2, image)), 0);
    // The matte flag returns the matte before the effect.
    EXPECT_EQ(opaque(Key(IMA_Filters::eChromaRGB, key, 0, 1, IMA_Filters::eDilate, 2, image, true)), 9);
    // Mean softens the edge: a pixel next to the block is partly opaque.
    const QImage mean = Key(IMA_Filters::eChromaRGB, key, 0, 1, IMA_Filters::eMean, 1, image);
    // The 3x3 neighbourhood of (2,4) spans columns 1 to 3 and rows 3 to 5. Only column 3 is
    // opaque, three of nine pixels, so alpha is 255 * 3 / 9 = 85.
    EXPECT_EQ(AlphaAt(mean, 2, 4), 255 * 3 / 9);
}

TEST(KeyingFilter, LumaCorrectionPaintsTheCorrectedFrame)
{
    // With a uniform image the blur returns the same grey, so the corrected value can be worked
    // out by hand.
    QImage grey(20, 10, QImage::Format_ARGB32);
    grey.fill(qRgb(60, 60, 60));
    // Grey 60 is about 195 away from white in luma, well past the upper bound of 10, so the pixel
    // stays opaque and keeps its colour.
    const QImage plain = Key(IMA_Filters::eLumaYUV, Qt::white, 0, 10, IMA_Filters::eNoEffect, 1.0, grey);
    EXPECT_EQ(qRed(plain.pixel(5, 5)), 60);
    RecordingProgress progress;
    const QImage corrected =
        Key(IMA_Filters::eLumaYUV, Qt::white, 0, 10, IMA_Filters::eNoEffect, 1.5, grey, false, &progress, true);
    // 0.5 x 60 + 0.5 x (255 - 60) with a uniform blur.
    EXPECT_NEAR(qRed(corrected.pixel(5, 5)), 127, 1);
    EXPECT_EQ(AlphaAt(corrected, 5, 5), 255);
    // Luma correction announces one stage covering both its blur and its column loop; keying
    // announces the second. With no effect there is no third.
    ASSERT_EQ(progress.messages.size(), 2u);
    EXPECT_EQ(progress.messages[0], "Luma Correction...");
    EXPECT_EQ(progress.messages[1], "Applying keying...");
    // 20 is the image width, and 300 is 1.5 times the 200 steps of a blur pass. The announced
    // upper follows the fractional intensity, while the step count follows the whole passes run.
    EXPECT_EQ(progress.ranges[0][1], 20u + 300u);
    EXPECT_EQ(progress.ranges[1][1], 20u);
    // One blur pass (2 sweeps of 100 columns), the correction and the keying per column.
    EXPECT_EQ(progress.steps, 200 + 20 + 20);
}

TEST(KeyingFilter, BackgroundIsDrawnBehindUnlessHidden)
{
    const QImage green = GreenScreen();
    // The background has the size of the source, so each cleared pixel shows the checkerboard at
    // its own position.
    const QImage damier = IMA_Filters::CreateDamier(green.width(), green.height());
    QImage shown, hidden;
    IMA_Filters::filterKeying(IMA_Filters::eChromaRGB, QColor(0, 255, 0), 5, 20, IMA_Filters::eNoEffect, 1, false,
                              false, green, shown, damier, false, nullptr);
    IMA_Filters::filterKeying(IMA_Filters::eChromaRGB, QColor(0, 255, 0), 5, 20, IMA_Filters::eNoEffect, 1, false,
                              true, green, hidden, damier, false, nullptr);
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 255, 255));
    // Squares are four pixels wide, so x = 4 begins the first grey one; a background shifted or
    // scaled would fail here.
    EXPECT_EQ(shown.pixel(4, 0), qRgb(192, 192, 192));
    // The same checkerboard is passed in this call, so the transparency comes from the hide flag
    // and not from a missing background.
    EXPECT_EQ(AlphaAt(hidden, 0, 0), 0);
    EXPECT_EQ(shown.pixel(20, 15), green.pixel(20, 15));
}

TEST(KeyingFilter, KindNoneAndNullSource)
{
    const QImage green = GreenScreen();
    // A size and format unlike the source's make any write to the output visible: the filter would
    // have produced 40x30.
    QImage untouched(3, 3, QImage::Format_RGB32);
    untouched.fill(Qt::blue);
    IMA_Filters::filterKeying(IMA_Filters::eNone, Qt::green, 5, 20, IMA_Filters::eNoEffect, 1, false, true, green,
                              untouched, QImage(), false, nullptr);
    EXPECT_EQ(untouched.size(), QSize(3, 3));
    QImage stillNull;
    IMA_Filters::filterKeying(IMA_Filters::eNone, Qt::green, 5, 20, IMA_Filters::eNoEffect, 1, false, true, green,
                              stillNull, QImage(), false, nullptr);
    EXPECT_TRUE(stillNull.isNull());
    // The output starts as a valid image, so a null result proves the filter cleared it instead of
    // returning early and leaving the old picture.
    QImage out = green;
    IMA_Filters::filterKeying(IMA_Filters::eChromaRGB, Qt::green, 5, 20, IMA_Filters::eNoEffect, 1, false, true,
                              QImage(), out, QImage(), false, nullptr);
    EXPECT_TRUE(out.isNull());
}

TEST(KeyingFilter, CancellingAnyStageGivesANullImage)
{
    const QImage page = WhitePage(); // 40 columns
    struct Case {
        // Thresholds are picked from the stage layout for 40 columns: each blur pass takes 200
        // steps, then correction, keying and each effect pass 40 each. So 210 is the tenth
        // correction column, 350 lies in the second blur pass, and 100 is twenty columns into the
        // second erode pass.
        long cancelAfter;
        IMA_Filters::t_EffectFilter effect;
        bool luma;
        double intensity;
    };
    // Before correction; inside the blur's first and second pass; inside the
    // correction; keying; the effect's first and second pass.
    const Case cases[] = {{0, IMA_Filters::eNoEffect, true, 1},    {50, IMA_Filters::eNoEffect, true, 1},
                          {350, IMA_Filters::eNoEffect, true, 2},  {210, IMA_Filters::eNoEffect, true, 1},
                          {10, IMA_Filters::eNoEffect, false, 1},  {45, IMA_Filters::eGaussian, false, 1},
                          {100, IMA_Filters::eErode, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cancelAfter);
        RecordingProgress progress(c.cancelAfter);
        // Starts out filled, so that null can only come from the cancelled run.
        QImage out = page;
        IMA_Filters::filterKeying(IMA_Filters::eLumaYUV, Qt::white, 5, 20, c.effect, c.intensity, false, true, page,
                                  out, QImage(), c.luma, &progress);
        EXPECT_TRUE(out.isNull());
        // Noticed at the very column it was asked.
        EXPECT_EQ(progress.steps, c.cancelAfter == 0 ? 0 : c.cancelAfter);
    }
    // The same kind of run without cancelling shows that a progress object alone does not stop the
    // filter.
    RecordingProgress finishing;
    QImage out;
    IMA_Filters::filterKeying(IMA_Filters::eLumaYUV, Qt::white, 5, 20, IMA_Filters::eGaussian, 2, false, true, page,
                              out, QImage(), false, &finishing);
    EXPECT_FALSE(out.isNull());
    EXPECT_EQ(finishing.messages.back(), "Applying Filter...");
    // Two effect passes over 40 columns give 80; the step total adds the 40 keying columns before
    // them.
    EXPECT_EQ(finishing.ranges.back()[1], 80u);
    EXPECT_EQ(finishing.steps, 40 + 80);
}

TEST(KeyingFilter, CheckerboardSquares)
{
    const QImage d = IMA_Filters::CreateDamier(8, 8);
    ASSERT_EQ(d.size(), QSize(8, 8));
    EXPECT_FALSE(d.hasAlphaChannel());
    // The colour follows the parity of x / 4 + y / 4: (0,0) gives 0, white; (4,0) gives 1, grey;
    // (7,7) gives 2, white again.
    EXPECT_EQ(d.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(d.pixel(3, 3), qRgb(255, 255, 255));
    EXPECT_EQ(d.pixel(4, 0), qRgb(192, 192, 192));
    EXPECT_EQ(d.pixel(0, 4), qRgb(192, 192, 192));
    EXPECT_EQ(d.pixel(7, 7), qRgb(255, 255, 255));
    // Sizes that are no multiple of four work too: (12,4) is 3 + 1 = 4, even, hence white in a
    // partly filled last square.
    EXPECT_EQ(IMA_Filters::CreateDamier(13, 5).pixel(12, 4), qRgb(255, 255, 255));
}

TEST(KeyingFilter, SeparableBlurCancelledBeforeBlurring)
{
    // Only the centre weight is set, so this kernel leaves each pixel as it was and the
    // uncancelled run can be compared with its input.
    const double w[7] = {0, 0, 0, 1, 0, 0, 0};
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(qRgb(10, 200, 30));
    RecordingProgress cancelled(0);
    // Called directly, the blur counts a step before it asks, so threshold 0 ends at one step. In
    // filterKeying the same threshold ends at zero, because cancellation is checked before the
    // stage starts.
    EXPECT_TRUE(IMA_Filters::applySeparatedGaussianKernel(w, image, 1, &cancelled).isNull());
    // Stopped at the first column, before any pixel was blurred.
    EXPECT_EQ(cancelled.steps, 1);
    // A null progress is accepted. The last pixel is checked because there the kernel reaches past
    // both image edges.
    const QImage same = IMA_Filters::applySeparatedGaussianKernel(w, image, 1, nullptr);
    EXPECT_EQ(same.size(), image.size());
    EXPECT_EQ(same.pixel(29, 19), qRgb(10, 200, 30));
}

TEST(KeyingFilter, IntensityOneAndAHalfRunsTwoEffectPassesAndOneBlurPass)
{
    const QImage page = WhitePage(); // 40 columns
    struct Case {
        IMA_Filters::t_EffectFilter effect;
        bool luma;
        long steps;
        // Expected upper bound of each announced stage, in order. Effects announce 40 * 1.5 = 60,
        // although the fraction is rounded up to two passes and 80 steps are counted.
        std::vector<unsigned> uppers;
    };
    // The blur sweeps 100 columns twice per pass; keying and correction one
    // step per column; each effect pass one per column.
    const Case cases[] = {
        {IMA_Filters::eGaussian, false, 40 + 2 * 40, {40, 60}},
        {IMA_Filters::eNoEffect, true, 200 + 40 + 40, {340, 40}},
        {IMA_Filters::eDilate, true, 200 + 40 + 40 + 2 * 40, {340, 40, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effect " << c.effect << " luma " << c.luma);
        RecordingProgress progress;
        QImage out;
        IMA_Filters::filterKeying(IMA_Filters::eLumaYUV, Qt::white, 5, 20, c.effect, 1.5, false, true, page, out,
                                  QImage(), c.luma, &progress);
        ASSERT_FALSE(out.isNull());
        EXPECT_EQ(progress.steps, c.steps);
        // The number of ranges tells how many stages ran; it must match before the loop may index
        // by stage.
        ASSERT_EQ(progress.ranges.size(), c.uppers.size());
        for (size_t i = 0; i < c.uppers.size(); ++i)
            EXPECT_EQ(progress.ranges[i][1], c.uppers[i]);
    }
}

// Erode and Dilate on a binary matte, pass after pass, equal ImageMagick's
// morphology with a 3x3 square on the alpha channel (edges replicated, as
// only the pixels inside the image count here).
TEST(KeyingFilter, ErodeAndDilateEqualImageMagickMorphology)
{
    // Antialiasing is off so that only pure black and white occur. The shapes include a line and a
    // point that erosion removes at once, and rectangles touching the image border, where edge
    // handling matters.
    const QImage shapes = Magick({"-size", "40x30", "xc:black", "+antialias", "-fill", "white", "-draw",
                                  "rectangle 5,5 18,20", "-draw", "circle 28,12 33,17", "-draw", "line 20,2 38,2",
                                  "-draw", "point 2,27", "-draw", "rectangle 30,24 39,29", "-draw",
                                  "rectangle 0,0 2,8"});
    const QImage matte = Key(IMA_Filters::eChromaRGB, Qt::black, 0, 1, IMA_Filters::eNoEffect, 1, shapes, true);
    // The directory and the matte inside it are deleted with this object, so it has to live until
    // the last convert call has read the file.
    QTemporaryDir dir;
    const QString mattePath = dir.filePath("matte.png");
    ASSERT_TRUE(matte.convertToFormat(QImage::Format_ARGB32).save(mattePath));
    struct Case {
        IMA_Filters::t_EffectFilter effect;
        const char* method;
    };
    const Case kinds[] = {{IMA_Filters::eErode, "Erode"}, {IMA_Filters::eDilate, "Dilate"}};
    for (const Case& c : kinds)
        for (int passes = 1; passes <= 3; ++passes) {
            SCOPED_TRACE(testing::Message() << c.method << " x" << passes);
            // The channel setting confines the morphology to alpha, and colour type 6 forces an
            // RGBA PNG so that alpha survives even when it is uniform. The method argument reads,
            // for example, "Erode:2".
            const QImage reference =
                Magick({mattePath, "-channel", "A", "-morphology", QStringLiteral("%1:%2").arg(c.method).arg(passes),
                        "Square:1", "+channel", "-define", "png:color-type=6"});
            // The filter starts from the shapes and makes its own matte; the bounds must equal
            // those of the saved matte, or the two sides would start from different data.
            const QImage ours = Key(IMA_Filters::eChromaRGB, Qt::black, 0, 1, c.effect, passes, shapes);
            ASSERT_EQ(reference.size(), ours.size());
            // Counts pixels that differ from the untouched matte, so that two results which both
            // did nothing cannot pass as equal.
            int changed = 0;
            for (int y = 0; y < ours.height(); ++y)
                for (int x = 0; x < ours.width(); ++x) {
                    ASSERT_EQ(AlphaAt(ours, x, y), AlphaAt(reference, x, y)) << x << "," << y;
                    changed += AlphaAt(ours, x, y) != AlphaAt(matte, x, y);
                }
            EXPECT_GT(changed, 0);
        }
}
