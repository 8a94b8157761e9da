// The layered-image reader against documents of two independent writers
// (ImageMagick, ag-psd: tests/import/data/layered/make_fixtures.sh), judged
// by ImageMagick's compare; and against damaged documents, which must be
// refused without a large allocation or a write outside an image.
#include "LayeredImageSupport.h"

#include "support/AllocationWatch.h"
#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <new>

using namespace layered;

namespace {

// Runs the PSD reader over fixture files and over small documents built in memory, and looks at
// what reaches a KeepingFactory. Import's return value counts images and factory.kept holds those
// delivered; the two differ when an image reaches the size limit given to the reader. Pixels are
// compared through DifferingPixels and placement through LayerValues, while the PackBits and
// opacity tests call the decoding functions directly. The damage tests also watch the largest
// single allocation, which has to stay under the limit of 64 << 20 = 67108864 bytes.
constexpr unsigned long kLimit = 64ul << 20;

// Binary mode keeps the bytes as they lie on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The count and the images are kept side by side because they need not agree: an image at the size
// limit is counted in result but missing from factory.kept.
struct ReadRun {
    int result = 0;
    KeepingFactory factory;
};

// The reader is gone when this returns, so a test can look only at the count and at what the
// factory kept. Tests that need the document size or GetImages afterwards make a reader of their
// own.
ReadRun import(const std::string& path, bool layers, unsigned long limit = kLimit)
{
    ReadRun run;
    PSD_DrawingImporter reader(limit);
    run.result = reader.Import(Spec(path), run.factory, layers);
    return run;
}

} // namespace

TEST(LayeredImageReader, DescribesItselfAndIsListedAmongTheBitmapImporters)
{
    PSD_DrawingImporter& reader = PSD_DrawingImporter::BuiltIn();
    EXPECT_STREQ(reader.GetFileDescription(), "PSD File");
    EXPECT_EQ(reader.GetNumFileExtensions(), 1);
    EXPECT_STREQ(reader.GetExtension(0), "psd");
    // Index 7 lies past the single extension reported above, and the same string is still
    // expected.
    EXPECT_STREQ(reader.GetExtension(7), "psd");
}

