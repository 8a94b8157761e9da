// The brush's two costs. Stroke to screen: one move batch (four samples)
// recorded and drawn on the QPainter canvas of a 1920 x 1080 image, newest
// segments only, and the whole-stroke redraw of the anti-aliased branch;
// beside Qt's raster QPainter and cairo drawing the same newest segment with
// round caps into images of the same size. Commit: a 200-pixel stroke
// rendered into the one-bit vectorisation canvas, traced, fitted and added
// as a brush layer through the edit facade to drawings of 0 and 10,000
// strokes; beside potrace tracing the same one-bit image. The summary at the
// end gives the ratios and the goals (16 ms per batch, 50 ms per commit).
//
// The same two costs in the editor window of the program (a 1920 x 1080
// drawing view on the OpenGL and QPainter back ends, under Xvfb), over
// drawings of 0 and 10,000 strokes. Stroke to screen: a move batch handed to
// the tool manager until the frame is shown, in the plain and multisampled
// (FSAA) branches (the latter taking the view's objects from a copy kept at
// the stroke's first batch). Commit: the release of a 200-pixel brush stroke
// and of an eraser stroke crossing the art until the step is filed (the frame that
// shows it timed apart), split into render, trace, fit, edit-facade batch
// and undo capture.
//
//   xvfb-run -a -s "-screen 0 2400x1500x24" build/bench/bin/bench_brush

#include "drawtools/brush/DT_BrushTool.h"
#include "drawtools/freehand/DT_FreehandRecorder.h"

#include "canvas/VS_VectorizationCanvas.h"
#include "canvas/opengl/VS_CanvasGL.h"
#include "canvas/painter/VS_CanvasCG.h"
#include "render/CGraphicOpsRend.h"
#include "render/brush/GR_ShapeBuilders.h"
#include "render/trace/GR_Bitmap2Vector.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CColorList.h"
#include "vector/graphics/CGraphicOps.h"

#include "app/VZSCoreConfig.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PL_UserSettings.h"
#include "core/settings/UT_ConfigStrings.h"
#include "core/settings/PR_Preferences.h"
#include "drawtools/brush/DT_BrushSelectionTool.h"
#include "support/EditorFixture.h"
#include "views/canvas/CCanvasView.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"
#include "views/undo/DT_VectorDrawingCommand.h"

#include <QApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QTemporaryDir>
#include <QPainter>
#include <QPaintEvent>
#include "BenchBands.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <potracelib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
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

// The i-th of a committed stroke's samples, of samples in all, by its shape:
// a local wave 200 pixels long in the window's middle (0); a zigzag across
// the whole window, 800 pixels up and down every 20 samples, that meets the
// art all along (1); a gentle wave across the whole window, 14 pixels up and
// down, that meets about as many art strokes as the edit benchmark's
// crossing stroke meets segments (2). The brush puts its stroke in a layer
// of its own above the art; the eraser's cuts every art stroke it meets.
// The same wave over art of constant density (3): the drawing grows beyond
// the window and the wave meets the same strokes from 10,000 on.
enum CommitShape { kLocal = 0, kZigzag = 1, kAcross = 2, kAcrossDense = 3 };
int CommitSamples(int shape) { return shape == kLocal ? 67 : 201; }
UT_Point CommitSample(int shape, int i)
{
    if (shape == kLocal)
        return Sample(i, 860, 540);
    const int x = 40 + (kWidth - 80) * i / 200;
    if (shape == kAcross || shape == kAcrossDense)
        return UT_Point(x, int(std::lround(540.0 + 14.0 * std::sin(double(i) * 0.2))));
    const int phase = i % 20;
    return UT_Point(x, 140 + 80 * (phase < 10 ? phase : 20 - phase));
}
// Its pressure, rising along it.
float CommitPressure(int shape, int i) { return 0.2f + (shape == kLocal ? 0.012f : 0.004f) * float(i); }

// The local committed stroke: 200 pixels, 67 samples.
void Record(DT_FreehandRecorder& recorder, const CGraphicOps& ops)
{
    recorder.SetPenAttributes(3, 12, GR_ShapeBuilderList::Instance().GetShape(0));
    for (int i = 0; i < CommitSamples(kLocal); ++i)
        recorder.AddPoint(ops, CommitSample(kLocal, i), CommitPressure(kLocal, i));
}

