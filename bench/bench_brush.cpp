// The brush's two costs. Stroke to screen: one move batch (four samples)
// recorded and drawn on the QPainter canvas of a 1920 x 1080 image, newest
// segments only, and the whole-stroke redraw of the anti-aliased branch;
// beside Qt's raster QPainter and cairo drawing the same newest segment with
// round caps into images of the same size. Commit: a 200-pixel stroke
// rendered into the one-bit vectorisation canvas, traced, fitted and added
// as a brush layer through the edit facade to drawings of 0 and 10,000
// strokes; beside potrace tracing the same one-bit image. The summary at the
// end gives the ratios and the goals (16 ms per batch, 50 ms per commit).

#include "drawtools/brush/DT_BrushTool.h"
#include "drawtools/freehand/DT_FreehandRecorder.h"

#include "canvas/VS_VectorizationCanvas.h"
#include "canvas/painter/VS_CanvasCG.h"
#include "render/CGraphicOpsRend.h"
#include "render/brush/GR_ShapeBuilders.h"
#include "render/trace/GR_Bitmap2Vector.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CColorList.h"
#include "vector/graphics/CGraphicOps.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cairo.h>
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

std::map<std::string, double> g_best; // seconds, best iteration

void Keep(const std::string& name, double seconds)
{
    auto it = g_best.find(name);
    if (it == g_best.end() || seconds < it->second)
        g_best[name] = seconds;
}

double Since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

constexpr int kWidth = 1920, kHeight = 1080;

// Model units are device pixels (y down) in a 1920 x 1080 window.
void PixelOps(CGraphicOps& ops)
{
    ops.SetWindowCoord(0, 0, kWidth, kHeight);
    VS_Matrix p = VS_Matrix::CreateIdentity();
    p.Scale(2.0f / kWidth, -2.0f / kHeight, 1);
    p.Translate(-1, 1, 0);
    ops.SetProjectionMatrix(p);
}

// A wavy pointer path of n samples from (x0, y) rightwards, 3 pixels apart.
UT_Point Sample(int i, int x0, int y) { return UT_Point(x0 + 3 * i, y + int(20 * std::sin(i * 0.05))); }

// ---- stroke to screen ----

void LiveBatch(benchmark::State& state)
{
    const bool whole = state.range(0) != 0;
    VS_CanvasCG canvas(kWidth, kHeight, true);
    canvas.Create(kWidth, kHeight, 32);
    CGraphicOps ops;
    PixelOps(ops);
    CGraphicOpsRend::Of(ops)->SetVisualCanvas(&canvas);
    canvas.BeginDraw(true, true, false);
    canvas.EndDraw(true);
    GR_BrushShape* tip = GR_ShapeBuilderList::Instance().GetShape(0);
    auto recorder = std::make_unique<DT_FreehandRecorder>();
    recorder->SetPenAttributes(3, 12, tip);
    int i = 0;
    for (auto _ : state) {
        if (i > 600) {
            // A new stroke every 150 batches, as strokes stay short.
            state.PauseTiming();
            recorder = std::make_unique<DT_FreehandRecorder>();
            recorder->SetPenAttributes(3, 12, tip);
            i = 0;
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        canvas.BeginDraw(true, false, false);
        canvas.AddColor(VS_RGBA(178, 24, 17, 255));
        for (int k = 0; k < 4; ++k, ++i) {
            recorder->AddPoint(ops, Sample(i, 40, 500), 0.3f + 0.001f * float(i % 600));
            if (!whole)
                recorder->DrawLastSegment(ops);
        }
        if (whole)
            recorder->Draw(ops);
        canvas.EndDraw(true);
        Keep(whole ? "live whole" : "live segments", Since(t0));
    }
    CGraphicOpsRend::Of(ops)->SetVisualCanvas(nullptr);
}

void PeerQPainterSegment(benchmark::State& state)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    int i = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(178, 24, 17), 24, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (int k = 0; k < 4; ++k, ++i) {
            const UT_Point a = Sample(i % 600, 40, 500), b = Sample(i % 600 + 1, 40, 500);
            p.drawLine(QPointF(a.x, a.y), QPointF(b.x, b.y));
        }
        p.end();
        Keep("qpainter segments", Since(t0));
    }
}

