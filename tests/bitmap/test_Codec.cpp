/*
 * Drives the image codec along three paths: files and memory buffers decoded into bitmaps, bitmaps
 * encoded to files or buffers, and pixel buffers swapped out to encoded cache files and read back.
 * Small helpers build the input bytes by hand, and generated pattern maps supply the expected
 * pixels. The tests share the process-wide cache, its captured log lines and the current codec
 * pointer. The fixture therefore resets the cache test state before a test and closes the cache
 * after it, and the test that replaces the codec restores the previous one.
 */
#include "BitmapTestUtil.h"
#include "CacheTestEnv.h"

#include "bitmap/BM_System.h"
#include "bitmap/BM_SystemQt.h"
#include "bitmap/BM_TGA.h"
#include "bitmap/BM_Util.h"
#include "core/cache/UT_Cache.h"
#include "core/cache/UT_SimpleCacheMgr.h"
#include "document/storage/DB_ErrorLog.h"
#include "support/AllocationWatch.h"
#include "support/DamagedImages.h"
#include "support/TempDir.h"

#include <QImage>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <memory>
#include <set>

namespace fs = std::filesystem;
using namespace bmtest;

namespace {

// A swapped-out bitmap leaves files in the private cache folder, so the cache is shut down after
// each test. The file counts below depend on starting without leftovers.
class Codec : public ::testing::Test {
protected:
    void SetUp() override { cachetest::Clear(); }
    void TearDown() override { UT_Cache::Instance()->OnAppClosing(); }
    TestTempDir dir;
};

// Lists the files directly inside the private cache folder whose extension equals ext, which
// includes the dot, as in ".tga". A folder that does not exist yet gives an empty list. The
// directory order is unspecified, so callers should index the result only after checking its size.
std::vector<std::string> cacheFiles(const std::string& ext)
{
    std::vector<std::string> out;
    const std::string folder = UT_Cache::Instance()->GetPrivateCacheFolder().utf8();
    if (fs::exists(folder))
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ext)
                out.push_back(e.path().string());
    return out;
}

// The RGBA bytes of a map, rows from the top.
std::vector<unsigned char> rgba(const BM_Bitmap& map)
{
    // Converting to one common layout lets maps of different pixel formats be compared byte for
    // byte, for example an Rgb24 map with an Rgba32 one.
    BM_PixelMap<BM_PixelRgba32> out(BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, true));
    BM_Util::Convert(out, map);
    return pixels(out);
}

// A table-driven codec: formats from the test, nothing decoded.
class TableSystem : public BM_System {
public:
    bool Initialize() override { return true; }
    // Returns the member by reference, so a test can edit the table between calls and the base
    // class lookups see the change.
    FormatTable& Sg_FindGraphicsImporterFormat() override { return table; }
    FormatTable table;
};

using image_test::BE32;
using image_test::HugeIconFile;

// Gives the lowest bytes of v, least significant first: LE(9, 2) is 09 00. Higher bytes beyond the
// requested count are dropped.
QByteArray LE(uint32_t v, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char(v >> (8 * i)));
    return out;
}

// Builds one chunk as length, type, data and checksum. The checksum covers the type and the data
// but not the length, and both numbers are big-endian. A wrong checksum could make a reader reject
// the file for that reason, before the declared size is ever looked at.
QByteArray PngChunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), static_cast<uInt>(typed.size()));
    return BE32(data.size()) + typed + BE32(static_cast<uint32_t>(crc));
}

// Headers of the offered formats declaring far more pixels than one bitmap
// may hold, and nothing behind them.
struct HugeHeader {
    const char* name;
    QByteArray bytes;
};

