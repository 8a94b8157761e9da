// Movie files as the movie-clip import reads them: opened, stepped through
// at 24 frames a second (each picture copied as opaque rows and as RGBA
// rows, the next picture's time asked), to the end the reader settles on.
#include "FuzzSupport.h"

#include "media/MMX_Movie.h"
#include "media/MMX_MovieClipReader.h"

#include <QImage>

#include <algorithm>
#include <vector>

namespace {

std::string Movie(uint32_t codec, int depth, int frames, int width, int height)
{
    const std::string path = vzfuzz::FreshFolder("seed") + "/seed.mov";
    MMX_MovieWriter writer;
    writer.Open(UT_String(path.c_str()), codec, width, height, depth, 600);
    for (int i = 0; i < frames; ++i) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(qRgba(40 * i, 120, 220 - 30 * i, 255 - 40 * i));
        writer.AddFrame(image, int64_t(i) * 50, 50);
    }
    writer.Close();
    return vzfuzz::ReadFile(path);
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    return {Movie(MMX_MovieWriter::kAnimation, 24, 3, 16, 12), Movie(MMX_MovieWriter::kAnimation, 32, 3, 9, 7),
            Movie(MMX_MovieWriter::kPNG, 32, 2, 8, 6)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = vzfuzz::FreshFolder("movieclip") + "/input.mov";
    vzfuzz::WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));
    try {
        MMX_MovieClipReader movie{UT_String(path.c_str())};
        (void)movie.HasSound();
        if (!movie.HasPictures())
            return 0;
        // Pictures past a few megapixels are left uncopied: the import would
        // take them, the fuzzer's memory limit would not.
        const bool copy = int64_t(movie.Width()) * movie.Height() <= 4 * 1024 * 1024;
        std::vector<unsigned char> rgb, rgba;
        if (copy) {
            rgb.resize(size_t(movie.Width() * 3 + 3) / 4 * 4 * size_t(movie.Height()));
            rgba.resize(size_t(movie.Width()) * 4 * size_t(movie.Height()));
        }
        const double step = double(movie.TimeScale()) / 24.0;
        double t = 0.0;
        while (double(movie.Duration()) > t) {
            movie.MoveTo(int64_t(t));
            if (copy) {
                movie.CopyPicture(rgb.data(), (movie.Width() * 3 + 3) / 4 * 4, false);
                movie.CopyPicture(rgba.data(), movie.Width() * 4, true);
            }
            int64_t next = movie.NextInterestingTime();
            if (next < 0 || next > movie.Duration())
                next = movie.Duration();
            do
                t += step;
            while (t < double(next));
        }
    } catch (const std::exception&) {
    }
    return 0;
}
