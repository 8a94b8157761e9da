// The image codec as every load and save of the program meets it: the size
// limit and depth rules of a load, the writer chosen by extension, saved
// files that another program reads back pixel for pixel, a save that fails
// cleanly on a full disk, and the open dialog's filter.

#include "BitmapTestUtil.h"
#include "CacheTestEnv.h"

#include "bitmap/BM_SystemQt.h"
#include "bitmap/BM_Util.h"
#include "core/cache/UT_Cache.h"
#include "document/storage/DB_ErrorLog.h"
#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <QImage>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using namespace bmtest;

namespace {

// The codec is fetched anew at each call, so the tests use whichever one is installed at that
// moment. The temporary folder belongs to a single test.
class CodecService : public ::testing::Test {
protected:
    void SetUp() override { cachetest::Clear(); }
    void TearDown() override { UT_Cache::Instance()->OnAppClosing(); }
    BM_System& codec() { return *BM_System::GetInstance(); }
    TestTempDir dir;
};

// A PAM file of the map's pixels, written by hand: the reference another
// program compares our files with.
void writePam(const std::string& path, const BM_PixelMap<BM_PixelRgba32>& map, bool alpha)
{
    // The header is plain text, and the raw samples start right after its last line. Depth and
    // tuple type must agree with the bytes written below: 4 with alpha, otherwise 3.
    std::string text = "P7\nWIDTH " + std::to_string(map.GetWidth()) + "\nHEIGHT " + std::to_string(map.GetHeight()) +
                       "\nDEPTH " + (alpha ? "4" : "3") + "\nMAXVAL 255\nTUPLTYPE " + (alpha ? "RGB_ALPHA" : "RGB") +
                       "\nENDHDR\n";
    std::vector<unsigned char> bytes(text.begin(), text.end());
    // Rows run from the top with no padding between them, which is why the pixels are fetched one
    // at a time and not copied as a block.
    for (unsigned y = 0; y < map.GetHeight(); ++y)
        for (unsigned x = 0; x < map.GetWidth(); ++x) {
            const BM_PixelRgba32* p = map.GetPixelAt(x, y);
            bytes.insert(bytes.end(), {p->r, p->g, p->b});
            if (alpha)
                bytes.push_back(p->a);
        }
    writeFile(path, bytes);
}

// ImageMagick's count of differing pixels (-1 when it cannot compare).
long long differingPixels(const std::string& a, const std::string& b)
{
    QProcess p;
    // The count goes to standard error, and the difference image is discarded through "null:".
    p.start("compare", {"-metric", "AE", QString::fromStdString(a), QString::fromStdString(b), "null:"});
    if (!vztest::WaitForFinished(p, 60000))
        return -1;
    bool ok = false;
    // An error text does not parse as a number and gives -1, so a comparison that failed cannot
    // pass for zero differences.
    const long long n = QString::fromUtf8(p.readAllStandardError()).trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

// Builds a gradient that the caller owns. Red grows with x and green with y: at width 61, x = 60
// gives 60 x 255 / 61 = 250. Alpha, when wanted, runs from 40 to 239, so a writer that drops it or
// forces it to 255 is noticed. The soft slopes also suit the JPEG comparison.
BM_PixelMap<BM_PixelRgba32>* smooth(unsigned w, unsigned h, bool alpha)
{
    auto* map = new BM_PixelMap<BM_PixelRgba32>(w, h, BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, true));
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            map->SetPixelAt(x, y,
                            BM_PixelRgba32{static_cast<unsigned char>(x * 255 / w), static_cast<unsigned char>(y * 255 / h),
                                           static_cast<unsigned char>((x + y) * 127 / (w + h)),
                                           static_cast<unsigned char>(alpha ? 40 + (x * 3 + y) % 200 : 255)});
    return map;
}

// An image file of that size, all pixels half transparent.
std::string writeRgba(const std::string& path, int w, int h)
{
    // The alpha of 128 makes the file load with four bytes a pixel at the default depth, which the
    // size arithmetic of the caller counts on.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(qRgba(200, 100, 50, 128));
    // EXPECT is used because ASSERT needs a function that returns void.
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
    return path;
}

} // namespace

