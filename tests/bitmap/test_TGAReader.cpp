// The TGA reader against files ImageMagick and ffmpeg write at test time:
// every origin, raw and run-length, 24 and 32 bits, grey, colour-mapped and
// 16-bit; each load must equal ImageMagick's decode of the same file byte for
// byte. ImageMagick's -orient only marks the corner the stored rows start
// from (its decode keeps the stored order and reports the corner), so its
// decode is turned upright with -auto-orient, as a viewer shows the file. Damaged copies are refused with their reason in the message.
#include "BitmapTestUtil.h"
#include "CacheTestEnv.h"

#include "bitmap/BM_System.h"
#include "bitmap/BM_TGA.h"
#include "bitmap/BM_Util.h"
#include "core/cache/UT_Cache.h"
#include "document/storage/DB_ErrorLog.h"
#include "support/AllocationWatch.h"
#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

// Holds a temporary folder that is also the working directory of the programs it runs, so tests
// pass bare file names such as src.png. SetUp makes that picture anew for each test; if it cannot,
// its fatal assertion keeps the test body from running.
class TGAReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        cachetest::Clear();
        // A picture with every corner different and partial alpha, so any
        // flip or lost alpha shows.
        ASSERT_TRUE(run("convert", {"-size", "6x4", "xc:rgba(20,40,60,0.6)", "-fill", "rgba(255,0,0,1)", "-draw",
                                    "point 0,0", "-fill", "rgba(0,255,0,0.5)", "-draw", "point 5,0", "-fill",
                                    "rgba(0,0,255,0.8)", "-draw", "point 0,3", "-fill", "rgba(250,250,0,0.25)",
                                    "-draw", "point 5,3", "-fill", "rgba(90,10,200,1)", "-draw", "line 1,1 4,2",
                                    "-depth", "8", "PNG32:src.png"}));
    }
    void TearDown() override { UT_Cache::Instance()->OnAppClosing(); }

    ::testing::AssertionResult run(const char* program, const QStringList& args, QByteArray* out = nullptr)
    {
        QProcess p;
        p.setWorkingDirectory(QString::fromStdString(dir.path()));
        p.start(program, args);
        // A timeout (120000 ms), a crash and a non-zero exit code all count as failure. The exit
        // status is checked before the code, as the code means something only after a normal exit.
        // The program's error output goes into the message, which otherwise would not tell why a
        // conversion failed.
        if (!vztest::WaitForFinished(p, 120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return ::testing::AssertionFailure() << program << " " << args.join(' ').toStdString() << ": "
                                                 << p.readAllStandardError().toStdString();
        // Output is collected only for callers that ask, such as the one that has convert write
        // raw pixels to standard output.
        if (out)
            *out = p.readAllStandardOutput();
        return ::testing::AssertionSuccess();
    }
    // The caller owns the returned bitmap. A refused file gives null, and the reason is then found
    // in the shared error log.
    std::unique_ptr<BM_Bitmap> load(const std::string& name)
    {
        return std::unique_ptr<BM_Bitmap>(
            BM_System::GetInstance()->Load(PL_FileSpec(UT_String(dir.file(name))), 0, false));
    }
    TestTempDir dir;
};

// Brings grey, colour-mapped, 16, 24 and 32-bit images to one RGBA layout, so that a single byte
// comparison serves all of them.
std::vector<unsigned char> rgbaOf(const BM_Bitmap& map)
{
    BM_PixelMap<BM_PixelRgba32> out(BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, true));
    BM_Util::Convert(out, map);
    return bmtest::pixels(out);
}

