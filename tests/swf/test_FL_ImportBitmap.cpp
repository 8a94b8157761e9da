// Bitmap fills of imported movies: JPEG bitmaps (with and without an alpha
// plane, from the fixture writer and from FFmpeg's SWF muxer) become
// textures that match ImageMagick's decoding of the same JPEG bytes.
#include "SwfImportTestSupport.h"

#include "document/colour/CM_Color.h"
#include "document/colour/CM_Texture.h"
#include "swf/flaBitmaps.h"
#include "swf/import/FL_FlashImportBitmap.h"
#include "swf/import/FL_FlashImportPalette.h"

#include <QImage>

#include <algorithm>
#include <array>

using namespace swfimport;

namespace {

// Only equality is defined, which is what EXPECT_EQ and the pixel loop need. Comparison is exact,
// so a channel that is off by one counts as a mismatch.
struct Rgb {
    unsigned char r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The colour a premultiplied pixel stands for, worked out on its own terms.
Rgb Straight(Rgb c, int a)
{
    // For 255 the formula below would give c * 256 / 256, the same value, so this is only a
    // shortcut.
    if (a == 255)
        return c;
    // Without this case the divisor would be 1 and {128, 64, 0} would scale up to {255, 127, 0}
    // instead of black.
    if (a == 0)
        return {0, 0, 0};
    // Integer division drops the fraction: 128 at alpha 128 is 32768 / 129 = 254, not 255. The
    // expected values depend on this truncation.
    std::array<int, 3> v = {c.r * 256 / (a + 1), c.g * 256 / (a + 1), c.b * 256 / (a + 1)};
    // A copy, not a reference into v, because the loop below overwrites the brightest channel
    // while still dividing by it.
    const int top = *std::max_element(v.begin(), v.end());
    if (top > 255)
        for (int& x : v)
            x = int(float(x) / float(top) * 255.0f);
    // The casts cannot wrap, since every channel is at most 255 after the scaling.
    return {(unsigned char)v[0], (unsigned char)v[1], (unsigned char)v[2]};
}

// ImageMagick's RGB bytes of a JPEG file.
std::vector<Rgb> MagickPixels(const QTemporaryDir& folder, const QString& jpeg)
{
    // The same file name serves each call, so every decoding replaces the one before it.
    const QString raw = folder.filePath("magick.rgb");
    const swftest::ProcessResult run = swftest::RunProgram("convert", {jpeg, "-depth", "8", "rgb:" + raw});
    // The helper returns a value, so gtest's ASSERT macros cannot be used here. A failure is
    // recorded and the run goes on; if no output can be read, the result is empty and the caller's
    // size check stops the test.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    QFile in(raw);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    std::vector<Rgb> pixels;
    // Three bytes per pixel with no header or row padding. The bound i + 2 skips an incomplete
    // triple at the end.
    for (qsizetype i = 0; i + 2 < bytes.size(); i += 3)
        pixels.push_back({(unsigned char)bytes[i], (unsigned char)bytes[i + 1], (unsigned char)bytes[i + 2]});
    return pixels;
}

// The JPEG stream of the movie's bitmap, as a file for ImageMagick.
QString StreamFile(const QTemporaryDir& folder, const flaMovie& movie, unsigned id)
{
    const flaBitsJpegBase* bits = movie.GetJPEGs().Find(id);
    EXPECT_NE(bits, nullptr);
    flaBitsJpegBase::JPEGData data;
    // An empty path is returned when the movie has no JPEG with this id or its data cannot be set
    // up.
    if (!bits || !bits->InitJpegData(data))
        return {};
    const QString path = folder.filePath(QString("stream%1.jpg").arg(id));
    // The file is flushed and closed when this object goes out of scope on return, before
    // ImageMagick opens the path.
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(reinterpret_cast<const char*>(data.jpeg), qint64(data.jpegLength));
    return path;
}

// Gives null for a missing or empty palette, and callers must check for it. With more than one
// colour the test is marked failed but the first colour is still returned.
const CM_BaseColorObj* OnlyColour(const CM_PaletteList& palettes, const char* name)
{
    const CM_Palette* palette = palettes.GetPaletteByName(UT_String(name));
    EXPECT_NE(palette, nullptr);
    if (!palette)
        return nullptr;
    EXPECT_EQ(palette->Size(), 1u);
    return palette->Size() ? palette->GetColors().front() : nullptr;
}

// The placeholder takes the JSON of one bitmap, whose id must be 10 to match the fill. Coordinates
// are in twips, 20 to a pixel, so the closed square is 100 pixels wide and the matrix draws one
// bitmap pixel per screen pixel.
const char* kBitmapShape = R"({"width": 200, "height": 100, "bitmaps": [%1],
  "shapes": [{"id": 1, "version": 3, "bounds": [0, 2000, 0, 2000],
    "fills": [{"type": "bitmap", "bitmap": 10, "matrix": [20, 0, 0, 20, 0, 0]}],
    "records": [{"move": [0, 0], "fill1": 1}, {"edge": [2000, 0]}, {"edge": [0, 2000]}, {"edge": [-2000, 0]},
                {"edge": [0, -2000]}]}],
  "place": [{"id": 1, "depth": 1}]})";

} // namespace

