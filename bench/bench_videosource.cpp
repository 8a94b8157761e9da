// Pulling 240 frames of 1920 x 1080 through the media library's video source
// (each frame rendered by the software rasteriser with its rows composed
// into the movie's surface), beside the frame renderer drawing the same
// frames into its own QImage canvas, timed in the same run. surface_ratio is
// the source's time over the frame renderer's: the cost of the surface and
// of the source around it.
//
//   build/bench/bin/bench_videosource

#include "canvas/software/SR_BitMapCanvas.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "document/project/CAnimationSetObj.h"
#include "media/MMX_ExportFrames.h"
#include "render/frame/SR_BitMapRenderer.h"

#include "BenchExportScene.h"
#include "BenchGuiMain.h"
#include "BenchTiming.h"
#include "render/SceneTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kFrames = 240, kFps = 24, kW = 1920, kH = 1080;

// A square growing over 12 drawings held 20 frames each and a second square
// on every frame.
struct Project : BenchExportScene {
    Project() : BenchExportScene(kFps, kW, kH, kFrames, 12, 20, 120.0) {}
};

void BM_VideoSource(benchmark::State& state)
{
    Project p;
    double sourceMs = 0, rendererMs = 0;
    for (auto _ : state) {
        sourceMs = Millis([&] {
            MMX_VideoTrackSource source(kW, kH, 24, p.Range(), nullptr);
            for (int i = 0; i < kFrames; ++i) {
                MovieExportGetDataParams r;
                r.requestedTime = int64_t(i) * 100;
                if (source.GetData(&r) != 0)
                    state.SkipWithError("a frame failed");
                benchmark::DoNotOptimize(r.picture.constBits());
            }
        });
        rendererMs = Millis([&] {
            SR_BitMapCanvasQImage canvas;
            canvas.Create(kW, kH, 32);
            SR_BitMapRenderer renderer(true, true, true, true, true, true, false);
            MMX_BitmapExporter frames(&renderer, &canvas, p.Range(), nullptr);
            for (int i = 0; i < kFrames; ++i) {
                frames.RenderFrame(i);
                benchmark::DoNotOptimize(canvas.GetImage()->constBits());
            }
        });
    }
    state.counters["source_fps"] = sourceMs > 0 ? kFrames * 1000.0 / sourceMs : 0;
    state.counters["renderer_fps"] = rendererMs > 0 ? kFrames * 1000.0 / rendererMs : 0;
    state.counters["source_s"] = sourceMs / 1000.0;
    state.counters["renderer_s"] = rendererMs / 1000.0;
    state.counters["surface_ratio"] = rendererMs > 0 ? sourceMs / rendererMs : -1.0;
}

} // namespace

BENCHMARK(BM_VideoSource)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) { return RunBenchmarksInGuiApplication(argc, argv); }
