// The bitmap vectoriser: filters, threshold and tracing against ImageMagick
// and potrace, placement, runs on a project (timing, sharing, palettes, one
// undo step, cancelling, nothing made), the preview and the provider.
#include "ImportTestSupport.h"

#include "bitmap/BM_Bitmap.h"
#include "bitmap/BM_System.h"
#include "bitmap/BM_Util.h"
#include "bitmap/BM_VZTBitmap.h"
#include "canvas/software/SR_BitMapCanvas.h"
#include "core/cache/UT_InstanceFile.h"
#include "core/geometry/UT_Measure.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/elements/AS_PegLevelBase.h"
#include "import/provider/IM_ImportProvider.h"
#include "import/vectorart/IM_ColorPalette.h"
#include "import/vectorize/IM_BmpVectorizeImpl.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"
#include "sheetcommands/DS_VectorizeCommands.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "vector/pages/GR_PageElementStyle.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "support/RunQueueClock.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <potracelib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using Filter = IM_FilterContainer;
using Grey = BM_PixelMap<BM_PixelGray8>;

// Runs ImageMagick's convert and waits for it to end. The result is true only for a normal exit
// with code 0, so a missing program, a crash, a rejected argument or a run past the wait limit all
// give false. Callers assert on it, because a test without its input image would check nothing.
bool Magick(const QStringList& args)
{
    QProcess p;
    p.start("convert", args);
    return vztest::WaitForFinished(p, 60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The caller owns the returned bitmap: tests put it in a unique_ptr or hand it to a BM_VZTBitmap.
// They assert that it is not null before use.
BM_Bitmap* Load(const QString& path)
{
    return BM_System::GetInstance()->Load(PL_FileSpec(UT_String(path.toUtf8().constData())), 0, false);
}

// Converts to eight-bit grey first, so that one byte per pixel can be read whatever format the
// image came in, then copies value by value into the program's own map.
std::unique_ptr<Grey> GreyOf(const QImage& image)
{
    const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    auto map = std::make_unique<Grey>(g.width(), g.height());
    // Rows are read through constScanLine because QImage pads each row to a multiple of four
    // bytes; one running pointer over the whole image would drift at widths such as 157.
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x)
            map->GetPixelAt(x, y)->v = g.constScanLine(y)[x];
    return map;
}

// The traced outlines, filled even-odd, back in the bitmap's pixels (y down).
QImage Fill(const std::vector<GR_StrokeData*>& strokes, double scale, double ox, double oy, int w, int h)
{
    QPainterPath all;
    all.setFillRule(Qt::OddEvenFill);
    for (const GR_StrokeData* s : strokes) {
        const GR_BezierPath2d& path = s->GetPath();
        // Undoes the placement: add the offset, divide by the scale, then turn y over. With scale
        // 25 and offset 2500, a point at x = -2500 lands on pixel 0 and one at x = 0 on pixel 100;
        // the lowest y lands on row h.
        auto px = [&](const GR_Point2d& p) { return QPointF((p.x + ox) / scale, h - (p.y + oy) / scale); };
        QPainterPath one;
        one.moveTo(px(path.GetPoint(0)));
        unsigned i = 1;
        while (i < path.GetNumPoints()) {
            // An off-curve point starts a cubic and needs its second control point at i + 1. The
            // end point may be missing when the outline closes on its start, so it wraps to point
            // 0: with six points and a cubic starting at 4, the controls are 4 and 5 and the end
            // would be 6, so point 0 is taken.
            if (!path.IsOnCurve(i) && i + 2 < path.GetNumPoints() + 1 && i + 1 < path.GetNumPoints()) {
                one.cubicTo(px(path.GetPoint(i)), px(path.GetPoint(i + 1)), px(path.GetPoint(i + 2 < path.GetNumPoints() ? i + 2 : 0)));
                i += 3;
            } else {
                // On-curve points become straight edges, as does an off-curve point with nothing
                // after it, so the loop moves on in every case and never reads past the end.
                one.lineTo(px(path.GetPoint(i)));
                ++i;
            }
        }
        one.closeSubpath();
        // All outlines go into one path before filling. Filled one by one, a hole would be painted
        // white over its surrounding shape; together, the even-odd rule cuts it out.
        all.addPath(one);
    }
    QImage out(w, h, QImage::Format_Grayscale8);
    out.fill(0);
    QPainter painter(&out);
    // Without smoothing each pixel is either 0 or 255, so the overlap count in IoU does not depend
    // on half-covered edge pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(all, Qt::white);
    return out;
}

// Builds a message for a failed comparison of two byte arrays: the index of the first differing
// byte, both sizes, then pairs of values around it. When one array is a prefix of the other, the
// index is the length of the shorter.
template <class B>
std::string FirstDifference(const B& a, const B& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    std::string out = "at " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ":";
    // Shows up to 24 bytes before the difference and 24 from it on. The indices are unsigned, so
    // the start is clamped to 0 rather than subtracted below it: a difference at 30 prints from 6
    // to 53, one at 10 prints from 0 to 33.
    for (size_t k = i >= 24 ? i - 24 : 0; k < i + 24 && k < a.size() && k < b.size(); ++k)
        out += " " + std::to_string(int((unsigned char)a[k])) + "/" + std::to_string(int((unsigned char)b[k]));
    return out;
}

// Shared ink divided by combined ink. Both images must be eight-bit grey, and b at least as large
// as a, since b is read with a's dimensions.
double IoU(const QImage& a, const QImage& b)
{
    long both = 0, either = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const bool p = a.constScanLine(y)[x] > 127, q = b.constScanLine(y)[x] > 127;
            both += p && q;
            either += p || q;
        }
    // Two images without any ink agree fully; the test on either also avoids dividing zero by
    // zero.
    return either ? double(both) / double(either) : 1.0;
}

// Mean squared error over the three colour channels, given in decibels. Images of different sizes
// score 0, so a check for a minimum fails instead of reading outside the smaller one.
double Psnr(const QImage& a0, const QImage& b0)
{
    const QImage a = a0.convertToFormat(QImage::Format_RGB32), b = b0.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size())
        return 0.0;
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += double(d) * d;
        }
    const double mse = sum / (3.0 * a.width() * a.height());
    // Identical images have no error and would divide by zero, so they get a fixed high score of
    // 99. As a measure, a constant difference of 8 levels has an error of 64 and scores about
    // 30.1.
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Starts inside out, so the first point added sets all four sides. With no points it stays inside
// out, and a width check on it fails.
struct Box {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};
// Takes every point of the paths, control points included. For straight-sided outlines the box is
// exact; around curves it can be larger than the curve itself.
Box BoxOf(const std::vector<GR_StrokeData*>& strokes)
{
    Box b;
    for (const GR_StrokeData* s : strokes)
        for (unsigned i = 0; i < s->GetPath().GetNumPoints(); ++i) {
            const GR_Point2d p = s->GetPath().GetPoint(i);
            b.x0 = std::min(b.x0, p.x), b.x1 = std::max(b.x1, p.x);
            b.y0 = std::min(b.y0, p.y), b.y1 = std::max(b.y1, p.y);
        }
    return b;
}