// Short strokes on a jittered grid over the window, as painted art; the
// device point of the window to the drawing's coordinates (none: the same).
void Fill(GR_VectorDrawingObj& d, int count, const CGraphicOps* view = nullptr)
{
    // Lines of one and a half device pixels.
    const float width = view ? float(view->DeviceToModel(1.5)) : 1.5f;
    auto at = [view](double x, double y) {
        GR_Point2d p(x, y);
        if (view)
            view->DeviceToModel(GR_Point2d(x, y), p);
        return p;
    };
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
        data.Append(at(x + jitter(rng), y + jitter(rng)), true);
        data.Append(at(x + cellW * 0.6 + jitter(rng), y + cellH * 0.5 + jitter(rng)), true);
        // The palette's fixed default colour, so that the window shows the art.
        data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, CM_ColorId_t(2), width, true));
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


// ---- in the editor window ----

bool HasDisplay() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The frame shown: on OpenGL the canvas widget repainted now and every
// command finished; the raster widget shows what was asked of it since (a
// live stroke asks for the rectangle it drew on, a redrawn view for all), as
// its window's next update would.
void Show(QWidget* canvas)
{
    // As the application's loop would: until the window system's replies
    // to the last frame are read, the toolkit composes no new frame (on
    // OpenGL a repaint then paints nothing).
    QCoreApplication::processEvents();
    if (auto* gl = qobject_cast<QOpenGLWidget*>(canvas)) {
        canvas->repaint();
        gl->makeCurrent();
        gl->context()->functions()->glFinish();
        gl->doneCurrent();
        return;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// The paints a widget receives and the pixels they cover (each paint's
// rectangle), so that a benchmark can tell the frame was shown and how much.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintCounter() override { m_widget->removeEventFilter(this); }
    int paints = 0;
    double pixels = 0.0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            const QRect r = static_cast<QPaintEvent*>(e)->rect();
            pixels += double(r.width()) * r.height();
        }
        return false;
    }

private:
    QWidget* m_widget;
};

// Pixels of the frame shown darker than the paper (the art drawn).
int Inked(QWidget* canvas)
{
    auto* gl = qobject_cast<QOpenGLWidget*>(canvas);
    const QImage frame = gl ? gl->grabFramebuffer() : canvas->grab().toImage();
    int n = 0;
    for (int y = 0; y < frame.height(); y += 2)
        for (int x = 0; x < frame.width(); x += 2)
            n += qGray(frame.pixel(x, y)) < 160;
    return n;
}

// The editor window at 1920 x 1080 with a drawing of `art` strokes over the
// view, the tool chosen with a pen of 3 to 12 device pixels.
struct Window {
    Window(bool openGL, int art, DT_DrawingToolManager::ToolEnum id)
        : editor(openGL ? EditorFixture::Backend::OpenGL : EditorFixture::Backend::Painter, QSize(kWidth, kHeight))
    {
        editor.Goto(editor.Vector(), 0);
        drawing = editor.MakeDrawing();
        Fill(*drawing, art, &Ops());
        editor.View().InvalidateCanvas();
        Show(editor.Canvas());
        editor.DrawingTools().SelectTool(id);
        tool = dynamic_cast<DT_BrushTool*>(editor.DrawingTools().GetDrawingTool());
        pen.SetMinSize(unsigned(std::lround(Ops().DeviceToModel(3.0))));
        pen.SetMaxSize(unsigned(std::lround(Ops().DeviceToModel(12.0))));
        pen.SetPressure(true);
        pen.SetSmoothing(2);
        pen.SetColorID(CM_ColorId_t(2));
        UsePen();
    }
    // The tool takes its own pen style back as each stroke ends: every
    // stroke is given this one (3 to 12 pixels) again as it starts.
    void UsePen()
    {
        if (tool) {
            tool->GetCurrentToolContext()->SetPenStyle(pen);
            tool->SetToolContext();
        }
    }
    DT_VectorToolContext& Context()
    {
        return *dynamic_cast<DT_VectorToolContext*>(editor.DrawingTools().GetToolContext(1));
    }
    CGraphicOps& Ops() { return *Context().GetGrOps(); }
    UT_UndoRedoManager& Undo() { return *Context().GetUndoManager(); }
    bool Send(DT_ToolManager::DrawingViewToolMessage kind, const UT_Point* points, float* pressures, int n)
    {
        return editor.DrawingTools().HandleToolMessage(kind, PL_Keyboard::Flags(0), points, pressures, n,
                                                       editor.View().GetWindow());
    }
    // False when the stroke did not take the pen (a tool of another pen
    // would time other work).
    bool Press(UT_Point p, float pressure)
    {
        UsePen();
        Send(DT_ToolManager::kLeftButtonDown, &p, &pressure, 1);
        const DT_FreehandRecorder* recorder = tool ? tool->GetRecorder() : nullptr;
        return !tool || (recorder && recorder->GetMaximumWidth() >= int(pen.GetMaxSize()));
    }
    void Release(UT_Point p)
    {
        float zero = 0.0f;
        Send(DT_ToolManager::kLeftButtonUp, &p, &zero, 1);
    }

