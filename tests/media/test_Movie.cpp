// Movie files written and read back: pictures, times and sizes survive the
// round trip, ffprobe reads what we write, pictures come back in any order,
// and files that are not movies are refused.

#include "media/MMX_Movie.h"
#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// A picture of one colour with a square of another whose size tells the
// frame apart.
QImage Frame(int index, int width = 64, int height = 48)
{
    // Red grows by 40 and the white square by 2 pixels a side with each index: frame 0 has red 10
    // and a side of 4, frame 4 has red 170 and a side of 12. Keep the index at 6 or below, where
    // red is 250; at 7 it would be 290, which qRgb cuts down to 34.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgb(10 + 40 * index, 200, 30));
    for (int y = 0; y < 4 + 2 * index; ++y)
        for (int x = 0; x < 4 + 2 * index; ++x)
            image.setPixel(x, y, qRgb(250, 250, 250));
    return image;
}

// Alpha is forced to 255 on both sides, so a picture stored at depth 24 can equal one stored at
// 32. The sizes are compared first because the loops read both images with the bounds of one.
bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) | 0xFF000000u) != (b.pixel(x, y) | 0xFF000000u))
                return false;
    return true;
}

// The time scale is rate * 100 units a second and each frame lasts 100 units. At the default rate
// of 12 that is 100/1200, or 1/12 s, and frame 3 starts at unit 300, which is 0.25 s.
UT_String Write(const std::string& path, int frames, uint32_t codec, int depth, int rate = 12)
{
    MMX_MovieWriter writer;
    writer.Open(UT_String(path.c_str()), codec, 64, 48, depth, rate * 100);
    for (int i = 0; i < frames; ++i)
        writer.AddFrame(Frame(i), int64_t(i) * 100, 100);
    // The file has to be finished before its path is handed back, since callers open it for
    // reading straight away.
    writer.Close();
    return UT_String(path.c_str());
}

} // namespace

TEST(Movie, PicturesTimesAndSizeSurviveTheRoundTripInEveryCodecAndDepth)
{
    TestTempDir tmp;
    const struct {
        uint32_t codec;
        int depth;
    } cases[] = {{MMX_MovieWriter::kAnimation, 24},
                 {MMX_MovieWriter::kAnimation, 32},
                 {MMX_MovieWriter::kPNG, 24},
                 {MMX_MovieWriter::kPNG, 32}};
    for (const auto& c : cases) {
        // The same file name is written again for every case; the movie that read the previous one
        // has gone out of scope by then.
        const UT_String path = Write(tmp.file("clip.mov"), 5, c.codec, c.depth);
        MMX_Movie movie(path);
        ASSERT_EQ(movie.FrameCount(), 5) << c.codec << " " << c.depth;
        EXPECT_EQ(movie.NaturalSize(), QSize(64, 48));
        EXPECT_NEAR(movie.Duration(), 5.0 / 12.0, 1e-6);
        EXPECT_FALSE(movie.HasSound());
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(movie.FrameTimes()[size_t(i)], i / 12.0, 1e-6);
        // Backwards, forwards and skipping about: each picture is its own.
        for (int i : {4, 0, 1, 3, 2, 2, 4, 1})
            EXPECT_TRUE(SamePixels(movie.Picture(i), Frame(i))) << "frame " << i << " codec " << c.codec;
        // An index outside 0 to 4 gives a null picture instead of an exception.
        EXPECT_TRUE(movie.Picture(5).isNull());
        EXPECT_TRUE(movie.Picture(-1).isNull());
    }
}

TEST(Movie, FfprobeReadsTheMoviesWeWrite)
{
    const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
    if (ffprobe.isEmpty())
        GTEST_SKIP() << "ffprobe is not installed";
    TestTempDir tmp;
    const UT_String path = Write(tmp.file("probe.mov"), 7, MMX_MovieWriter::kAnimation, 24, 24);
    QProcess probe;
    probe.start(ffprobe, {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=codec_name,width,height,nb_read_frames,avg_frame_rate", "-of", "csv=p=0",
                          path.ToQString()});
    ASSERT_TRUE(vztest::WaitForFinished(probe, 30000));
    // ffprobe prints the fields in its own order, not the one asked for, so the rate comes before
    // the frame count. The count is of frames actually decoded, which shows that the pictures can
    // be read and not just that the header claims 7.
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), "qtrle,64,48,24/1,7");
}