TEST_F(CodecService, TheSizeLimitCountsTheDecodedBytes)
{
    // 4500 x 4500 x 4 = 81,000,000 bytes: under the limit of 81,000,001.
    const std::string fits = writeRgba(dir.file("fits.png"), 4500, 4500);
    std::unique_ptr<BM_Bitmap> map(codec().Load(PL_FileSpec(UT_String(fits)), 0, false));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->GetPixelFormat(), BM_PixelRgba32::kFormat);
    EXPECT_EQ(map->GetWidth(), 4500u);
    // Frees the 81 million bytes before the next large image is built.
    map.reset();

    // One more column gives 4501 x 4500 x 4 = 81,018,000 bytes, just past the limit.
    const std::string over = writeRgba(dir.file("over.png"), 4501, 4500);
    SmPtr<DB_ErrorLog> log = DB_ErrorLog::GetShared();
    EXPECT_FALSE(codec().Load(PL_FileSpec(UT_String(over)), 0, false));
    ASSERT_EQ(log->GetMessages().size(), 1u);
    EXPECT_EQ(log->GetMessages()[0].utf8(), "Maximum file size limit reached.\nover.png is too big and cannot be imported.");
    // As 24-bit pixels the same image fits.
    std::unique_ptr<BM_Bitmap> rgb(codec().Load(PL_FileSpec(UT_String(over)), 24, false));
    // At three bytes a pixel the image needs about 60.8 million bytes. The limit therefore applies
    // to the requested depth, not to the depth of the file.
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->GetPixelFormat(), BM_PixelRgb24::kFormat);
    // Still the single message from the refused load: the successful one added none.
    EXPECT_EQ(log->GetMessages().size(), 1u);
}

TEST_F(CodecService, DepthRules)
{
    QImage opaque(5, 3, QImage::Format_RGB32), clear(5, 3, QImage::Format_ARGB32);
    opaque.fill(qRgb(1, 2, 3));
    // This format does not premultiply the colours, so 1, 2, 3 survive beside an alpha as low as
    // 4.
    clear.fill(qRgba(1, 2, 3, 4));
    ASSERT_TRUE(opaque.save(QString::fromStdString(dir.file("opaque.png"))));
    ASSERT_TRUE(clear.save(QString::fromStdString(dir.file("clear.png"))));
    // Depth 0 follows the file, giving Rgba32 when it has alpha and Rgb24 when it does not. Depths
    // 24 and 32 override that in either direction.
    const struct {
        const char* file;
        unsigned depth;
        uint32_t format;
    } cases[] = {
        {"opaque.png", 0, BM_PixelRgb24::kFormat},  {"clear.png", 0, BM_PixelRgba32::kFormat},
        {"opaque.png", 32, BM_PixelRgba32::kFormat}, {"clear.png", 24, BM_PixelRgb24::kFormat},
        {"opaque.png", 24, BM_PixelRgb24::kFormat},  {"clear.png", 32, BM_PixelRgba32::kFormat},
    };
    for (const auto& c : cases) {
        std::unique_ptr<BM_Bitmap> map(codec().Load(PL_FileSpec(UT_String(dir.file(c.file))), c.depth, true));
        ASSERT_TRUE(map) << c.file << " " << c.depth;
        EXPECT_EQ(map->GetPixelFormat(), c.format) << c.file << " " << c.depth;
        EXPECT_TRUE(map->GetBuffer().IsPersistent());
        // The colour survives whatever the layout; alpha only where kept.
        BM_PixelMap<BM_PixelRgba32> back(BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, true));
        BM_Util::Convert(back, *map);
        const BM_PixelRgba32* p = back.GetPixelAt(4, 2);
        // Alpha 4 is expected only for clear.png loaded with four channels. At 24 bits it is lost
        // and converts back as 255, and the opaque file has 255 throughout.
        const int alpha = c.format == BM_PixelRgba32::kFormat && std::string(c.file) == "clear.png" ? 4 : 255;
        EXPECT_EQ(std::vector<int>({p->r, p->g, p->b, p->a}), std::vector<int>({1, 2, 3, alpha})) << c.file << " " << c.depth;
    }
}