class BitmapVectorize : public ::testing::Test, public ImportProject {
protected:
    // Bitmap drawings keep their pixels in the cache folder.
    BitmapVectorize() { UT_TempFolder::SetOverride(UT_String((dir.path() + "/temporary").toUtf8().constData())); }
    ~BitmapVectorize() override { UT_TempFolder::SetOverride(UT_String()); }
    QString File(const char* name) const { return dir.filePath(name); }
    // Builds a vectoriser placed at frame position 0 over bitmaps that the test keeps owning, so
    // they have to outlive the returned object.
    std::unique_ptr<IM_BmpVectorizeImpl> Over(const std::vector<BM_Bitmap*>& bitmaps, unsigned char threshold,
                                              unsigned filters, BM_BmpVectorizeBase::eVectorizationType type)
    {
        return std::make_unique<IM_BmpVectorizeImpl>(At(0), project.get(), bitmaps, threshold, filters, type);
    }
    size_t Palettes() const { return paletteList()->GetNumberOfPalettes(); }

    QTemporaryDir dir;
};

} // namespace

// ---- filters ----

TEST(VectorizeFilters, KernelsInBankOrderWithTheirValuesAndFlagListsInFixedOrder)
{
    IM_Filter bank;
    EXPECT_EQ(bank.GetKinds(), (std::list<Filter::eFilter>{Filter::eMean9, Filter::eMean5, Filter::eHighPass,
                                                          Filter::eSharpening}));
    // The no-filter kind has no kernel. It stands in filter lists as an entry of its own, so code
    // walking such a list has to expect null here.
    EXPECT_EQ(bank.GetFilter(Filter::eNoFilter), nullptr);
    const struct {
        Filter::eFilter kind;
        std::vector<float> values;
    } kernels[] = {
        {Filter::eMean5, {0, 0.2f, 0, 0.2f, 0.2f, 0.2f, 0, 0.2f, 0}},
        {Filter::eMean9, std::vector<float>(9, 0.11111111f)},
        {Filter::eHighPass, {0, -1, 0, -1, 5, -1, 0, -1, 0}},
        {Filter::eSharpening,
         {0.11111111f, -0.8888889f, 0.11111111f, -0.8888889f, 4.111111f, -0.8888889f, 0.11111111f, -0.8888889f,
          0.11111111f}},
    };
    // The weights of each kernel add up to about one, so flat areas keep their level: for
    // sharpening, 4 x 0.1111 - 4 x 0.8889 + 4.1111 = 1.
    for (const auto& k : kernels) {
        const Filter* f = bank.GetFilter(k.kind);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetWidth(), 3);
        // Compared exactly, not within a tolerance: the same decimal literal gives the same float,
        // and a digit changed in the bank would alter truncated results.
        EXPECT_EQ(std::vector<float>(f->GetValues(), f->GetValues() + 9), k.values) << k.kind;
    }
    // The order of the list is fixed by the function and not by the bits: the lowest bit, no
    // filter, comes last. It also differs from the bank's order, which has the nine-point mean
    // before the five-point one. In the last case three bits give just two filters.
    const struct {
        unsigned flags;
        std::list<Filter::eFilter> list;
    } lists[] = {
        {0, {}},
        {1, {Filter::eNoFilter}},
        {2 | 1, {Filter::eMean5, Filter::eNoFilter}},
        {0xFFFF, {Filter::eMean5, Filter::eMean9, Filter::eHighPass, Filter::eSharpening, Filter::eNoFilter}},
        {128 | 4 | 8, {Filter::eMean9, Filter::eSharpening}},
    };
    for (const auto& l : lists) {
        // The list starts with an entry in it, so the case of flags 0 shows that the function
        // empties its output before adding to it.
        IM_BmpVectorizeImpl::FilterList out{Filter::eMean9};
        IM_BmpVectorizeImpl::CreateFilterList(l.flags, out);
        EXPECT_EQ(out, l.list) << l.flags;
    }
}

TEST(VectorizeFilters, WhiteThroughEachKernelTruncatesItsSinglePrecisionSum)
{
    IM_Filter bank;
    // Each kernel should give 255 on white, but nine times the float 0.11111111 times 255 ends
    // just below that and is cut to 254. The sums of the other two reach 255. A change to rounding
    // or to double precision would show in the first case.
    const struct {
        Filter::eFilter kind;
        int value;
    } cases[] = {{Filter::eMean9, 254}, {Filter::eMean5, 255}, {Filter::eHighPass, 255}};
    for (const auto& c : cases) {
        // The output is filled with 7, a value that none of these kernels yields on white, so
        // written and untouched pixels can be told apart.
        Grey white(6, 5), out(6, 5);
        for (unsigned y = 0; y < 5; ++y)
            for (unsigned x = 0; x < 6; ++x)
                white.GetPixelAt(x, y)->v = 255, out.GetPixelAt(x, y)->v = 7;
        IM_BmpVectorizeImpl::Convolution(bank.GetFilter(c.kind), white, out);
        EXPECT_EQ(out.GetPixelAt(0, 0)->v, c.value) << c.kind;
        // The last position written: a 3x3 window starting at column 3, row 2 covers columns 3 to
        // 5 and rows 2 to 4, which just fits into 6 by 5.
        EXPECT_EQ(out.GetPixelAt(3, 2)->v, c.value) << c.kind;
        // The last two columns and rows keep what they held.
        EXPECT_EQ(out.GetPixelAt(4, 0)->v, 7);
        EXPECT_EQ(out.GetPixelAt(0, 3)->v, 7);
    }
}

TEST_F(BitmapVectorize, EachKernelEqualsImageMagicksConvolutionMovedOnePixelUpAndLeft)
{
    // The seed makes the random picture repeatable, and the depth of 8 gives both sides the same
    // input values, so differences can come only from the convolution.
    ASSERT_TRUE(Magick({"-size", "64x48", "-seed", "7", "plasma:", "-colorspace", "Gray", "-depth", "8",
                        File("in.png")}));
    const QImage in(File("in.png"));
    ASSERT_FALSE(in.isNull());
    const std::unique_ptr<Grey> source = GreyOf(in);
    IM_Filter bank;
    const struct {
        Filter::eFilter kind;
        const char* kernel;
    } cases[] = {
        {Filter::eMean5, "3x3: 0,0.2,0 0.2,0.2,0.2 0,0.2,0"},
        {Filter::eMean9, "3x3: 0.11111111,0.11111111,0.11111111 0.11111111,0.11111111,0.11111111 "
                         "0.11111111,0.11111111,0.11111111"},
        {Filter::eHighPass, "3x3: 0,-1,0 -1,5,-1 0,-1,0"},
        {Filter::eSharpening, "3x3: 0.11111111,-0.8888889,0.11111111 -0.8888889,4.111111,-0.8888889 "
                              "0.11111111,-0.8888889,0.11111111"},
    };
    // The four kernels are symmetric, so it makes no difference whether a program mirrors the
    // kernel before applying it.
    for (const auto& c : cases) {
        ASSERT_TRUE(Magick({File("in.png"), "-morphology", "Convolve", c.kernel, "-depth", "8", File("out.png")}));
        const QImage reference = QImage(File("out.png")).convertToFormat(QImage::Format_Grayscale8);
        // A copy of the source gives the output its size, and also gives defined values to the two
        // columns and rows that the convolution leaves alone.
        Grey ours(*source);
        IM_BmpVectorizeImpl::Convolution(bank.GetFilter(c.kind), *source, ours);
        int worst = 0;
        // Our result is stored at the top left pixel of the window, ImageMagick's at its centre,
        // hence the comparison with x + 1, y + 1. Stopping two short of each edge keeps to windows
        // lying fully inside the image.
        for (int y = 0; y + 2 < in.height(); ++y)
            for (int x = 0; x + 2 < in.width(); ++x)
                worst = std::max(worst, std::abs(int(ours.GetPixelAt(x, y)->v) - int(reference.constScanLine(y + 1)[x + 1])));
        // One level of difference is allowed because our sum is truncated, while the reference may
        // be rounded differently.
        EXPECT_LE(worst, 1) << c.kind;
    }
}