// The sizes are 30000 x 30000 for PNG, 65535 x 65535 for GIF, 100000 x 100000 for TIFF and 60000 x
// 60000 for JPEG. Even the smallest needs 2.7 billion bytes at three bytes a pixel.
std::vector<HugeHeader> HugeHeaders()
{
    // Literals holding zero bytes are passed with an explicit length, since a conversion from a
    // plain C string would stop at the first zero.
    const QByteArray png = "\x89PNG\r\n\x1a\n" +
                           PngChunk("IHDR", BE32(30000) + BE32(30000) + QByteArray("\x08\x02\0\0\0", 5)) +
                           PngChunk("IDAT", QByteArray()) + PngChunk("IEND", QByteArray());
    const QByteArray gif = "GIF89a" + LE(65535, 2) + LE(65535, 2) + QByteArray(3, '\0') + "," + LE(0, 4) +
                           LE(65535, 2) + LE(65535, 2) + QByteArray("\0\x02\x02\x44\x01\0;", 7);
    // The directory offset 8 points just past the eight header bytes, and the count 9 must equal
    // the number of rows in tags. Change both together when a row is added.
    QByteArray tiff = "II*" + QByteArray(1, '\0') + LE(8, 4) + LE(9, 2);
    const uint32_t tags[][3] = {{256, 4, 100000}, {257, 4, 100000}, {258, 3, 8},      {259, 3, 1},
                                {262, 3, 1},      {273, 4, 0},      {277, 3, 1},      {278, 4, 100000},
                                {279, 4, 0}};
    // An entry takes 12 bytes: 2 for the tag, 2 for the type, 4 for the count and 4 for the value.
    // Values are written as 4 bytes whatever their type, which works for short ones because the
    // low bytes come first.
    for (const auto& t : tags)
        tiff += LE(t[0], 2) + LE(t[1], 2) + LE(1, 4) + LE(t[2], 4);
    tiff += LE(0, 4);
    // Height and width are 16-bit fields next to each other, so one 32-bit number fills both:
    // 0xEA60 is 60000.
    const QByteArray jpeg = QByteArray("\xff\xd8\xff\xc0\0\x11\x08", 7) + BE32(0xEA60EA60u) +
                            QByteArray("\x03\x01\x11\0\x02\x11\x01\x03\x11\x01", 10) +
                            QByteArray("\xff\xda\0\x0c\x03\x01\0\x02\x11\x03\x11\0\x3f\0", 14) +
                            QByteArray(16, '\0') + QByteArray("\xff\xd9", 2);
    return {{"png", png}, {"gif", gif}, {"tif", tiff}, {"jpg", jpeg}};
}

} // namespace

// The check runs in both directions: whatever the codec offers must be in the list of readable
// extensions, and the common ones must really be supported. A plugin installed with the image
// library must not widen the offer by itself.
TEST_F(Codec, OffersOnlyTheFormatsItReads)
{
    const std::set<std::string> reads = {"png", "jpg", "jpeg", "jpe", "gif", "bmp", "dib", "tif", "tiff", "tga"};
    std::set<std::string> offered;
    for (const auto& [description, extensions] : BM_System::GetInstance()->Sg_FindGraphicsImporterFormat())
        offered.insert(extensions.begin(), extensions.end());
    for (const std::string& ext : offered)
        EXPECT_TRUE(reads.count(ext)) << ext << " is offered";
    for (const char* ext : {"png", "jpg", "gif", "bmp", "tif", "tga"})
        EXPECT_TRUE(BM_System::GetInstance()->IsFormatSupported(UT_String(ext))) << ext;
    // Installed here, but never read by the program.
    for (const char* ext : {"icns", "ico", "webp", "wbmp", "mng", "svg", "xpm", "ppm"})
        EXPECT_FALSE(BM_System::GetInstance()->IsFormatSupported(UT_String(ext))) << ext;
    // The import dialog has its own path to the extension list, so it is checked separately from
    // the format lookup.
    UT_String extensions, filter;
    ASSERT_TRUE(BM_System::GetInstance()->GetExtensionAndFilterForImport(extensions, filter));
    EXPECT_EQ(extensions.utf8().find("icns"), std::string::npos);

    // The format comes from the bytes, whatever the name says.
    std::unique_ptr<BM_Bitmap> map(pattern(4, 3, true));
    BM_StoredBitmap png("png");
    ASSERT_TRUE(BM_System::GetInstance()->Store(*map, 0, png));
    const std::string misnamed = dir.file("photo.jpg");
    // PNG bytes are stored under a .jpg name. A loader that chose its decoder by extension would
    // fail here, while one that looks at the content returns the same pixels.
    bmtest::writeFile(misnamed, std::vector<unsigned char>(png.GetBuffer(), png.GetBuffer() + png.GetBufferSize()));
    std::unique_ptr<BM_Bitmap> back(BM_System::GetInstance()->Load(PL_FileSpec(UT_String(misnamed)), 0, false));
    ASSERT_TRUE(back);
    EXPECT_EQ(rgba(*back), rgba(*map));
}

