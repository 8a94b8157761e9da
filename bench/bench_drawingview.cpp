// One full paint of the drawing view at 1920 x 1080: the overlay list with the
// 12-field grid, the automatic light table and onion skin, the current drawing
// of the exposure sheet (a painted grid of cells edged by pencil lines plus
// free lines, 1,000 or 10,000 strokes) and the tool layers, on the QPainter
// canvas and on the OpenGL canvas (off-screen, Mesa; run under xvfb-run).
// With "context" the onion skin shows the drawings before and after (of the
// same density, tinted and faded) and the light table another element's
// drawing at the frame (washed out); without, both are on with nothing to
// show. The drawing's display lists are cached by a first paint. Beside it, in
// the same run, Qt's raster QPainter fills the same paths of the current
// drawing (contour fills and stroke outlines made once, outside the timing)
// into a 1920 x 1080 QImage. Counters: ms per paint (goal at 10,000 strokes:
// under 16 on OpenGL, under 33 on QPainter) and the ratio of our time to
// QPainter's; the lists put back from the canvas's kept frame per paint and
// the paths the QPainter canvas prepared anew per paint (0: nothing
// re-tessellated); the least CPU time of the painting thread per paint, ours
// and QPainter's (apart from waiting on a busy machine); also the paint with
// every display list drawn (the canvas's frame memo off) and its ratio.
//
//   xvfb-run -a build/bench/bin/bench_drawingview

#include "app/VZSCoreConfig.h"
#include "app/VZSGUIConfig.h"
#include "canvas/opengl/VS_CanvasGL.h"
#include "canvas/painter/VS_CanvasCG.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigStrings.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "render/VL_View.h"
#include "render/VZSAppRenderInterface.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/geometry/GR_BezierDiscretizer.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "views/canvas/CDrawingView.h"
#include "views/canvas/VZSEditorEnvironment.h"
#include "views/grid/CGridControl.h"
#include "views/tools/DT_DrawingToolManager.h"

#include "BenchTiming.h"
#include "support/OffscreenCanvas.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

#include <time.h>