// Every case of undoing the premultiplication, the overflow included.
TEST(FlashImportBitmap, UnpremultiplyingTable)
{
    // Worked rows: 1 at alpha 1 gives 256 / 2 = 128, and 254 at alpha 254 gives 65024 / 255 = 254.
    const struct {
        Rgb in;
        int alpha;
        Rgb out;
    } cases[] = {
        {{128, 64, 0}, 0, {0, 0, 0}},
        {{1, 0, 0}, 1, {128, 0, 0}},
        {{128, 64, 0}, 128, {254, 127, 0}},
        {{254, 100, 7}, 254, {254, 100, 7}},
        {{200, 100, 50}, 255, {200, 100, 50}},
        // 396 and 198: the brightest becomes 255, the other keeps the ratio.
        {{200, 100, 0}, 128, {255, 127, 0}},
        {{200, 0, 0}, 1, {255, 0, 0}},
    };
    for (const auto& c : cases) {
        // A copy, because the function changes the channels in place and the table is const.
        Rgb p = c.in;
        FL_Unpremultiply(p.r, p.g, p.b, (unsigned char)c.alpha);
        EXPECT_EQ(p, c.out) << "alpha " << c.alpha << ": " << int(p.r) << "," << int(p.g) << "," << int(p.b);
    }
}

