// Bitmap characters of the export: each written into a one-frame movie by
// the object library's writer and read back with swf-parser; ImageMagick
// decodes the JPEG streams and Python's zlib inflates the alpha planes.
#include "SwfExportTestSupport.h"

#include "render/SceneTestSupport.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_System.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/settings/UT_MessageHandler.h"
#include "swf/export/FL_ExportBitmap.h"
#include "swf/export/FL_SizeReporter.h"
#include "swf/flaGeometry.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <new>
#include <random>

using namespace swfexport;
using swftest::Bytes;

namespace {

// The frame in pixels. Expected positions in the tests are in twips, 20 to a pixel, so the full
// width reads back as 640 * 20 = 12800.
constexpr int kWidth = 640, kHeight = 480;

// Straight, not premultiplied, channels. They are ints so that a formula can be computed first and
// narrowed to a byte at the point of use.
struct Pixel {
    int r, g, b, a;
};
using PixelFn = std::function<Pixel(unsigned x, unsigned y)>;

// Builds a 32-bit image by calling f for x within y. The channels are stored in B, G, R, A order,
// so the Pixel's fields are reordered here; the casts keep the low 8 bits, so f should stay within
// 0..255.
std::unique_ptr<BM_PixelMap<BM_PixelBgra32>> Bgra(unsigned w, unsigned h, const PixelFn& f)
{
    auto map = std::make_unique<BM_PixelMap<BM_PixelBgra32>>(w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const Pixel p = f(x, y);
            map->SetPixelAt(x, y, BM_PixelBgra32{static_cast<unsigned char>(p.b), static_cast<unsigned char>(p.g),
                                                 static_cast<unsigned char>(p.r), static_cast<unsigned char>(p.a)});
        }
    return map;
}

// The 24-bit counterpart of Bgra: channels go in R, G, B order and the alpha that f returns is
// dropped.
std::unique_ptr<BM_PixelMap<BM_PixelRgb24>> Rgb(unsigned w, unsigned h, const PixelFn& f)
{
    auto map = std::make_unique<BM_PixelMap<BM_PixelRgb24>>(w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const Pixel p = f(x, y);
            map->SetPixelAt(x, y, BM_PixelRgb24{static_cast<unsigned char>(p.r), static_cast<unsigned char>(p.g),
                                                static_cast<unsigned char>(p.b)});
        }
    return map;
}

// A gradient without sharp edges, which JPEG reproduces closely enough for the PSNR limits. Red
// fits a byte up to x = 43 and green stays non-negative up to y = 50, so images whose colours are
// compared must keep within that. Alpha starts at 30 and is clamped at 255; in a 30 x 12 image the
// last pixel gives 30 + 203 + 22 = 255 exactly.
Pixel Smooth(unsigned x, unsigned y)
{
    return {int(40 + x * 5), int(200 - y * 4), 120, int(std::min(255u, 30 + x * 7 + y * 2))};
}

// A movie of one frame holding whatever the exporter added.
struct OneFrameMovie {
    // The matrix takes scene units, 5000 to the field's width with y up, to movie units where the
    // width is 1 and y runs down. Scene x of -2500 and 2500 become 0 and 1, and the scene's centre
    // lands at (0.5, 0.375), the middle of a 640 x 480 frame.
    OneFrameMovie()
    {
        movie.SetFrameSize(kWidth, kHeight);
        movie.CreateFrames(1);
        exportMatrix.IdentityMatrix();
        exportMatrix.Scale(1.0f / 5000, -1.0f / 5000, 1.0f);
        exportMatrix.Translate(0.5f, 0.5f * kHeight / kWidth, 0.0f);
    }
    // Written and read back: the swf-parser view and the file's own bytes.
    QJsonObject WriteAndRead(Bytes* file = nullptr)
    {
        // The movie goes into this object's own folder, so tests and loop passes don't overwrite
        // one another's file.
        const QString path = folder.filePath("movie.swf");
        EXPECT_TRUE(WriteMovie(movie, path));
        // The raw bytes are needed beside the JSON because the parser reports bitmaps under the
        // one name DefineBitmap, while BitmapTagCodes tells the tag kinds apart.
        if (file) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            file->assign(bytes.begin(), bytes.end());
        }
        return NodeRead(path);
    }
    // QTemporaryDir deletes the folder with its contents when the object goes. DecodeJpeg and
    // Inflate put their working files here too.
    QTemporaryDir folder;
    flaMovie movie;
    VS_Matrix exportMatrix;
    // Tests declare the OneFrameMovie before the exporter, so the movie, the matrix and this
    // reporter outlive the exporter that was given them.
    FL_SizeReporter sizes{nullptr};
};