// The same 68 bytes are tried through both entry points, the memory buffer and the file, and under
// three names. Neither the extension nor its absence may lead to a decoder that believes the
// declared size.
TEST_F(Codec, AnIconFileDeclaringGigabytesIsRefusedCleanly)
{
    const QByteArray icon = HugeIconFile();
    ASSERT_EQ(icon.size(), 68);
    const std::vector<unsigned char> bytes(icon.begin(), icon.end());
    // Under its own extension, disguised as a PNG, and with no name at all.
    for (const char* name : {"huge.icns", "huge.png", "huge"})
        bmtest::writeFile(dir.file(name), bytes);
    SmPtr<DB_ErrorLog> log = DB_ErrorLog::GetShared();
    // Runs the lambda and reports the largest single block requested meanwhile. A null result
    // alone would not show that a huge block had been requested and given back.
    const size_t largest = alloc_watch::LargestAllocationDuring([&] {
        for (const char* ext : {"icns", "png", ""}) {
            SCOPED_TRACE(ext);
            BM_StoredBitmap stored(ext);
            // The buffer has to be sized before CopyBuffer fills it.
            stored.Allocate(static_cast<unsigned>(bytes.size()));
            stored.CopyBuffer(icon.constData(), static_cast<unsigned>(bytes.size()));
            std::unique_ptr<BM_Bitmap> decoded(BM_System::GetInstance()->Load(stored, 0));
            EXPECT_FALSE(decoded);
        }
        for (const char* name : {"huge.icns", "huge.png", "huge"}) {
            SCOPED_TRACE(name);
            std::unique_ptr<BM_Bitmap> decoded(
                BM_System::GetInstance()->Load(PL_FileSpec(UT_String(dir.file(name))), 0, false));
            EXPECT_FALSE(decoded);
        }
    });
    // The limit of 16 MiB is tested only where allocations can be watched; elsewhere the null
    // results still count.
    if (alloc_watch::Available())
        EXPECT_LT(largest, size_t(16) << 20) << "no block sized by the damaged header";
    // An empty log tells the two refusals apart: a supported image over the limit leaves a
    // message, as the next test shows, and unreadable data leaves none.
    EXPECT_TRUE(log->GetMessages().empty()) << "unreadable, not too big";
}

// These headers belong to supported formats, so the refusal has to come from the declared size,
// before pixel memory is requested.
TEST_F(Codec, DeclaredSizesAreCheckedBeforeDecoding)
{
    for (const HugeHeader& h : HugeHeaders()) {
        SCOPED_TRACE(h.name);
        const std::string path = dir.file(std::string("huge.") + h.name);
        bmtest::writeFile(path, std::vector<unsigned char>(h.bytes.begin(), h.bytes.end()));
        // The log is taken inside the loop and let go at the end of each pass. Exactly one message
        // is expected per file, so messages carried over from the previous format would break the
        // count.
        SmPtr<DB_ErrorLog> log = DB_ErrorLog::GetShared();
        const size_t largest = alloc_watch::LargestAllocationDuring([&] {
            std::unique_ptr<BM_Bitmap> decoded(BM_System::GetInstance()->Load(PL_FileSpec(UT_String(path)), 0, false));
            EXPECT_FALSE(decoded);
        });
        if (alloc_watch::Available())
            EXPECT_LT(largest, size_t(16) << 20);
        ASSERT_EQ(log->GetMessages().size(), 1u);
        // The message names the file without its folder. The size is asserted first because
        // indexing an empty list would be undefined.
        EXPECT_EQ(log->GetMessages()[0].utf8(), "Maximum file size limit reached.\nhuge." + std::string(h.name) +
                                                    " is too big and cannot be imported.");
    }
}

