// The movie view playing a 10 s 1920 x 1080 movie at 24 pictures a second
// (H.264, written by ffmpeg for the run) off screen: each frame decoded,
// scaled into a 960 x 540 view and painted, as playback shows it. Beside it
// in the same run: ffmpeg -i in -f null - decoding the same file (its
// start-up included). Counters: our frames a second, ffmpeg's, and ours over
// ffmpeg's.
#include "BenchQtMain.h"
#include "BenchScratch.h"
#include "BenchTiming.h"

#include "media/MMX_Movie.h"
#include "media/MMX_QuickTimeWnd.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kSeconds = 10;
constexpr int kRate = 24;

const std::string& movie()
{
    static const std::string path = [] {
        const std::string p = BenchScratchFolder("movieview") + "/hd10.mp4";
        BenchRun("ffmpeg -y -v error -f lavfi -i testsrc=size=1920x1080:rate=" + std::to_string(kRate) +
                 ":duration=" + std::to_string(kSeconds) + " -c:v libx264 -preset veryfast -pix_fmt yuv420p " + p);
        return p;
    }();
    return path;
}

void BM_MovieViewPlaysHD(benchmark::State& state)
{
    MMX_Movie film{UT_String(movie().c_str())};
    MMX_QuickTimeInnerWnd view;
    view.SetMovie(&film);
    view.resize(960, 540);
    QImage target(960, 540, QImage::Format_ARGB32_Premultiplied);
    const std::vector<double>& times = film.FrameTimes();
    double ours = 0;
    for (auto _ : state) {
        ours = Millis([&] {
            for (double t : times) {
                view.SetTimePointer(float(t) + 1e-4f);
                view.render(&target);
            }
        });
    }
    const double ffmpeg = Millis([&] { BenchRun("ffmpeg -v error -i " + movie() + " -f null -"); });
    const double frames = double(times.size());
    state.counters["frames"] = frames;
    state.counters["ours_fps"] = frames / (ours / 1000.0);
    state.counters["ffmpeg_fps"] = frames / (ffmpeg / 1000.0);
    state.counters["ours/ffmpeg_fps"] = ffmpeg / ours;
}
BENCHMARK(BM_MovieViewPlaysHD)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) { return RunBenchmarksInQtApplication(argc, argv); }