// The tag codes of the bitmaps in the file: 21 DefineBitsJPEG2, 35 DefineBitsJPEG3.
std::vector<int> BitmapTagCodes(const Bytes& file)
{
    // Codes are collected in file order, so comparing with {21} or {35} checks both the kind and
    // the number of bitmap tags. Code 6, the older DefineBits, is collected too and would fail
    // those comparisons.
    std::vector<int> codes;
    for (const swftest::Tag& t : swftest::WalkTags(file, swftest::FirstTagOffset(file)))
        if (t.code == 6 || t.code == 21 || t.code == 35)
            codes.push_back(t.code);
    return codes;
}

// The parser's JSON lists the tag's payload as an array of numbers. A tag without "data" gives an
// empty result, so check the size before indexing.
Bytes DataOf(const QJsonObject& tag)
{
    Bytes bytes;
    for (const QJsonValue& v : tag["data"].toArray())
        bytes.push_back(static_cast<unsigned char>(v.toInt()));
    return bytes;
}

// Returns the program's standard output as raw bytes. A non-zero exit code marks the test failed
// but does not stop it, as gtest's ASSERT macros can't be used in a function that returns a value;
// callers then go on with whatever output there was.
Bytes RunBytes(const QString& program, const QStringList& args)
{
    const swftest::ProcessResult r = swftest::RunProgram(program, args);
    EXPECT_EQ(r.exitCode, 0) << program.toStdString() << ": " << r.err;
    return Bytes(r.out.begin(), r.out.end());
}

Bytes Inflate(const Bytes& packed, const QString& folder)
{
    QFile f(folder + "/alpha.z");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(packed.data()), qint64(packed.size()));
    // Closing flushes Qt's write buffer; without it Python could read a truncated stream.
    f.close();
    return RunBytes("python3", {"-c", "import sys,zlib; sys.stdout.buffer.write(zlib.decompress(open(sys.argv[1],'rb').read()))",
                                f.fileName()});
}

// ImageMagick's decoding of a JPEG stream, as RGB bytes.
Bytes DecodeJpeg(const Bytes& jpeg, const QString& folder)
{
    // The same name is reused for each decode within a folder. WriteOnly truncates, so nothing of
    // a longer earlier stream is left behind.
    QFile f(folder + "/image.jpg");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(jpeg.data()), qint64(jpeg.size()));
    f.close();
    // The rgb: output has no header, and with a depth of 8 it holds 3 bytes per pixel, so its
    // length is exactly width * height * 3 and can be compared with a plain buffer.
    return RunBytes("/usr/bin/convert", {f.fileName(), "-depth", "8", "rgb:-"});
}

