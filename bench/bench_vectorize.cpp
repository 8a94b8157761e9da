// Bitmap vectorisation of a 2,000 x 2,000 scan: the mean-of-nine filter and
// the threshold, then tracing with smoothing, curve fitting and placement,
// in black-and-white mode (dark strokes on paper) and texture mode (the same
// strokes cut out on transparency), beside potrace's library tracing the
// same one-bit image and ImageMagick's `convert` filtering and thresholding
// the same file (its time includes reading the PNG and writing the bitmap).
// Best iteration of each; ratios printed at the end.
#include "bitmap/BM_Bitmap.h"
#include "bitmap/BM_System.h"
#include "document/drawings/AS_CellIterator.h"
#include "import/vectorize/IM_BmpVectorizeImpl.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <potracelib.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// Filled by the benchmarks and read by the summary in main. The map is ordered, so the summary
// prints its lines sorted by key.
std::map<std::string, double> g_best;
void Keep(const std::string& key, double seconds)
{
    auto found = g_best.find(key);
    // Keeps the minimum, since other load on the machine can only lengthen a run: 12, 9 and 11 ms
    // leave 9.
    if (found == g_best.end() || seconds < found->second)
        g_best[key] = seconds;
}
double Since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Nine weights of one ninth add up to almost exactly 1, so the filter smooths without changing the
// overall brightness.
const char* kMean9 = "3x3: 0.11111111,0.11111111,0.11111111 0.11111111,0.11111111,0.11111111 "
                     "0.11111111,0.11111111,0.11111111";

bool Convert(const QStringList& args)
{
    QProcess p;
    p.start("convert", args);
    // Succeeds only if the program ends within 300 seconds with exit code 0.
    return p.waitForFinished(300000) && p.exitCode() == 0;
}

struct Scans {
    // Members are destroyed in reverse order, so the bitmaps go before the directory with their
    // files is deleted.
    QTemporaryDir dir;
    std::unique_ptr<BM_Bitmap> paper, cutout;
    QString PaperPath() const { return dir.filePath("scan.png"); }
};

// Rings and strokes drawn by ImageMagick, once.
Scans& Images()
{
    static Scans scans;
    // If the load gave no bitmap, the next call draws and loads again. Callers therefore test the
    // pointer before using it.
    if (!scans.paper) {
        QStringList args{"-size", "2000x2000", "xc:white", "-fill", "none", "-stroke", "black", "-strokewidth", "9"};
        for (int i = 0; i < 12; ++i) {
            // Circles stand in three rows of four and grow with i: for i = 5 the centre is 710,900
            // and the radius 175.
            const int cx = 150 + (i % 4) * 560, cy = 250 + (i / 4) * 650, r = 90 + 17 * i;
            // ImageMagick takes a circle as its centre and a point on the rim, so the second pair
            // repeats the centre's y: circle 710,900 885,900.
            args << "-draw" << QString("circle %1,%2 %3,%2").arg(cx).arg(cy).arg(cx + r);
            args << "-draw" << QString("line %1,%2 %3,%4").arg(20 + 150 * i).arg(30).arg(1980 - 120 * i).arg(1970);
        }
        args << scans.PaperPath();
        Convert(args);
        // Without a fuzz setting only pure white turns transparent, so the grey pixels along
        // smoothed edges stay opaque. The PNG32 prefix forces an alpha channel into the file.
        Convert({scans.PaperPath(), "-transparent", "white", "PNG32:" + scans.dir.filePath("cutout.png")});
        BM_System* system = BM_System::GetInstance();
        scans.paper.reset(system->Load(PL_FileSpec(UT_String(scans.PaperPath().toUtf8().constData())), 0, false));
        scans.cutout.reset(
            system->Load(PL_FileSpec(UT_String(scans.dir.filePath("cutout.png").toUtf8().constData())), 0, false));
    }
    return scans;
}

void Vectorise(benchmark::State& state)
{
    const bool texture = state.range(0) != 0;
    const char* mode = texture ? "texture" : "black and white";
    BM_Bitmap* image = texture ? Images().cutout.get() : Images().paper.get();
    if (!image) {
        state.SkipWithError("no scan");
        return;
    }
    // The black-and-white case uses the same 127 and 4, and the same filter list, as the potrace
    // benchmark, so both tracers start from the same one-bit image.
    IM_BmpVectorizeImpl v(AS_CellIterator(), nullptr, std::vector<BM_Bitmap*>{image}, 127, 4,
                          texture ? BM_BmpVectorizeBase::eWithTexture : BM_BmpVectorizeBase::eBlackAndWhite);
    // Textures are traced unfiltered, as a run does.
    IM_BmpVectorizeImpl::FilterList filters;
    IM_BmpVectorizeImpl::CreateFilterList(texture ? 0 : 4, filters);
    for (auto _ : state) {
        // Each round filters first, because Vectorize takes no image and works on what the object
        // holds. The clock restarts between the steps so that each gets its own key; the
        // framework's own figure covers both.
        auto t0 = std::chrono::steady_clock::now();
        if (texture)
            v.ProcessAlphaImage(filters, *image);
        else
            v.ProcessBwImage(filters, *image);
        Keep(std::string("filters and threshold, ") + mode, Since(t0));
        t0 = std::chrono::steady_clock::now();
        v.Vectorize();
        Keep(std::string("trace and fit, ") + mode, Since(t0));
    }
    state.counters["outlines"] = double(v.GetStrokes().size());
}

