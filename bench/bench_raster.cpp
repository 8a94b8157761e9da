// Two 1920x1080 frames drawn by the software rasteriser (exact and screen-door
// transparency, on one thread and on every core), by cairo with grey
// antialiasing and by QPainter with antialiasing, from one scene description:
// a mixed frame of curved filled polygons, gradients and wide strokes, and a
// frame of 2,000 curved filled polygons. The summary at the end gives the
// ratios of the software rasteriser's time to the other two (medians over
// --benchmark_repetitions; on one thread also the ratio of processor times,
// which other work on a shared machine disturbs less), and a checksum of each
// software frame so that two builds can be seen to draw the same pixels
// (--checksums gives those of every frame at once, without timing).

#include "canvas/software/SR_BitMapCanvas.h"
#include "canvas/software/SR_Layer.h"
#include "canvas/software/SR_PolyLine.h"
#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_Shader.h"

#include "bitmap/BM_PixelMap.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int W = 1920, H = 1080;
constexpr int kPolygons = 400;   // N filled curved polygons
constexpr int kStrokes = 300;    // M wide strokes
constexpr int kGradients = 40;   // gradient-filled ellipses
constexpr int kManyPolygons = 2000;

struct Rgba {
    float r, g, b, a;
};

struct Shape {
    enum Kind { Fill, Stroke, Gradient } kind;
    std::vector<std::pair<float, float>> pts;
    Rgba colour;
    float halfWidth = 0;
    bool round = false;
    Rgba colour2{};
    float gx0 = 0, gx1 = 1;  // linear gradient along x
};