// Peak signal-to-noise ratio in decibels; higher means closer. Buffers of different length, or
// empty ones, give 0, which fails a "greater than" check but would pass a "less than" one.
double Psnr(const Bytes& a, const Bytes& b)
{
    if (a.size() != b.size() || a.empty())
        return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (double(a[i]) - double(b[i])) * (double(a[i]) - double(b[i]));
    // With every byte off by 8 the mean square error is 64 and the result 10 * log10(65025 / 64),
    // about 30.1, just above the limit of 30 used below. Identical buffers would divide by zero,
    // so they get a fixed 99.
    const double mse = sum / double(a.size());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Collects what would be shown.
struct Messages : UT_MessageHandler {
    int HandleMessage(MessageType, const UT_String& title, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        // Title and text are joined with no separator, so an expected string has to contain both
        // run together.
        shown.push_back(title.utf8() + text.utf8());
        return 1;
    }
    std::vector<std::string> shown;
};

// A codec that records the quality it is given and refuses when told to.
struct RecordingCodec : BM_System {
    bool Store(const BM_Bitmap& bitmap, unsigned flags, BM_StoredBitmap& stored) override
    {
        // Recorded before the refuse and exhausted switches are looked at, so the length of
        // qualities counts failed attempts as well.
        qualities.push_back(flags);
        extensions.push_back(stored.GetExtension());
        if (refuse)
            return false;
        // Stands in for running out of memory inside the encoder: the exporter has to cope with an
        // exception here, not with a false result.
        if (exhausted)
            throw std::bad_alloc();
        return real->Store(bitmap, flags, stored);
    }
    // Fetched when the codec is constructed, which must therefore happen before CodecScope
    // installs it. Calls that are neither refused nor exhausted are forwarded here, so the stored
    // JPEG is a real one.
    BM_System* real = BM_System::GetInstance();
    bool refuse = false;
    bool exhausted = false;
    std::vector<unsigned> qualities;
    std::vector<std::string> extensions;
};

// Swaps the process-wide codec and puts the previous one back on leaving the scope, also when an
// ASSERT returns early. Declare it after the codec it installs: it is then destroyed first, and
// m_impl never points to a dead object.
struct CodecScope {
    explicit CodecScope(BM_System* codec) : previous(BM_System::m_impl) { BM_System::m_impl = codec; }
    ~CodecScope() { BM_System::m_impl = previous; }
    BM_System* previous;
};

} // namespace

TEST(ExportBitmap, TwentyFourBitImageIsAJpeg2BehindTheMarkerPair)
{
    OneFrameMovie m;
    FL_ExportBitmap exporter(m.movie, 90, m.exportMatrix, m.sizes);
    auto image = Rgb(20, 10, Smooth);
    const int id = exporter.AddBitmapToMovie(*image, 3);
    ASSERT_GT(id, 0);
    Bytes file;
    const QJsonObject json = m.WriteAndRead(&file);
    EXPECT_EQ(BitmapTagCodes(file), std::vector<int>{21});
    const std::vector<QJsonObject> bitmaps = TagsNamed(json, "DefineBitmap");
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0]["id"].toInt(), id);
    EXPECT_EQ(bitmaps[0]["width"].toInt(), 20) << "24-bit images are not padded";
    EXPECT_EQ(bitmaps[0]["mediaType"].toString(), "image/jpeg");
    const Bytes data = DataOf(bitmaps[0]);
    // Guards the iterator arithmetic below, which takes 6 bytes from the front and 2 from the end.
    ASSERT_GE(data.size(), 8u);
    // FF D9 FF D8 is an end-of-image and a start-of-image marker; the FF D8 after them opens the
    // actual JPEG stream. Decoding therefore begins at offset 4.
    EXPECT_EQ(swftest::Hex(Bytes(data.begin(), data.begin() + 6)), "FF D9 FF D8 FF D8");
    EXPECT_EQ(swftest::Hex(Bytes(data.end() - 2, data.end())), "FF D9");
    // What follows the pair is a whole stream ImageMagick decodes.
    const Bytes rgb = DecodeJpeg(Bytes(data.begin() + 4, data.end()), m.folder.path());
    Bytes expected;
    for (unsigned y = 0; y < 10; ++y)
        for (unsigned x = 0; x < 20; ++x) {
            const Pixel p = Smooth(x, y);
            expected.insert(expected.end(), {uint8_t(p.r), uint8_t(p.g), uint8_t(p.b)});
        }
    // JPEG is lossy, so closeness is tested rather than equality. A decoded picture of the wrong
    // size scores 0 and fails here too.
    EXPECT_GT(Psnr(rgb, expected), 30.0);
}