    EditorFixture editor;
    GR_VectorDrawingObj* drawing = nullptr;
    DT_BrushTool* tool = nullptr;
    CPenStyle pen;
};

std::string WindowTag(bool openGL, int art) { return std::string(openGL ? "GL " : "QPainter ") + std::to_string(art); }

// Args: OpenGL (1) or QPainter (0), strokes of art, FSAA branch (1) or not.
void WindowStrokeToScreen(benchmark::State& state)
{
    if (!HasDisplay()) {
        state.SkipWithError("needs a display (xvfb-run)");
        return;
    }
    const bool openGL = state.range(0) != 0, fsaa = state.range(2) != 0;
    const int art = int(state.range(1));
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    const bool fsaaBefore = prefs->m_openGLFSAA;
    Window w(openGL, art, DT_DrawingToolManager::kBrush);
    prefs->m_openGLFSAA = fsaa;
    state.counters["inked_pixels"] = double(Inked(w.editor.Canvas()));
    const std::string tag = std::string(fsaa ? "fsaa " : "plain ") + WindowTag(openGL, art);
    int i = 0;
    if (!w.Press(Sample(0, 40, 540), 0.3f)) {
        prefs->m_openGLFSAA = fsaaBefore;
        state.SkipWithError("the stroke did not take the pen");
        return;
    }
    Show(w.editor.Canvas());
    PaintCounter counter(w.editor.Canvas());
    int batches = 0;
    for (auto _ : state) {
        if (i > 600) {
            // A new stroke every 150 batches, the last one taken back.
            state.PauseTiming();
            w.Release(Sample(i, 40, 540));
            w.Undo().Undo();
            i = 0;
            if (!w.Press(Sample(0, 40, 540), 0.3f)) {
                prefs->m_openGLFSAA = fsaaBefore;
                state.ResumeTiming();
                state.SkipWithError("the stroke did not take the pen");
                return;
            }
            state.ResumeTiming();
        }
        UT_Point points[4];
        float pressures[4];
        for (int k = 0; k < 4; ++k, ++i) {
            points[k] = Sample(i + 1, 40, 540);
            pressures[k] = 0.3f + 0.001f * float(i);
        }
        const auto t0 = std::chrono::steady_clock::now();
        w.Send(DT_ToolManager::kMove, points, pressures, 4);
        Show(w.editor.Canvas());
        Keep("window " + tag, Since(t0));
        ++batches;
    }
    // Each batch shown once, and how much of the widget it showed (the
    // raster widget; the OpenGL one composes its frame without paint events).
    if (!openGL) {
        state.counters["paints_per_batch"] = batches ? double(counter.paints) / batches : 0.0;
        state.counters["shown_px_per_batch"] = batches ? counter.pixels / batches : 0.0;
    }
    // The multisampled branch: batches that took the view's objects from the
    // copy kept at a stroke's first batch instead of replaying them.
    if (fsaa && w.tool)
        state.counters["kept_copy_per_batch"] = batches ? double(w.tool->GetReplayCache().Hits()) / batches : 0.0;
    w.Release(Sample(i, 40, 540));
    prefs->m_openGLFSAA = fsaaBefore;
}

void FillDense(GR_VectorDrawingObj& d, int count, const CGraphicOps& view);

