// One pick on a 5,000-stroke painted drawing (a 50 × 40 grid of painted cells
// edged by lines, plus free lines): the picking render, the pixel read and a
// radius-5 ring search, on the picking canvases of both canvas frameworks
// (the picking raster and the QPainter off-screen canvas), beside a geometric
// pick that tests the same contours top-down with QPainterPath::contains.
// The click lands on an empty pixel just outside a cell, so the ring search
// runs.
//
//   build/bench/bin/bench_pick

#include "render/GR_PickingCanvas.h"

#include "canvas/VS_Framework.h"
#include "canvas/VS_RenderContext.h"
#include "canvas/opengl/VS_CanvasGL.h"
#include "canvas/painter/VS_CanvasCG.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "render/CGraphicOpsRend.h"
#include "render/GR_LayerRenderer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/geometry/GR_BezierDiscretizer.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_PickableObj.h"

#include "BenchGuiMain.h"

#include <QPainterPath>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

namespace {

constexpr unsigned W = 1024, H = 1024;
constexpr int kCols = 50, kRows = 40;
constexpr double kCell = 5.0, kZoom = 4.0;

struct Drawing {
    Drawing()
    {
        palette = palettes.CreateNewPalette(UT_String("P"), UT_String("s"));
        const CM_StyleId s = palette->GetCurrentStyleId();
        auto* c = new CM_Color(s, UT_String("c"), CM_Color::Solid, 0, false);
        c->AddColorMarker(s, CM_GradientData(0.0, CM_Rgba(200, 60, 60, 255)));
        palette->AddColor(c);
        layer = new GR_Layer(&drawing, GR_Layer::General);
        drawing.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
        const GR_LineStyle thin(GR_LineStyle::ThinLine, CM_ColorId_t(0), 1.0f, true);
        auto add = [&](const GR_Point2d& a, const GR_Point2d& b) {
            GR_StrokeData d;
            d.Append(a, true);
            d.Append(b, true);
            d.SetLineStyle(thin);
            GR_LayerFriend::InsertInLayer(layer, d);
        };
        for (int y = 0; y <= kRows; ++y)
            for (int x = 0; x < kCols; ++x)
                add(GR_Point2d(x * kCell, y * kCell), GR_Point2d((x + 1) * kCell, y * kCell));
        for (int x = 0; x <= kCols; ++x)
            for (int y = 0; y < kRows; ++y)
                add(GR_Point2d(x * kCell, y * kCell), GR_Point2d(x * kCell, (y + 1) * kCell));
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> p(0, 1);
        while (layer->GetStrokeCount() < 5000) {
            const GR_Point2d a(kCols * kCell * p(rng), (kRows + 2) * kCell + 40 * p(rng));
            add(a, a + GR_Vector2d(10 * p(rng) - 5, 10 * p(rng) - 5));
        }
        GR_BezierPathDiscretizer disc(1.0);
        for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
            if ((*it)->IsOutlineContour())
                continue;
            (*it)->SetContourColor(GR_Color::CreateWith(c->GetColorId()));
            QPainterPath path;
            bool first = true;
            for (const GR_StrokeAccess& a : (*it)->GetWalk()) {
                std::vector<GR_Point2d> pts;
                disc.Discretize(a.GetStroke()->GetPath(), pts);
                if (a.GetExtremity() == GR_StrokeAccess::Head)
                    std::reverse(pts.begin(), pts.end());
                for (const GR_Point2d& q : pts) {
                    if (first)
                        path.moveTo(q.x, q.y);
                    else
                        path.lineTo(q.x, q.y);
                    first = false;
                }
            }
            path.closeSubpath();
            paths.push_back(path);
        }
    }
    CM_PaletteList palettes;
    CM_Palette* palette = nullptr;
    GR_VectorDrawingObj drawing;
    GR_Layer* layer = nullptr;
    std::vector<QPainterPath> paths;
};

Drawing& TheDrawing()
{
    static Drawing* d = new Drawing;
    return *d;
}

void Place(CGraphicOps& ops)
{
    ops.SetWindowCoord(0, 0, int(W), int(H));
    VS_Matrix p = VS_Matrix::CreateIdentity();
    p.Scale(2.0f / float(W), -2.0f / float(H), 1);
    p.Translate(-1, 1, 0);
    ops.SetProjectionMatrix(p);
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.Scale(float(kZoom), float(kZoom), 1);
    m.Translate(8, 8, 0);
    ops.SetModelMatrix(m);
}

// A geometric pick: the topmost contour containing the point.
const QPainterPath* GeometricPick(const std::vector<QPainterPath>& paths, QPointF at)
{
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        if (it->contains(at))
            return &*it;
    return nullptr;
}

void BM_Pick(benchmark::State& state)
{
    Drawing& d = TheDrawing();
    const bool painter = state.range(0) == 1;
    VS_Framework* fw = painter ? static_cast<VS_Framework*>(VS_FrameworkCG::GetInstance())
                               : static_cast<VS_Framework*>(VS_FrameworkGL::GetInstance());
    std::unique_ptr<VS_Canvas> canvas(fw->CreatePickingCanvas(W, H));
    CGraphicOps ops;
    ops.AttachPalettes(&d.palettes, 0);
    Place(ops);
    GR_LayerRenderer renderer;
    GR_PickingCanvas picking;
    // Just right of the grid's right edge, beside a cell.
    const int x = int(8 + kZoom * kCols * kCell) + 3, y = int(8 + kZoom * 10.5 * kCell);
    GR_PickableObj* found = nullptr;
    auto pick = [&] {
        picking.BeginDrawForPicking(canvas.get(), ops);
        ops.m_pickMode = CGraphicOps::PickToolPass;
        renderer.Draw(ops, d.layer);
        ops.m_pickMode = CGraphicOps::NoPicking;
        picking.EndDraw();
        picking.BeginPicking(canvas.get(), ops);
        found = picking.PickAt(x, y, 5);
        picking.EndPicking();
    };
    for (auto _ : state)
        pick();
    if (!found)
        state.SkipWithError("the pick found nothing");

    // The peer: the same click in model space, contours tested top-down.
    // One unit left of the click: inside the grid's last cell of that row.
    const QPointF model((x - 8) / kZoom - 1.0, (y - 8) / kZoom);
    const int reps = 20;
    const auto t0 = std::chrono::steady_clock::now();
    const QPainterPath* hit = nullptr;
    for (int i = 0; i < reps; ++i)
        hit = GeometricPick(d.paths, model);
    const double peer = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / reps;
    benchmark::DoNotOptimize(hit);
    const auto t1 = std::chrono::steady_clock::now();
    pick();
    const double ours = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
    state.counters["contours"] = double(d.paths.size());
    state.counters["vs_QPainterPath_contains"] = ours / peer;
    CGraphicOpsRend::Of(ops)->SetVisualCanvas(nullptr);
}

} // namespace

BENCHMARK(BM_Pick)->ArgName("painter")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarksInGuiApplication(argc, argv); }