// A 30-pixel-wide image is padded to 32; its JPEG holds the premultiplied
// colours and its alpha plane the source alpha, padded with 0.
TEST(ExportBitmap, ThirtyTwoBitImageIsAJpeg3WithPremultipliedColoursAndItsAlpha)
{
    const unsigned w = 30, h = 12;
    OneFrameMovie m;
    FL_ExportBitmap exporter(m.movie, 95, m.exportMatrix, m.sizes);
    auto image = Bgra(w, h, Smooth);
    const int id = exporter.AddBitmapToMovie(*image, 2);
    ASSERT_GT(id, 0);
    Bytes file;
    const QJsonObject json = m.WriteAndRead(&file);
    EXPECT_EQ(BitmapTagCodes(file), std::vector<int>{35});
    const std::vector<QJsonObject> bitmaps = TagsNamed(json, "DefineBitmap");
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0]["mediaType"].toString(), "image/x-swf-jpeg3");
    EXPECT_EQ(bitmaps[0]["width"].toInt(), 32);
    EXPECT_EQ(bitmaps[0]["height"].toInt(), int(h));

    const Bytes data = DataOf(bitmaps[0]);
    ASSERT_GT(data.size(), 8u);
    // The payload is a little-endian 32-bit length, the JPEG of that length, then the deflated
    // alpha. Bytes 10 02 00 00 would mean 0x210 = 528 bytes of JPEG. The top byte is widened first
    // so that shifting it by 24 can't reach an int's sign bit.
    const size_t count = data[0] | data[1] << 8 | data[2] << 16 | size_t(data[3]) << 24;
    // Strictly less, so at least one byte remains for the alpha plane.
    ASSERT_LT(4 + count, data.size());
    const Bytes jpeg(data.begin() + 4, data.begin() + long(4 + count));
    // Here the JPEG starts directly with its start-of-image marker; the marker pair of the 24-bit
    // case would show as FF D9.
    EXPECT_EQ(swftest::Hex(Bytes(jpeg.begin(), jpeg.begin() + 2)), "FF D8");
    EXPECT_EQ(swftest::Hex(Bytes(jpeg.end() - 2, jpeg.end())), "FF D9");

    Bytes expectedRgb, expectedAlpha;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < 32; ++x) {
            const Pixel p = x < w ? Smooth(x, y) : Pixel{0, 0, 0, 0};
            // Multiplying by alpha + 1 lets a shift replace a division by 255. Alpha 255 leaves c
            // unchanged. The first pixel has alpha 30, so its red of 40 becomes (40 * 31 + 128) >>
            // 8 = 5 and its green of 200 becomes 24. The padding columns stay at 0.
            const auto pre = [&](int c) { return uint8_t((c * (p.a + 1) + 128) >> 8); };
            expectedRgb.insert(expectedRgb.end(), {pre(p.r), pre(p.g), pre(p.b)});
            expectedAlpha.push_back(uint8_t(p.a));
        }
    const Bytes rgb = DecodeJpeg(jpeg, m.folder.path());
    // Has to stop the test: with a size mismatch Psnr returns 0, and the "less than 25" check
    // further down would pass for the wrong reason.
    ASSERT_EQ(rgb.size(), expectedRgb.size());
    EXPECT_GT(Psnr(rgb, expectedRgb), 30.0);
    // Straight (not premultiplied) colours would be far off.
    Bytes straight;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < 32; ++x) {
            const Pixel p = x < w ? Smooth(x, y) : Pixel{0, 0, 0, 0};
            straight.insert(straight.end(), {uint8_t(p.r), uint8_t(p.g), uint8_t(p.b)});
        }
    EXPECT_LT(Psnr(rgb, straight), 25.0);

    const Bytes alpha = Inflate(Bytes(data.begin() + long(4 + count), data.end()), m.folder.path());
    // Deflate loses nothing, so the plane must match byte for byte: 32 * 12 = 384 values, the two
    // padding columns of each row being 0.
    EXPECT_EQ(alpha, expectedAlpha);
}