namespace {

constexpr unsigned W = 1920, H = 1080;

// The application's answers: onion skin one drawing before and after, the
// automatic light table on.
class App : public VZSAppRenderInterface {
public:
    App() : m_previous(SetInstance(this)) {}
    ~App() override { SetInstance(m_previous); }
    bool InPlayback() const override { return false; }
    int GetOnionSkinPreviousDrawing() const override { return 1; }
    int GetOnionSkinNextDrawing() const override { return 1; }
    bool AutoLightTableEnabled() const override { return true; }

private:
    VZSAppRenderInterface* m_previous;
};

// A project whose current cell (frame 1) holds a drawing of about the given
// number of strokes spread over the middle of the drawing view's world; with
// context, drawings of as many strokes at frames 0 and 2 (the onion skin) and
// in a second element at frame 1 (the light table).
struct Project {
    Project(int strokes, bool context)
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim(UT_String("Scene"));
        scene = project->GetCurrentDopeSheet();
        CM_PaletteList* palettes = scene->GetPalList();
        CM_Palette* palette = palettes->CreateNewPalette(UT_String("P"), UT_String("s"));
        const CM_StyleId style = palette->GetCurrentStyleId();
        for (int i = 0; i < 8; ++i) {
            auto* c = new CM_Color(style, UT_String("c"), CM_Color::Solid, 0, false);
            c->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(uint8_t(30 * i), uint8_t(200 - 20 * i), 90, 255)));
            palette->AddColor(c);
            colours.push_back(c);
            rgb.push_back(c->GetColor(style).Packed());
        }
        auto* vector = AS_VectorGraphicLevelObj::BuildLevel(UT_String("V"), scene->GetNextLevelId());
        level = vector;
        scene->AddLevel(level, false);
        drawing = AddDrawing(vector, 1);
        Fill(drawing, strokes, 5, &layer, &contourColours);
        if (context) {
            Fill(AddDrawing(vector, 0), strokes, 6, nullptr, nullptr);
            Fill(AddDrawing(vector, 2), strokes, 7, nullptr, nullptr);
            auto* other = AS_VectorGraphicLevelObj::BuildLevel(UT_String("W"), scene->GetNextLevelId());
            scene->AddLevel(other, false);
            Fill(AddDrawing(other, 1), strokes, 8, nullptr, nullptr);
        }
        AS_CellIteratorObservable& it = AS_GlobalCellIteratorObservable;
        it.Initialize(scene, scene->GetSPCompositionOrder());
        const AS_COVisIdx column =
            scene->GetSPCompositionOrder()->GetVisIdxFromLevelId(it.GetSelectionGroup(), level->GetLevelId());
        it.SetSelection(1, column, 1, column);
        it.SetCurrentPos(1, column);
    }
    ~Project()
    {
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
        CAnimationSetObj::SetOpenProject(nullptr);
    }

    static GR_VectorDrawingObj* AddDrawing(AS_VectorGraphicLevelObj* level, unsigned frame)
    {
        const DopeSheetDrawingId id = level->CreateDrawing();
        auto* d = new GR_VectorDrawingObj;
        level->GetDrawing(id)->SetDrawingObj(d);
        level->SetCellDrawingId(id, frame, 1);
        return d;
    }

    // A square grid of cells (about half the strokes) painted in the eight
    // colours, then free bent lines up to the count.
    void Fill(GR_VectorDrawingObj* target, int strokes, unsigned seed, GR_Layer** made,
              std::vector<size_t>* madeColours)
    {
        auto* into = new GR_Layer(target, GR_Layer::General);
        target->InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(into));
        if (made)
            *made = into;
        const GR_LineStyle pencil(GR_LineStyle::ThickLine, colours[0]->GetColorId(), 3.0f, true);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(-1, 1), p(0, 1);
        auto add = [&](const GR_Point2d& a, const GR_Point2d& b, const GR_LineStyle& s) {
            GR_StrokeData d;
            const GR_Vector2d v = b - a;
            const GR_Vector2d n(-v.y * 0.15, v.x * 0.15);
            d.Append(a, true);
            d.Append(a + v * (1.0 / 3) + n * u(rng), false);
            d.Append(a + v * (2.0 / 3) + n * u(rng), false);
            d.Append(b, true);
            d.SetLineStyle(s);
            GR_LayerFriend::InsertInLayer(into, d);
        };
        int n = 1;
        while (2 * (n + 1) * (n + 1) <= strokes / 2)
            ++n;
        // The neighbours' grids sit a little apart, as drawings of a motion.
        const double cell = 3000.0 / n, shift = 40.0 * (double(seed) - 5.0);
        const GR_Point2d origin(-1500.0 + shift, -1500.0 + shift / 2);
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x < n; ++x)
                add(origin + GR_Vector2d(x * cell, y * cell), origin + GR_Vector2d((x + 1) * cell, y * cell), pencil);
        for (int x = 0; x <= n; ++x)
            for (int y = 0; y < n; ++y)
                add(origin + GR_Vector2d(x * cell, y * cell), origin + GR_Vector2d(x * cell, (y + 1) * cell), pencil);
        while (int(into->GetStrokeCount()) < strokes) {
            const GR_Point2d a(-1800 + 3600 * p(rng), -1000 + 2000 * p(rng));
            const size_t c = size_t(p(rng) * 7.99);
            const GR_LineStyle free(GR_LineStyle::ThickLine, colours[c]->GetColorId(), float(1.0 + 4.0 * p(rng)),
                                    p(rng) < 0.5);
            add(a, a + GR_Vector2d(120 * u(rng), 120 * u(rng)), free);
        }
        int k = 0;
        for (auto it = into->GetContourBegin(); it != into->GetContourEnd(); ++it)
            if (!(*it)->IsOutlineContour()) {
                const size_t c = size_t(k++ % 8);
                (*it)->SetContourColor(GR_Color::CreateWith(colours[c]->GetColorId()));
                if (madeColours)
                    madeColours->push_back(c);
            }
    }

    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
    AS_DopeSheetLevelObj* level = nullptr;
    GR_VectorDrawingObj* drawing = nullptr; // owned by its cell
    GR_Layer* layer = nullptr;
    std::vector<CM_Color*> colours;
    std::vector<uint32_t> rgb;
    std::vector<size_t> contourColours;
};