void PeerCairoSegment(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    int i = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 178 / 255.0, 24 / 255.0, 17 / 255.0);
        cairo_set_line_width(cr, 24);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        for (int k = 0; k < 4; ++k, ++i) {
            const UT_Point a = Sample(i % 600, 40, 500), b = Sample(i % 600 + 1, 40, 500);
            cairo_move_to(cr, a.x, a.y);
            cairo_line_to(cr, b.x, b.y);
            cairo_stroke(cr);
        }
        cairo_destroy(cr);
        Keep("cairo segments", Since(t0));
    }
    cairo_surface_destroy(surface);
}

// ---- commit ----

// A 200-pixel stroke of 67 samples with rising pressure.
void Record(DT_FreehandRecorder& recorder, const CGraphicOps& ops)
{
    recorder.SetPenAttributes(3, 12, GR_ShapeBuilderList::Instance().GetShape(0));
    for (int i = 0; i < 67; ++i)
        recorder.AddPoint(ops, Sample(i, 860, 540), 0.2f + 0.012f * float(i));
}

// Short strokes on a jittered grid over the window, as painted art.
void Fill(GR_VectorDrawingObj& d, int count)
{
    if (count == 0)
        return;
    auto* layer = new GR_Layer(&d, GR_Layer::General);
    d.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-2.0, 2.0);
    const int side = int(std::ceil(std::sqrt(double(count))));
    const double cellW = double(kWidth) / side, cellH = double(kHeight) / side;
    for (int i = 0; i < count; ++i) {
        const double x = (i % side) * cellW, y = (i / side) * cellH;
        GR_StrokeData data;
        data.Append(GR_Point2d(x + jitter(rng), y + jitter(rng)), true);
        data.Append(GR_Point2d(x + cellW * 0.6 + jitter(rng), y + cellH * 0.5 + jitter(rng)), true);
        data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(5), 1.0f, true));
        layer->Insert(data);
    }
}

struct Traced {
    std::vector<GR_StrokeData*> outlines;
    VS_Matrix fromBitmap;
    UT_Rect rect;
};

// Render and trace, timed apart.
Traced RenderAndTrace(const CGraphicOps& ops, DT_FreehandRecorder& recorder, VS_VectorizationCanvas& canvas,
                      BM_PixelMap<BM_Pixel2>& work, const std::string& tag)
{
    Traced t;
    auto t0 = std::chrono::steady_clock::now();
    recorder.FitBezierPath(ops, 2.0);
    recorder.SmoothPressureMap(1, 2);
    t.rect = recorder.GetDeviceBBox(ops);
    VS_Matrix toBitmap;
    DT_BrushTool::CalculateTransformationMatrix(t.rect, toBitmap, t.fromBitmap);
    CGraphicOps scaled(ops);
    CGraphicOpsRend::Of(scaled)->SetVisualCanvas(&canvas);
    canvas.SetProjectionMatrix(ops.GetMatrix() * toBitmap);
    CColorList colours;
    GR_ColorTransformAutoSetter setter(scaled);
    setter.Set(&colours);
    canvas.AddColor(VS_RGBA(1, 0, 0, 255));
    if (canvas.BeginDraw(false, true, false)) {
        recorder.Draw(scaled);
        canvas.EndDraw(false);
    }
    CGraphicOpsRend::Of(scaled)->SetVisualCanvas(nullptr);
    Keep("render " + tag, Since(t0));
    t0 = std::chrono::steady_clock::now();
    GR_Bitmap2Vector<BM_Pixel1> tracer(*canvas.GetBitmap(), work, t.rect);
    tracer.Vectorize(t.outlines, colours, false);
    Keep("trace " + tag, Since(t0));
    return t;
}