// Args: OpenGL (1) or QPainter (0), strokes of art, eraser (1) or brush,
// the committed stroke's shape (CommitShape).
void WindowCommit(benchmark::State& state)
{
    if (!HasDisplay()) {
        state.SkipWithError("needs a display (xvfb-run)");
        return;
    }
    const bool openGL = state.range(0) != 0, eraser = state.range(2) != 0;
    const int shape = int(state.range(3));
    const bool across = shape != kLocal;
    const int art = int(state.range(1));
    Window w(openGL, shape == kAcrossDense ? 0 : art,
             eraser ? DT_DrawingToolManager::kEraser : DT_DrawingToolManager::kBrush);
    if (shape == kAcrossDense) {
        FillDense(*w.drawing, art, w.Ops());
        w.editor.View().InvalidateCanvas();
        Show(w.editor.Canvas());
    }
    const char* shapes[] = {"", "zigzag ", "across ", "across dense "};
    const std::string tag = std::string(eraser ? "eraser " : "brush ") + shapes[shape] + WindowTag(openGL, art);
    const int samples = CommitSamples(shape);
    // The art strokes the eraser met: gone after it, cut or erased (told by
    // serial, as pieces may take the memory of the strokes cut).
    auto serials = [&w, art] {
        std::vector<uint64_t> out;
        if (const GR_Layer* layer = art ? w.drawing->GetLayerAt(0u) : nullptr)
            for (const GR_VectorStroke* s : layer->GetStrokes())
                out.push_back(s->GetSerial());
        std::sort(out.begin(), out.end());
        return out;
    };
    std::size_t met = 0;
    const UT_String label(eraser ? "Eraser Tool" : "Brush Tool");
    VS_VectorizationCanvas canvas(2048, 2048);
    BM_PixelMap<BM_Pixel2> work(2048, 2048);
    std::vector<double> releases, frames;
    unsigned long long commitHits = 0;
    for (auto _ : state) {
        // The tool's own release, to the frame shown.
        state.PauseTiming();
        if (!w.Press(CommitSample(shape, 0), 0.2f)) {
            state.ResumeTiming();
            state.SkipWithError("the stroke did not take the pen");
            return;
        }
        for (int i = 1; i < samples; ++i) {
            UT_Point p = CommitSample(shape, i);
            float pressure = CommitPressure(shape, i);
            w.Send(DT_ToolManager::kMove, &p, &pressure, 1);
        }
        Show(w.editor.Canvas());
        const std::vector<uint64_t> before = eraser ? serials() : std::vector<uint64_t>();
        state.ResumeTiming();
        // The commit ends with the release handled (the step filed); the
        // frame that shows it is timed apart.
        const unsigned long long hitsThen = VS_CanvasGLQt::FrameMemoHits();
        auto t0 = std::chrono::steady_clock::now();
        w.Release(CommitSample(shape, samples - 1));
        const auto shown = std::chrono::steady_clock::now();
        commitHits += VS_CanvasGLQt::FrameMemoHits() - hitsThen;
        Keep("release " + tag, std::chrono::duration<double>(shown - t0).count());
        releases.push_back(1e3 * std::chrono::duration<double>(shown - t0).count());
        Show(w.editor.Canvas());
        Keep("frame " + tag, Since(shown));
        frames.push_back(1e3 * Since(shown));
        state.PauseTiming();
        if (eraser) {
            const std::vector<uint64_t> after = serials();
            std::vector<uint64_t> kept;
            std::set_intersection(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(kept));
            met = before.size() - kept.size();
        }
        w.Undo().Undo();
        // The steps one by one are those of the local stroke.
        if (across) {
            state.ResumeTiming();
            continue;
        }

        // Its steps one by one on the same stroke: render, trace and fit as
        // the tool does them, then the facade batch inside the undo capture.
        DT_FreehandRecorder recorder;
        Record(recorder, w.Ops());
        Traced t = RenderAndTrace(w.Ops(), recorder, canvas, work, tag);
        t0 = std::chrono::steady_clock::now();
        std::vector<GR_StrokeData*> strokes;
        DT_BrushTool::ProcessVectorizedStrokes(strokes, t.outlines, t.fromBitmap, w.Ops(), eraser ? 0.0 : 2.0);
        Keep("fit " + tag, Since(t0));
        UT_UndoRedoManager& undo = w.Undo();
        undo.OpenUndoMark();
        t0 = std::chrono::steady_clock::now();
        w.Context().BeginUndo(label);
        const auto t1 = std::chrono::steady_clock::now();
        GR_DrawingAccess& access = w.Context().GetCurrentDrawingAccess();
        if (eraser)
            access.Erase(strokes);
        else
            access.CreateLayerAbove(strokes, GR_Layer::Brush, nullptr);
        const auto t2 = std::chrono::steady_clock::now();
        w.Context().EndUndo();
        Keep("facade " + tag, std::chrono::duration<double>(t2 - t1).count());
        Keep("capture " + tag, std::chrono::duration<double>(t1 - t0).count() + Since(t2));
        undo.CloseUndoMark(label);
        if (eraser)
            for (GR_StrokeData* s : strokes)
                delete s;
        undo.Undo();
        state.ResumeTiming();
    }
    // The middle iteration of each: the time column adds the two.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["release_ms_median"] = median(releases);
    state.counters["release_ms_max"] = releases.empty() ? 0.0 : *std::max_element(releases.begin(), releases.end());
    if (releases.size() >= 20) {
        std::vector<double> sorted = releases;
        std::sort(sorted.begin(), sorted.end());
        state.counters["release_ms_p95"] = sorted[(sorted.size() * 95 + 99) / 100 - 1];
    }
    if (eraser && art)
        state.counters["art_strokes_met"] = double(met);
    // On OpenGL: commits whose redraw took the art under the new layer from
    // the frame copy kept after it (the canvas's frame memo).
    if (openGL)
        state.counters["art_from_copy_per_commit"] = releases.empty() ? 0.0 : double(commitHits) / releases.size();
    state.counters["frame_ms_median"] = median(frames);
}

