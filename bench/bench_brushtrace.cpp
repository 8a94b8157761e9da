// The one-bit tracer on 2000 x 2000 and 4000 x 4000 images of round blobs,
// rings and strokes, beside potrace's library tracing the same images with
// corner smoothing and curve optimisation off; and one live brush segment
// per tip built and drawn on the QPainter canvas, against the 5 ms a 200 Hz
// tablet leaves between two points. The summary at the end gives the ratios.

#include "canvas/painter/VS_CanvasCG.h"
#include "render/CGraphicOpsRend.h"
#include "render/brush/GR_ShapeBuilders.h"
#include "render/trace/GR_Bitmap2Vector.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/graphics/CColorList.h"
#include "vector/graphics/CGraphicOps.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <potracelib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Times are held in seconds under keys such as "trace 2000", "potrace 2000" or "segment 3". The
// benchmarks and main build these strings separately, so a change to a key must be made in both
// places or its summary line silently disappears.
std::map<std::string, double> g_best; // seconds per iteration, best run

// Google Benchmark may call a benchmark function several times while it settles on an iteration
// count, so the minimum is kept across all those calls.
void Keep(const std::string& name, double seconds)
{
    auto it = g_best.find(name);
    if (it == g_best.end() || seconds < it->second)
        g_best[name] = seconds;
}

// Blobs, rings and thick wavy strokes on a jittered grid, one per 100-pixel cell.
struct TestImage {
    explicit TestImage(unsigned size) : n(size), bits(size * size, 0)
    {
        // Seeding with the size makes the image repeatable, and the order of the u(rng) calls
        // below is part of that: moving or adding one changes every later shape.
        std::mt19937 rng(size);
        std::uniform_real_distribution<double> u(0, 1);
        for (unsigned cy = 0; cy + 100 <= n; cy += 100)
            for (unsigned cx = 0; cx + 100 <= n; cx += 100) {
                const double x0 = cx + 50 + 10 * (u(rng) - 0.5), y0 = cy + 50 + 10 * (u(rng) - 0.5);
                // The radius runs from 15 to 40 and k is a whole number from 3 to 7. Being whole,
                // it makes the sine meet itself where atan2 jumps from pi to -pi, so the outline
                // closes without a step.
                const double r = 15 + 25 * u(rng), wob = 0.2 * u(rng), k = 3 + std::floor(5 * u(rng));
                const int kind = int(3 * u(rng));
                // Pixels are tested only inside the shape's own cell. A centre may lie 45 pixels
                // from the cell edge while a wobbling blob can reach 40 * 1.2 = 48, so a large
                // shape may be cut straight at the border.
                for (int y = int(cy); y < int(cy + 100); ++y)
                    for (int x = int(cx); x < int(cx + 100); ++x) {
                        const double dx = x - x0, dy = y - y0, d = std::hypot(dx, dy);
                        const double edge = r * (1 + wob * std::sin(k * std::atan2(dy, dx)));
                        bool on = false;
                        if (kind == 0)
                            on = d < edge;
                        else if (kind == 1)
                            on = d < edge && d > edge * 0.55;
                        else
                            on = std::fabs(dy - 12 * std::sin(dx / 9)) < 6 && std::fabs(dx) < r;
                        bits[size_t(y) * n + x] = on;
                    }
            }
    }
    // Bits are only ORed in, so a pixel already set in the map stays set.
    void Fill(BM_PixelMap<BM_Pixel1>& map) const
    {
        BM_BufferRef ref;
        map.GetRef(ref, true);
        unsigned char* data = map.GetData(ref);
        const unsigned stride = map.GetRowBytes();
        // The leftmost pixel is the high bit of its byte: x = 10 goes to byte 1 with mask 0x80 >>
        // 2 = 0x20. Rows are stepped by the map's own stride, not by n / 8.
        for (unsigned y = 0; y < n; ++y)
            for (unsigned x = 0; x < n; ++x)
                if (bits[size_t(y) * n + x])
                    data[y * stride + x / 8] |= static_cast<unsigned char>(0x80u >> (x % 8));
    }
    unsigned n;
    std::vector<unsigned char> bits;
};

// Each image is built once per size and then shared, so both tracers work from the same pixels.
const TestImage& Image(unsigned size)
{
    static std::map<unsigned, std::unique_ptr<TestImage>> images;
    auto& slot = images[size];
    if (!slot)
        slot = std::make_unique<TestImage>(size);
    return *slot;
}

