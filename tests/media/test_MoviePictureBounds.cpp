// Picture sizes read from movie files are bounded before anything is
// decoded: a tiny QuickTime Animation movie whose header declares a picture
// of gigabytes is refused, with the size named, by the playback reader and
// the movie-clip import's reader, neither asking for a large block; the
// bound admits every 4K and 8K format.

#include "media/MMX_Av.h"
#include "media/MMX_Movie.h"
#include "media/MMX_MovieClipReader.h"
#include "media/MovieClipFixtures.h"

#include "support/AllocationWatch.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <functional>

namespace {

// A 16 x 16 Animation movie of two pictures from ffmpeg, its sample
// description and track header then made to declare width x height.
QString Declaring(int width, int height)
{
    const QString small = movieclip::Folder() + "/small-qtrle.mov";
    bool ok = false;
    movieclip::Run({"-f", "lavfi", "-i", "color=c=red:s=16x16:d=0.08:r=25", "-c:v", "qtrle", small}, &ok);
    if (!ok)
        return {};
    QFile in(small);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = in.readAll();
    // The video sample description: its format, then 24 bytes to the width
    // and height (16 bits each).
    const qsizetype entry = bytes.indexOf("rle ");
    // The track header: 80 bytes after its type, width and height in 16.16.
    const qsizetype track = bytes.indexOf("tkhd");
    if (entry < 0 || track < 0 || bytes.indexOf("rle ", entry + 1) >= 0 || track + 92 > bytes.size())
        return {};
    qToBigEndian<quint16>(quint16(width), bytes.data() + entry + 28);
    qToBigEndian<quint16>(quint16(height), bytes.data() + entry + 30);
    qToBigEndian<quint32>(quint32(width) << 16, bytes.data() + track + 84);
    qToBigEndian<quint32>(quint32(height) << 16, bytes.data() + track + 88);
    const QString path = movieclip::Folder() + QString("/declares-%1x%2.mov").arg(width).arg(height);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return {};
    return path;
}

// Runs open (and, should it open, decodes the first picture); the code and
// the detail of the refusal, empty when there was none.
std::string Refusal(const std::function<void()>& open)
{
    try {
        open();
    } catch (const QT_Exception& e) {
        return std::to_string(e.Code()) + ": " + e.Detail();
    }
    return {};
}

} // namespace

TEST(MoviePictureBounds, EveryCommonMovieSizeFitsAndDamagedOnesDoNot)
{
    const struct {
        int64_t width, height;
        bool allowed;
    } cases[] = {
        {720, 576, true},     {1920, 1080, true},   {3840, 2160, true},   {4096, 2160, true},
        {7680, 4320, true},   {8192, 4320, true},   {8192, 4608, true},   {16384, 1, true},
        {1, 16384, true},     {16385, 1, false},    {1, 16385, false},    {8192, 4609, false},
        {16384, 16384, false}, {12853, 13923, false}, {0, 480, false},     {640, -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MMX_PictureSizeAllowed(c.width, c.height), c.allowed) << c.width << " x " << c.height;
}

TEST(MoviePictureBounds, AHeaderDeclaringAHugePictureIsRefusedBeforeDecoding)
{
    // 12853 x 13923 is 179 million pixels (half a gigabyte a picture); 16384
    // x 2400 has sides that fit but too many pixels in all.
    const struct {
        int width, height;
    } sizes[] = {{12853, 13923}, {16384, 2400}};
    for (const auto& size : sizes) {
        const QString file = Declaring(size.width, size.height);
        ASSERT_FALSE(file.isEmpty());
        SCOPED_TRACE(file.toStdString());
        const UT_String path(file);
        const std::string named = std::to_string(size.width) + " x " + std::to_string(size.height);
        const struct {
            const char* reader;
            std::function<void()> open;
        } readers[] = {
            {"playback", [&] { MMX_Movie(path).Picture(0); }},
            {"movie clip",
             [&] {
                 MMX_MovieClipReader movie(path);
                 movie.MoveTo(0);
             }},
        };
        for (const auto& r : readers) {
            SCOPED_TRACE(r.reader);
            std::string refusal;
            const size_t largest = alloc_watch::LargestAllocationDuring([&] { refusal = Refusal(r.open); });
            ASSERT_TRUE(alloc_watch::Available());
            EXPECT_LT(largest, size_t(16) << 20) << "a block sized by the header";
            EXPECT_EQ(refusal, "-50: the movie's picture size (" + named + ") is out of range");
        }
    }
}

TEST(MoviePictureBounds, TheSameMovieAtItsOwnSizePlays)
{
    // The patching itself leaves a movie both readers take.
    const QString file = Declaring(16, 16);
    ASSERT_FALSE(file.isEmpty());
    MMX_Movie movie{UT_String(file)};
    EXPECT_EQ(movie.FrameCount(), 2);
    const QImage picture = movie.Picture(0);
    ASSERT_EQ(picture.size(), QSize(16, 16));
    EXPECT_GT(qRed(picture.pixel(8, 8)), 250);
    EXPECT_LT(qGreen(picture.pixel(8, 8)) + qBlue(picture.pixel(8, 8)), 8);
    MMX_MovieClipReader clip{UT_String(file)};
    EXPECT_EQ(clip.Width(), 16);
    EXPECT_EQ(clip.Height(), 16);
}