// The drawing view of a "Drawing View" environment painting on an off-screen
// canvas of the screen's size.
struct View {
    View(CAnimationSetObj* project, VS_Canvas* canvas)
    {
        manager = new DT_DrawingToolManager(project);
        manager->SetCurrentToolManager(true);
        view = new CDrawingView(project, "DrawingView");
        environment = std::make_unique<VZSEditorEnvironment>(UT_String("Drawing View"),
                                                             VZS_ToolManagerPtr(static_cast<VZS_ToolManager*>(manager)),
                                                             new VL_DrawingView, view);
        view->SetEnvironment(environment.get());
        manager->SetDrawingView(view);
        view->SetVisualCanvas(canvas);
        view->SetCanvasWidget(nullptr);
        view->OnInitialUpdate();
        view->GetGrOps()->SetWindowCoord(0, 0, int(W), int(H));
        VL_View* render = environment->GetView();
        render->SetAspectRatio(double(W) / double(H));
        render->SetTargetAspectRatio(view->GetTargetAspectRatio());
    }
    ~View() { environment.reset(); }
    void Paint(VS_Canvas* canvas)
    {
        view->Draw(*view->GetGrOps());
        benchmark::DoNotOptimize(canvas->GetPixel(1, 1)); // waits for the frame
    }
    DT_DrawingToolManager* manager = nullptr;
    CDrawingView* view = nullptr;
    std::unique_ptr<VZSEditorEnvironment> environment;
};

// The peer: the same contour fills and stroke outlines in device pixels,
// made once, filled by QPainter (antialiased) into an image of the same size.
struct QtPeer {
    QtPeer(const Project& p, const CGraphicOps& ops)
    {
        GR_BezierPathDiscretizer flatten(ops.GetDiscretizationScale());
        auto device = [&](const GR_Point2d& w) {
            GR_Point2d d;
            ops.WorldToDevice(w, d);
            return QPointF(d.x, d.y);
        };
        const double scale = ops.ModelToDevice(1.0);
        size_t k = 0;
        for (auto it = p.layer->GetContourBegin(); it != p.layer->GetContourEnd(); ++it) {
            if ((*it)->IsOutlineContour())
                continue;
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            bool first = true;
            for (const GR_StrokeAccess& a : (*it)->GetWalk()) {
                std::vector<GR_Point2d> pts;
                flatten.Discretize(a.GetStroke()->GetPath(), pts);
                if (a.GetExtremity() == GR_StrokeAccess::Head)
                    std::reverse(pts.begin(), pts.end());
                for (const GR_Point2d& q : pts) {
                    first ? path.moveTo(device(q)) : path.lineTo(device(q));
                    first = false;
                }
            }
            path.closeSubpath();
            fills.push_back(path);
            fillColours.push_back(Colour(p.rgb[p.contourColours[k++]]));
        }
        QPainterPathStroker stroker;
        for (const GR_VectorStroke* s : p.layer->GetStrokes()) {
            std::vector<GR_Point2d> pts;
            flatten.Discretize(s->GetPath(), pts);
            QPainterPath line;
            line.moveTo(device(pts[0]));
            for (size_t i = 1; i < pts.size(); ++i)
                line.lineTo(device(pts[i]));
            const bool round = s->GetLineStyle().GetLineFlag();
            stroker.setWidth(2.0 * s->GetLineStyle().GetThickness() * scale);
            stroker.setCapStyle(round ? Qt::RoundCap : Qt::FlatCap);
            stroker.setJoinStyle(round ? Qt::RoundJoin : Qt::MiterJoin);
            outlines.push_back(stroker.createStroke(line));
        }
    }
    static QColor Colour(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
    void Paint(QImage& image) const
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (size_t i = 0; i < fills.size(); ++i)
            painter.fillPath(fills[i], fillColours[i]);
        for (const QPainterPath& o : outlines)
            painter.fillPath(o, QColor(40, 40, 40));
    }
    std::vector<QPainterPath> fills, outlines;
    std::vector<QColor> fillColours;
};

enum CanvasKind { Painter = 0, GL = 1 };

// The least time the calling thread spent running one piece of work, in
// milliseconds: on a busy machine, what the paint costs apart from waiting.
template <class F>
double ThreadCpuMillis(F&& f, int reps)
{
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    double best = 1e30;
    for (int i = 0; i < reps; ++i) {
        const double t0 = now();
        f();
        best = std::min(best, now() - t0);
    }
    return best;
}