// Reads in binary mode so no byte is translated. A file that cannot be opened yields an empty
// string, which callers catch by checking sizes before they cut or patch the bytes.
std::string tgaBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(TGAReader, EveryKindOtherProgramsWriteEqualsImageMagicksDecode)
{
    // The output file name has to be the last argument, since the loop below takes the file to
    // load from there.
    struct Case {
        const char* name;
        const char* program;
        QStringList args;
    };
    std::vector<Case> cases;
    // Four origins, two compressions and two depths make 16 files, each with its own name so none
    // overwrites another.
    for (const char* origin : {"TopLeft", "TopRight", "BottomLeft", "BottomRight"})
        for (const char* compress : {"None", "RLE"}) {
            const QString base = QString("%1_%2").arg(origin, compress);
            cases.push_back({"", "convert",
                             {"src.png", "-orient", origin, "-compress", compress, "-type", "TrueColorAlpha",
                              base + "_32.tga"}});
            cases.push_back({"", "convert",
                             {"src.png", "-alpha", "off", "-orient", origin, "-compress", compress, "-type",
                              "TrueColor", base + "_24.tga"}});
        }
    cases.push_back({"", "convert", {"src.png", "-alpha", "off", "-type", "TrueColor", "rgb24.tga"}});
    cases.push_back({"", "convert", {"src.png", "-colorspace", "Gray", "-type", "Grayscale", "grey.tga"}});
    cases.push_back({"", "convert", {"src.png", "-colorspace", "Gray", "-type", "Grayscale", "-compress", "RLE",
                                     "grey_rle.tga"}});
    cases.push_back({"", "convert", {"src.png", "-alpha", "off", "-type", "Palette", "palette.tga"}});
    cases.push_back({"", "convert", {"src.png", "-alpha", "off", "-type", "Palette", "-compress", "RLE",
                                     "palette_rle.tga"}});
    // Among these, rgb555le gives the 16-bit pixels and pal8 a colour map written by a second
    // program.
    for (const char* format : {"bgr24", "bgra", "gray", "rgb555le", "pal8"})
        cases.push_back({"", "ffmpeg",
                         {"-loglevel", "error", "-y", "-i", "src.png", "-pix_fmt", format,
                          QString("ff_%1.tga").arg(format)}});
    // Asks ffmpeg for raw pixels explicitly, to have both of its encodings beside each other.
    cases.push_back({"", "ffmpeg",
                     {"-loglevel", "error", "-y", "-i", "src.png", "-pix_fmt", "bgr24", "-rle", "0", "ff_raw.tga"}});

    for (const Case& c : cases) {
        const std::string file = c.args.last().toStdString();
        SCOPED_TRACE(file);
        ASSERT_TRUE(run(c.program, c.args));
        QByteArray reference;
        // The rgba format has no header: with 8 bits per channel the reference is exactly 6 * 4 *
        // 4 = 96 bytes, in the same order as rgbaOf returns them.
        ASSERT_TRUE(run("convert", {QString::fromStdString(file), "-auto-orient", "-depth", "8", "rgba:-"}, &reference));
        // Taken before the load so that messages of the load can be read afterwards, and let go at
        // the end of each round.
        SmPtr<DB_ErrorLog> log = DB_ErrorLog::GetShared();
        std::unique_ptr<BM_Bitmap> bitmap = load(file);
        ASSERT_TRUE(bitmap) << (log->GetMessages().empty() ? "" : log->GetMessages()[0].utf8());
        EXPECT_EQ(bitmap->GetWidth(), 6u);
        EXPECT_EQ(bitmap->GetHeight(), 4u);
        const std::vector<unsigned char> ours = rgbaOf(*bitmap);
        EXPECT_EQ(ours, std::vector<unsigned char>(reference.begin(), reference.end()));
        // A good file must load without any message, so a warning about a harmless field would
        // fail here.
        EXPECT_TRUE(log->GetMessages().empty());
    }
}