TEST_F(Codec, QuilletTgaHeaderAndPixelBytes)
{
    BM_PixelMap<BM_PixelRgba32> map(2, 1);
    map.SetPixelAt(0u, 0u, BM_PixelRgba32{10, 20, 30, 40});
    map.SetPixelAt(1u, 0u, BM_PixelRgba32{50, 60, 70, 80});
    const std::string path = dir.file("exchange.tga");
    ASSERT_TRUE(BM_System::GetInstance()->SaveTGAForQuillet(PL_FileSpec(UT_String(path)), map));
    const std::vector<unsigned char> bytes = readFile(path);
    // Eighteen header bytes come first, with the width 2 and height 1 as little-endian pairs.
    // Pixels follow as blue, green, red, alpha, so 10, 20, 30, 40 is stored as 30, 20, 10, 40.
    const std::vector<unsigned char> expected = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0,
                                                 30, 20, 10, 40, 70, 60, 50, 80};
    EXPECT_EQ(bytes, expected);

    // Rows go from the bottom up.
    BM_PixelMap<BM_PixelRgb24> tall(1, 2);
    tall.SetPixelAt(0u, 0u, BM_PixelRgb24{1, 2, 3});
    tall.SetPixelAt(0u, 1u, BM_PixelRgb24{4, 5, 6});
    ASSERT_TRUE(BM_System::GetInstance()->SaveTGAForQuillet(PL_FileSpec(UT_String(path)), tall));
    const std::vector<unsigned char> two = readFile(path);
    // 18 header bytes plus 2 pixels of 4 bytes make 26: the 24-bit source is widened, with 255 as
    // alpha.
    ASSERT_EQ(two.size(), 26u);
    // The lower row 4, 5, 6 comes first. The extra parentheses around the expected vector keep the
    // macro from splitting its argument at the commas.
    EXPECT_EQ(std::vector<unsigned char>(two.begin() + 18, two.end()),
              (std::vector<unsigned char>{6, 5, 4, 255, 3, 2, 1, 255}));
}

TEST_F(Codec, TgaWriterRefusesWhatItCannotWrite)
{
    // 16 bits per side.
    BM_PixelMap<BM_PixelGray8> wide(65536, 1);
    const std::string path = dir.file("wide.tga");
    // A width of 65536 would wrap to 0 in a 16-bit field. The refusal comes without creating the
    // file, and 65535, the largest value that fits, is accepted below.
    EXPECT_FALSE(BM_TGA::Write(UT_String(path), wide, 0, false));
    EXPECT_FALSE(fs::exists(path));
    BM_PixelMap<BM_PixelGray8> widest(65535, 1);
    // The grey map has one byte a pixel but is written with four: 18 + 65535 x 4 = 262158 bytes.
    EXPECT_TRUE(BM_TGA::Write(UT_String(path), widest, 0, false));
    EXPECT_EQ(fs::file_size(path), 18u + 65535u * 4);
    // Written over the same path, so the new size also shows that the old content is replaced and
    // not appended to.
    EXPECT_TRUE(BM_TGA::Write(UT_String(path), widest, 0, true)); // with the 26-byte footer
    EXPECT_EQ(fs::file_size(path), 18u + 65535u * 4 + 26);

    // Failed writes and closes are failures (the device is always full).
    std::unique_ptr<BM_Bitmap> map(pattern(64, 64, true));
    // The device is not present on every system, so this part is skipped where it is missing.
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(BM_TGA::Write(UT_String("/dev/full"), *map, 0, true));
    }
    // No folder, no file; an empty image has nothing to write.
    EXPECT_FALSE(BM_TGA::Write(UT_String(dir.file("none/x.tga")), *map, 0, true));
    BM_PixelMap<BM_PixelRgba32> empty;
    EXPECT_FALSE(BM_TGA::Write(UT_String(dir.file("empty.tga")), empty, 0, true));
    EXPECT_FALSE(fs::exists(dir.file("empty.tga")));
}