void BM_DrawingViewPaint(benchmark::State& state)
{
    const int strokes = int(state.range(1));
    const bool context = state.range(2) != 0;
    App app;
    OffscreenCanvas surface(state.range(0) == GL ? OffscreenCanvas::Kind::GL : OffscreenCanvas::Kind::Painter, W, H);
    if (!surface.Valid()) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    VS_Canvas* canvas = surface.canvas();
    Project project(strokes, context);
    View view(project.project.get(), canvas);
    // The first paint builds and caches the display lists.
    const double first = Millis([&] { view.Paint(canvas); }, 1);
    for (auto _ : state)
        view.Paint(canvas);
    const bool gl = state.range(0) == GL;
    auto hits = [gl] { return gl ? VS_CanvasGLQt::FrameMemoHits() : VS_CanvasCG::FrameMemoHits(); };
    auto memo = [gl](bool on) { gl ? VS_CanvasGLQt::SetFrameMemo(on) : VS_CanvasCG::SetFrameMemo(on); };
    const unsigned long long before = hits();
    const uint64_t prepared = VS_CanvasCG::PathsPrepared();
    const double ours = Millis([&] { view.Paint(canvas); }, 5);
    // The drawing's list comes from the frame copy kept after it (the
    // canvas's frame memo); the same paint with every list drawn.
    const double fromCopy = double(hits() - before) / 5.0;
    const double preparedPerPaint = double(VS_CanvasCG::PathsPrepared() - prepared) / 5.0;
    const double oursCpu = ThreadCpuMillis([&] { view.Paint(canvas); }, 5);
    memo(false);
    const double drawn = Millis([&] { view.Paint(canvas); }, 5);
    memo(true);

    const QtPeer peer(project, *view.view->GetGrOps());
    QImage image(int(W), int(H), QImage::Format_ARGB32_Premultiplied);
    const double qt = Millis([&] { peer.Paint(image); }, 5);
    const double qtCpu = ThreadCpuMillis([&] { peer.Paint(image); }, 5);
    state.counters["strokes"] = double(project.layer->GetStrokeCount());
    state.counters["fills"] = double(peer.fills.size());
    state.counters["ms_per_paint"] = ours;
    state.counters["first_paint_ms"] = first;
    state.counters["QPainter_ms"] = qt;
    state.counters["vs_QPainter"] = ours / qt;
    state.counters["thread_cpu_ms"] = oursCpu;
    state.counters["QPainter_thread_cpu_ms"] = qtCpu;
    state.counters["lists_from_copy_per_paint"] = fromCopy;
    if (!gl)
        state.counters["paths_prepared_per_paint"] = preparedPerPaint;
    state.counters["ms_per_paint_all_drawn"] = drawn;
    state.counters["all_drawn_vs_QPainter"] = drawn / qt;
    state.counters["grid_shown"] = view.view->GetGridControl()->IsVisible() ? 1 : 0;
    // How much of a 64 x 36 sample of each picture is inked: both should
    // show the same drawing.
    int ourInk = 0, qtInk = 0;
    for (unsigned y = 0; y < 36; ++y)
        for (unsigned x = 0; x < 64; ++x) {
            const unsigned px = x * W / 64 + 7, py = y * H / 36 + 7;
            const VS_RGBA c = surface.At(px, py);
            // The view's paper is white with alpha 0: a cleared pixel of the
            // QPainter canvas reads as transparent black.
            ourInk += c.alpha != 0 && (c.red < 200 || c.green < 200 || c.blue < 200) ? 1 : 0;
            const QRgb q = image.pixel(int(px), int(py));
            qtInk += (qRed(q) < 200 || qGreen(q) < 200 || qBlue(q) < 200) ? 1 : 0;
        }
    state.counters["inked_samples"] = ourInk;
    state.counters["QPainter_inked_samples"] = qtInk;
}

void Args(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"gl", "strokes", "context"});
    for (int kind : {Painter, GL})
        for (int strokes : {1000, 10000})
            for (int context : {0, 1})
                b->Args({kind, strokes, context});
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_DrawingViewPaint)->Apply(Args);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UT_Config<UT_ConfigCore>::Register(new VZSCoreConfig);
    UT_Config<GUT_ConfigGUI>::Register(new VZSGUIConfig);
    UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
    QApplication app(argc, argv);
    VS_Framework* framework = VS_Framework::m_pInst;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VS_Framework::m_pInst = framework;
    return 0;
}
