// Movie files as the movie playback dialog opens them: read, indexed, every
// picture decoded forwards and then backwards, and each picture used the
// way the movie view paints it (scaled into a frame of another shape).
#include "FuzzSupport.h"

#include "media/MMX_Movie.h"

#include <QImage>
#include <QPainter>

namespace {

// Frame i starts at i * 100 and lasts 100, so each picture begins where the one before it ends.
// Colour and alpha both change with i: three frames get red 0, 30, 60 and alpha 255, 235, 215, so
// a 32-bit seed has transparency to carry.
std::string Movie(uint32_t codec, int depth, int frames, int width, int height)
{
    const std::string path = vzfuzz::FreshFolder("seed") + "/seed.mov";
    MMX_MovieWriter writer;
    writer.Open(UT_String(path.c_str()), codec, width, height, depth, 1200);
    for (int i = 0; i < frames; ++i) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(qRgba(30 * i, 90, 200, 255 - 20 * i));
        writer.AddFrame(image, int64_t(i) * 100, 100);
    }
    writer.Close();
    return vzfuzz::ReadFile(path);
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    return {Movie(MMX_MovieWriter::kAnimation, 24, 3, 16, 12), Movie(MMX_MovieWriter::kAnimation, 32, 2, 9, 7),
            Movie(MMX_MovieWriter::kPNG, 24, 2, 8, 8), Movie(MMX_MovieWriter::kPNG, 32, 1, 5, 3)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = vzfuzz::FreshFolder("movie") + "/input.mov";
    vzfuzz::WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));
    try {
        MMX_Movie movie{UT_String(path.c_str())};
        QImage frame(40, 30, QImage::Format_ARGB32);
        // Declared after the frame so that it is destroyed first; a QPainter must not outlive the
        // image it paints on.
        QPainter painter(&frame);
        auto use = [&](int i) {
            const QImage picture = movie.Picture(i);
            // An index without a picture is passed over. Otherwise the whole picture is stretched
            // to 40 by 30: an 8 by 8 one grows 5 times across and 3.75 times down.
            if (!picture.isNull())
                painter.drawImage(frame.rect(), picture);
        };
        for (int i = 0; i < movie.FrameCount(); ++i)
            use(i);
        // With no frames this starts at -1 and does nothing.
        for (int i = movie.FrameCount() - 1; i >= 0; --i)
            use(i);
        double t = 0.0;
        // Each answer is the next question's start. The count bounds the loop, not the time, so a
        // time that stops advancing cannot hang it; the one extra step asks beyond the last
        // picture.
        for (int i = 0; i <= movie.FrameCount(); ++i)
            t = movie.NextInterestingTime(t, 1);
        (void)movie.FrameAt(t);
        (void)movie.NextInterestingTime(movie.Duration(), -1);
    } catch (const QT_Exception&) {
    }
    return 0;
}