// Two files are checked, one from the normal save and one carrying a developer block, so that the
// extra block is shown not to disturb other readers.
TEST_F(Codec, OurTgaFilesReadBackIdenticallyElsewhere)
{
    std::unique_ptr<BM_Bitmap> map(pattern(37, 23, true));
    const std::vector<unsigned char> expected = rgba(*map);
    const std::string plain = dir.file("plain.tga");
    const std::string withBlock = dir.file("block.tga");
    ASSERT_TRUE(BM_System::GetInstance()->Save(PL_FileSpec(UT_String(plain)), *map, "TGA", 0));
    const std::string block = "developer bytes";
    ASSERT_TRUE(BM_TGA::Write(UT_String(withBlock), *map, BM_TGA::kAlphaBits | BM_TGA::kTopOrigin, true, &block));
    std::string back;
    // The block comes back unchanged from the file that has it. The plain save writes none, which
    // the lookup reports as false.
    EXPECT_TRUE(BM_TGA::ReadDeveloperBlock(UT_String(withBlock), back));
    EXPECT_EQ(back, block);
    EXPECT_FALSE(BM_TGA::ReadDeveloperBlock(UT_String(plain), back));

    for (const std::string& file : {plain, withBlock}) {
        SCOPED_TRACE(file);
        // ImageMagick, through PNG.
        QImage fromMagick = QImage::fromData(run("convert", {QString::fromStdString(file), "png:-"}), "PNG");
        ASSERT_FALSE(fromMagick.isNull());
        BM_PixelMap<BM_PixelRgba32> magick(BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, true));
        // With a QImage the source comes first and the destination second, the reverse of the
        // conversion between two bitmaps.
        BM_Util::Convert(fromMagick, magick);
        EXPECT_EQ(pixels(magick), expected);

        // FFmpeg's decoder, as raw RGBA; ffprobe sees the format.
        QByteArray raw = run("ffmpeg", {"-v", "error", "-i", QString::fromStdString(file), "-f", "rawvideo", "-pix_fmt",
                                        "rgba", "-"});
        // Comparing whole vectors checks the size as well: 37 x 23 x 4 = 3404 bytes.
        EXPECT_EQ(std::vector<unsigned char>(raw.begin(), raw.end()), expected);
        QByteArray probe = run("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,width,height,pix_fmt",
                                           "-of", "csv=p=0", QString::fromStdString(file)});
        EXPECT_EQ(probe.trimmed().toStdString(), "targa,37,23,bgra");

        // And our own codec.
        std::unique_ptr<BM_Bitmap> ours(BM_System::GetInstance()->Load(PL_FileSpec(UT_String(file)), 0, true));
        // Loading is asked for with the default depth, and the alpha in the file must lead to the
        // 32-bit format.
        ASSERT_TRUE(ours);
        EXPECT_EQ(ours->GetPixelFormat(), BM_PixelRgba32::kFormat);
        EXPECT_EQ(rgba(*ours), expected);
    }

    // The exchange file has its rows from the bottom: FFmpeg honours the
    // origin; ImageMagick hands the stored rows over as they lie.
    const std::string exchange = dir.file("exchange.tga");
    ASSERT_TRUE(BM_System::GetInstance()->SaveTGAForQuillet(PL_FileSpec(UT_String(exchange)), *map));
    QByteArray raw = run("ffmpeg", {"-v", "error", "-i", QString::fromStdString(exchange), "-f", "rawvideo",
                                    "-pix_fmt", "rgba", "-"});
    EXPECT_EQ(std::vector<unsigned char>(raw.begin(), raw.end()), expected);
    QImage fromMagick = QImage::fromData(run("convert", {QString::fromStdString(exchange), "png:-"}), "PNG");
    // A null image has height 0, so this also stops the test when the conversion produced nothing.
    ASSERT_EQ(fromMagick.height(), 23);
    BM_PixelMap<BM_PixelRgba32> magick(BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, true));
    // The second argument flips the rows top to bottom, which undoes the stored order before the
    // comparison.
    BM_Util::Convert(fromMagick.mirrored(false, true), magick);
    EXPECT_EQ(pixels(magick), expected);
}

TEST_F(Codec, LoadsGiveRgb24OrRgba32AndHonourTheLimit)
{
    // This image has no alpha, so the default depth gives Rgb24. PNG is lossless, which lets the
    // green value 34 be checked exactly.
    QImage opaque(9, 4, QImage::Format_RGB32);
    opaque.fill(QColor(12, 34, 56));
    const std::string jpg = dir.file("a.png");
    ASSERT_TRUE(opaque.save(QString::fromStdString(jpg)));
    std::unique_ptr<BM_Bitmap> rgb(BM_System::GetInstance()->Load(PL_FileSpec(UT_String(jpg)), 0, false));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->GetPixelFormat(), BM_PixelRgb24::kFormat);
    // The last argument of Load decides whether the buffer is persistent; false was passed here.
    EXPECT_FALSE(rgb->GetBuffer().IsPersistent());
    EXPECT_EQ(rgb->GetWidth(), 9u);
    EXPECT_EQ(static_cast<BM_PixelMap<BM_PixelRgb24>*>(rgb.get())->GetPixelAt(3, 2)->g, 34);

    std::unique_ptr<BM_Bitmap> missing(BM_System::GetInstance()->Load(PL_FileSpec(UT_String(dir.file("no.png"))), 0, false));
    EXPECT_FALSE(missing);
    // Five bytes that match no image format: like the missing file above, they give a null result.
    bmtest::writeFile(dir.file("junk.png"), {1, 2, 3, 4, 5});
    EXPECT_FALSE(BM_System::GetInstance()->Load(PL_FileSpec(UT_String(dir.file("junk.png"))), 0, false));

    // 6000 x 6000 x 3 bytes is past the maximum single-bitmap size: refused
    // before decoding, with the message in the running operation's log.
    QImage huge(6000, 6000, QImage::Format_Mono);
    // A new QImage has undefined pixels, so it is filled. At one bit a pixel it needs about 4.5 MB
    // here, yet it counts as 6000 x 6000 x 3 = 108,000,000 bytes when loaded: the limit looks at
    // the decoded form, not at the file.
    huge.fill(0);
    const std::string big = dir.file("big.png");
    ASSERT_TRUE(huge.save(QString::fromStdString(big)));
    // Releases the source image before the load.
    huge = QImage();
    {
        SmPtr<DB_ErrorLog> log = DB_ErrorLog::GetShared();
        EXPECT_FALSE(BM_System::GetInstance()->Load(PL_FileSpec(UT_String(big)), 0, false));
        ASSERT_EQ(log->GetMessages().size(), 1u);
        EXPECT_EQ(log->GetMessages()[0].utf8(), "Maximum file size limit reached.\nbig.png is too big and cannot be imported.");
    }
}