void Tracer(benchmark::State& state)
{
    const unsigned size = static_cast<unsigned>(state.range(0));
    BM_PixelMap<BM_Pixel1> map(size, size);
    Image(size).Fill(map);
    CColorList colours;
    size_t outlines = 0;
    for (auto _ : state) {
        // This clock covers constructing the tracer and vectorizing. The strokes are deleted after
        // Keep, so freeing them counts in the time Google Benchmark reports but not in the
        // summary.
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<GR_StrokeData*> out;
        GR_Bitmap2Vector<BM_Pixel1> tracer(map);
        tracer.Vectorize(out, colours, false);
        Keep("trace " + std::to_string(size),
             std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        outlines = out.size();
        // The strokes in out belong to the caller and are freed in every iteration.
        for (GR_StrokeData* s : out)
            delete s;
    }
    state.counters["outlines"] = double(outlines);
}

void Potrace(benchmark::State& state)
{
    const unsigned size = static_cast<unsigned>(state.range(0));
    const TestImage& image = Image(size);
    const int wordBits = 8 * sizeof(potrace_word);
    // Words per row, rounded up: with 64-bit words, 2000 pixels need (2000 + 63) / 64 = 32.
    const int dy = (int(size) + wordBits - 1) / wordBits;
    std::vector<potrace_word> words(size_t(dy) * size, 0);
    // The leftmost pixel is the top bit of its word. With 64-bit words, x = 70 sets bit 63 - 6 =
    // 57 of word 1.
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
            if (image.bits[size_t(y) * size + x])
                words[size_t(y) * dy + x / wordBits] |= potrace_word(1) << (wordBits - 1 - x % wordBits);
    // The bitmap only points at words, which must outlive every trace.
    potrace_bitmap_t bm{int(size), int(size), dy, words.data()};
    potrace_param_t* param = potrace_param_default();
    // Zero keeps even the smallest specks, so no path is dropped from the work or the count.
    param->turdsize = 0;
    param->alphamax = 0.0; // no corner smoothing
    param->opticurve = 0;  // no curve optimisation
    size_t paths = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        potrace_state_t* st = potrace_trace(param, &bm);
        Keep("potrace " + std::to_string(size),
             std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        paths = 0;
        if (st && st->status == POTRACE_STATUS_OK)
            for (potrace_path_t* p = st->plist; p; p = p->next)
                ++paths;
        potrace_state_free(st);
    }
    potrace_param_free(param);
    state.counters["outlines"] = double(paths);
}

// One live segment per tip: build the display list and draw it.
void BrushSegment(benchmark::State& state)
{
    const int style = static_cast<int>(state.range(0));
    VS_CanvasCG canvas(800, 600, true);
    canvas.Create(800, 600, 32);
    CGraphicOps ops;
    CGraphicOpsRend::Of(ops)->SetVisualCanvas(&canvas);
    ops.SetProjectionMatrix(VS_Matrix::CreateIdentity());
    // One BeginDraw and EndDraw pair encloses the whole loop, so the cost of opening and closing
    // the drawing is not in the segment time.
    canvas.BeginDraw(true, true, false);
    GR_BrushShape* tip = GR_ShapeBuilderList::Instance().GetShape(style);
    double x = 100;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        tip->draw(ops, GR_Point2d(x, 300), GR_Point2d(x + 3, 302), 14, 15);
        Keep("segment " + std::to_string(style),
             std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        // The start moves 3 units a step and returns to 100 after 703, so the last segment ends at
        // 706, inside the 800-wide canvas.
        x = x > 700 ? 100 : x + 3;
    }
    canvas.EndDraw(false);
    // The canvas is detached while both it and ops are still alive.
    CGraphicOpsRend::Of(ops)->SetVisualCanvas(nullptr);
}

} // namespace

BENCHMARK(Tracer)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(Potrace)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
// DenseRange includes both ends, giving tips 0 to 9, the same range the summary loop in main
// walks.
BENCHMARK(BrushSegment)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Qt picks its platform plugin in the QGuiApplication constructor, so the variable must be set
    // before it. A value already given by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nSummary (best iteration):\n");
    for (unsigned size : {2000u, 4000u}) {
        const std::string s = std::to_string(size);
        // A benchmark filter can leave either result out. Without the count checks, operator[]
        // would insert a zero and the ratio would be meaningless. A ratio above 1 means potrace
        // was faster.
        if (g_best.count("trace " + s) && g_best.count("potrace " + s))
            std::printf("  trace %s x %s: %.1f ms, potrace %.1f ms, ratio %.2f\n", s.c_str(), s.c_str(),
                        1e3 * g_best["trace " + s], 1e3 * g_best["potrace " + s],
                        g_best["trace " + s] / g_best["potrace " + s]);
    }
    for (int style = 0; style <= 9; ++style) {
        const std::string key = "segment " + std::to_string(style);
        if (g_best.count(key))
            std::printf("  live segment, tip %d: %.1f us, %.4f of the 5 ms of a 200 Hz tablet\n", style,
                        1e6 * g_best[key], g_best[key] / 0.005);
    }
    return 0;
}
