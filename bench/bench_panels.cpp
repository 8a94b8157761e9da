// The function-curve graph: one paint of a 1000 x 600 graph (off-screen image,
// sampled curve, keys, copy) for splines of 10, 100 and 1,000 keys and for
// one axis of a 100-key motion path; beside it, in the same run, Qt's raster
// QPainter drawing the same polyline alone and cairo stroking the same points
// 2 pixels wide (both aliased, as the graph draws). Also one step of a timing
// drag of a middle key (the snapshot restored, the key re-timed, the graph
// repainted) on the same four curves. Ratios are printed at the end.
#include "BenchQtMain.h"

#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunctionAdapter.h"
#include "motion/CFunctionAdapter.h"
#include "motion/CSpline.h"
#include "panels/curves/CRuler.h"
#include "panels/curves/CViewArea.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int W = 1000;
constexpr int H = 600;
const char* const kCaseNames[] = {"spline 10 keys", "spline 100 keys", "spline 1000 keys", "path axis 100 keys"};

// A graph showing one function, fitted, with everything a paint needs.
struct Scene {
    std::unique_ptr<QWidget> host;
    CViewArea* graph = nullptr;
    std::unique_ptr<CSpline> spline;
    std::unique_ptr<CFunctionBox> box;
    std::unique_ptr<AS_PegLevelObj> peg;
    std::unique_ptr<CFunctionBase> adapter;
    std::vector<QPointF> polyline; // the curve's device points, as the graph draws them

    explicit Scene(int which)
    {
        host = std::make_unique<QWidget>();
        graph = CViewArea::CreateWithRuler(host.get());
        graph->GetRuler()->hide();
        graph->setGeometry(0, 0, W, H);
        graph->InitArea(true);
        std::unique_ptr<CDiscretizedCurve> samples;
        if (which < 3) {
            const int keys = which == 0 ? 10 : which == 1 ? 100 : 1000;
            spline = std::make_unique<CSpline>();
            for (int k = 0; k < keys; ++k)
                spline->AddPoint(false, false, 5.0 * k, 100.0 * std::sin(k * 0.7) + 20.0 * std::cos(k * 1.3), true);
            spline->Reshape(2);
            box = std::make_unique<CFunctionBox>(spline.get());
            adapter = std::make_unique<CRotationFunctionAdapter>(box.get());
            samples = std::make_unique<CDiscretizedCurve>();
        } else {
            peg.reset(AS_PegLevelObj::BuildPeg(UT_String("Peg"), DopeSheetLevelId(1), 600));
            C3DFunction* path = peg->GetPegMotionPath();
            path->clearAllPoints();
            for (int k = 0; k < 100; ++k) {
                short index = 0;
                path->AddPoint(false, C3DPoint(float(k * 30), float(200.0 * std::sin(k * 0.5)), 0.0f), 5.0 * k,
                               index, true, false, 0);
            }
            adapter = std::make_unique<C3DFunctionAdapter>(peg->GetPegMotionPathBox(), false, C3DFunctionAdapter::kY);
            graph->Set1DEditor(true);
            samples = std::make_unique<CDiscretized3DCurveAdapter>();
        }
        graph->SetAdapter(adapter.get());
        graph->ResetTransform();
        adapter->DiscretizeCurve(*samples, 35.0);
        CCurvePoint p;
        for (int i = 0; i < samples->GetCurveLength(); ++i) {
            samples->GetCurvePoint(i, p);
            const VS_Vector d = graph->WtoD(p.GetEW(), p.GetNS());
            polyline.emplace_back(static_cast<int>(d.x), static_cast<int>(d.y));
        }
        polyline.emplace_back(W - 1, polyline.back().y());
    }
    ~Scene() { graph->SetAdapter(nullptr); }
};

// Widgets go before the application does (end of main).
std::map<int, std::unique_ptr<Scene>> g_scenes;

Scene& GetScene(int which)
{
    auto& s = g_scenes[which];
    if (!s)
        s = std::make_unique<Scene>(which);
    return *s;
}

std::map<std::string, double> g_seconds;

template <class F> void Run(benchmark::State& state, const std::string& name, F&& paint)
{
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        paint();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    g_seconds[name] = total / static_cast<double>(state.iterations());
}

void BM_GraphPaint(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    Scene& s = GetScene(which);
    QImage target(W, H, QImage::Format_ARGB32_Premultiplied);
    Run(state, std::string(kCaseNames[which]) + "/graph", [&] {
        s.graph->render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(target.constBits());
    });
    state.counters["points"] = static_cast<double>(s.polyline.size());
}