// ---- consecutive commits ----

// Art of constant density: the pitch at which 10,000 strokes fill the
// window, the grid centred on it, so that 1,000 strokes cover its middle and
// 50,000 reach far beyond it. The strokes of the sequence below stay in the
// middle and so cross the same art whatever the drawing's size.
void FillDense(GR_VectorDrawingObj& d, int count, const CGraphicOps& view)
{
    if (count == 0)
        return;
    const float width = float(view.DeviceToModel(1.5));
    auto* layer = new GR_Layer(&d, GR_Layer::General);
    d.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-2.0, 2.0);
    const int side = int(std::ceil(std::sqrt(double(count))));
    const double cellW = kWidth / 100.0, cellH = kHeight / 100.0;
    const double x0 = kWidth / 2.0 - side * cellW / 2.0, y0 = kHeight / 2.0 - side * cellH / 2.0;
    for (int i = 0; i < count; ++i) {
        const double x = x0 + (i % side) * cellW, y = y0 + (i / side) * cellH;
        GR_StrokeData data;
        for (const GR_Point2d& q : {GR_Point2d(x + jitter(rng), y + jitter(rng)),
                                    GR_Point2d(x + cellW * 0.6 + jitter(rng), y + cellH * 0.5 + jitter(rng))}) {
            GR_Point2d m;
            view.DeviceToModel(q, m);
            data.Append(m, true);
        }
        data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, CM_ColorId_t(2), width, true));
        layer->Insert(data);
    }
}

// The k-th stroke of a sequence: 67 samples, 6 pixels apart across and
// zigzagging 72 pixels up and down every 24 samples (about 900 pixels of
// path), started at one of a spread of points such that every stroke stays
// within the middle tenth of the window, where 1,000 strokes of art lie.
UT_Point ZigzagSample(int k, int i)
{
    const int x0 = kWidth / 2 - 300 + int((k * 7919) % 200), y0 = kHeight / 2 - 160 + int((k * 104729) % 220);
    const int phase = i % 24;
    return UT_Point(x0 + 6 * i, y0 + 6 * (phase < 12 ? phase : 24 - phase));
}

// The art strokes the k-th stroke's sample polyline crosses (once each).
int Crossed(const GR_VectorDrawingObj& d, const CGraphicOps& view, int k)
{
    GR_BezierPath2d path;
    for (int i = 0; i < 67; ++i) {
        GR_Point2d m;
        const UT_Point p = ZigzagSample(k, i);
        view.DeviceToModel(GR_Point2d(p.x, p.y), m);
        path.Append(m, true);
    }
    const GR_Box2d box = path.GetBox();
    int n = 0;
    for (const GR_LayerNode* node = d.LayerBegin(); node; node = node->GetNextLayerNode())
        for (const GR_VectorStroke* s : node->GetLayer()->GetStrokes()) {
            if (!s->GetBox().IsIntersecting(box))
                continue;
            GR_BezierPath2d::IntersectionVector hits;
            if (path.GetIntersections(s->GetPath(), false, hits) > 0)
                ++n;
        }
    return n;
}

double Percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::size_t(std::ceil(q * double(v.size())));
    return v[std::min(v.size() - 1, i > 0 ? i - 1 : 0)];
}