TEST_F(BitmapVectorize, FlagsZeroAndOneLeaveTheImageUnfilteredAndTwoOrOneThresholdsTheUnfilteredCopy)
{
    ASSERT_TRUE(Magick({"-size", "40x30", "-seed", "3", "plasma:", "-colorspace", "Gray", File("g.png")}));
    std::unique_ptr<BM_Bitmap> bitmap(Load(File("g.png")));
    ASSERT_TRUE(bitmap);
    // Uses a new vectoriser for each set of flags, so no state carries over, and returns the raw
    // thresholded bits so that a single differing pixel shows.
    auto bitsFor = [&](unsigned flags) {
        auto v = Over({bitmap.get()}, 127, flags, BM_BmpVectorizeBase::eBlackAndWhite);
        IM_BmpVectorizeImpl::FilterList list;
        IM_BmpVectorizeImpl::CreateFilterList(flags, list);
        EXPECT_TRUE(v->ProcessBwImage(list, *bitmap));
        const auto* bits = v->GetThresholdedImage();
        BM_BufferRef ref;
        const unsigned char* d = bits->GetConstData(ref);
        // The bytes are copied out here because the vectoriser, and its thresholded image with it,
        // is gone once the lambda returns.
        return QByteArray(reinterpret_cast<const char*>(d), int(bits->GetRowBytes() * bits->GetHeight()));
    };
    const QByteArray plain = bitsFor(0);
    EXPECT_EQ(bitsFor(1), plain);
    EXPECT_EQ(bitsFor(2 | 1), plain);
    // The mean filter alone must change the bits. If it did not, the equalities above would hold
    // even with the flags ignored.
    EXPECT_NE(bitsFor(2), plain);
}

// ---- threshold and trace ----

TEST_F(BitmapVectorize, BlackAndWhiteAt127TracesGrey127AndDarker)
{
    // Columns of grey 126, 127, 128 and 200, ten pixels each.
    QImage image(40, 12, QImage::Format_Grayscale8);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 40; ++x)
            image.scanLine(y)[x] = static_cast<uchar>(x < 10 ? 126 : x < 20 ? 127 : x < 30 ? 128 : 200);
    const std::unique_ptr<Grey> grey = GreyOf(image);
    auto v = Over({grey.get()}, 127, 0, BM_BmpVectorizeBase::eBlackAndWhite);
    // Runs only the filter and threshold step with an empty filter list, so the grey values reach
    // the threshold unchanged and no tracing blurs the limit.
    ASSERT_TRUE(v->ProcessBwImage({}, *grey));
    BM_PixelMap<BM_Pixel1>* bits = const_cast<BM_PixelMap<BM_Pixel1>*>(v->GetThresholdedImage());
    // One bit per pixel, leftmost pixel in the highest bit, and a cleared bit means shape. For x =
    // 15 the bit is the lowest of the second byte, since 7 - 15 % 8 is 0. The samples lie in the
    // middle of each grey band; 127 is shape and 128 is not, so the threshold itself is included.
    auto shape = [&](int x) { return ((*bits->GetPixelAddressAt(x, 5) >> (7 - x % 8)) & 1) == 0; };
    EXPECT_TRUE(shape(5));
    EXPECT_TRUE(shape(15));
    EXPECT_FALSE(shape(25));
    EXPECT_FALSE(shape(35));
}

TEST_F(BitmapVectorize, TexturesWidenShapesByThreeAndOpaqueOrOffGridImagesGiveOneRectangle)
{
    // An opaque square on transparency; the same with transparent pixels
    // off every fifth row and column only; and a fully opaque image.
    ASSERT_TRUE(Magick({"-size", "60x60", "xc:none", "-fill", "red", "-draw", "rectangle 20,20 39,39",
                        File("cut.png")}));
    // The clear pixels have x of 1, 33 and 58 and y of 1, 17 and 39, none a multiple of five. The
    // image does have transparency, but has to be treated as opaque below.
    ASSERT_TRUE(Magick({"-size", "60x40", "xc:blue", "-alpha", "set", "-fill", "none", "-draw", "point 1,1",
                        "-draw", "point 33,17", "-draw", "point 58,39", File("offgrid.png")}));
    ASSERT_TRUE(Magick({"-size", "60x40", "xc:green", File("opaque.png")}));
    std::unique_ptr<BM_Bitmap> cut(Load(File("cut.png"))), offgrid(Load(File("offgrid.png"))),
        opaque(Load(File("opaque.png")));
    ASSERT_TRUE(cut && offgrid && opaque);

    auto v = Over({cut.get()}, 0, 0, BM_BmpVectorizeBase::eWithTexture);
    ASSERT_TRUE(v->ProcessAlphaImage({}, *cut));
    EXPECT_FALSE(v->GetNoAlpha());
    BM_PixelMap<BM_Pixel1>* bits = const_cast<BM_PixelMap<BM_Pixel1>*>(v->GetThresholdedImage());
    // Finds the first and last shape pixel along row 30, which passes through the middle of the
    // square.
    int first = -1, last = -1;
    for (int x = 0; x < 60; ++x)
        if (((*bits->GetPixelAddressAt(x, 30) >> (7 - x % 8)) & 1) == 0)
            last = x, first = first < 0 ? x : first;
    // The square covers columns 20 to 39; three pixels more on each side give 17 to 42.
    EXPECT_EQ(first, 17);
    EXPECT_EQ(last, 42);

    for (BM_Bitmap* image : {offgrid.get(), opaque.get()}) {
        auto t = Over({image}, 0, 0, BM_BmpVectorizeBase::eWithTexture);
        std::unique_ptr<GR_VectorDrawingObj> drawing(t->VectorizeBitmap(image));
        ASSERT_TRUE(drawing);
        EXPECT_TRUE(t->GetNoAlpha());
        ASSERT_EQ(t->GetStrokes().size(), 1u);
        // A full rectangle shows the whole placement: 60 pixels spread over 5000 units are 83.33
        // units each, so the 40 rows are 3333.33 high.
        const Box b = BoxOf(t->GetStrokes());
        EXPECT_NEAR(b.x0, -2500.0, 1e-3);
        EXPECT_NEAR(b.x1, 2500.0, 1e-3);
        EXPECT_NEAR(b.y1 - b.y0, 5000.0 * 40 / 60, 1e-2);
    }
}