TEST_F(CodecService, TheWriterComesFromTheExtension)
{
    std::unique_ptr<BM_Bitmap> map(pattern(6, 5, true));
    const struct {
        const char* extension;
        const char* signature; // null: no writer
    } cases[] = {
        {"PNG", "\x89PNG"}, {"png", "\x89PNG"}, {"Jpg", "\xff\xd8\xff"}, {"bmp", "BM"},
        {"tif", "II*"},     {"zzz", nullptr},   {"", nullptr},
    };
    for (const auto& c : cases) {
        BM_StoredBitmap stored(c.extension);
        // Store has to succeed exactly where a signature is listed, so an unknown or empty
        // extension must return false.
        ASSERT_EQ(codec().Store(*map, 0, stored), c.signature != nullptr) << c.extension;
        if (c.signature) {
            // The stored bytes are not a C string, so the length of the signature limits what is
            // read.
            EXPECT_EQ(std::string(stored.GetBuffer(), std::strlen(c.signature)), c.signature) << c.extension;
        }
    }
    // No writer: nothing is created on disk.
    const std::string none = dir.file("x.zzz");
    EXPECT_FALSE(codec().Save(PL_FileSpec(UT_String(none)), *map, "zzz", 0));
    EXPECT_FALSE(fs::exists(none));

    std::string mime;
    EXPECT_TRUE(codec().GetMimeTypeFromExtension("TIFF", mime));
    EXPECT_EQ(mime, "image/tiff");
    EXPECT_TRUE(codec().GetMimeTypeFromExtension("JPEG", mime));
    EXPECT_EQ(mime, "image/jpeg");
    // Only a whole listed extension names a format.
    mime = "unchanged";
    // "jp" and "pn" begin listed extensions and "if" ends one, so a search for part of a name
    // would wrongly find them. On failure the output string keeps its old value.
    for (const char* ext : {"jp", "if", "pn", "", "xyz"})
        EXPECT_FALSE(codec().GetMimeTypeFromExtension(ext, mime)) << ext;
    EXPECT_EQ(mime, "unchanged");
}