std::map<std::string, std::vector<double>> g_sequences; // ms per stroke, by tag

// 200 strokes of one tool released one after another into the same drawing,
// nothing undone between them (each changes the art the next one meets).
// Timed per stroke: the release until the step is filed (the commit) and
// until the frame that shows it. Args: OpenGL (1) or QPainter (0), strokes
// of art (0: the floor, the same strokes meeting no art), eraser (1) or brush.
void WindowConsecutive(benchmark::State& state)
{
    if (!HasDisplay()) {
        state.SkipWithError("needs a display (xvfb-run)");
        return;
    }
    const bool openGL = state.range(0) != 0, eraser = state.range(2) != 0;
    const int art = int(state.range(1));
    constexpr int kStrokes = 200;
    for (auto _ : state) {
        Window w(openGL, 0, eraser ? DT_DrawingToolManager::kEraser : DT_DrawingToolManager::kBrush);
        FillDense(*w.drawing, art, w.Ops());
        w.editor.View().InvalidateCanvas();
        Show(w.editor.Canvas());
        std::vector<double> commits, shown;
        double crossed = 0.0, crossedMax = 0.0;
        unsigned long long hits = 0, copies = 0;
        for (int k = 0; k < kStrokes; ++k) {
            const double c = Crossed(*w.drawing, w.Ops(), k);
            crossed += c;
            crossedMax = std::max(crossedMax, c);
            if (!w.Press(ZigzagSample(k, 0), 0.2f)) {
                state.SkipWithError("the stroke did not take the pen");
                return;
            }
            for (int i = 1; i < 67; ++i) {
                UT_Point p = ZigzagSample(k, i);
                float pressure = 0.2f + 0.012f * float(i);
                w.Send(DT_ToolManager::kMove, &p, &pressure, 1);
            }
            Show(w.editor.Canvas());
            const unsigned long long hitsThen = VS_CanvasGLQt::FrameMemoHits(),
                                     copiesThen = VS_CanvasGLQt::FrameMemoCopies();
            const auto t0 = std::chrono::steady_clock::now();
            w.Release(ZigzagSample(k, 66));
            commits.push_back(1e3 * Since(t0));
            Show(w.editor.Canvas());
            shown.push_back(1e3 * Since(t0));
            hits += VS_CanvasGLQt::FrameMemoHits() - hitsThen;
            copies += VS_CanvasGLQt::FrameMemoCopies() - copiesThen;
        }
        // The floor of "shown": the window showing its kept frame again,
        // nothing drawn (the toolkit's composition and the copy to the
        // screen every shown frame costs).
        std::vector<double> again;
        for (int k = 0; k < 40; ++k) {
            const auto t0 = std::chrono::steady_clock::now();
            w.editor.Canvas()->update();
            Show(w.editor.Canvas());
            again.push_back(1e3 * Since(t0));
        }
        state.SetIterationTime(Percentile(shown, 0.5) / 1e3);
        const std::string tag = std::string(eraser ? "eraser " : "brush ") + WindowTag(openGL, art);
        g_sequences["commit " + tag] = commits;
        g_sequences["shown " + tag] = shown;
        g_sequences["again " + tag] = again;
        state.counters["shown_again_p50_ms"] = Percentile(again, 0.5);
        state.counters["commit_p50_ms"] = Percentile(commits, 0.5);
        state.counters["commit_p95_ms"] = Percentile(commits, 0.95);
        state.counters["commit_max_ms"] = Percentile(commits, 1.0);
        state.counters["shown_p50_ms"] = Percentile(shown, 0.5);
        state.counters["shown_p95_ms"] = Percentile(shown, 0.95);
        state.counters["shown_max_ms"] = Percentile(shown, 1.0);
        state.counters["crossed_mean"] = crossed / kStrokes;
        state.counters["crossed_max"] = crossedMax;
        state.counters["undo_steps"] = double(w.Undo().GetUndoCount());
        // On OpenGL: lists put back from a kept frame copy and copies made,
        // per stroke, from the release to the frame shown.
        if (openGL) {
            state.counters["copies_back_per_stroke"] = double(hits) / kStrokes;
            state.counters["copies_made_per_stroke"] = double(copies) / kStrokes;
        }
    }
}

// ---- the undo capture of consecutive commits ----