TEST_F(Codec, SaveStoreAndFormats)
{
    std::unique_ptr<BM_Bitmap> map(pattern(6, 5, true));
    const std::string png = dir.file("x.png");
    ASSERT_TRUE(BM_System::GetInstance()->Save(PL_FileSpec(UT_String(png)), *map, "png", 0));
    std::unique_ptr<BM_Bitmap> back(BM_System::GetInstance()->Load(PL_FileSpec(UT_String(png)), 0, false));
    ASSERT_TRUE(back);
    EXPECT_EQ(rgba(*back), rgba(*map));
    // An extension without a writer makes the save fail.
    EXPECT_FALSE(BM_System::GetInstance()->Save(PL_FileSpec(UT_String(dir.file("x.zzz"))), *map, "zzz", 0));

    BM_StoredBitmap stored("png");
    ASSERT_TRUE(BM_System::GetInstance()->Store(*map, 0, stored));
    EXPECT_GT(stored.GetBufferSize(), 8u);
    // The first byte of a PNG is not a letter, so the comparison starts at the second.
    EXPECT_EQ(std::string(stored.GetBuffer() + 1, 3), "PNG");
    std::unique_ptr<BM_Bitmap> decoded(BM_System::GetInstance()->Load(stored, 0));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(rgba(*decoded), rgba(*map));

    // Extension lookups ignore case, here and for the MIME type below.
    EXPECT_TRUE(BM_System::GetInstance()->IsFormatSupported(UT_String("PNG")));
    EXPECT_TRUE(BM_System::GetInstance()->IsFormatSupported(UT_String("tga")));
    EXPECT_FALSE(BM_System::GetInstance()->IsFormatSupported(UT_String("vzp")));
    std::string mime;
    EXPECT_TRUE(BM_System::GetInstance()->GetMimeTypeFromExtension("JPG", mime));
    EXPECT_EQ(mime, "image/jpeg");
    UT_String extensions, filter;
    EXPECT_TRUE(BM_System::GetInstance()->GetExtensionAndFilterForImport(extensions, filter));
    EXPECT_NE(filter.utf8().find("*.png"), std::string::npos);
}