TEST_F(BitmapVectorize, TracedAreaAgreesWithPotraceAndTheTwoPixelBorderIsCleared)
{
    // Dark strokes on paper, one of them running off the left edge.
    ASSERT_TRUE(Magick({"-size", "200x150", "xc:white", "-fill", "none", "-stroke", "black", "-strokewidth", "7",
                        "-draw", "circle 110,75 110,25", "-draw", "line 30,30 170,130", "-draw", "line 0,120 60,120",
                        "-fill", "gray30", "-stroke", "none", "-draw", "rectangle 140,20 180,50", File("scan.png")}));
    std::unique_ptr<BM_Bitmap> scan(Load(File("scan.png")));
    ASSERT_TRUE(scan);
    auto v = Over({scan.get()}, 127, 0, BM_BmpVectorizeBase::eBlackAndWhite);
    std::unique_ptr<GR_VectorDrawingObj> drawing(v->VectorizeBitmap(scan.get()));
    ASSERT_TRUE(drawing);
    const int w = 200, h = 150;
    const QImage ours = Fill(v->GetStrokes(), v->GetScale(), v->GetOffsetX(), v->GetOffsetY(), w, h);

    // potrace on the same one-bit image, its border cleared as the tracer does.
    const BM_PixelMap<BM_Pixel1>* bits = v->GetThresholdedImage();
    // Words per row, rounded up: 200 pixels need 4. The packing below counts on a potrace_word of
    // 64 bits.
    const int words = (w + 63) / 64;
    std::vector<potrace_word> map(static_cast<size_t>(words) * h, 0);
    // potrace stores the bottom row first, with the leftmost pixel in a word's highest bit and a
    // set bit for ink, the opposite of our map's cleared bit. Pixel (70, 2) thus goes to row 147,
    // word 1, bit 57. Leaving out two pixels on each side repeats the tracer's cleared border.
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x)
            if (((*const_cast<BM_PixelMap<BM_Pixel1>*>(bits)->GetPixelAddressAt(x, y) >> (7 - x % 8)) & 1) == 0)
                map[static_cast<size_t>(h - 1 - y) * words + x / 64] |= potrace_word(1) << (63 - x % 64);
    potrace_bitmap_t bm{w, h, words, map.data()};
    potrace_param_t* param = potrace_param_default();
    potrace_state_t* state = potrace_trace(param, &bm);
    ASSERT_TRUE(state && state->status == POTRACE_STATUS_OK);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (potrace_path_t* p = state->plist; p; p = p->next) {
        const potrace_curve_t& c = p->curve;
        // potrace counts y upwards from the bottom, while QImage counts downwards from the top.
        auto px = [&](const potrace_dpoint_t& q) { return QPointF(q.x, h - q.y); };
        // A potrace curve is closed and stores no start of its own: each segment holds only its
        // end, so the path begins at the end of the last segment.
        path.moveTo(px(c.c[c.n - 1][2]));
        for (int i = 0; i < c.n; ++i) {
            // A corner segment uses only its second and third points, the corner and the end; its
            // first point carries no meaning and must not be drawn.
            if (c.tag[i] == POTRACE_CORNER) {
                path.lineTo(px(c.c[i][1]));
                path.lineTo(px(c.c[i][2]));
            } else {
                path.cubicTo(px(c.c[i][0]), px(c.c[i][1]), px(c.c[i][2]));
            }
        }
        path.closeSubpath();
    }
    // The curves belong to the state, so it can be freed only after the path has been built from
    // them.
    potrace_state_free(state);
    potrace_param_free(param);
    QImage theirs(w, h, QImage::Format_Grayscale8);
    theirs.fill(0);
    {
        QPainter painter(&theirs);
        painter.fillPath(path, Qt::white);
    }
    // The two tracers may fit their curves differently, so a large common area is asked for and
    // not identical pixels.
    EXPECT_GT(IoU(ours, theirs), 0.9);
    // Nothing traced in the outer two columns, though the line reaches the edge.
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(ours.constScanLine(y)[0], 0) << y;
    // Column 4 of the line along row 120 is ink, so the line was traced up to the cleared border;
    // the empty edge column does not come from losing the line.
    EXPECT_GT(ours.constScanLine(120)[4], 127);
}

// ---- placement ----

TEST_F(BitmapVectorize, FieldPlacementAndASourceBitmapDrawingsBox)
{
    ASSERT_TRUE(Magick({"-size", "1000x500", "xc:black", File("wide.png")}));
    std::unique_ptr<BM_Bitmap> wide(Load(File("wide.png")));
    ASSERT_TRUE(wide);
    auto v = Over({wide.get()}, 0, 0, BM_BmpVectorizeBase::eWithTexture);
    std::unique_ptr<GR_VectorDrawingObj> drawing(v->VectorizeBitmap(wide.get()));
    ASSERT_TRUE(drawing);
    const Box b = BoxOf(v->GetStrokes());
    EXPECT_NEAR(b.x0, -2500.0, 1e-3);
    EXPECT_NEAR(b.x1, 2500.0, 1e-3);
    EXPECT_NEAR(b.y0, -1250.0, 1e-3);
    EXPECT_NEAR(b.y1, 1250.0, 1e-3);
    // The matrix maps the unit square onto the placed image: a and d hold its full width and
    // height, e and f its lower left corner. The point (1, 1) goes to (2500, 1250). At 1000 pixels
    // across, one pixel is 5 units.
    const GR_Matrix2x3 m = v->BuildGRMatrix(*wide);
    EXPECT_DOUBLE_EQ(m.a, 5000.0);
    EXPECT_DOUBLE_EQ(m.d, 2500.0);
    EXPECT_DOUBLE_EQ(m.e, -2500.0);
    EXPECT_DOUBLE_EQ(m.f, -1250.0);

    // On a bitmap drawing the result takes the drawing's box.
    GR_BitmapDrawingObj source(new BM_VZTBitmap(wide->Duplicate()));
    const GR_Box2d box = source.GetWorldBBox();
    v->SetSourceDrawing(&source);
    // Called for its effect: it computes the offsets read below, this time from the source
    // drawing. The earlier call had set them from the field.
    v->BuildGRMatrix(*wide);
    // The offset is the negated lower corner of the box. It passes through single precision on the
    // way, so the expected value is narrowed in the same manner to allow an exact comparison.
    EXPECT_EQ(v->GetOffsetX(), -double(float(box.GetMin().x)));
    EXPECT_EQ(v->GetOffsetY(), -double(float(box.GetMin().y)));
}

// ---- runs on a project ----

// After an undo the entries kept for deleted elements are dropped, as a save drops them.
UndoRoundTripHooks Purging(CAnimationSetObj& project, UndoRoundTripHooks hooks)
{
    // The caller's hook is copied before the member is replaced, so the new hook can still call
    // it. It runs after the purge and sees the project without its deleted elements. The project
    // is held by reference and must outlive the hooks.
    auto user = hooks.afterUndo;
    hooks.afterUndo = [&project, user] {
        for (CDopeSheetObj* scene : project.GetDopeSheetOrder())
            scene->PurgeDeletedLevels();
        if (user)
            user();
    };
    return hooks;
}

// A new element's loop as reading it back gives it (the redo reads it back).
void SettleAsReloaded(AS_DopeSheetLevelObj* level)
{
    // A null level, or one that is not a peg element, gives null here and is left unchanged, as is
    // an element whose loop type is already the fixed length.
    auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
    if (peg && peg->GetCommonPegLevel() && peg->GetLoopType() != AS_PegLevelBase::LoopFixedLength) {
        peg->SetLoopType(AS_PegLevelBase::LoopFixedLength);
        peg->SetLoopValue(0);
    }
}