std::vector<std::pair<float, float>> Blob(std::mt19937& rng, float cx, float cy, float r)
{
    // A curved outline: a wobbly closed curve flattened into 48 points.
    std::uniform_real_distribution<float> u(0, 1);
    std::vector<std::pair<float, float>> p;
    const float k = 2 + 4 * u(rng), ph = 6.28f * u(rng);
    for (int i = 0; i < 48; ++i) {
        const float a = 6.2831853f * i / 48;
        const float rr = r * (1 + 0.25f * std::sin(k * a + ph));
        p.emplace_back(cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    return p;
}

std::vector<Shape> MakeMixedScene()
{
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> u(0, 1);
    std::vector<Shape> scene;
    for (int i = 0; i < kPolygons; ++i) {
        Shape s{Shape::Fill, Blob(rng, u(rng) * W, u(rng) * H, 20 + 120 * u(rng)),
                Rgba{u(rng), u(rng), u(rng), i % 3 == 0 ? 0.6f : 1.0f}};
        scene.push_back(s);
    }
    for (int i = 0; i < kGradients; ++i) {
        const float cx = u(rng) * W, cy = u(rng) * H, r = 60 + 150 * u(rng);
        Shape s{Shape::Gradient, Blob(rng, cx, cy, r), Rgba{u(rng), u(rng), u(rng), 1}};
        s.colour2 = Rgba{u(rng), u(rng), u(rng), i % 2 ? 0.5f : 1.0f};
        s.gx0 = cx - r;
        s.gx1 = cx + r;
        scene.push_back(s);
    }
    for (int i = 0; i < kStrokes; ++i) {
        Shape s{Shape::Stroke, {}, Rgba{u(rng), u(rng), u(rng), 1}};
        float x = u(rng) * W, y = u(rng) * H;
        for (int k = 0; k < 12; ++k) {
            s.pts.emplace_back(x, y);
            x += (u(rng) - 0.5f) * 160;
            y += (u(rng) - 0.5f) * 160;
        }
        s.halfWidth = 0.5f + 5 * u(rng);
        s.round = i % 2 == 0;
        scene.push_back(s);
    }
    return scene;
}

// 2,000 curved filled polygons, a third of them translucent.
std::vector<Shape> MakeManyPolygonsScene()
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> u(0, 1);
    std::vector<Shape> scene;
    for (int i = 0; i < kManyPolygons; ++i)
        scene.push_back(Shape{Shape::Fill, Blob(rng, u(rng) * W, u(rng) * H, 10 + 90 * u(rng)),
                              Rgba{u(rng), u(rng), u(rng), i % 3 == 0 ? 0.6f : 1.0f}});
    return scene;
}

const std::vector<Shape>& Scene(int which)
{
    static const std::vector<Shape> mixed = MakeMixedScene();
    static const std::vector<Shape> many = MakeManyPolygonsScene();
    return which == 0 ? mixed : many;
}

const char* const kSceneNames[2] = {"mixed", "2000 polygons"};

SR_Colour Premul(const Rgba& c) { return SR_Colour(c.b * 255 * c.a, c.g * 255 * c.a, c.r * 255 * c.a, c.a); }

void DrawSoftware(const std::vector<Shape>& scene, BM_PixelMap<BM_PixelBgra32>& target, bool exact)
{
    SR_BitMapCanvasBitmap canvas;
    canvas.SetRenderTarget(target);
    canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
    canvas.BeginDraw(false, true, false);
    SR_LayerContainer tree;
    for (const Shape& s : scene) {
        auto* layer = new SR_DrawingLayer;
        if (s.kind == Shape::Stroke) {
            SR_PolyLineContainer& g = layer->GetPolyLineContainer(1);
            g.SetColour(Premul(s.colour));
            auto* l = new SR_PolyLine(s.halfWidth, nullptr, s.round);
            for (auto [x, y] : s.pts)
                l->Add(SR_Point(x, y));
            g.Add(l);
        } else {
            SR_Shader* sh;
            if (s.kind == Shape::Fill) {
                sh = new SR_ConstantShader(Premul(s.colour));
            } else {
                std::vector<SR_GradientShader::ColourPos> stops(2);
                stops[0].colour = SR_ColourNonPreMul(s.colour.b * 255, s.colour.g * 255, s.colour.r * 255, s.colour.a);
                stops[1].colour = SR_ColourNonPreMul(s.colour2.b * 255, s.colour2.g * 255, s.colour2.r * 255, s.colour2.a);
                stops[0].position = 0;
                stops[1].position = 1;
                const GR_Matrix2x3 tex(1.0 / (s.gx1 - s.gx0), 0, 0, 1, -s.gx0 / (s.gx1 - s.gx0), 0);
                sh = new SR_GradientShaderDual(tex, SR_Matrix(), stops, false);
            }
            auto* p = new SR_Polygon(false, sh);
            for (auto [x, y] : s.pts)
                p->Add(x, y);
            p->CloseOutline();
            layer->GetPolygonContainer().Add(p);
        }
        tree.Add(layer);
    }
    SR_ShadeFrame(canvas, tree, SR_Options(), exact, true);
    canvas.EndDraw(false);
}

void DrawCairo(const std::vector<Shape>& scene, cairo_surface_t* surf)
{
    cairo_t* cr = cairo_create(surf);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const Shape& s : scene) {
        cairo_new_path(cr);
        for (size_t i = 0; i < s.pts.size(); ++i)
            (i ? cairo_line_to : cairo_move_to)(cr, s.pts[i].first, s.pts[i].second);
        if (s.kind == Shape::Stroke) {
            cairo_set_line_width(cr, 2 * s.halfWidth);
            cairo_set_line_cap(cr, s.round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
            cairo_set_line_join(cr, s.round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
            cairo_set_miter_limit(cr, 1000);
            cairo_set_source_rgba(cr, s.colour.r, s.colour.g, s.colour.b, s.colour.a);
            cairo_stroke(cr);
            continue;
        }
        cairo_close_path(cr);
        if (s.kind == Shape::Fill) {
            cairo_set_source_rgba(cr, s.colour.r, s.colour.g, s.colour.b, s.colour.a);
            cairo_fill(cr);
        } else {
            cairo_pattern_t* pat = cairo_pattern_create_linear(s.gx0, 0, s.gx1, 0);
            cairo_pattern_add_color_stop_rgba(pat, 0, s.colour.r, s.colour.g, s.colour.b, s.colour.a);
            cairo_pattern_add_color_stop_rgba(pat, 1, s.colour2.r, s.colour2.g, s.colour2.b, s.colour2.a);
            cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
            cairo_set_source(cr, pat);
            cairo_fill(cr);
            cairo_pattern_destroy(pat);
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(surf);
}

void DrawQPainter(const std::vector<Shape>& scene, QImage& image)
{
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    auto qc = [](const Rgba& c) { return QColor::fromRgbF(c.r, c.g, c.b, c.a); };
    for (const Shape& s : scene) {
        QPainterPath path;
        for (size_t i = 0; i < s.pts.size(); ++i) {
            const QPointF q(s.pts[i].first, s.pts[i].second);
            if (i)
                path.lineTo(q);
            else
                path.moveTo(q);
        }
        if (s.kind == Shape::Stroke) {
            QPen pen(qc(s.colour), 2 * s.halfWidth, Qt::SolidLine, s.round ? Qt::RoundCap : Qt::FlatCap,
                     s.round ? Qt::RoundJoin : Qt::MiterJoin);
            pen.setMiterLimit(1000);
            p.strokePath(path, pen);
            continue;
        }
        path.closeSubpath();
        if (s.kind == Shape::Fill) {
            p.fillPath(path, qc(s.colour));
        } else {
            QLinearGradient g(s.gx0, 0, s.gx1, 0);
            g.setColorAt(0, qc(s.colour));
            g.setColorAt(1, qc(s.colour2));
            p.fillPath(path, g);
        }
    }
}

// Seconds per frame of every run of a benchmark (one entry per repetition);
// the summary gives the median, as other work on the machine makes single
// runs noisy.
std::map<std::string, std::vector<double>> g_seconds;
std::map<std::string, std::vector<double>> g_cpuSeconds;  // processor time, likewise
// A checksum of each software frame, so that two builds can be seen to draw
// the same pixels on a full-size frame.
std::map<std::string, uint64_t> g_checksums;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

uint64_t Checksum(const unsigned char* p, size_t n)
{
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// The processor time of the whole process: for a frame drawn on one thread,
// the time the frame took less the time other work on the machine held the
// processor.
double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

template <class F> void Run(benchmark::State& state, const std::string& name, F&& frame)
{
    double total = 0, cpu = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ProcessSeconds();
        frame();
        cpu += ProcessSeconds() - c0;
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    g_seconds[name].push_back(total / static_cast<double>(state.iterations()));
    g_cpuSeconds[name].push_back(cpu / static_cast<double>(state.iterations()));
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

const char* ModeName(bool exact) { return exact ? "exact" : "screen door"; }

// Arguments: scene, exact transparency, threads (0: every core).
void BM_Software(benchmark::State& state)
{
    const int scene = static_cast<int>(state.range(0));
    const bool exact = state.range(1) != 0;
    const int threads = static_cast<int>(state.range(2));
    SR_SetThreadCount(threads);
    BM_PixelMap<BM_PixelBgra32> target(W, H);
    const std::string name =
        std::string(kSceneNames[scene]) + "/" + ModeName(exact) + "/" + (threads == 1 ? "1" : "all");
    Run(state, name, [&] { DrawSoftware(Scene(scene), target, exact); });
    BM_BufferRef lock;
    g_checksums[name] = Checksum(target.GetData(lock), static_cast<size_t>(target.GetRowBytes()) * H);
    SR_SetThreadCount(0);
}

void BM_Cairo(benchmark::State& state)
{
    const int scene = static_cast<int>(state.range(0));
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    Run(state, std::string(kSceneNames[scene]) + "/cairo", [&] { DrawCairo(Scene(scene), surf); });
    cairo_surface_destroy(surf);
}

void BM_QPainter(benchmark::State& state)
{
    const int scene = static_cast<int>(state.range(0));
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    Run(state, std::string(kSceneNames[scene]) + "/qpainter", [&] { DrawQPainter(Scene(scene), image); });
}

// One thread against cairo, a software frame and a cairo frame one after the
// other, their order swapped every pair: load on a shared machine that
// changes over seconds then weighs on both sides of each ratio alike, where
// the medians above compare runs seconds apart.
std::map<std::string, std::vector<double>> g_pairRatios;
std::map<std::string, std::vector<double>> g_pairCpuRatios;

void BM_Paired(benchmark::State& state)
{
    const int scene = static_cast<int>(state.range(0));
    const bool exact = state.range(1) != 0;
    SR_SetThreadCount(1);
    BM_PixelMap<BM_PixelBgra32> target(W, H);
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    const std::string name = std::string(kSceneNames[scene]) + "/" + ModeName(exact);
    std::vector<double>& ratios = g_pairRatios[name];
    std::vector<double>& cpuRatios = g_pairCpuRatios[name];
    bool softwareFirst = true;
    for (auto _ : state) {
        double wall[2], cpu[2];  // software, cairo
        for (int k = 0; k < 2; ++k) {
            const int which = (k == 0) == softwareFirst ? 0 : 1;
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = ProcessSeconds();
            if (which == 0)
                DrawSoftware(Scene(scene), target, exact);
            else
                DrawCairo(Scene(scene), surf);
            cpu[which] = ProcessSeconds() - c0;
            wall[which] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        ratios.push_back(wall[0] / wall[1]);
        cpuRatios.push_back(cpu[0] / cpu[1]);
        softwareFirst = !softwareFirst;
    }
    cairo_surface_destroy(surf);
    SR_SetThreadCount(0);
}

BENCHMARK(BM_Software)
    ->ArgNames({"scene", "exact", "threads"})
    ->ArgsProduct({{0, 1}, {1, 0}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK(BM_Cairo)->ArgName("scene")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_QPainter)->ArgName("scene")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Paired)
    ->ArgNames({"scene", "exact"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(8.0)
    ->UseRealTime();

// --checksums[=scene,exact,threads]: draws every software frame the
// benchmarks draw once (or only that one), prints its checksum and stops: two
// builds, or the two builds of the canvas library, are compared in seconds,
// and a profiler sees one frame alone.
int PrintChecksums(const char* only)
{
    BM_PixelMap<BM_PixelBgra32> target(W, H);
    bool any = false;
    for (int scene : {0, 1})
        for (bool exact : {true, false})
            for (int threads : {1, 0}) {
                char key[32];
                std::snprintf(key, sizeof key, "%d,%d,%d", scene, exact ? 1 : 0, threads);
                if (only && std::string(only) != key)
                    continue;
                any = true;
                SR_SetThreadCount(threads);
                DrawSoftware(Scene(scene), target, exact);
                SR_SetThreadCount(0);
                BM_BufferRef lock;
                const uint64_t sum = Checksum(target.GetData(lock), static_cast<size_t>(target.GetRowBytes()) * H);
                std::printf("%-14s %-12s %-3s frame %016llx\n", kSceneNames[scene], ModeName(exact),
                            threads == 1 ? "1" : "all", static_cast<unsigned long long>(sum));
            }
    if (!any)
        std::fprintf(stderr, "no frame %s (scene 0 or 1, exact 0 or 1, threads 1 or 0)\n", only);
    return any ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--checksums")
            return PrintChecksums(nullptr);
        if (a.rfind("--checksums=", 0) == 0)
            return PrintChecksums(argv[i] + 12);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nMedian time per frame relative to cairo and QPainter (lower is faster; %d cores):\n",
                SR_GetThreadCount());
    for (const char* scene : kSceneNames) {
        const std::string base(scene);
        if (!g_seconds.count(base + "/cairo") || !g_seconds.count(base + "/qpainter"))
            continue;
        const double cairo = Median(g_seconds[base + "/cairo"]), qpainter = Median(g_seconds[base + "/qpainter"]);
        std::printf("  %s: cairo %.1f ms (processor %.1f ms), QPainter %.1f ms\n", scene, 1e3 * cairo,
                    1e3 * Median(g_cpuSeconds[base + "/cairo"]), 1e3 * qpainter);
        for (bool exact : {true, false})
            for (const char* threads : {"1", "all"}) {
                const std::string key = base + "/" + ModeName(exact) + "/" + threads;
                if (!g_seconds.count(key))
                    continue;
                const double t = Median(g_seconds[key]);
                std::printf("    software %-12s %-3s thread%s %6.1f ms  %.2f x cairo, %.2f x QPainter", ModeName(exact),
                            threads, threads[0] == '1' ? " " : "s", 1e3 * t, t / cairo, t / qpainter);
                if (threads[0] == '1') {
                    // On one thread the processor times compare too.
                    const double c = Median(g_cpuSeconds[key]);
                    std::printf("; processor %.1f ms  %.2f x cairo's", 1e3 * c, c / Median(g_cpuSeconds[base + "/cairo"]));
                }
                std::printf("  (frame %016llx)\n", static_cast<unsigned long long>(g_checksums[key]));
            }
    }
    if (!g_pairRatios.empty())
        std::printf("\nOne thread, software and cairo frames drawn in turn (median of the pairs' ratios, and the"
                    " middle half of them):\n");
    for (const auto& [name, ratios] : g_pairRatios) {
        std::vector<double> sorted = ratios;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        if (n == 0)
            continue;
        std::printf("  %-26s %3zu pairs  %.2f x cairo (%.2f-%.2f); processor %.2f x cairo's\n", name.c_str(), n,
                    Median(sorted), sorted[n / 4], sorted[std::min(n - 1, (3 * n) / 4)],
                    Median(g_pairCpuRatios[name]));
    }
    return 0;
}