// Damaged copies of a real file: nothing loads, and the message says why.
TEST_F(TGAReader, DamagedFilesAreRefusedWithTheirReason)
{
    ASSERT_TRUE(run("convert", {"src.png", "-compress", "None", "-type", "TrueColorAlpha", "raw.tga"}));
    ASSERT_TRUE(run("convert", {"src.png", "-compress", "RLE", "-type", "TrueColorAlpha", "rle.tga"}));
    ASSERT_TRUE(run("convert", {"src.png", "-alpha", "off", "-type", "Palette", "palette.tga"}));
    const std::string raw = tgaBytes(dir.file("raw.tga"));
    const std::string rle = tgaBytes(dir.file("rle.tga"));
    const std::string palette = tgaBytes(dir.file("palette.tga"));
    // An 18-byte header and 6 x 4 pixels of 4 bytes make at least 114 bytes. The cuts and patches
    // of the raw file below rely on that length.
    ASSERT_GE(raw.size(), 18u + 6 * 4 * 4);
    // Overwrites bytes in place and keeps the length, so only the patched field differs. The
    // string is taken by value, leaving the original for the next case. For instance with(raw, 12,
    // two zero bytes) sets the width to 0.
    auto with = [](std::string s, size_t at, const std::string& bytes) { return s.replace(at, bytes.size(), bytes); };
    // The largest index a colour map entry can be beyond the map.
    std::string badIndex = palette;
    // Header bytes 5 and 6 hold the number of map entries, low byte first. The casts to unsigned
    // char keep values above 127 from turning negative.
    const size_t mapLength = static_cast<unsigned char>(palette[5]) | (static_cast<unsigned char>(palette[6]) << 8);
    // Pixels follow the header, the identification field whose length is byte 0, and the map,
    // whose entry size in bits is byte 7. With no identification and 20 entries of 24 bits, they
    // would start at 18 + 0 + 20 * 3 = 78.
    const size_t pixelsAt = 18 + static_cast<unsigned char>(palette[0]) + mapLength * (palette[7] / 8);
    ASSERT_LT(pixelsAt, badIndex.size());
    badIndex[pixelsAt] = static_cast<char>(0xFF);
    // Index 255 lies outside the map only if the map has fewer than 256 entries; with a full map
    // the patched file would still be valid.
    ASSERT_LT(mapLength, 256u);
    // A null reason marks the case that expects the size limit message instead of the usual
    // wording. The cuts are placed to hit different stages: 10 bytes end inside the header, and 18
    // + 40 keep the header but only 40 of the 96 pixel bytes.
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"header_cut", raw.substr(0, 10), "the file is shorter than a TGA header"},
        {"raw_cut", raw.substr(0, 18 + 40), "the file ends before its pixels do"},
        {"rle_cut", rle.substr(0, 20), "the file ends before its pixels do"},
        {"no_data", with(raw, 2, std::string(1, '\0')), "the file holds no image data"},
        {"bad_type", with(raw, 2, std::string(1, '\x07')), "the image type is not a TGA image type"},
        {"no_width", with(raw, 12, std::string(2, '\0')), "the image has no pixels (a side is 0)"},
        {"bad_depth", with(raw, 16, std::string(1, '\x07')), "the true-colour pixel size is not 15, 16, 24 or 32 bits"},
        {"no_map", with(palette, 1, std::string(1, '\0')), "a colour-mapped image has no colour map"},
        {"map_cut", palette.substr(0, 20), "the file ends inside its colour map"},
        {"bad_index", badIndex, "a pixel names a colour the colour map does not have"},
        // 65535 x 65535 declared in a few bytes: refused before allocating.
        {"huge", with(raw, 12, std::string(4, '\xFF')), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".tga";
        bmtest::writeFile(dir.file(name), std::vector<unsigned char>(c.bytes.begin(), c.bytes.end()));
        SmPtr<DB_ErrorLog> log = DB_ErrorLog::GetShared();
        // Records the largest single allocation made while loading. The declared 65535 x 65535
        // pixels of 4 bytes would need about 17 GB, so reserving them before checking the size
        // breaks the 1 MiB limit. The limit holds for the other damaged files as well.
        const size_t largest = alloc_watch::LargestAllocationDuring([&] { EXPECT_FALSE(load(name)); });
        if (alloc_watch::Available())
            EXPECT_LT(largest, size_t(1) << 20);
        // One message per file, neither silence nor a chain of follow-up errors. It is asserted
        // because the next lines read the first message.
        ASSERT_EQ(log->GetMessages().size(), 1u);
        if (c.reason)
            EXPECT_EQ(log->GetMessages()[0].utf8(), name + " cannot be imported: " + c.reason + ".");
        else
            EXPECT_EQ(log->GetMessages()[0].utf8(),
                      "Maximum file size limit reached.\n" + name + " is too big and cannot be imported.");
    }
}