// Adds a ready-made bitmap element as the input for whole runs. The spy of update records is
// emptied after the setup, so tests see only what the run itself announces.
class VectorizeRun : public BitmapVectorize {
protected:
    // A bitmap element "Scan" showing three bitmaps for 2, 3 and 1 frames,
    // with an empty frame before the last.
    void MakeScan()
    {
        scan = AS_BitmapLevelObj::BuildLevel(UT_String("Scan"), scene->GetNextLevelId());
        scene->AddLevel(scan, false);
        // The three drawings fill frames 0 to 1, 2 to 4 and 6, which leaves frame 5 empty.
        const unsigned exposures[] = {2, 3, 1}, starts[] = {0, 2, 6};
        for (int i = 0; i < 3; ++i) {
            const QString path = File(("s" + std::to_string(i) + ".png").c_str());
            // Each rectangle is placed differently, spanning columns 4 to 20, 7 to 21 and 10 to
            // 22, so the three bitmaps differ in content as well as in identity.
            ASSERT_TRUE(Magick({"-size", "30x20", "xc:none", "-fill", "black", "-draw",
                                QString("rectangle %1,4 %2,15").arg(4 + i * 3).arg(20 + i), path}));
            BM_Bitmap* image = Load(path);
            ASSERT_TRUE(image);
            const DopeSheetDrawingId id = scan->CreateDrawing();
            scan->GetDrawing(id)->SetDrawingObj(new GR_BitmapDrawingObj(new BM_VZTBitmap(image)));
            Expose(scan, id, starts[i], exposures[i]);
        }
        spy.Clear();
    }
    // The base counters plus the scene's counter of element ids, which a run that creates elements
    // also moves. The pair of functions lets a round trip read the counter and put it back.
    std::vector<UndoIdCounter> AllCounters()
    {
        std::vector<UndoIdCounter> c = Counters();
        CDopeSheetObj* s = scene;
        c.push_back({"level ids", [s] { return (long long)s->GetLastLevelId(); },
                     [s](long long v) { s->SetLastLevelId(int32_t(v)); }});
        return c;
    }
    AS_DrawingLevelObj* scan = nullptr;
};

TEST_F(VectorizeRun, ABitmapElementBecomesVectorCellsWithItsTimingSharingOneDrawingPerBitmapInOneStep)
{
    MakeScan();
    UT_ImportProviderAbstract& provider = *UT_ImportProviderAbstract::_instance;
    AS_CellIterator cursor = Select(scan, 0, 0);
    // Moves to the first cell of the element, so that the run begins at its left end.
    cursor.SetCurrentPos(0, cursor.GetLeftIdx());
    const size_t palettesBefore = Palettes();
    std::unique_ptr<IM_BmpVectorize> v(
        provider.CreateBmpVectorize(cursor, project.get(), UT_ImportProviderAbstract::eWithTexture, true));
    ASSERT_TRUE(v);
    UT_UndoRedoManager* undo = project->GetUndoRedoManager();
    // The stored project, the id counter and the number of steps are noted before the command
    // runs; the undo below is measured against them.
    const QByteArray before = Stored();
    const auto lastLevel = scene->GetLastLevelId();
    const size_t steps = undo->GetUndoCount();
    DopeSheetLevelId madeId;
    {
        DS_VectorizeBmpLevelCmd command(project.get(), true, scene->GetDopeSheetId(), cursor, v.get(), UT_String(),
                                        nullptr);
        std::unique_ptr<UT_Command> inverse(command.Execute());
        ASSERT_TRUE(inverse);
        // The command moves the cursor it was given onto the element it made, which is how the
        // test finds it.
        ASSERT_TRUE(cursor.GetCurrentDrawingLevelPtr());
        // The id is kept, not the pointer: undo removes the element and redo brings it back, so
        // check looks it up anew each time.
        madeId = cursor.GetCurrentDrawingLevelPtr()->GetLevelId();
        // The undo manager takes over the inverse command; releasing it here avoids a second
        // delete.
        undo->AddUndo(inverse.release(), UT_String("Bitmap Vectorization Import"));
        SettleAsReloaded(cursor.GetCurrentDrawingLevelPtr());
    }
    EXPECT_EQ(undo->GetUndoCount(), steps + 1);
    // Timing 2, 3, a gap, 1; one vector drawing per bitmap.
    auto check = [&](const char* when) {
        auto* made = dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(madeId));
        ASSERT_TRUE(made) << when;
        const auto& cells = made->GetCells();
        ASSERT_GE(cells.size(), 7u) << when;
        // Frames 0, 2 and 6 are the first frames of the three exposures. The frames between them
        // must repeat the same drawing ids, which shows that held frames share one drawing and are
        // not traced again.
        const DopeSheetDrawingId a = cells[0].GetDrawingId(), b = cells[2].GetDrawingId(), c = cells[6].GetDrawingId();
        EXPECT_EQ(cells[1].GetDrawingId(), a) << when;
        EXPECT_EQ(cells[3].GetDrawingId(), b) << when;
        EXPECT_EQ(cells[4].GetDrawingId(), b) << when;
        EXPECT_TRUE(cells[5].IsEmpty()) << when;
        EXPECT_NE(a, b);
        EXPECT_NE(b, c);
        for (DopeSheetDrawingId id : {a, b, c})
            EXPECT_NE(dynamic_cast<GR_VectorDrawingObj*>(made->GetDrawing(id)->GetDrawingObj()), nullptr) << when;
        // Only the drawings the cells show.
        EXPECT_EQ(made->GetCommon()->GetDrawingCount(), 3u) << when;
        EXPECT_EQ(Palettes(), palettesBefore + 1) << when;
    };
    check("done");
    // The views hear of each drawing the run filled, once its art is in
    // place: a view showing the new cell's empty drawing draws it again.
    {
        auto* made = dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(madeId));
        ASSERT_TRUE(made);
        for (unsigned frame : {0u, 2u, 6u}) {
            const DopeSheetDrawingId id = made->GetCells()[frame].GetDrawingId();
            const bool told = std::any_of(spy.records.begin(), spy.records.end(), [&](const AS_DopeSheetUpdateData& r) {
                return r.m_kind == AS_DopeSheetUpdateData::DrawingAdded && r.m_drawingKey.GetDrawingId() == id &&
                       r.m_drawingKey.GetCommonLevelId() == made->GetCommonLevelId();
            });
            EXPECT_TRUE(told) << "frame " << frame;
        }
    }
    ASSERT_TRUE(undo->Undo());
    // Undo leaves entries for deleted elements behind, and these would be written to the stored
    // form, so they are purged before it is compared.
    for (CDopeSheetObj* each : project->GetDopeSheetOrder())
        each->PurgeDeletedLevels();
    {
        // The element id counter may only advance; compared with it put back.
        const auto now = scene->GetLastLevelId();
        scene->SetLastLevelId(lastLevel);
        EXPECT_EQ(Stored(), before) << FirstDifference(Stored(), before);
        // The advanced counter is put back after the comparison, so the redo starts from the state
        // that the undo really left.
        scene->SetLastLevelId(now);
    }
    EXPECT_EQ(Palettes(), palettesBefore);
    EXPECT_EQ(scene->GetLevelPtr(madeId), nullptr);
    ASSERT_TRUE(undo->Redo());
    // The redone element has to carry the same id as before, since check looks it up by madeId.
    check("redone");
}