TEST_F(CodecService, SavedFilesReadBackElsewhereUnchanged)
{
    // No output from the version call means the tool cannot be run, and the test is skipped
    // instead of failing.
    if (run("compare", {"-version"}).isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";
    // BMP is compared without alpha: its map is opaque and its reference has three channels.
    const struct {
        const char* extension;
        bool alpha;
    } cases[] = {{"png", true}, {"tga", true}, {"tif", true}, {"bmp", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        std::unique_ptr<BM_PixelMap<BM_PixelRgba32>> map(smooth(61, 37, c.alpha));
        const std::string reference = dir.file(std::string("ref-") + c.extension + ".pam");
        writePam(reference, *map, c.alpha);
        const std::string file = dir.file(std::string("saved.") + c.extension);
        ASSERT_TRUE(codec().Save(PL_FileSpec(UT_String(file)), *map, c.extension, 0));
        // Zero differing pixels is required, and the -1 of a failed comparison does not satisfy
        // it.
        EXPECT_EQ(differingPixels(file, reference), 0);
    }

    // JPEG: within 40 dB of the pixels.
    std::unique_ptr<BM_PixelMap<BM_PixelRgba32>> map(smooth(64, 48, false));
    const std::string reference = dir.file("ref.pam");
    writePam(reference, *map, false);
    const std::string jpg = dir.file("saved.jpg");
    ASSERT_TRUE(codec().Save(PL_FileSpec(UT_String(jpg)), *map, "jpg", 0));
    QProcess p;
    p.start("compare", {"-metric", "PSNR", QString::fromStdString(jpg), QString::fromStdString(reference), "null:"});
    ASSERT_TRUE(vztest::WaitForFinished(p, 60000));
    bool ok = false;
    // Takes the first word only, since the tool may print a second figure after it.
    const double psnr = QString::fromUtf8(p.readAllStandardError()).trimmed().section(' ', 0, 0).toDouble(&ok);
    ASSERT_TRUE(ok);
    // A higher ratio means a closer match, so 40 is a lower bound.
    EXPECT_GE(psnr, 40.0);
}

TEST_F(CodecService, ASaveThatCannotBeWrittenFailsAndLeavesNoFile)
{
    std::unique_ptr<BM_Bitmap> map(pattern(300, 200, true));
    // The device takes the open but not the bytes; it is never removed.
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(codec().Save(PL_FileSpec(UT_String("/dev/full")), *map, "png", 0));
        EXPECT_TRUE(fs::exists("/dev/full"));
    }

    // A file size limit stands for a full disk: the write stops part way.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Writing past the limit raises this signal, which ends the process by default. Ignored, it
    // lets the write return an error that the codec can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved[2] = {};
    const char* extensions[2] = {"png", "tga"};
    // The results are only collected here. The limit holds for the whole process, so the checks
    // wait until it and the signal handler have been restored.
    for (int i = 0; i < 2; ++i)
        saved[i] = codec().Save(PL_FileSpec(UT_String(dir.file(std::string("partial.") + extensions[i]))), *map,
                                extensions[i], 0);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(saved[i]) << extensions[i];
        EXPECT_FALSE(fs::exists(dir.file(std::string("partial.") + extensions[i]))) << extensions[i];
    }
    // The same image fits without the limit.
    EXPECT_TRUE(codec().Save(PL_FileSpec(UT_String(dir.file("whole.png"))), *map, "png", 0));
    // More than 4096 bytes shows that the limit really did cut the PNG short above.
    EXPECT_GT(fs::file_size(dir.file("whole.png")), 4096u);
}

TEST_F(CodecService, ImportFilterLayout)
{
    // The codec's own catalogue, and one that lists "pnt".
    UT_String extension, filter;
    ASSERT_TRUE(codec().GetExtensionAndFilterForImport(extension, filter));
    EXPECT_EQ(extension.utf8(), "bmp");
    const std::string text = filter.utf8();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("Supported Image Formats (*.", 0), 0u);
    EXPECT_NE(text.find("*.png"), std::string::npos);
    // The expected ending is 15 characters long, which is the number cut off here.
    EXPECT_EQ(text.substr(text.size() - 15), ";;All Files (*)");

    // Overrides only the table, so the filter text is still built by the real codec, from known
    // entries.
    struct Listed : BM_SystemQt {
        FormatTable& Sg_FindGraphicsImporterFormat() override { return table; }
        FormatTable table;
    } listed;
    // The extension "pnt" is left out of both places in the filter. "Paint" had nothing else and
    // disappears, while "Paint picture" keeps "mac". PNG comes first although it is listed second.
    listed.table = {{"Paint picture", {"mac", "pnt"}}, {"PNG image", {"png"}}, {"Paint", {"pnt"}}};
    ASSERT_TRUE(listed.GetExtensionAndFilterForImport(extension, filter));
    EXPECT_EQ(filter.utf8(), "Supported Image Formats (*.png *.mac);;PNG image (*.png);;Paint picture (*.mac);;All Files (*)");
    listed.table.clear();
    // With no formats there is no filter and the call returns false; the extension still reads
    // "bmp".
    EXPECT_FALSE(listed.GetExtensionAndFilterForImport(extension, filter));
    EXPECT_EQ(extension.utf8(), "bmp");
}