// Hears the facade as the undo capture does, following layers changed in
// place (or storing them whole: the capture as it was, the peer).
class CaptureListener : public GR_DrawingAccess::GR_Listener {
public:
    explicit CaptureListener(bool follow)
    {
        command = std::make_unique<DT_VectorDrawingCommand>();
        command->SetFollowLayers(follow);
    }
    void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event) override
    {
        command->AddEvent(drawing, node, event);
    }
    std::unique_ptr<DT_VectorDrawingCommand> command;
};

// Art as the edit benchmarks lay it: 2-point strokes on a 40-unit lattice
// centred on the origin, every tenth row with a fill on one side.
GR_Layer* FillLattice(GR_VectorDrawingObj& d, int count)
{
    auto* layer = new GR_Layer(&d, GR_Layer::General);
    d.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-4.0, 4.0);
    const int side = int(std::ceil(std::sqrt(double(count))));
    const double cell = 40.0, origin = -side * cell / 2.0;
    UT_SharedPtr<GR_Color> red = GR_Color::CreateWith(CM_ColorId_t(100));
    for (int i = 0; i < count; ++i) {
        const double x = origin + (i % side) * cell, y = origin + (i / side) * cell;
        GR_StrokeData data;
        data.Append(GR_Point2d(x + jitter(rng), y + jitter(rng)), true);
        data.Append(GR_Point2d(x + cell * 0.6 + jitter(rng), y + cell * 0.5 + jitter(rng)), true);
        if ((i / side) % 10 == 0)
            data.SetColor(red, 0);
        data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(5), 1.0f, true));
        layer->Insert(data);
    }
    return layer;
}


// 200 eraser bands (or brush layers) committed one after another through
// the facade with the undo capture listening, nothing undone between them;
// the step then filed (its size summed, as the undo memory counts it). The
// capture following the layers changed in place (follow 1) beside the one
// storing them whole (0) in the same run. Per stroke p50 / p95 / max.
void CaptureConsecutive(benchmark::State& state)
{
    const int art = int(state.range(0));
    const bool eraser = state.range(1) != 0, follow = state.range(2) != 0;
    constexpr int kStrokes = 200;
    const UT_SharedPtr<GR_Color> colour = GR_Color::CreateWith(eraser ? kCM_EraserColorId : CM_ColorId_t(7));
    for (auto _ : state) {
        auto drawing = std::make_unique<GR_VectorDrawingObj>();
        GR_Layer* layer = FillLattice(*drawing, art);
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(drawing.get());
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.EndOperations(true);
        layer->UpdateTopology();
        std::vector<double> ms;
        double bytes = 0.0;
        for (int k = 0; k < kStrokes; ++k) {
            std::vector<GR_StrokeData*> strokes(1, Band(k, false, colour));
            const auto t0 = std::chrono::steady_clock::now();
            CaptureListener capture(follow);
            access.AddListener(&capture);
            if (eraser)
                access.Erase(strokes);
            else
                access.CreateLayerAbove(strokes, GR_Layer::Brush, nullptr);
            access.RemoveListener(&capture);
            capture.command->EndCapture();
            bytes += double(capture.command->GetSize());
            ms.push_back(1e3 * Since(t0));
            for (GR_StrokeData* d : strokes)
                delete d;
        }
        state.SetIterationTime(Percentile(ms, 0.5) / 1e3);
        state.counters["p50_ms"] = Percentile(ms, 0.5);
        state.counters["p95_ms"] = Percentile(ms, 0.95);
        state.counters["max_ms"] = Percentile(ms, 1.0);
        state.counters["step_kb_mean"] = bytes / kStrokes / 1024.0;
    }
}

void WindowConsecutiveArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"gl", "strokes", "eraser"});
    for (int gl : {1, 0})
        for (int eraser : {0, 1})
            for (int art : {0, 1000, 10000, 50000})
                b->Args({gl, art, eraser});
    b->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
}

void WindowStrokeArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"gl", "strokes", "fsaa"});
    for (int gl : {1, 0})
        for (int art : {0, 10000})
            for (int fsaa : {0, 1})
                if (gl || !fsaa)
                    b->Args({gl, art, fsaa});
    b->Unit(benchmark::kMillisecond);
}

void WindowCommitArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"gl", "strokes", "eraser", "shape"});
    for (int gl : {1, 0})
        for (int art : {0, 10000})
            for (int eraser : {0, 1})
                b->Args({gl, art, eraser, 0});
    // A stroke that meets the art all along a dense drawing.
    for (int gl : {1, 0})
        for (int art : {1000, 10000})
            for (int eraser : {0, 1})
                b->Args({gl, art, eraser, kZigzag});
    b->Unit(benchmark::kMillisecond)->Iterations(5);
}