// A JPEG2 texture is ImageMagick's decoding of the same bytes; a JPEG3
// texture that decoding undone by the fixture's alpha plane; an alpha plane
// that does not inflate leaves the texture opaque as decoded; FFmpeg's movie
// of one JPEG frame gives its frame.
TEST(FlashImportBitmap, TexturesMatchImageMagick)
{
    QTemporaryDir folder;
    const QString jpeg = folder.filePath("source.jpg");
    ASSERT_EQ(swftest::RunProgram("convert", {"-size", "16x12", "gradient:#ff4020-#2040c0", "-quality", "85", jpeg})
                  .exitCode,
              0);
    QString alpha;
    std::vector<int> plane;
    // The first five pixels pin the edge alphas. The rest step by 37 modulo 256, so i = 5 gives
    // 185 and i = 7 gives 3, which spreads them over the whole range.
    for (int i = 0; i < 16 * 12; ++i)
        plane.push_back(i < 5 ? std::array<int, 5>{0, 1, 128, 254, 255}[size_t(i)] : (i * 37) % 256);
    for (size_t i = 0; i < plane.size(); ++i)
        alpha += (i ? "," : "") + QString::number(plane[i]);

    const QString ffmpegMovie = folder.filePath("ffmpeg.swf");
    ASSERT_EQ(swftest::RunProgram("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=32x24:rate=1",
                                             "-frames:v", "1", "-c:v", "mjpeg", "-f", "swf", ffmpegMovie})
                  .exitCode,
              0);

    // withAlpha says whether the plane is expected to take effect, not whether the bitmap has one.
    // Both faulty JPEG3 planes expect full opacity; the short one, 3 values for 192 pixels, must
    // not be applied even to its first three pixels.
    const struct {
        const char* what;
        QString bitmap; // empty: FFmpeg's movie
        bool withAlpha;
    } cases[] = {
        {"JPEG2", R"({"id": 10, "kind": "jpeg2", "jpeg": "source.jpg"})", false},
        {"JPEG3", QString(R"({"id": 10, "kind": "jpeg3", "jpeg": "source.jpg", "alpha": [%1]})").arg(alpha), true},
        {"JPEG3, plane not zlib", R"({"id": 10, "kind": "jpeg3", "jpeg": "source.jpg", "alphaRaw": "deadbeef"})", false},
        {"JPEG3, plane short of the pixels", R"({"id": 10, "kind": "jpeg3", "jpeg": "source.jpg", "alpha": [0, 1, 128]})",
         false},
        {"FFmpeg", QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.bitmap.isEmpty()
                                 ? ffmpegMovie
                                 : WriteFixture(folder, "bitmap", QString(kBitmapShape).arg(c.bitmap).toUtf8());
        const std::unique_ptr<flaMovie> movie = ReadMovie(path);
        const flaGeometry* shape = nullptr;
        // The ids in FFmpeg's movie are not fixed here, so the first geometry is taken. A failed
        // cast sets shape back to null, so the check after the loop also catches a movie without
        // any.
        for (flaCharacter* ch : movie->GetDictionary())
            if ((shape = dynamic_cast<const flaGeometry*>(ch)))
                break;
        ASSERT_NE(shape, nullptr);
        const unsigned id = unsigned(shape->GetSubGeometries().at(0)->GetFills().at(0)->bitmapId);

        // A fresh list per case keeps colours of earlier cases out of the single-colour check.
        CM_PaletteList palettes;
        FL_FlashImportPalette palette(*movie, palettes, UT_String("Movie"), 0);
        palette.ImportShape(*shape);
        const auto* texture = dynamic_cast<const CM_Texture*>(OnlyColour(palettes, "Movie"));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetName().utf8(), "0");
        const QImage* image = texture->GetBitmap(texture->GetFirstStyle());
        ASSERT_NE(image, nullptr);

        const std::vector<Rgb> reference = MagickPixels(folder, StreamFile(folder, *movie, id));
        // Must stay fatal: the loop below indexes reference by the image's own dimensions.
        ASSERT_EQ(reference.size(), size_t(image->width() * image->height()));
        // Mismatches are counted so that a bad decoding gives one failure instead of one per
        // pixel.
        int wrong = 0;
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x) {
                // Row by row from the top left, the order of both the raw RGB bytes and the alpha
                // plane.
                const size_t i = size_t(y * image->width() + x);
                const QRgb p = image->pixel(x, y);
                const int a = c.withAlpha ? plane[i] : 255;
                const Rgb want = c.withAlpha ? Straight(reference[i], a) : reference[i];
                const Rgb got{(unsigned char)qRed(p), (unsigned char)qGreen(p), (unsigned char)qBlue(p)};
                if (!(got == want) || qAlpha(p) != a)
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "of " << reference.size();
    }
}

// Lossless bitmaps are not brought in: their fills become opaque red.
TEST(FlashImportBitmap, LosslessFillsBecomeOpaqueRed)
{
    QTemporaryDir folder;
    for (const char* kind : {"lossless", "lossless2"}) {
        SCOPED_TRACE(kind);
        // The source colour is green and half transparent, so neither its hue nor its alpha can
        // pass for the expected opaque red.
        const QString bitmap =
            QString(R"({"id": 10, "kind": "%1", "width": 4, "height": 4, "rgba": [10, 200, 30, 128]})").arg(kind);
        const std::unique_ptr<flaMovie> movie =
            ReadMovie(WriteFixture(folder, kind, QString(kBitmapShape).arg(bitmap).toUtf8()));
        const flaGeometry* shape = Shape(*movie, 1);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(ImportJpeg(*movie, 10), nullptr);
        CM_PaletteList palettes;
        FL_FlashImportPalette palette(*movie, palettes, UT_String("Movie"), 0);
        palette.ImportShape(*shape);
        const auto* colour = dynamic_cast<const CM_Color*>(OnlyColour(palettes, "Movie"));
        ASSERT_NE(colour, nullptr);
        const CM_StyleId style = colour->GetFirstStyle();
        for (auto it = colour->Begin(style); it != colour->End(style); ++it)
            EXPECT_EQ((*it).m_color, CM_Rgba(255, 0, 0, 255));
        // Checked apart from the loop, which would pass without comparing anything if the range
        // were empty.
        EXPECT_EQ(colour->GetColor(style), CM_Rgba(255, 0, 0, 255));
        EXPECT_EQ(colour->GetColorType(), CM_Color::Solid);
    }
}
