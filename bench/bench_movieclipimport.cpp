// Movie-clip import of a 60 s 1920 x 1080 movie at 24 pictures a second
// (H.264, written by ffmpeg for the run) into a new bitmap element of a
// 24 frames-a-second scene: time per picture, the pictures decoded,
// converted to RGB, waiting in cacheable buffers (swapped to the disk cache
// beyond the memory budget) and placed as drawings. Beside it in the same
// run: ffmpeg -i in -vf fps=24 -f rawvideo -pix_fmt rgba - into /dev/null
// (decoding and converting the same pictures, its start-up included).
// Counters: our time per picture, ffmpeg's, ours over ffmpeg's, and the peak
// resident memory of this process and of ffmpeg. The pictures beyond the
// memory budget take about 9 GB of the disk cache while it runs.
#include "BenchScratch.h"
#include "BenchTiming.h"

#include "core/cache/UT_InstanceFile.h"
#include "core/commands/UT_Command.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "media/MMX_MovieClipImportCommand.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kSeconds = 60;
constexpr int kRate = 24;

const std::string& folder() { return BenchScratchFolder("movieclip"); }

void run(const std::string& command) { BenchRun(command); }

const std::string& movie()
{
    static const std::string path = [] {
        const std::string p = folder() + "/hd60.mp4";
        run("ffmpeg -y -v error -f lavfi -i testsrc=size=1920x1080:rate=" + std::to_string(kRate) +
            ":duration=" + std::to_string(kSeconds) + " -c:v libx264 -preset veryfast -pix_fmt yuv420p " + p);
        return p;
    }();
    return path;
}

double PeakMegabytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// One import into a fresh scene; the number of cells filled.
size_t Import()
{
    CAnimationSetObj project;
    CAnimationSetObj::SetOpenProject(&project);
    project.InitializeEmptyAnim(UT_String("Scene"));
    CDopeSheetObj* scene = project.GetCurrentDopeSheet();
    const size_t before = scene->GetLevelList().size();
    MMX_MovieClipImportCommand command(PL_FileSpec(UT_String(movie().c_str())), UT_String("hd60"), kRate, 100.0f,
                                       *scene, project, nullptr, AS_CellIterator(), true, false);
    std::unique_ptr<UT_Command> undo(command.Execute());
    const size_t made = scene->GetLevelList().size() - before;
    undo.reset();
    CAnimationSetObj::SetOpenProject(nullptr);
    return made;
}

void BM_MovieClipImportHD(benchmark::State& state)
{
    std::filesystem::create_directories(folder() + "/cache");
    UT_TempFolder::SetOverride(UT_String((folder() + "/cache/").c_str()));
    movie();
    const int pictures = kSeconds * kRate;
    size_t made = 0;
    double ours = 0;
    for (auto _ : state)
        ours = Millis([&] { made = Import(); }, 1);
    const double peakOurs = PeakMegabytes(RUSAGE_SELF);
    const double ffmpeg = Millis(
        [&] { run("ffmpeg -v error -i " + movie() + " -vf fps=" + std::to_string(kRate) +
                  " -f rawvideo -pix_fmt rgba - > /dev/null"); }, 1);
    state.counters["elements"] = double(made);
    state.counters["ours_ms_per_picture"] = ours / pictures;
    state.counters["ffmpeg_ms_per_picture"] = ffmpeg / pictures;
    state.counters["ours/ffmpeg"] = ours / ffmpeg;
    state.counters["peak_MB_ours"] = peakOurs;
    state.counters["peak_MB_ffmpeg"] = PeakMegabytes(RUSAGE_CHILDREN);
    UT_TempFolder::SetOverride(UT_String());
    // The pictures swapped out (gigabytes) go at once, not at exit.
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
}
BENCHMARK(BM_MovieClipImportHD)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