void BM_QPainterPolyline(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const Scene& s = GetScene(which);
    QImage target(W, H, QImage::Format_ARGB32_Premultiplied);
    QPolygon polygon;
    for (const QPointF& p : s.polyline)
        polygon << p.toPoint();
    const QPen pen(QColor(0, 192, 0), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    Run(state, std::string(kCaseNames[which]) + "/qpainter", [&] {
        target.fill(QColor(255, 255, 224));
        QPainter p(&target);
        p.setPen(pen);
        p.drawPolyline(polygon);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    });
}

void BM_CairoStroke(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const Scene& s = GetScene(which);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    Run(state, std::string(kCaseNames[which]) + "/cairo", [&] {
        cairo_t* cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgb(cr, 1.0, 1.0, 224.0 / 255.0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.0, 192.0 / 255.0, 0.0);
        cairo_set_line_width(cr, 2.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
        for (size_t i = 0; i < s.polyline.size(); ++i)
            (i ? cairo_line_to : cairo_move_to)(cr, s.polyline[i].x(), s.polyline[i].y());
        cairo_stroke(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    });
    cairo_surface_destroy(surface);
}

// A graph whose function may be replaced by the drag (the box owns it).
struct DragScene {
    std::unique_ptr<QWidget> host;
    CViewArea* graph = nullptr;
    std::unique_ptr<CFunctionBox> box;
    std::unique_ptr<AS_PegLevelObj> peg;
    std::unique_ptr<CFunctionBase> adapter;
    int keyFrame = 0;

    explicit DragScene(int which)
    {
        host = std::make_unique<QWidget>();
        graph = CViewArea::CreateWithRuler(host.get());
        graph->GetRuler()->hide();
        graph->setGeometry(0, 0, W, H);
        graph->InitArea(true);
        int keys = 100;
        if (which < 3) {
            keys = which == 0 ? 10 : which == 1 ? 100 : 1000;
            auto* spline = new CSpline();
            for (int k = 0; k < keys; ++k)
                spline->AddPoint(false, false, 5.0 * k, 100.0 * std::sin(k * 0.7) + 20.0 * std::cos(k * 1.3), true);
            spline->Reshape(2);
            box = std::make_unique<CFunctionBox>(spline);
            adapter = std::make_unique<CRotationFunctionAdapter>(box.get());
        } else {
            peg.reset(AS_PegLevelObj::BuildPeg(UT_String("Peg"), DopeSheetLevelId(1), 600));
            C3DFunction* path = peg->GetPegMotionPath();
            path->clearAllPoints();
            for (int k = 0; k < 100; ++k) {
                short index = 0;
                path->AddPoint(false, C3DPoint(float(k * 30), float(200.0 * std::sin(k * 0.5)), 0.0f), 5.0 * k,
                               index, true, false, 0);
            }
            adapter = std::make_unique<C3DFunctionAdapter>(peg->GetPegMotionPathBox(), false, C3DFunctionAdapter::kY);
            graph->Set1DEditor(true);
        }
        graph->SetAdapter(adapter.get());
        graph->ResetTransform();
        const int key = keys / 2;
        keyFrame = 5 * key;
        graph->SelectKeyPoint(key);
        graph->StartInteractiveTimingMode();
    }
    ~DragScene()
    {
        graph->EndInteractiveMode();
        graph->SetAdapter(nullptr);
        adapter.reset();
        if (box)
            delete box->Get();
    }
};

void BM_TimingDrag(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    DragScene s(which);
    QImage target(W, H, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    Run(state, std::string(kCaseNames[which]) + "/drag", [&] {
        // Back and forth between the two frames after the key's own.
        s.graph->handleArrowTool(s.keyFrame + 1 + (step++ & 1), 0.0);
        s.graph->render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(target.constBits());
    });
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_GraphPaint)->ArgName("case")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_QPainterPolyline)->ArgName("case")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_CairoStroke)->ArgName("case")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_TimingDrag)->ArgName("case")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_scenes.clear();
    std::printf("\nOne graph paint relative to the polyline alone (higher is slower):\n");
    for (const char* name : kCaseNames) {
        const std::string base(name);
        if (!g_seconds.count(base + "/graph") || !g_seconds.count(base + "/qpainter") || !g_seconds.count(base + "/cairo"))
            continue;
        const double graph = g_seconds[base + "/graph"];
        std::printf("  %-20s graph %8.1f us   / QPainter %5.2f   / cairo %5.2f\n", name, graph * 1e6,
                    graph / g_seconds[base + "/qpainter"], graph / g_seconds[base + "/cairo"]);
    }
    std::printf("\nOne timing-drag step relative to the polyline alone (higher is slower):\n");
    for (const char* name : kCaseNames) {
        const std::string base(name);
        if (!g_seconds.count(base + "/drag") || !g_seconds.count(base + "/qpainter") || !g_seconds.count(base + "/cairo"))
            continue;
        const double drag = g_seconds[base + "/drag"];
        std::printf("  %-20s drag %8.1f us (%7.0f steps/s)   / QPainter %5.2f   / cairo %5.2f\n", name, drag * 1e6,
                    1.0 / drag, drag / g_seconds[base + "/qpainter"], drag / g_seconds[base + "/cairo"]);
    }
    return 0;
}