// Fully opaque 32-bit images keep their plane; a 4 x 4 plane of random alpha
// (small and incompressible) is kept too.
TEST(ExportBitmap, AlphaPlaneIsKeptForOpaqueAndForSmallNoisyImages)
{
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(11);
    Bytes noise(16);
    for (auto& b : noise)
        b = static_cast<unsigned char>(random());
    // The noisy case indexes 16 bytes as y * 4 + x, which fits a 4 x 4 image and no larger one. It
    // holds noise by reference, so noise must outlive the table.
    const struct {
        const char* name;
        unsigned w, h;
        PixelFn f;
    } cases[] = {
        {"opaque", 16, 8, [](unsigned x, unsigned y) { return Pixel{int(x * 10), int(y * 20), 50, 255}; }},
        {"noisy 4 x 4", 4, 4, [&](unsigned x, unsigned y) { return Pixel{90, 160, 30, noise[y * 4 + x]}; }},
    };
    for (const auto& c : cases) {
        // A new movie and exporter for each case keeps the bitmap count at one.
        OneFrameMovie m;
        FL_ExportBitmap exporter(m.movie, 80, m.exportMatrix, m.sizes);
        auto image = Bgra(c.w, c.h, c.f);
        ASSERT_GT(exporter.AddBitmapToMovie(*image, 1), 0) << c.name;
        Bytes file;
        const QJsonObject json = m.WriteAndRead(&file);
        EXPECT_EQ(BitmapTagCodes(file), std::vector<int>{35}) << c.name;
        const std::vector<QJsonObject> bitmaps = TagsNamed(json, "DefineBitmap");
        ASSERT_EQ(bitmaps.size(), 1u) << c.name;
        const Bytes data = DataOf(bitmaps[0]);
        const size_t count = data[0] | data[1] << 8 | data[2] << 16 | size_t(data[3]) << 24;
        const Bytes alpha = Inflate(Bytes(data.begin() + long(4 + count), data.end()), m.folder.path());
        // Built without padding columns, so the test also requires widths 16 and 4 to be exported
        // as they are, unlike the 30 of the test above.
        Bytes expected;
        for (unsigned y = 0; y < c.h; ++y)
            for (unsigned x = 0; x < c.w; ++x)
                expected.push_back(uint8_t(c.f(x, y).a));
        EXPECT_EQ(alpha, expected) << c.name;
    }
}

// One bitmap used by the texture fills of three shapes is one character,
// encoded once at the quality given.
TEST(ExportBitmap, OneBitmapUsedThreeTimesIsOneCharacter)
{
    // The two ends of the quality scale: neither 0 nor 100 may be replaced by a default or clamped
    // on the way to the codec.
    for (unsigned quality : {0u, 100u}) {
        OneFrameMovie m;
        RecordingCodec codec;
        CodecScope scope(&codec);
        FL_ExportBitmap exporter(m.movie, quality, m.exportMatrix, m.sizes);
        auto image = Rgb(8, 8, Smooth);
        std::vector<int> fillIds;
        for (int i = 0; i < 3; ++i) {
            // The last argument differs on each pass while the image stays the same, so that
            // argument must not make it a new character.
            const int id = exporter.AddBitmapToMovie(*image, unsigned(i + 1));
            auto* shape = new flaGeometry(m.movie.GetNewCharacterId());
            flaSubGeometry* sub = shape->AddChildGeometry();
            flaColor* fill = sub->CreateBitmapColour(true, id, flaMatrix(20, 0, 0, 20, 0, 0), 0);
            auto* stroke = new flaStroke;
            // A closed triangle, its first point repeated at the end. Each pass shifts it right by
            // 0.2, so the three shapes span 0.1 to 0.2, 0.3 to 0.4 and 0.5 to 0.6 and don't
            // overlap.
            for (auto [x, y] : {std::pair{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}, {0.1f, 0.1f}})
                stroke->AddPoint(x + 0.2f * float(i), y);
            sub->AddStroke(stroke, new flaStyle(1, nullptr, fill, nullptr));
            m.movie.AddNewCharacter(shape);
            m.movie.GetFrame(0)->PlaceNewCharacterInFrame(flaCharacterInfo(shape, i + 1));
            fillIds.push_back(id);
        }
        // Three calls to AddBitmapToMovie but a single recorded quality: the second and third were
        // answered without the codec.
        EXPECT_EQ(codec.qualities, std::vector<unsigned>{quality}) << "encoded once, the quality unchanged";
        EXPECT_EQ(codec.extensions, std::vector<std::string>{"jpg"});
        EXPECT_EQ(fillIds[0], fillIds[1]);
        EXPECT_EQ(fillIds[1], fillIds[2]);
        const QJsonObject json = m.WriteAndRead();
        const std::vector<QJsonObject> bitmaps = TagsNamed(json, "DefineBitmap");
        ASSERT_EQ(bitmaps.size(), 1u);
        const std::vector<QJsonObject> shapes = TagsNamed(json, "DefineShape");
        ASSERT_EQ(shapes.size(), 3u);
        for (const QJsonObject& shape : shapes) {
            const QJsonObject style =
                shape["shape"].toObject()["initialStyles"].toObject()["fill"].toArray()[0].toObject();
            EXPECT_EQ(style["bitmapId"].toInt(), bitmaps[0]["id"].toInt());
        }
    }
}