TEST_F(VectorizeRun, AnExistingBlackAddsNoColourAndLeavesNoPaletteAndTheTexturePaletteHidesWhenAsked)
{
    const QString path = File("ink.png");
    ASSERT_TRUE(Magick({"-size", "30x20", "xc:white", "-fill", "black", "-draw", "rectangle 5,5 20,14", path}));
    const std::vector<PL_FileSpec> files{PL_FileSpec(UT_String(path.toUtf8().constData()))};
    // A palette of the project holds colour id 3.
    CM_Palette* first = paletteList()->CreateNewPalette(UT_String("Inks"), UT_String("Default"));
    ASSERT_TRUE(first);
    first->AddColor(new CM_Color(first->GetCurrentStyleId(), UT_String("Ink"), CM_Color::Solid, 3, true));
    // Checks the setup: if colour id 3 could not be found from the scene, the unchanged palette
    // count below would prove nothing about reusing it.
    ASSERT_NE(paletteList()->GetColor(scene->GetDopeSheetId(), CM_ColorId_t(3)).m_color->GetColorId(),
              CM_ColorId_t(-1));
    const size_t before = Palettes();
    {
        // The inner block matters: the vectoriser must be destroyed before palettes are counted,
        // because the palette it opened is removed only when it goes away unused.
        IM_BmpVectorizeImpl v(At(0), project.get(), files, 127, 0, BM_BmpVectorizeBase::eBlackAndWhite);
        v.VectorizeBmp(nullptr, false);
        EXPECT_EQ(v.GetVectorizedCount(), 1);
    }
    EXPECT_EQ(Palettes(), before);

    for (const bool hidden : {false, true}) {
        IM_BmpVectorizeImpl v(At(0), project.get(), BM_BmpVectorizeBase::eWithTexture, hidden);
        std::unique_ptr<BM_Bitmap> image(Load(path));
        // This constructor receives no bitmap, so the image is supplied through Init before
        // anything is traced.
        v.Init(image.get());
        std::unique_ptr<GR_VectorDrawingObj> drawing(v.VectorizeBitmap(image.get()));
        ASSERT_TRUE(drawing && v.GetPalette() && v.GetPalette()->GetPalette());
        EXPECT_EQ(v.GetPalette()->GetPalette()->IsHidden(), hidden);
    }
}

TEST_F(VectorizeRun, CancellingMidRunKeepsWhatWasDoneAsOneStepAndARunThatMakesNothingChangesNothing)
{
    const QString path = File("ink.png");
    ASSERT_TRUE(Magick({"-size", "30x20", "xc:white", "-fill", "black", "-draw", "rectangle 5,5 20,14", path}));
    std::unique_ptr<BM_Bitmap> ink(Load(path));
    ASSERT_TRUE(ink);
    UT_UndoRedoManager* undo = project->GetUndoRedoManager();
    {
        // Three bitmaps; the user cancels during the second.
        IM_BmpVectorizeImpl v(At(1), project.get(), std::vector<BM_Bitmap*>{ink.get(), ink.get(), ink.get()}, 127, 0,
                              BM_BmpVectorizeBase::eBlackAndWhite);
        // The cancel is scripted to arrive after the first bitmap is finished and before the
        // second is, hence the count of 1 below.
        ScriptedProgress progress(5);
        UndoRoundTrip trip(*project, Counters());
        const auto result = trip.Run([&] { v.VectorizeBmp(&progress, false); });
        EXPECT_TRUE(result.recorded);
        EXPECT_EQ(v.GetVectorizedCount(), 1);
        // A cancelled run must be as reversible as a complete one: undo gives the state before it,
        // redo the state with one drawing.
        EXPECT_EQ(result.undone, result.before);
        EXPECT_EQ(result.redone, result.done);
    }
    {
        // A bitmap that cannot be read as grey makes no drawing: no cell
        // stays, no step is recorded.
        Grey unreadable(0, 0);
        const QByteArray before = StoredAll();
        // Making cells and taking them back still uses up drawing ids. The counters are saved here
        // and put back before the stored bytes are compared, so only real leftovers show as a
        // difference.
        const std::vector<UndoIdCounter> counters = Counters();
        std::vector<long long> values;
        for (const UndoIdCounter& c : counters)
            values.push_back(c.get());
        const size_t steps = undo->GetUndoCount();
        IM_BmpVectorizeImpl v(At(1), project.get(), std::vector<BM_Bitmap*>{&unreadable, &unreadable}, 127, 0,
                              BM_BmpVectorizeBase::eBlackAndWhite);
        v.VectorizeBmp(nullptr, false);
        EXPECT_EQ(v.GetVectorizedCount(), 0);
        EXPECT_EQ(undo->GetUndoCount(), steps);
        // Drawing ids taken by the cells made and taken back stay taken.
        for (const UndoIdCounter& c : counters)
            c.set(values[&c - &counters[0]]);
        EXPECT_EQ(StoredAll(), before) << FirstDifference(StoredAll(), before);
    }
}

// ---- preview ----

TEST_F(BitmapVectorize, ThePreviewIsTheRenderedDrawingOfTheRunAndLeavesNoPaletteOrStep)
{
    ASSERT_TRUE(Magick({"-size", "120x90", "xc:white", "-fill", "black", "-draw", "circle 60,45 60,15", "-fill",
                        "gray40", "-draw", "rectangle 5,5 30,80", File("p.png")}));
    std::unique_ptr<BM_Bitmap> image(Load(File("p.png")));
    ASSERT_TRUE(image);
    // Type 0 is black and white, type 1 is with texture. The vectoriser is created as black and
    // white both times, so it is the argument of GetPreview that has to decide.
    for (unsigned type : {0u, 1u}) {
        const size_t palettes = Palettes();
        const size_t steps = project->GetUndoRedoManager()->GetUndoCount();
        const QByteArray stored = StoredAll();
        UT_ImportProviderAbstract& provider = *UT_ImportProviderAbstract::_instance;
        std::unique_ptr<IM_BmpVectorize> v(provider.CreateBmpVectorize(At(0), project.get(),
                                                                       UT_ImportProviderAbstract::eBlackAndWhite, false));
        QPixmap none;
        // Before Init there is no image, and the preview must report failure.
        EXPECT_FALSE(v->GetPreview(none, UT_Rect(0, 0, 64, 64), 127, 0, type, nullptr));
        v->Init(image.get());
        QPixmap preview;
        ScriptedProgress progress;
        ASSERT_TRUE(v->GetPreview(preview, UT_Rect(0, 0, 1024, 1024), 127, 4, type, &progress));
        ASSERT_EQ(preview.size(), QSize(1024, 1024));
        // No palette and no step left behind; the vectoriser's own empty
        // palette goes with it.
        v.reset();
        EXPECT_EQ(Palettes(), palettes) << type;
        EXPECT_EQ(project->GetUndoRedoManager()->GetUndoCount(), steps) << type;
        EXPECT_EQ(StoredAll(), stored) << type << " " << FirstDifference(StoredAll(), stored);

        // The same drawing made by a run, rendered the way the renderer renders one drawing.
        IM_BmpVectorizeImpl run(At(0), project.get(), std::vector<BM_Bitmap*>{image.get()}, 127, 4,
                                type ? BM_BmpVectorizeBase::eWithTexture : BM_BmpVectorizeBase::eBlackAndWhite);
        // The comparison drawing uses the same threshold of 127 and the same filter flags of 4 as
        // the preview; other values would compare two different tracings.
        std::unique_ptr<GR_VectorDrawingObj> drawing(run.VectorizeBitmap(image.get()));
        ASSERT_TRUE(drawing);
        SR_BitMapCanvasQImage canvas;
        ASSERT_TRUE(canvas.Create(1024, 1024, 32));
        canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
        SR_BitMapRenderer renderer(true, true, true, true, true, true, false);
        VS_RenderUtil::RenderDrawing(drawing.get(), scene, &canvas, VS_RGBA(255, 255, 255, 255), &renderer, true, true);
        // A score of 30 allows a typical error of about 8 levels per channel, enough for small
        // edge differences but not for a shifted or missing shape.
        EXPECT_GT(Psnr(preview.toImage(), *canvas.GetImage()), 30.0) << type;
        // The preview itself shows ink.
        EXPECT_NE(preview.toImage().convertToFormat(QImage::Format_RGB32).pixel(512, 512), qRgb(255, 255, 255)) << type;
    }
}