TEST_F(Codec, FormatTableLookupsAndThePredicate)
{
    TableSystem system;
    system.table["JPEG image"] = {"jpg", "jpeg"};
    EXPECT_TRUE(system.IsFormatSupported(UT_String("JPG")));
    EXPECT_FALSE(system.IsFormatSupported(UT_String("png")));
    // The file overload takes the extension from the path and ignores its case too.
    EXPECT_TRUE(system.IsFormatSupported(PL_FileSpec(UT_String("/x/photo.JPEG"))));
    BM_System::FormatTable copy;
    EXPECT_TRUE(system.GetExtensionAndFilterForImport(copy));
    EXPECT_EQ(copy, system.table);

    // The codec pointer is global, and the replacement is a local object. Only EXPECT checks stand
    // between here and the restore, because an ASSERT would return early and leave the pointer
    // aimed at a destroyed object.
    BM_System* previous = BM_System::m_impl;
    BM_System::m_impl = &system;
    // The constructor argument is the answer to look for: with false the predicate accepts files
    // the codec does not support, with true those it does. Only jpg and jpeg are in the table at
    // this point.
    EXPECT_TRUE(BM_SystemSupportedFormatPredicate(false)(UT_String("/x/a.doc")));
    EXPECT_FALSE(BM_SystemSupportedFormatPredicate(false)(UT_String("/x/a.jpg")));
    EXPECT_TRUE(BM_SystemSupportedFormatPredicate(true)(UT_String("/x/a.jpg")));
    BM_System::m_impl = nullptr;
    // Without a codec: nothing loads, saves or is supported.
    BM_System* none = BM_System::GetInstance();
    EXPECT_FALSE(none->Initialize());
    EXPECT_FALSE(none->IsFormatSupported(UT_String("jpg")));
    std::unique_ptr<BM_Bitmap> map(pattern(2, 2, true));
    EXPECT_FALSE(none->Save(PL_FileSpec(UT_String(dir.file("n.png"))), *map, "png", 0));
    BM_System::m_impl = previous;

    std::string text = "AbC.JPG-z";
    BM_System::Sg_LowerCase(text);
    EXPECT_EQ(text, "abc.jpg-z");

    // A null extension becomes an empty string, and allocating zero bytes leaves the buffer null.
    BM_StoredBitmap stored(nullptr, 0);
    EXPECT_EQ(stored.GetExtension(), "");
    stored.Allocate(0);
    EXPECT_EQ(stored.GetBuffer(), nullptr);
    EXPECT_EQ(stored.GetBufferSize(), 0u);
    // Sixteen bytes are allocated and six used; Truncate brings the reported size down to the six
    // that were filled.
    stored.Allocate(16);
    stored.CopyBuffer("abcdef", 6);
    stored.Truncate(6);
    EXPECT_EQ(std::string(stored.GetBuffer(), stored.GetBufferSize()), "abcdef");
    stored.Destroy();
    EXPECT_EQ(stored.GetBufferSize(), 0u);
}

TEST_F(Codec, EncodedCacheFormWritesOnceAndReloadsExactly)
{
    std::unique_ptr<BM_PixelMap<BM_PixelRgba32>> map(pattern(30, 20));
    const std::vector<unsigned char> before = pixels(*map);
    // Calling Removed by hand stands in for the cache manager evicting the buffer: the pixels are
    // written to a file and the memory is given up, so Data is null afterwards.
    UT_SimpleCacheMgr::Instance()->Removed(map->GetBuffer().Id());
    EXPECT_EQ(map->GetBuffer().Raw()->Data(), nullptr);
    std::vector<std::string> files = cacheFiles(".tga");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(map->GetBuffer().GetCachedFilePath().utf8(), files[0]);
    EXPECT_TRUE(cacheFiles(".rdc").empty());
    const auto written = fs::last_write_time(files[0]);

    EXPECT_EQ(pixels(*map), before); // reloaded
    // Cleared here so that the log lines searched below come only from the second swap-out.
    cachetest::Clear();
    BM_BufferRef ref;
    // The buffer is referenced and let go without changing a pixel, so its file is still current
    // and the next swap-out has nothing to write.
    map->GetRef(ref, true);
    ref = BM_BufferRef();
    UT_SimpleCacheMgr::Instance()->Removed(map->GetBuffer().Id());
    EXPECT_EQ(map->GetBuffer().Raw()->Data(), nullptr);
    EXPECT_EQ(fs::last_write_time(files[0]), written);
    // Two quick writes can share a time stamp, so the log is searched as well for the start of
    // another store.
    for (const std::string& line : cachetest::DebugLines())
        EXPECT_EQ(line.find("DeferredStoreToCache: Starting free"), std::string::npos);
    EXPECT_EQ(pixels(*map), before);
}