TEST(ExportBitmap, RefusedEncodingReturnsMinusOneSilently)
{
    OneFrameMovie m;
    RecordingCodec codec;
    codec.refuse = true;
    CodecScope scope(&codec);
    Messages messages;
    UT_MsgHandlerSetter handler(&messages);
    FL_ExportBitmap exporter(m.movie, 80, m.exportMatrix, m.sizes);
    auto image = Bgra(6, 6, Smooth);
    EXPECT_EQ(exporter.AddBitmapToMovie(*image, 1), -1);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(m.movie.GetJPEGs().empty());
    EXPECT_EQ(exporter.GetBitmapCount(), 0);
    // Not remembered: a later try asks the codec again.
    codec.refuse = false;
    EXPECT_GT(exporter.AddBitmapToMovie(*image, 1), 0);
    // One refused and one successful attempt. Had the failure been remembered, the codec would
    // have been asked once.
    EXPECT_EQ(codec.qualities.size(), 2u);
}

TEST(ExportBitmap, MemoryExhaustedWarnsOnceAndReturnsMinusOne)
{
    OneFrameMovie m;
    RecordingCodec codec;
    // Store will throw std::bad_alloc. Unlike a refusal, this must reach the user, as exactly one
    // message, and the exception must not leave AddBitmapToMovie.
    codec.exhausted = true;
    CodecScope scope(&codec);
    Messages messages;
    UT_MsgHandlerSetter handler(&messages);
    FL_ExportBitmap exporter(m.movie, 80, m.exportMatrix, m.sizes);
    auto image = Bgra(6, 6, Smooth);
    EXPECT_EQ(exporter.AddBitmapToMovie(*image, 1), -1);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Unable to generate full movie: No enough memory"});
    EXPECT_TRUE(m.movie.GetJPEGs().empty());
}