// ---- page elements ----

class PageVectorize : public VectorizeRun {
protected:
    // A page element whose current page element frames box.
    void MakePage(const GR_Box2d& box)
    {
        // Builds the page from the outside in: element, drawing, page, page element, frame. Each
        // call adds another page element to the scene and points the members at the newest one, so
        // a test may call it repeatedly.
        pageLevel = AS_PageLevelObj::BuildLevel(UT_String("Page"), scene->GetNextLevelId());
        scene->AddLevel(pageLevel, false);
        const DopeSheetDrawingId id = pageLevel->CreateDrawing();
        auto* page = new GR_PageObj();
        pageLevel->GetDrawing(id)->SetDrawingObj(page);
        Expose(pageLevel, id, 0, 1);
        element = page->CreatePageElement(nullptr);
        // The element's frame: a square of 100 that SetBBox maps onto the box.
        const UT_Id styleId = UT_Id::FromInt64(4711);
        // The style repository is shared by the whole process, while this helper runs several
        // times. The static initialiser registers the style once, so the same id is not added
        // again.
        static const bool styled = [&] {
            auto* style = new GR_PageElementStyle(GR_PageElementStyle::Type(0));
            GR_BezierPath2d frame;
            // The first point is repeated at the end to close the square.
            for (auto [x, y] : {std::pair{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}})
                frame.Append(GR_Point2d(x, y), true);
            style->SetFrameCountour({frame});
            GR_PageElementStyleRepository::Instance().AddStyleWithID(style, styleId);
            return true;
        }();
        ASSERT_TRUE(styled);
        // The style supplies the frame that SetBBox scales, so it is set before the box is.
        element->SetStyleID(styleId, false);
        page->AddPageElement(element, true);
        page->SetCurrentPageElement(element);
        element->SetBBox(box);
        // The vectoriser takes its target from this cursor, so it must stand on the page's cell
        // before one is constructed.
        cursor = Select(pageLevel, 0, 0);
        cursor.SetCurrentPos(0, cursor.GetLeftIdx());
        spy.Clear();
    }
    AS_PageLevelObj* pageLevel = nullptr;
    GR_PageElementObj* element = nullptr;
    AS_CellIterator cursor;
};

TEST_F(PageVectorize, AnImageFitsWideAndTallBoxesCentred)
{
    ASSERT_TRUE(Magick({"-size", "100x50", "xc:black", File("img.png")}));
    std::unique_ptr<BM_Bitmap> image(Load(File("img.png")));
    ASSERT_TRUE(image);
    const struct {
        GR_Box2d box;
        double scale, x0, x1, y0, y1;
    } cases[] = {
        // Wide, but the height limits: 800 / 50.
        {GR_Box2d().SetPoints(GR_Point2d(-1000, -200), GR_Point2d(1000, 600)), 16.0, -800, 800, -200, 600},
        // Wide and the width limits: 2000 / 100.
        {GR_Box2d().SetPoints(GR_Point2d(0, 0), GR_Point2d(2000, 1500)), 20.0, 0, 2000, 250, 1250},
        // Tall: the width limits, 300 / 100.
        {GR_Box2d().SetPoints(GR_Point2d(-150, -500), GR_Point2d(150, 500)), 3.0, -150, 150, -75, 75},
    };
    // The smaller of the two ratios is the scale, and the rest is split evenly. In the second case
    // the ratios are 20 and 30, so 20 is used; the image becomes 1000 high in a box of 1500 and
    // runs from 250 to 1250. In the first the width is 1600 in 2000, from -800 to 800.
    for (const auto& c : cases) {
        MakePage(c.box);
        IM_BmpVectorizeImpl v(cursor, project.get(), std::vector<BM_Bitmap*>{image.get()}, 0, 0,
                              BM_BmpVectorizeBase::eWithTexture);
        const GR_Matrix2x3 m = v.BuildGRMatrix(*image);
        // The scale is read after BuildGRMatrix, which computes it together with the offsets.
        EXPECT_DOUBLE_EQ(v.GetScale(), c.scale);
        EXPECT_DOUBLE_EQ(m.e, c.x0);
        EXPECT_DOUBLE_EQ(m.f, c.y0);
        std::unique_ptr<GR_VectorDrawingObj> drawing(v.VectorizeBitmap(image.get()));
        ASSERT_TRUE(drawing);
        // The traced outline must fill the same rectangle the matrix describes, so placement and
        // tracing cannot drift apart.
        const Box b = BoxOf(v.GetStrokes());
        EXPECT_NEAR(b.x0, c.x0, 1e-3);
        EXPECT_NEAR(b.x1, c.x1, 1e-3);
        EXPECT_NEAR(b.y0, c.y0, 1e-3);
        EXPECT_NEAR(b.y1, c.y1, 1e-3);
    }
}

TEST_F(PageVectorize, AnImageDroppedOnAPageElementIsOneStepThroughTheUndoListener)
{
    MakePage(GR_Box2d().SetPoints(GR_Point2d(-1000, -500), GR_Point2d(1000, 500)));
    ASSERT_TRUE(Magick({"-size", "60x40", "xc:none", "-fill", "red", "-draw", "circle 30,20 30,5", File("drop.png")}));
    const std::vector<PL_FileSpec> files{PL_FileSpec(UT_String(File("drop.png").toUtf8().constData()))};
    UT_UndoRedoManager* undo = project->GetUndoRedoManager();
    const size_t steps = undo->GetUndoCount();
    const size_t palettes = Palettes();
    const QByteArray before = StoredAll();
    ASSERT_EQ(element->GetContent()->GetLayerCount(), 0);
    // The mark gathers everything the import records until it is closed, so the new layer and the
    // new palette are undone together.
    undo->OpenUndoMark();
    EXPECT_TRUE(UT_ImportProviderAbstract::_instance->VectorizeBmp(cursor, project.get(), files, nullptr));
    undo->CloseUndoMark(UT_String("Drop"), nullptr);
    EXPECT_EQ(undo->GetUndoCount(), steps + 1);
    EXPECT_EQ(element->GetContent()->GetLayerCount(), 1);
    EXPECT_EQ(Palettes(), palettes + 1);
    const QByteArray done = StoredAll();
    ASSERT_TRUE(undo->Undo());
    // The same element pointer is used after undo and redo, so both must edit the page element in
    // place and not replace it.
    EXPECT_EQ(element->GetContent()->GetLayerCount(), 0);
    EXPECT_EQ(Palettes(), palettes);
    EXPECT_EQ(StoredAll(), before) << FirstDifference(StoredAll(), before);
    ASSERT_TRUE(undo->Redo());
    EXPECT_EQ(element->GetContent()->GetLayerCount(), 1);
}