TEST_F(Codec, EncodedCacheFormKeepsLayoutAnnotationsAndOddTypes)
{
    // Padded 24-bit rows with an annotation record behind the pixels.
    std::unique_ptr<BM_PixelMap<BM_PixelRgb24>> map(pattern24(7, 5));
    map->AppendAnnotation(BM_MaximumGreyAnnotation(200).Record());
    const unsigned total = map->GetSize();
    // Seven pixels of 3 bytes are 21, padded to 24 a row. Five rows give 120, and the annotation
    // adds 12, making 132.
    EXPECT_EQ(total, 5u * 24 + 12);
    std::vector<unsigned char> before;
    {
        BM_BufferRef ref;
        const unsigned char* data = map->GetConstData(ref);
        // Copies the raw block, padding and annotation included, which a comparison of pixels
        // alone would not cover. The scope releases the reference before the swap-out.
        before.assign(data, data + total);
    }
    UT_SimpleCacheMgr::Instance()->Removed(map->GetBuffer().Id());
    ASSERT_EQ(map->GetBuffer().Raw()->Data(), nullptr);
    {
        BM_BufferRef ref;
        const unsigned char* data = map->GetConstData(ref);
        ASSERT_TRUE(data);
        EXPECT_EQ(map->GetBuffer().Raw()->Size(), total);
        EXPECT_EQ(std::vector<unsigned char>(data, data + total), before);
    }
    EXPECT_EQ(BM_MaximumGreyAnnotation(*map, 0).GetValue(), 200);

    // A type that 8-bit colour would change comes back byte for byte.
    BM_PixelMap<BM_PixelHsv24> hsv(5, 3);
    // The largest hue is 4 x 50 = 200, so the values fit in a byte without wrapping.
    for (unsigned x = 0; x < 5; ++x)
        hsv.SetPixelAt(x, 1u, BM_PixelHsv24{static_cast<unsigned char>(x * 50), 77, static_cast<unsigned char>(x)});
    const std::vector<unsigned char> hsvBefore = pixels(hsv);
    UT_SimpleCacheMgr::Instance()->Removed(hsv.GetBuffer().Id());
    ASSERT_EQ(hsv.GetBuffer().Raw()->Data(), nullptr);
    EXPECT_EQ(pixels(hsv), hsvBefore);
}

TEST_F(Codec, ForeignTgaReloadsIntoTheOwnersOwnLayout)
{
    // The cached file replaced by a 32-bit TGA without our block (as a project
    // file written elsewhere would be): decoded as Rgba32, converted into the
    // padded Rgb24 rows of the owner, never sized by the decoded image.
    std::unique_ptr<BM_PixelMap<BM_PixelRgb24>> map(pattern24(7, 5));
    const std::vector<unsigned char> before = pixels(*map);
    const unsigned size = map->GetSize();
    UT_SimpleCacheMgr::Instance()->Removed(map->GetBuffer().Id());
    const UT_String cached = map->GetBuffer().GetCachedFilePath();
    // Generates the same picture a second time, so the replaced cache file holds the pixels the
    // owner expects, only in another layout.
    std::unique_ptr<BM_Bitmap> copy(pattern24(7, 5, true));
    BM_PixelMap<BM_PixelRgba32> wide(BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, true));
    BM_Util::Convert(wide, *copy);
    // A normal save adds no developer block, so the reload cannot restore the raw bytes from one
    // and has to decode the image.
    ASSERT_TRUE(BM_System::GetInstance()->Save(PL_FileSpec(cached), wide, "tga", 0));
    EXPECT_EQ(pixels(*map), before);
    // The owner's block stays at 5 x 24 = 120 bytes, though the decoded image takes 7 x 5 x 4 =
    // 140.
    EXPECT_EQ(map->GetBuffer().Raw()->Size(), size);
    EXPECT_FALSE(map->IsMissing());

    // A file of another size is not this image: missing, not overflowed.
    BM_BufferRef ref;
    map->GetRef(ref, true);
    // Flipping one bit through the writable pointer is enough to mark the buffer as changed.
    map->GetData(ref)[0] ^= 1; // changed: written again when swapped out
    ref = BM_BufferRef();
    UT_SimpleCacheMgr::Instance()->Removed(map->GetBuffer().Id());
    std::unique_ptr<BM_Bitmap> other(pattern(9, 9, true));
    // The cached file now holds 9 x 9 pixels where the owner expects 7 x 5.
    ASSERT_TRUE(BM_System::GetInstance()->Save(PL_FileSpec(map->GetBuffer().GetCachedFilePath()), *other, "tga", 0));
    cachetest::Clear();
    BM_BufferRef again;
    // The mismatch shows only when the pixels are next requested: the pointer is null, the bitmap
    // counts as missing and one warning is logged.
    EXPECT_EQ(map->GetConstData(again), nullptr);
    EXPECT_TRUE(map->IsMissing());
    ASSERT_EQ(cachetest::Warnings().size(), 1u);
    EXPECT_EQ(cachetest::Warnings()[0], "Bitmap not found");
}