// A stroke across the whole of a dense drawing: enough commits for a 95th
// percentile.
void WindowCommitAcrossArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"gl", "strokes", "eraser", "shape"});
    for (int gl : {1, 0})
        for (int art : {1000, 10000})
            for (int eraser : {0, 1})
                b->Args({gl, art, eraser, kAcross});
    // Over art of constant density, four sizes ten times apart.
    for (int gl : {1, 0})
        for (int art : {100, 1000, 10000, 100000})
            b->Args({gl, art, 1, kAcrossDense});
    b->Unit(benchmark::kMillisecond)->Iterations(20);
}

} // namespace

BENCHMARK(LiveBatch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PeerQPainterSegment)->Unit(benchmark::kMicrosecond);
BENCHMARK(PeerCairoSegment)->Unit(benchmark::kMicrosecond);
BENCHMARK(Commit)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PeerPotrace)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowStrokeToScreen)->Apply(WindowStrokeArgs);
BENCHMARK(WindowCommit)->Apply(WindowCommitArgs);
BENCHMARK(WindowCommit)->Apply(WindowCommitAcrossArgs);
BENCHMARK(WindowConsecutive)->Apply(WindowConsecutiveArgs);
BENCHMARK(CaptureConsecutive)
    ->ArgNames({"strokes", "eraser", "follow"})
    ->ArgsProduct({{1000, 10000, 50000}, {1, 0}, {1, 0}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UT_Config<UT_ConfigCore>::Register(new VZSCoreConfig);
    UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
    // The window's preferences live in a folder of their own, never the user's.
    QTemporaryDir settings;
    UserSettings::SetStoreFolders(settings.filePath("user").toStdString(), settings.filePath("machine").toStdString());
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
    if (!g_sequences.empty()) {
        std::printf("Consecutive commits in the editor window (200 strokes each, nothing undone; ms "
                    "p50 / p95 / max; goal p95 16, max 50):\n");
        for (const char* backend : {"GL ", "QPainter "})
            for (const char* tool : {"brush ", "eraser "})
                for (const char* art : {"0", "1000", "10000", "50000"}) {
                    const std::string t = std::string(tool) + backend + art;
                    const auto c = g_sequences.find("commit " + t), f = g_sequences.find("shown " + t),
                               g = g_sequences.find("again " + t);
                    if (c == g_sequences.end() || f == g_sequences.end() || g == g_sequences.end())
                        continue;
                    std::printf("  %s%s strokes: commit %.1f / %.1f / %.1f, to the frame shown %.1f / %.1f / %.1f "
                                "(the kept frame shown again: %.1f)\n",
                                tool, (std::string(backend) + art).c_str(), Percentile(c->second, 0.5),
                                Percentile(c->second, 0.95), Percentile(c->second, 1.0), Percentile(f->second, 0.5),
                                Percentile(f->second, 0.95), Percentile(f->second, 1.0), Percentile(g->second, 0.5));
                }
    }
    bool window = false;
    for (const auto& [key, seconds] : g_best)
        window = window || key.rfind("window ", 0) == 0 || key.rfind("release ", 0) == 0;
    if (!window)
        return 0;
    std::printf("In the editor window (1920 x 1080):\n");
    for (const char* backend : {"GL ", "QPainter "})
        for (const char* art : {"0", "10000"}) {
            const std::string w = std::string(backend) + art;
            std::printf("  %sstrokes: move batch to screen %.2f ms plain, %.2f ms FSAA (goal 16 ms; QPainter "
                        "segment %.3f ms, cairo %.3f ms)\n",
                        w.c_str(), ms("window plain " + w), ms("window fsaa " + w), ms("qpainter segments"),
                        ms("cairo segments"));
            for (const char* tool : {"brush ", "eraser "}) {
                const std::string t = tool + w;
                std::printf("    %s commit %.1f ms (release to the step filed; goal 50 ms): render %.1f, trace %.1f, "
                            "fit %.1f, facade %.1f, capture %.1f; then the frame %.1f\n",
                            tool, ms("release " + t), ms("render " + t), ms("trace " + t), ms("fit " + t),
                            ms("facade " + t), ms("capture " + t), ms("frame " + t));
            }
        }
    return 0;
}