// A bitmap drawing becomes a rectangle over the drawing's box filled with
// its bitmap, one shape per drawing however often it is placed; cells
// without a bitmap drawing place nothing.
TEST(ExportBitmap, BitmapDrawingIsOneFilledRectanglePlacedPerFrame)
{
    st::SceneBuilder s;
    auto* level = AS_BitmapLevelObj::BuildLevel(UT_String("Photo"), DopeSheetLevelId(40));
    const DopeSheetDrawingId id = level->CreateDrawing();
    const unsigned w = 64, h = 32;
    // The pixel map is released from its unique_ptr and passed on as a raw pointer, so this test
    // no longer deletes it.
    level->GetDrawing(id)->SetDrawingObj(new GR_BitmapDrawingObj(new BM_VZTBitmap(Rgb(w, h, Smooth).release())));
    level->SetCellDrawingId(id, 0, 2);
    s.Scene().AddLevel(level, false);

    OneFrameMovie m;
    // The constructor has already made frame 0; this adds frame 1, which the second and third
    // ExportLevel calls use.
    m.movie.CreateFrames(1);
    const unsigned levelItem = m.sizes.AddItem("Photo", 0);
    FL_ExportBitmap exporter(m.movie, 90, m.exportMatrix, m.sizes);
    // Offsets are in frame widths: 0.1 * 640 = 64 pixels, read back below as 64 * 20 = 1280 twips.
    const flaMatrix place(1, 0, 0, 1, 0.1f, 0.05f);
    const flaColorXForm tint(128, 256, 256, 256, 0, 0, 0, 0);
    ASSERT_TRUE(exporter.ExportLevel(*m.movie.GetFrame(0), 0, &place, *level, levelItem, 3, tint, 2));
    ASSERT_TRUE(exporter.ExportLevel(*m.movie.GetFrame(1), 1, &place, *level, levelItem, 3, tint, 0));
    // Cell 7 holds no drawing. That counts as success, and the character count of 1 below shows
    // that nothing was placed at depth 5.
    EXPECT_TRUE(exporter.ExportLevel(*m.movie.GetFrame(1), 7, &place, *level, levelItem, 5, tint, 0))
        << "an empty cell places nothing";
    EXPECT_EQ(m.movie.GetFrame(1)->GetCharacterCount(), 1);
    EXPECT_EQ(exporter.GetBitmapCount(), 1);
    // One item for the drawing, under the level.
    ASSERT_EQ(m.sizes.GetItemCount(), 3u);
    EXPECT_EQ((m.sizes.BeginItems() + 2)->GetName().utf8(), level->GetDrawing(id)->GetName().utf8());
    EXPECT_EQ((m.sizes.BeginItems() + 2)->GetParent(), levelItem);

    const QJsonObject json = m.WriteAndRead();
    const std::vector<QJsonObject> shapes = TagsNamed(json, "DefineShape");
    ASSERT_EQ(shapes.size(), 1u);
    const std::vector<QJsonObject> bitmaps = TagsNamed(json, "DefineBitmap");
    ASSERT_EQ(bitmaps.size(), 1u);
    const QJsonObject fill =
        shapes[0]["shape"].toObject()["initialStyles"].toObject()["fill"].toArray()[0].toObject();
    EXPECT_EQ(fill["bitmapId"].toInt(), bitmaps[0]["id"].toInt());
    EXPECT_FALSE(fill["repeating"].toBool());
    // The field is 5000 units wide and the image spans it: one pixel is
    // 640 / 64 screen pixels, 200 twips.
    const QJsonObject matrix = fill["matrix"].toObject();
    // SWF stores matrix scales as 16.16 fixed point, so the raw integer is divided by 65536; a
    // scale of 200 is stored as 13107200.
    EXPECT_NEAR(matrix["scaleX"].toObject()["epsilons"].toDouble() / 65536.0, 200.0, 0.01);
    EXPECT_NEAR(matrix["scaleY"].toObject()["epsilons"].toDouble() / 65536.0, 200.0, 0.01);
    EXPECT_EQ(matrix["translateX"].toInt(), 0);
    // The image is 640 * 32 / 64 = 320 pixels high on screen and centred, so its top is at 240 -
    // 160 = 80 pixels, or 1600 twips.
    EXPECT_EQ(matrix["translateY"].toInt(), (kHeight / 2 - kWidth * int(h) / int(w) / 2) * 20);
    // The rectangle: the picture's box, (max, max) first.
    const QJsonObject bounds = shapes[0]["bounds"].toObject();
    EXPECT_EQ(bounds["xMin"].toInt(), 0);
    EXPECT_EQ(bounds["xMax"].toInt(), kWidth * 20);
    EXPECT_EQ(bounds["yMin"].toInt(), (kHeight / 2 - 160) * 20);
    EXPECT_EQ(bounds["yMax"].toInt(), (kHeight / 2 + 160) * 20);

    const std::vector<QJsonObject> places = TagsNamed(json, "PlaceObject");
    ASSERT_GE(places.size(), 1u);
    EXPECT_EQ(places[0]["depth"].toInt(), 3);
    // The first placement has depth 3 and a mask count of 2, so the clip reaches 3 + 2 - 1 = 4.
    EXPECT_EQ(places[0]["clipDepth"].toInt(), 4) << "masking 2 entries: itself and the next";
    EXPECT_EQ(places[0]["matrix"].toObject()["translateX"].toInt(), 64 * 20);
    // Colour multipliers are 8.8 fixed point, 256 being 1.0; the tint's 128 halves red and must
    // arrive unscaled.
    EXPECT_EQ(places[0]["colorTransform"].toObject()["redMult"].toObject()["epsilons"].toInt(), 128);
}