// ---- provider ----

TEST_F(BitmapVectorize, TheProviderInstallsItselfAndItsVectoriserHandleOwnsItsObject)
{
    ASSERT_NE(UT_ImportProviderAbstract::_instance, nullptr);
    EXPECT_NE(dynamic_cast<IM_ImportProvider*>(UT_ImportProviderAbstract::_instance), nullptr);
    // Flash files are not movies to this provider; they come in through ImportFromBuffer and the
    // Flash command instead.
    EXPECT_FALSE(UT_ImportProviderAbstract::_instance->IsMovieFormatSupported(UT_String("swf")));
    const size_t palettes = Palettes();
    // Watches the vectoriser without keeping it alive, so the test can tell when the last handle
    // lets go.
    std::weak_ptr<AS_BitmapVectorizer> watch;
    {
        std::shared_ptr<AS_BitmapVectorizer> first = UT_ImportProviderAbstract::_instance->GetBitmapVectorizer(
            At(0), project.get(), UT_ImportProviderAbstract::eWithTexture, true);
        ASSERT_TRUE(first);
        watch = first;
        std::shared_ptr<AS_BitmapVectorizer> second = first;
        // Dropping one of two handles must not destroy the object; the second still holds it until
        // the block ends.
        first.reset();
        EXPECT_FALSE(watch.expired());
        EXPECT_EQ(Palettes(), palettes + 1); // its palette, empty until used
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(Palettes(), palettes);
    // A drawing that is not a bitmap drawing gives nothing.
    std::shared_ptr<AS_BitmapVectorizer> v = UT_ImportProviderAbstract::_instance->GetBitmapVectorizer(
        At(0), project.get(), UT_ImportProviderAbstract::eWithTexture, true);
    // A vector drawing is a valid object of the wrong kind, so this checks the type test and not a
    // null check.
    GR_VectorDrawingObj notBitmap;
    EXPECT_EQ(v->VectorizeBitmapDrawingObj(&notBitmap), nullptr);
}

TEST_F(BitmapVectorize, TheProviderImportsSwfFromMemoryAndItsCommandFormsReturnTheirInverses)
{
    QFile file(QString(VZ_SOURCE_ROOT) + "/fuzz/corpus/swfcommand/fixture-layers-gradients");
    // The file comes from the source tree, so the test needs that folder at run time and stops
    // here without it.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    UT_ImportProviderAbstract* provider = UT_ImportProviderAbstract::_instance;
    ASSERT_TRUE(provider);
    const int levels = scene->GetNumberOfLevel();

    // Straight into the scene.
    EXPECT_TRUE(provider->ImportFromBuffer(UT_String("Direct"), *scene, nullptr, bytes.data(),
                                           static_cast<unsigned>(bytes.size())));
    const int direct = scene->GetNumberOfLevel();
    EXPECT_GT(direct, levels);

    // As a command: its inverse takes the movie out again, and gives back its own.
    std::unique_ptr<UT_Command> inverse(provider->ExecuteFlashImportCommand(
        reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()),
        UT_String("Undoable"), *scene, project.get(), nullptr));
    ASSERT_TRUE(inverse);
    EXPECT_GT(scene->GetNumberOfLevel(), direct);
    // Executing the inverse performs the undo and returns the command for redoing it.
    std::unique_ptr<UT_Command> again(inverse->Execute());
    EXPECT_TRUE(again);
    // Elements removed by the inverse leave entries behind until they are purged; the purge comes
    // before the count so that it covers only living elements.
    scene->PurgeDeletedLevels();
    EXPECT_EQ(scene->GetNumberOfLevel(), direct);
    // Without a project no command is made, and the caller gets null.
    EXPECT_EQ(provider->ExecuteFlashImportCommand(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                  static_cast<unsigned long>(bytes.size()), UT_String("None"), *scene,
                                                  nullptr, nullptr),
              nullptr);
    // No movie importer is installed here: no movie command.
    EXPECT_EQ(provider->ExecuteMovieClipImportCmd(PL_FileSpec(UT_String("/nowhere/clip.mov")), UT_String("clip"), 24,
                                                  100.0f, *scene, project.get(), nullptr),
              nullptr);
}

TEST_F(BitmapVectorize, TexturesIgnoreFiltersThatWouldTurnTransparencyIntoShape)
{
    // A mean filter makes full transparency 254, the texture threshold.
    ASSERT_TRUE(Magick({"-size", "60x60", "xc:none", "-fill", "red", "-draw", "rectangle 20,20 39,39",
                        File("cut.png")}));
    std::unique_ptr<BM_Bitmap> cut(Load(File("cut.png")));
    ASSERT_TRUE(cut);
    for (unsigned flags : {0u, 2u, 4u, 128u}) {
        auto v = Over({cut.get()}, 127, flags, BM_BmpVectorizeBase::eWithTexture);
        std::unique_ptr<GR_VectorDrawingObj> drawing(v->VectorizeBitmap(cut.get()));
        ASSERT_TRUE(drawing);
        // The square of 20 pixels grows to 26 of the 60 columns, about 2167 units of 5000. The
        // limits of 1500 and 2500 hold that width for every filter and exclude the full image.
        const Box b = BoxOf(v->GetStrokes());
        // The widened square, not the whole image.
        EXPECT_LT(b.x1 - b.x0, 2500.0) << flags;
        EXPECT_GT(b.x1 - b.x0, 1500.0) << flags;
    }
}

// A page scanned black throughout previews as black ink over the page's
// rectangle less its cleared border; a page of one pixel (what a scanner
// set to a fraction of a dot per inch sends) has nothing left to trace.
TEST_F(BitmapVectorize, ABlackPagePreviewsAsInkUnlessItIsTooSmallToTrace)
{
    // The larger page keeps 153 by 192 pixels inside the cleared border. The single pixel is all
    // border.
    const struct {
        QSize size;
        bool ink;
    } pages[] = {{QSize(157, 196), true}, {QSize(1, 1), false}};
    for (const auto& page : pages) {
        Grey black(page.size.width(), page.size.height());
        for (int y = 0; y < page.size.height(); ++y)
            for (int x = 0; x < page.size.width(); ++x)
                black.GetPixelAt(x, y)->v = 0;
        std::unique_ptr<IM_BmpVectorize> v(UT_ImportProviderAbstract::_instance->CreateBmpVectorize(
            At(0), project.get(), UT_ImportProviderAbstract::eBlackAndWhite, false));
        // The vectoriser is given the address of a local map. The map is declared first and so is
        // destroyed last.
        v->Init(&black);
        QPixmap preview;
        // The dialog's defaults: 70 per cent, no filter.
        ASSERT_TRUE(v->GetPreview(preview, UT_Rect(0, 0, 1024, 1024), 178, 1, 0, nullptr));
        const QImage shown = preview.toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(1024, 1024));
        // Both pages yield a full-size preview without an error; only the centre differs. A grey
        // below 60 counts as ink, which leaves room for a black that is not exactly 0.
        EXPECT_EQ(qGray(shown.pixel(512, 512)) < 60, page.ink) << page.size.width();
    }
}