// Documents without layers, and a layered one read flattened: one image of
// the document's size at 0, 0, 1, 1, equal to ImageMagick's reading.
TEST(LayeredImageReader, CompositesEqualImageMagicksReading)
{
    TestTempDir tmp;
    // The first four rows ask for layers in documents that have none and still expect one image,
    // the composite. The last two hold layers but are read with layers false, which gives the
    // composite as well.
    struct Case {
        const char* file;
        bool layers;
        int width, height;
    } cases[] = {
        {"rgb_raw.psd", true, 80, 40},       {"rgb_rle.psd", true, 80, 40},
        {"gray_raw.psd", true, 80, 40},      {"gray_rle.psd", true, 80, 40},
        {"layers_agpsd.psd", false, 200, 100}, {"layers_rgb_rle.psd", false, 80, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ReadRun run = import(Fixture(c.file), c.layers);
        EXPECT_EQ(run.result, 1);
        ASSERT_EQ(run.factory.kept.size(), 1u);
        const KeepingFactory::Kept& k = run.factory.kept[0];
        EXPECT_EQ(k.width, c.width);
        EXPECT_EQ(k.height, c.height);
        EXPECT_EQ(k.values, (std::vector<double>{0, 0, 1, 1}));
        EXPECT_TRUE(k.visible);
        // A composite comes out fully opaque; one pixel with another alpha ends the test here,
        // before the slower comparison.
        for (const auto& p : k.pixels)
            ASSERT_EQ(p.alpha, 255);
        // ImageMagick numbers the composite 0 and the layers from 1, hence the [0] after the file
        // name.
        EXPECT_EQ(DifferingPixels(k, Fixture(c.file) + "[0]", tmp.path()), 0);
    }
}

// ImageMagick's layers from PNGs: every layer equals its source (or, for
// grey, ImageMagick's own reading) and sits where identify places it.
TEST(LayeredImageReader, ImageMagickLayersEqualTheirSourcesAndSitWhereIdentifySays)
{
    TestTempDir tmp;
    struct Case {
        const char* file;
        std::vector<std::string> references;
    } cases[] = {
        {"layers_rgb_none.psd", {"layer1.png", "layer2.png"}},
        {"layers_rgb_rle.psd", {"layer1.png", "layer2.png"}},
        {"layers_gray_rle.psd", {"layers_gray_rle.psd[1]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The reader stays in the test because the placement check below asks it for the
        // document's width and height after Import.
        PSD_DrawingImporter reader(kLimit);
        KeepingFactory factory;
        EXPECT_EQ(reader.Import(Spec(Fixture(c.file)), factory, true), int(c.references.size()));
        // Stops the test on a wrong count, since the loop indexes kept by the number of
        // references.
        ASSERT_EQ(factory.kept.size(), c.references.size());
        for (size_t i = 0; i < c.references.size(); ++i) {
            SCOPED_TRACE(i);
            const KeepingFactory::Kept& k = factory.kept[i];
            EXPECT_EQ(DifferingPixels(k, Fixture(c.references[i]), tmp.path()), 0);
            QProcess identify;
            // Layer i of the reader is scene i + 1 for identify, as scene 0 is the composite. The
            // four numbers come back separated by single spaces: width, height, then the x and y
            // offsets with their signs.
            identify.start("identify", {"-format", "%w %h %X %Y",
                                        QString::fromStdString(Fixture(c.file) + "[" + std::to_string(i + 1) + "]")});
            ASSERT_TRUE(vztest::WaitForFinished(identify, 60000));
            const QStringList geometry = QString::fromUtf8(identify.readAllStandardOutput()).split(' ');
            ASSERT_EQ(geometry.size(), 4);
            EXPECT_EQ(k.width, geometry[0].toInt());
            EXPECT_EQ(k.height, geometry[1].toInt());
            EXPECT_EQ(k.values, PSD_DrawingImporter::LayerValues(geometry[0].toUInt(), geometry[1].toUInt(),
                                                                 geometry[2].toInt(), geometry[3].toInt(),
                                                                 reader.GetDocumentWidth(), reader.GetDocumentHeight()));
        }
    }
}

// ag-psd's layers: offsets beyond the document, opacity, hidden flag,
// transparency mask as alpha, layer mask skipped, empty groups giving nothing.
TEST(LayeredImageReader, AgPsdLayersCarryPixelsPlacementOpacityAndVisibility)
{
    TestTempDir tmp;
    QFile manifestFile(QString::fromStdString(Fixture("layers_agpsd.json")));
    ASSERT_TRUE(manifestFile.open(QIODevice::ReadOnly));
    // A manifest that does not parse ends up as an empty array here, so the count check on the
    // next line catches that too.
    const QJsonArray layers = QJsonDocument::fromJson(manifestFile.readAll()).object()["layers"].toArray();
    ASSERT_EQ(layers.size(), 6);

    ReadRun run = import(Fixture("layers_agpsd.psd"), true);
    EXPECT_EQ(run.result, 6) << "the two empty groups and their markers give no image";
    ASSERT_EQ(run.factory.kept.size(), 6u);
    for (int i = 0; i < layers.size(); ++i) {
        const QJsonObject m = layers[i].toObject();
        SCOPED_TRACE(m["name"].toString().toStdString());
        // Entry i of the manifest is compared with the image handed over as number i, so the
        // manifest has to list the layers in the order the reader delivers them.
        const KeepingFactory::Kept& k = run.factory.kept[size_t(i)];
        EXPECT_EQ(k.width, m["width"].toInt());
        EXPECT_EQ(k.height, m["height"].toInt());
        EXPECT_EQ(k.visible, !m["hidden"].toBool());
        // The expected placement is computed by LayerValues, so this compares the offsets that
        // went into it, not the formula. The formula is pinned by plain numbers for layer 0 at the
        // end of the test.
        EXPECT_EQ(k.values, PSD_DrawingImporter::LayerValues(k.width, k.height, m["left"].toInt(), m["top"].toInt(),
                                                             200, 100));
        const std::string png = Fixture(m["png"].toString().toStdString());
        // At full opacity the layer must equal its PNG exactly. The other layers cannot be
        // compared that way, since their alpha has been scaled, and are checked pixel by pixel
        // below.
        if (m["opacity"].toInt() == 255) {
            EXPECT_EQ(DifferingPixels(k, png, tmp.path()), 0);
            continue;
        }
        // Opacity 128: alpha 255 becomes 128, alpha 100 becomes 50; colours stay.
        QImage source(QString::fromStdString(png));
        // Fixes the byte order as red, green, blue, alpha, whatever form the PNG was loaded in, so
        // that s[0], s[2] and s[3] mean the same for every file.
        source = source.convertToFormat(QImage::Format_RGBA8888);
        ASSERT_EQ(source.width(), k.width);
        for (int y = 0; y < k.height; ++y)
            for (int x = 0; x < k.width; ++x) {
                const uchar* s = source.constScanLine(y) + 4 * x;
                // The kept pixels lie row after row without padding, so pixel (x, y) is at y *
                // width + x. In a layer 100 wide, (3, 2) is at 203.
                const auto& p = k.pixels[size_t(y) * size_t(k.width) + size_t(x)];
                ASSERT_EQ(p.red, s[0]);
                ASSERT_EQ(p.blue, s[2]);
                // The source is taken to hold just the alphas 255 and 100, so whatever is not 255
                // must come out as 50: 100 * 128 / 255 is 50.2, and the fraction is dropped.
                ASSERT_EQ(p.alpha, s[3] == 255 ? 128 : 50) << x << "," << y;
            }
    }
    // Every layer carries its own name.
    for (int i = 0; i < layers.size(); ++i)
        EXPECT_EQ(run.factory.kept[size_t(i)].name, layers[i].toObject()["name"].toString().toStdU16String()) << i;
    // ZIP-compressed layer channels read as the others (ag-psd keeps the
    // composite run-length; a damaged ZIP composite is among the damaged
    // documents below).
    QFile zipManifest(QString::fromStdString(Fixture("zip_agpsd.json")));
    ASSERT_TRUE(zipManifest.open(QIODevice::ReadOnly));
    const QJsonArray zipLayers = QJsonDocument::fromJson(zipManifest.readAll()).object()["layers"].toArray();
    ReadRun zipped = import(Fixture("zip_agpsd.psd"), true);
    // The loop below indexes kept by the manifest's length, so a different count has to stop the
    // test here.
    ASSERT_EQ(zipped.result, zipLayers.size());
    for (int i = 0; i < zipLayers.size(); ++i)
        EXPECT_EQ(DifferingPixels(zipped.factory.kept[size_t(i)],
                                  Fixture(zipLayers[i].toObject()["png"].toString().toStdString()), tmp.path()),
                  0)
            << i;
    // The 100 x 50 layer at 0, 0 of the 200 x 100 document.
    EXPECT_EQ(run.factory.kept[0].values, (std::vector<double>{-0.5, -0.25, 0.5, 0.5}));
}

TEST(LayeredImageReader, CmykAndIndexedDocumentsAreAnUnsupportedMode)
{
    for (const char* file : {"cmyk.psd", "indexed.psd"}) {
        SCOPED_TRACE(file);
        PSD_DrawingImporter reader(kLimit);
        // Starts as true so that the false expected below can only have been written by the
        // reader.
        bool supported = true;
        EXPECT_FALSE(reader.IsSizeOkAndSupportedMode(Spec(Fixture(file)), supported));
        EXPECT_FALSE(supported);
        KeepingFactory factory;
        EXPECT_EQ(reader.Import(Spec(Fixture(file)), factory, true), 0);
        EXPECT_TRUE(factory.kept.empty());
    }
    // What cannot be opened or ends inside the header leaves the flag alone.
    TestTempDir tmp;
    const std::string cut = tmp.file("cut.psd");
    // A PSD header is 26 bytes long, so 25 bytes end one short of it.
    std::ofstream(cut, std::ios::binary) << readAll(Fixture("rgb_raw.psd")).substr(0, 25);
    // Three ways to have no header: a file that ends too early, a path where nothing was written,
    // and a folder in place of a file.
    for (const std::string& path : {cut, tmp.file("absent.psd"), tmp.path()}) {
        PSD_DrawingImporter reader(kLimit);
        // The return value is false here as for an unsupported mode. The flag left at true is what
        // lets a caller tell an unreadable file from one in a mode that is not read.
        bool supported = true;
        EXPECT_FALSE(reader.IsSizeOkAndSupportedMode(Spec(path), supported)) << path;
        EXPECT_TRUE(supported) << path;
    }
}

// 80 x 40 x 4 = 12800 bytes: at the maximum an image is counted but not
// handed over; one byte below it is handed over.
TEST(LayeredImageReader, AnImageOfExactlyTheMaximumSizeIsNotHandedOver)
{
    struct Case {
        unsigned long limit;
        bool sizeOk;
        size_t handed;
    } cases[] = {{12800, false, 0}, {12801, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        PSD_DrawingImporter reader(c.limit);
        // Starts as false, so the reader must set it to true even in the row where the size is
        // refused: mode and size are answered separately.
        bool supported = false;
        EXPECT_EQ(reader.IsSizeOkAndSupportedMode(Spec(Fixture("rgb_rle.psd")), supported), c.sizeOk);
        EXPECT_TRUE(supported);
        KeepingFactory factory;
        // Both rows expect a count of 1; whether the image was delivered shows only in the size of
        // kept.
        EXPECT_EQ(reader.Import(Spec(Fixture("rgb_rle.psd")), factory, true), 1);
        EXPECT_EQ(factory.kept.size(), c.handed);
    }
    // A layer at the limit is walked past, the next one still read.
    ReadRun run = import(Fixture("layers_rgb_rle.psd"), true, 40 * 20 * 4);
    // The limit passed is 40 * 20 * 4 = 3200 bytes. Both layers are counted, but the one of that
    // size is held back and just the layer 30 wide arrives.
    EXPECT_EQ(run.result, 2);
    ASSERT_EQ(run.factory.kept.size(), 1u);
    EXPECT_EQ(run.factory.kept[0].width, 30);
}

TEST(LayeredImageReader, CancellingStopsWithNothingMore)
{
    // The number is how many cancel checks pass before one says stop. With 3, the two checks while
    // reading and the one before the first image pass, so the stop comes before the second image.
    for (int after : {0, 1, 2, 3}) {
        SCOPED_TRACE(after);
        ReadRun run;
        // The factory has to be set before the read begins, which is why this test does not go
        // through import().
        run.factory.cancelAfter = after;
        PSD_DrawingImporter reader(kLimit);
        run.result = reader.Import(Spec(Fixture("layers_rgb_rle.psd")), run.factory, true);
        // A cancelled read reports 0 even when an image has already gone to the factory, as with
        // 3; what was handed over is not taken back.
        EXPECT_EQ(run.result, 0);
        // Two layer checks while reading, then one before each image.
        EXPECT_EQ(run.factory.kept.size(), after == 3 ? 1u : 0u);
    }
}

TEST(LayeredImageReader, PackBitsRowsTable)
{
    // A header byte up to 127 is followed by that many plus one literal bytes; one above 128
    // repeats the next byte 257 minus header times. So 0xfd (253) repeats 4 times, 0xf9 (249) asks
    // for 8 and is cut to the 4 pixels of the row, and 0xff repeats twice. 0x80 stands alone and
    // takes no data byte: in the third row, 0x00 is already the next header and copies the 7.
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        std::vector<unsigned char> row; // the 4 grey values after decoding (0: untouched)
    } cases[] = {
        {"literal", {0x02, 1, 2, 3}, {1, 2, 3, 0}},
        {"repeat", {0xfd, 9}, {9, 9, 9, 9}},
        {"-128 is skipped", {0x80, 0x00, 7}, {7, 0, 0, 0}},
        {"a literal claiming more stops at the count", {0x05, 1, 2}, {1, 2, 0, 0}},
        {"a repeat beyond the row is dropped", {0xf9, 5}, {5, 5, 5, 5}},
        {"literals beyond the row are dropped", {0x03, 1, 2, 3, 4, 0x01, 8, 9}, {1, 2, 3, 4}},
        {"a header as the last byte ends the row", {0x02}, {0, 0, 0, 0}},
        {"repeat then literal", {0xff, 6, 0x00, 7}, {6, 6, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two rows, of which the second is decoded, so that a write landing before the target row
        // shows up in row 0.
        SDK_Image_Base<unsigned char> image(4, 2);
        psd::span in{c.bytes.data(), c.bytes.size(), 0};
        psd::decompressLine(in, &image, 1, psd::kGray, unsigned(c.bytes.size()));
        // The whole input has to be used up, bytes dropped at the row's end included; otherwise
        // the row after it would start reading in the wrong place.
        EXPECT_EQ(in.at, c.bytes.size());
        for (int x = 0; x < 4; ++x) {
            // The image is 4 wide, so row 1 starts at index 4.
            EXPECT_EQ(image.pixels[size_t(4 + x)].red, c.row[size_t(x)]) << x;
            EXPECT_EQ(image.pixels[size_t(4 + x)].blue, c.row[size_t(x)]) << x;
            EXPECT_EQ(image.pixels[size_t(x)].red, 0) << "row 0 untouched";
        }
    }
}

TEST(LayeredImageReader, OpacityScalesAlphaTruncated)
{
    // The expected values follow alpha * opacity / 255 in whole numbers. Opacity 255 leaves alpha
    // as it is and 0 clears it; dividing by 256 instead would turn the first row's 128 into 127.
    struct Case {
        unsigned char opacity, alpha, expected;
    } cases[] = {{128, 255, 128}, {128, 100, 50}, {128, 0, 0}, {255, 100, 100}, {0, 255, 0}, {1, 255, 1}};
    for (const Case& c : cases) {
        SDK_Image_Base<unsigned char> image(1, 1);
        image.pixels[0].alpha = c.alpha;
        psd::SetOpacity(image, c.opacity);
        EXPECT_EQ(image.pixels[0].alpha, c.expected) << int(c.opacity) << " " << int(c.alpha);
    }
}

// Small documents of our own writing: each damage is refused (or, where
// marked, read), and no single allocation passes the maximum image size.
TEST(LayeredImageReader, DamagedDocumentsAreRefusedWithoutLargeAllocations)
{
    TestTempDir tmp;
    // The leading 0 is the compression word for raw data; one byte for each of the 12 pixels
    // follows.
    const std::string rawGray = Bytes().u16(0).raw(std::string(4 * 3, char(0x40))).s; // 4 x 3 grey composite
    // Builds a 4 x 3 grey document around the given layers. The default storedCount of 0x10000
    // does not fit the file's 16-bit layer count, so it cannot be confused with a count that a
    // case sets on purpose, such as 0x8000, which reads as -32768.
    auto layerDoc = [](std::vector<LayerRecord> layers, int storedCount = 0x10000) {
        return Document(4, 3, 1, 1, LayerSection(layers, storedCount), Bytes().u16(0).raw(std::string(12, '\0')).s);
    };
    const LayerChannel grey{0, RawPlane(4, 3, 0x80)};
    // Document takes width, height, channel count and mode (1 grey, 3 RGB) first; a layer record
    // starts with top, left, bottom and right. So {0, 0, 3, 4} is 4 wide and 3 high, and {0, 4, 3,
    // 0} has its right edge left of its left edge.
    struct Case {
        const char* name;
        std::string bytes;
        // What Import must return: 0 for a refused document, but also for one holding nothing
        // except empty group markers, since those give no image.
        int result;
        // Set apart in the 30000 x 30000 row: that layer would take 3600000000 bytes, far over
        // kLimit, so it is counted as 1 and 0 are handed over, and its three bytes of data do no
        // harm.
        int handed = -1; // -1: as many as the result
    } cases[] = {
        {"a plain grey document", Document(4, 3, 1, 1, "", rawGray), 1},
        {"document width 0", Document(0, 3, 1, 1, "", rawGray), 0},
        {"document width 30001", Document(30001, 3, 1, 1, "", rawGray), 0},
        {"document 2^32-1 wide", Document(0xffffffffu, 1, 1, 1, "", rawGray), 0},
        {"document 32768 x 32768 (4 bytes a pixel wraps to 0)", Document(32768, 32768, 3, 3, "", rawGray), 0},
        {"RGB with two channels", Document(4, 3, 2, 3, "", rawGray), 0},
        {"grey with no channel", Document(4, 3, 0, 1, "", rawGray), 0},
        {"composite compression 2", Document(4, 3, 1, 1, "", Bytes().u16(2).raw(std::string(12, 'z')).s), 0},
        {"composite compression 3", Document(4, 3, 1, 1, "", Bytes().u16(3).raw(std::string(12, 'z')).s), 0},
        {"run-length counts beyond the file",
         Document(4, 3, 1, 1, "", Bytes().u16(1).u16(0xffff).u16(0xffff).u16(0xffff).s), 0},
        {"run-length counts of 30000 channels", Document(4, 3, 30000, 1, "", Bytes().u16(1).u16(2).s), 0},
        {"one layer", layerDoc({{0, 0, 3, 4, {grey}}}), 1},
        {"a layer with a negative width", layerDoc({{0, 4, 3, 0, {grey}}}), 0},
        {"a layer spanning 2^32 rows", layerDoc({{INT32_MIN, 0, INT32_MAX, 4, {grey}}}), 0},
        {"a layer 30001 wide", layerDoc({{0, 0, 1, 30001, {{0, RawPlane(30001, 1, 1)}}}}), 0},
        {"a layer 30000 x 30000 of three bytes",
         layerDoc({{0, 0, 30000, 30000, {{0, std::string("\0\0\0", 3)}}}}), 1, 0},
        {"a layer with a channel longer than the file",
         Document(4, 3, 1, 1,
                  Bytes().u32(40).u16(1).u32(0).u32(0).u32(3).u32(4).u16(1).u16(0).u32(0x7fffffff).raw("8BIMnorm").u32(0xff000000).u32(0).s,
                  rawGray),
         0},
        {"a layer channel in ZIP", layerDoc({{0, 0, 3, 4, {{0, Bytes().u16(3).raw(std::string(12, 'z')).s}}}}), 0},
        {"run-length rows of no bytes",
         layerDoc({{0, 0, 3, 4, {{0, Bytes().u16(1).u16(0).u16(0).u16(0).raw(std::string(6, '\x80')).s}}}}), 1},
        {"a raw channel too short for its pixels", layerDoc({{0, 0, 3, 4, {{0, RawPlane(4, 2, 9)}}}}), 0},
        {"-32768 layers, none there", layerDoc({}, 0x8000), 0},
        {"an empty group marker beside a layer", layerDoc({{0, 0, 0, 0, {{0, std::string("\0\0", 2)}}}, {0, 0, 3, 4, {grey}}}),
         1},
        {"only empty group markers", layerDoc({{0, 0, 0, 0, {{0, std::string("\0\0", 2)}}}}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tmp.file("case.psd");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        ReadRun run;
        // The case file is written before the watch starts, so the largest allocation covers the
        // reader and the factory but not the building of the document.
        const size_t largest = alloc_watch::LargestAllocationDuring([&] {
            PSD_DrawingImporter reader(kLimit);
            bool supported = false;
            // The answer is not looked at; the call is made so that the size check's own
            // allocations on damaged headers are watched too.
            reader.IsSizeOkAndSupportedMode(Spec(path), supported);
            run.result = reader.Import(Spec(path), run.factory, true);
        });
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.factory.kept.size(), size_t(c.handed < 0 ? c.result : c.handed));
        // Without a working watch the figure says nothing, so the limit is checked only where
        // allocations can be seen.
        if (alloc_watch::Available()) {
            EXPECT_LT(largest, kLimit);
        }
        // Every case that delivers an image describes the same 4 x 3 grey one, so a single check
        // serves them all; grey must show as equal colour channels.
        if (!run.factory.kept.empty()) {
            const KeepingFactory::Kept& k = run.factory.kept[0];
            EXPECT_EQ(k.width, 4);
            EXPECT_EQ(k.height, 3);
            EXPECT_EQ(k.pixels[0].green, k.pixels[0].red);
        }
    }
}

namespace {

// A reader whose memory runs out for images of one size.
class StarvedReader : public PSD_DrawingImporter {
public:
    // A size of 0 x 0 matches none of the images in the test below, which is how its first row
    // gets a reader with enough memory.
    StarvedReader(uint32_t w, uint32_t h) : PSD_DrawingImporter(kLimit), m_w(w), m_h(h) {}

protected:
    // Stands in for the base class at the point where an image's pixels are made. It throws before
    // anything is allocated for the starved size and passes other sizes on, so the failure can be
    // aimed at one image of a document.
    std::unique_ptr<SDK_Image_Base<unsigned char>> NewImage(uint32_t w, uint32_t h) const override
    {
        if (w == m_w && h == m_h)
            throw std::bad_alloc();
        return PSD_DrawingImporter::NewImage(w, h);
    }

private:
    uint32_t m_w, m_h;
};

} // namespace

// Wherever an image's pixels are made (a blank layer's only as it is handed
// over), no memory for them fails the file like damage does: nothing handed
// over, nothing kept.
TEST(LayeredImageReader, NoMemoryForAnImageFailsTheRead)
{
    TestTempDir tmp;
    // The first layer is 2 x 2, but its channel holds just the two-byte compression word and no
    // pixels, which makes it the blank one. The second is a painted 4 x 3 layer. The different
    // sizes let a row starve one and spare the other.
    const std::string blankThenGrey =
        Document(4, 3, 1, 1,
                 LayerSection({{0, 0, 2, 2, {{0, std::string("\0\0", 2)}}}, {0, 0, 3, 4, {{0, RawPlane(4, 3, 0x80)}}}}),
                 Bytes().u16(0).raw(std::string(12, '\0')).s);
    const std::string composite = Document(4, 3, 1, 1, "", Bytes().u16(0).raw(std::string(12, '\x40')).s);
    struct Case {
        const char* name;
        // A reference, so the two strings above have to outlive the table.
        const std::string& bytes;
        uint32_t w, h; // the size that finds no memory
        int result;
    } cases[] = {
        {"enough memory", blankThenGrey, 0, 0, 2},
        {"a blank layer's, made as it is handed over", blankThenGrey, 2, 2, 0},
        {"a painted layer's, made while reading", blankThenGrey, 4, 3, 0},
        {"the composite's", composite, 4, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tmp.file("starved.psd");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        StarvedReader reader(c.w, c.h);
        KeepingFactory factory;
        // Starts at -1, a value no row expects, so an exception that skips the assignment cannot
        // pass for a refusal with 0.
        int result = -1;
        // The bad_alloc has to be caught inside Import; callers see a failed read as a count of 0,
        // never as an exception.
        EXPECT_NO_THROW(result = reader.Import(Spec(path), factory, true));
        EXPECT_EQ(result, c.result);
        // In the row that starves the painted layer, the blank layer before it has already been
        // read, yet it must not be handed over either.
        EXPECT_EQ(factory.kept.size(), size_t(c.result));
        // Holds for the successful row as well: after Import the reader keeps no images, whether
        // they were handed over or given up.
        EXPECT_TRUE(reader.GetImages().empty());
    }
}

// A document cut anywhere is refused or read whole, never half-read, and
// asks for nothing near the limit.
TEST(LayeredImageReader, EveryCutPointEndsCleanly)
{
    TestTempDir tmp;
    for (const char* file : {"layers_rgb_rle.psd", "layers_gray_rle.psd", "gray_rle.psd"}) {
        SCOPED_TRACE(file);
        const std::string whole = readAll(Fixture(file));
        // The uncut file is the yardstick. It must give at least one image, or a cut that gives 0
        // could not be told from a full read.
        ReadRun full = import(Fixture(file), true);
        ASSERT_GT(full.result, 0);
        const std::string path = tmp.file("cut.psd");
        size_t largest = 0;
        // Runs from an empty file up to one byte short of the whole, so every field and every run
        // of pixel data gets cut at each of its bytes.
        for (size_t n = 0; n < whole.size(); ++n) {
            {
                // The inner block closes the stream, which puts the bytes on disk before the
                // reader opens the file.
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out.write(whole.data(), std::streamsize(n));
            }
            ReadRun run;
            // Keeps the highest figure over all cuts of this file, so one check after the loop
            // covers every length.
            largest = std::max(largest, alloc_watch::LargestAllocationDuring([&] {
                                   PSD_DrawingImporter reader(kLimit);
                                   run.result = reader.Import(Spec(path), run.factory, true);
                               }));
            // A refusal is acceptable at any length, provided no image went out before the damage
            // was noticed.
            if (run.result == 0) {
                ASSERT_TRUE(run.factory.kept.empty()) << n;
                continue;
            }
            // Only what follows the layers may be missing.
            ASSERT_EQ(run.result, full.result) << n;
            // The loop below indexes both lists with the same i. In it the pixel counts are
            // compared before memcmp, which reads 4 bytes a pixel from each side and would
            // otherwise run past the shorter one.
            ASSERT_EQ(run.factory.kept.size(), full.factory.kept.size()) << n;
            for (size_t i = 0; i < run.factory.kept.size(); ++i)
                ASSERT_TRUE(run.factory.kept[i].pixels.size() == full.factory.kept[i].pixels.size() &&
                            memcmp(run.factory.kept[i].pixels.data(), full.factory.kept[i].pixels.data(),
                                   run.factory.kept[i].pixels.size() * 4) == 0)
                    << n;
        }
        if (alloc_watch::Available()) {
            // An 80 x 40 image takes 12800 bytes, so 1 MiB leaves ample room for an honest read,
            // while a buffer sized from a misread length would stand out.
            EXPECT_LT(largest, size_t(1) << 20);
        }
    }
}