// Bitmaps are freed while the export goes on, and their storage is reused: a
// bitmap made in the storage of a freed one is another picture and gets a
// character of its own; the same picture again keeps its character; a
// bitmap drawing is known by its drawing, not by the address of its pixels.
TEST(ExportBitmap, NewBitmapInTheStorageOfAFreedOneGetsItsOwnCharacter)
{
    using Map = BM_PixelMap<BM_PixelRgb24>;
    const auto fill = [](Map& map, Pixel colour) {
        for (unsigned y = 0; y < map.GetHeight(); ++y)
            for (unsigned x = 0; x < map.GetWidth(); ++x)
                map.SetPixelAt(x, y, BM_PixelRgb24{static_cast<unsigned char>(colour.r),
                                                   static_cast<unsigned char>(colour.g),
                                                   static_cast<unsigned char>(colour.b)});
    };
    OneFrameMovie m;
    FL_ExportBitmap exporter(m.movie, 90, m.exportMatrix, m.sizes);
    // Placement new in one buffer guarantees that the second bitmap has the first one's address,
    // instead of relying on the allocator to reuse it.
    alignas(Map) unsigned char storage[sizeof(Map)];
    auto* first = new (storage) Map(16, 8);
    fill(*first, {220, 20, 20, 255});
    const int red = exporter.AddBitmapToMovie(*first, 1);
    // Objects made with placement new are destroyed by an explicit destructor call; the buffer
    // itself is a local array and is not freed.
    first->~Map();
    auto* second = new (storage) Map(16, 8);
    ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    fill(*second, {20, 20, 220, 255});
    // Address, size and last argument equal those of the first call and just the pixels differ, so
    // a lookup by address would wrongly return the red character.
    const int blue = exporter.AddBitmapToMovie(*second, 1);
    second->~Map();
    // The opposite case: another address with the first picture's pixels, which has to find the
    // character made earlier although that bitmap is gone.
    Map again(16, 8);
    fill(again, {220, 20, 20, 255});
    const int redAgain = exporter.AddBitmapToMovie(again, 1);
    ASSERT_GT(red, 0);
    ASSERT_GT(blue, 0);
    EXPECT_NE(red, blue) << "the second picture is not the first";
    EXPECT_EQ(redAgain, red) << "the same picture is one character";
    // The pixels are those of the red picture, so a new id can come only from the key. Asking
    // again with the same key must then return that new id.
    const FL_ExportBitmap::BitmapKey byDrawing{FL_ExportBitmap::BitmapKey::kDrawing, 7, 1};
    const int drawn = exporter.AddBitmapToMovie(byDrawing, again, 1);
    EXPECT_NE(drawn, red) << "a drawing's bitmap is keyed by the drawing";
    EXPECT_EQ(exporter.AddBitmapToMovie(byDrawing, again, 1), drawn);
    // Red, blue and the drawing's copy; the two repeated requests added nothing.
    EXPECT_EQ(exporter.GetBitmapCount(), 3);

    // In the movie: each character decodes to its own colour.
    const QJsonObject json = m.WriteAndRead();
    std::map<int, Bytes> decoded;
    for (const QJsonObject& b : TagsNamed(json, "DefineBitmap")) {
        const Bytes data = DataOf(b);
        // These are 24-bit images, so the 4 bytes of the marker pair are skipped before decoding.
        decoded[b["id"].toInt()] = DecodeJpeg(Bytes(data.begin() + 4, data.end()), m.folder.path());
    }
    ASSERT_EQ(decoded.size(), 3u);
    // Prevents reading index 0 or 2 of an empty buffer when a decode failed. Those indices are the
    // red and blue of the top left pixel.
    ASSERT_FALSE(decoded[red].empty());
    ASSERT_FALSE(decoded[blue].empty());
    // The source values are 220 and 20; the limits of 180 and 60 leave 40 levels for JPEG loss
    // while still telling the two pictures apart.
    EXPECT_GT(decoded[red][0], 180);
    EXPECT_LT(decoded[red][2], 60);
    EXPECT_LT(decoded[blue][0], 60);
    EXPECT_GT(decoded[blue][2], 180);
}