// potrace on the one-bit image our threshold made.
void Potrace(benchmark::State& state)
{
    BM_Bitmap* image = Images().paper.get();
    if (!image) {
        state.SkipWithError("no scan");
        return;
    }
    IM_BmpVectorizeImpl v(AS_CellIterator(), nullptr, std::vector<BM_Bitmap*>{image}, 127, 4,
                          BM_BmpVectorizeBase::eBlackAndWhite);
    IM_BmpVectorizeImpl::FilterList filters;
    IM_BmpVectorizeImpl::CreateFilterList(4, filters);
    // Done once, outside the timed loop, so potrace is charged for tracing only.
    v.ProcessBwImage(filters, *image);
    auto* bits = const_cast<BM_PixelMap<BM_Pixel1>*>(v.GetThresholdedImage());
    const int w = int(bits->GetWidth()), h = int(bits->GetHeight());
    // Row length in words, rounded up: 2000 pixels in 64-bit words need 32, which leaves 48 unused
    // bits at the end of each row.
    const int wordBits = 8 * sizeof(potrace_word), dy = (w + wordBits - 1) / wordBits;
    std::vector<potrace_word> words(size_t(dy) * size_t(h), 0);
    // Both formats put the leftmost pixel in the highest bit, but potrace stores the bottom row
    // first and marks filled pixels with 1, so rows are flipped and clear source bits become set
    // ones. For x = 70, y = 0 and h = 2000, bit 1 of the source byte goes to bit 57 of word 1999 *
    // 32 + 1.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (((*bits->GetPixelAddressAt(x, y) >> (7 - x % 8)) & 1) == 0)
                words[size_t(h - 1 - y) * dy + x / wordBits] |= potrace_word(1) << (wordBits - 1 - x % wordBits);
    // The bitmap only points into words, so the vector must stay alive and keep its size until the
    // last trace. Tracing does not alter it, so one copy serves all rounds.
    potrace_bitmap_t bm{w, h, dy, words.data()};
    potrace_param_t* param = potrace_param_default();
    size_t paths = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        potrace_state_t* st = potrace_trace(param, &bm);
        Keep("potrace", Since(t0));
        // Reset each round so that the counter reports one trace, not a sum. The list links every
        // path, holes included.
        paths = 0;
        if (st && st->status == POTRACE_STATUS_OK)
            for (potrace_path_t* p = st->plist; p; p = p->next)
                ++paths;
        potrace_state_free(st);
    }
    potrace_param_free(param);
    state.counters["outlines"] = double(paths);
}

void MagickFilterAndThreshold(benchmark::State& state)
{
    // Asking for the scan here draws it, if need be, before the clock starts. The loop then times
    // a whole process from start to exit.
    const QString in = Images().PaperPath(), out = Images().dir.filePath("magick.pbm");
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Convert({in, "-colorspace", "Gray", "-morphology", "Convolve", kMean9, "-threshold", "50%", out});
        Keep("ImageMagick", Since(t0));
    }
}

} // namespace

BENCHMARK(Vectorise)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Potrace)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(MagickFilterAndThreshold)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    // Has to come before the application object, which picks its platform plugin when constructed.
    // A value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nSummary (best iteration, 2000 x 2000):\n");
    for (const auto& [key, seconds] : g_best)
        std::printf("  %-40s %8.1f ms\n", key.c_str(), 1e3 * seconds);
    auto ratio = [](const char* a, const char* b) {
        // Both keys are looked up first, because a command-line filter may have left a benchmark
        // out and indexing the map would insert a zero. A ratio above 1 means that a is slower
        // than b.
        if (g_best.count(a) && g_best.count(b))
            std::printf("  %s / %s: %.2f\n", a, b, g_best[a] / g_best[b]);
    };
    ratio("trace and fit, black and white", "potrace");
    ratio("trace and fit, texture", "potrace");
    ratio("filters and threshold, black and white", "ImageMagick");
    ratio("filters and threshold, texture", "ImageMagick");
    return 0;
}