TEST(Movie, StepsAndLookupsFollowTheFrameTimes)
{
    TestTempDir tmp;
    // Four frames at 10 a second: they start at 0, 0.1, 0.2 and 0.3 s, and the movie ends at 0.4
    // s.
    MMX_Movie movie(Write(tmp.file("steps.mov"), 4, MMX_MovieWriter::kAnimation, 24, 10));
    // A step goes to the nearest frame start strictly after or before the time: from 0.25 forward
    // to 0.3, back to 0.2. Where there is none, the time comes back unchanged, as with 0.0 going
    // back and 0.3 or 0.4 going forward. The end of the movie, 0.4, still shows the last frame.
    const struct {
        double t;
        int frame;
        double next, back;
    } cases[] = {
        {0.0, 0, 0.1, 0.0},    {0.05, 0, 0.1, 0.0},  {0.1, 1, 0.2, 0.0},
        {0.25, 2, 0.3, 0.2},   {0.3, 3, 0.3, 0.2},   {0.4, 3, 0.4, 0.3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(movie.FrameAt(c.t), c.frame) << c.t;
        EXPECT_NEAR(movie.NextInterestingTime(c.t, 1), c.next, 1e-6) << c.t;
        EXPECT_NEAR(movie.NextInterestingTime(c.t, -1), c.back, 1e-6) << c.t;
    }
}

TEST(Movie, FilesThatAreNotMoviesAreRefused)
{
    TestTempDir tmp;
    const std::string text = tmp.file("notes.mov");
    // The name ends in .mov on purpose, so the refusal has to come from the content.
    QFile file(QString::fromStdString(text));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("these are notes, not a movie");
    file.close();
    EXPECT_THROW(MMX_Movie(UT_String(text.c_str())), QT_Exception);
    EXPECT_THROW(MMX_Movie(UT_String(tmp.file("missing.mov").c_str())), QT_Exception);

    // A movie cut short keeps what it still holds, or is refused; never more.
    const UT_String whole = Write(tmp.file("whole.mov"), 6, MMX_MovieWriter::kAnimation, 24);
    QFile in(whole.ToQString());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // Cuts inside the first bytes, halfway through, and 40 bytes before the end.
    for (int keep : {16, int(bytes.size()) / 2, int(bytes.size()) - 40}) {
        QFile cut(QString::fromStdString(tmp.file("cut.mov")));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cut.write(bytes.left(keep));
        cut.close();
        // Both outcomes pass, but any exception other than QT_Exception fails the test. Every
        // frame the movie claims to have is fetched, and the result is ignored because a damaged
        // picture may have nothing to show.
        try {
            MMX_Movie movie(UT_String(cut.fileName()));
            EXPECT_LE(movie.FrameCount(), 6);
            for (int i = 0; i < movie.FrameCount(); ++i)
                movie.Picture(i);
        } catch (const QT_Exception&) {
        }
    }
}

TEST(Movie, AWriterRefusesBadParameters)
{
    TestTempDir tmp;
    MMX_MovieWriter writer;
    // A width of 0 and, next, a depth of 16 are refused. One writer serves the whole test, so each
    // refusal must leave it fit for another Open.
    EXPECT_THROW(writer.Open(UT_String(tmp.file("a.mov").c_str()), MMX_MovieWriter::kAnimation, 0, 48, 24, 1200),
                 QT_Exception);
    EXPECT_THROW(writer.Open(UT_String(tmp.file("a.mov").c_str()), MMX_MovieWriter::kAnimation, 64, 48, 16, 1200),
                 QT_Exception);
    // Comes after two failed calls of Open, so it also shows that a refused Open does not leave
    // the writer half open.
    EXPECT_THROW(writer.AddFrame(Frame(0), 0, 100), QT_Exception) << "nothing open";
    // The parameters are good this time; only the folder is absent, and the writer does not create
    // it.
    EXPECT_THROW(writer.Open(UT_String(tmp.file("no/such/folder/a.mov").c_str()), MMX_MovieWriter::kAnimation, 64,
                             48, 24, 1200),
                 QT_Exception);
}