void Commit(benchmark::State& state)
{
    const int art = int(state.range(0));
    const std::string tag = std::to_string(art);
    CGraphicOps ops;
    PixelOps(ops);
    VS_VectorizationCanvas canvas(2048, 2048);
    BM_PixelMap<BM_Pixel2> work(2048, 2048);
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<GR_VectorDrawingObj>();
        Fill(*drawing, art);
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(drawing.get());
        DT_FreehandRecorder recorder;
        Record(recorder, ops);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        Traced t = RenderAndTrace(ops, recorder, canvas, work, tag);
        auto t0 = std::chrono::steady_clock::now();
        std::vector<GR_StrokeData*> strokes;
        DT_BrushTool::ProcessVectorizedStrokes(strokes, t.outlines, t.fromBitmap, ops, 2.0);
        Keep("fit " + tag, Since(t0));
        t0 = std::chrono::steady_clock::now();
        access.CreateLayerAbove(strokes, GR_Layer::Brush, nullptr);
        Keep("facade " + tag, Since(t0));
        Keep("commit " + tag, Since(start));
        state.PauseTiming();
        drawing.reset();
        state.ResumeTiming();
    }
}

// potrace on the one-bit image of the same stroke.
void PeerPotrace(benchmark::State& state)
{
    CGraphicOps ops;
    PixelOps(ops);
    VS_VectorizationCanvas canvas(2048, 2048);
    BM_PixelMap<BM_Pixel2> work(2048, 2048);
    DT_FreehandRecorder recorder;
    Record(recorder, ops);
    Traced t = RenderAndTrace(ops, recorder, canvas, work, "once");
    for (GR_StrokeData* s : t.outlines)
        delete s;
    const int w = t.rect.bottomRight.x + 1, h = t.rect.bottomRight.y + 1;
    const int wordBits = 8 * sizeof(potrace_word);
    const int dy = (w + wordBits - 1) / wordBits;
    std::vector<potrace_word> words(size_t(dy) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (canvas.GetPixel(unsigned(x), unsigned(y)).red)
                words[size_t(y) * dy + x / wordBits] |= potrace_word(1) << (wordBits - 1 - x % wordBits);
    potrace_bitmap_t bm{w, h, dy, words.data()};
    potrace_param_t* param = potrace_param_default();
    param->turdsize = 0;
    param->alphamax = 0.0;
    param->opticurve = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        potrace_state_t* st = potrace_trace(param, &bm);
        Keep("potrace", Since(t0));
        potrace_state_free(st);
    }
    potrace_param_free(param);
}

} // namespace

BENCHMARK(LiveBatch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PeerQPainterSegment)->Unit(benchmark::kMicrosecond);
BENCHMARK(PeerCairoSegment)->Unit(benchmark::kMicrosecond);
BENCHMARK(Commit)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PeerPotrace)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto ms = [](const std::string& k) { return g_best.count(k) ? 1e3 * g_best[k] : -1.0; };
    std::printf("\nSummary (best iteration):\n");
    std::printf("  move batch, newest segments: %.3f ms (goal 16 ms); QPainter %.3f ms, cairo %.3f ms; "
                "ratios %.2f, %.2f\n",
                ms("live segments"), ms("qpainter segments"), ms("cairo segments"),
                ms("live segments") / ms("qpainter segments"), ms("live segments") / ms("cairo segments"));
    std::printf("  move batch, whole stroke: %.3f ms (goal 16 ms)\n", ms("live whole"));
    for (const char* art : {"0", "10000"}) {
        const std::string a = art;
        std::printf("  commit over %s strokes: %.1f ms (goal 50 ms): render %.1f, trace %.1f, fit %.1f, facade %.1f\n",
                    art, ms("commit " + a), ms("render " + a), ms("trace " + a), ms("fit " + a), ms("facade " + a));
    }
    std::printf("  trace %.2f ms beside potrace %.2f ms: ratio %.2f\n", ms("trace 0"), ms("potrace"),
                ms("trace 0") / ms("potrace"));
    return 0;
}
