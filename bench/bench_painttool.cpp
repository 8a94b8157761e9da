// One click of the paint tool, end to end: the picking render of the drawing
// into a 1920 × 1080 picking canvas, the pick under the pointer, the fill of
// the cell under it (alternating two colours so every click changes the
// drawing) and the capture of the change as an undo record, on drawings of
// 1,000 and 10,000 strokes (a grid of cells edged by thin lines, padded with
// free lines). The peer, timed in the same run: QPainter on the raster
// engine drawing the same strokes into a 1920 × 1080 image.
//
//   build/bench/bin/bench_painttool

#include "drawtools/paint/DT_BasePaintTool.h"

#include "canvas/VS_Framework.h"
#include "canvas/painter/VS_CanvasCG.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "render/CGraphicOpsRend.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/tools/DT_ToolContext.h"
#include "views/tools/DT_ToolsSettings.h"
#include "views/undo/DT_VectorDrawingCommand.h"
#include "views/util/DT_Util.h"

#include "BenchGuiMain.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>

namespace {

constexpr int W = 1920, H = 1080;

struct Scene {
    explicit Scene(int strokes)
    {
        palette = palettes.CreateNewPalette(UT_String("P"), UT_String("s"));
        const CM_StyleId s = palette->GetCurrentStyleId();
        for (CM_Rgba rgba : {CM_Rgba(0, 0, 0, 255), CM_Rgba(220, 40, 40, 255), CM_Rgba(40, 40, 220, 255)}) {
            auto* c = new CM_Color(s, UT_String("c"), CM_Color::Solid, 0, false);
            c->AddColorMarker(s, CM_GradientData(0.0, rgba));
            palette->AddColor(c);
            colours.push_back(c->GetColorId());
        }
        // Cells as square as the screen allows, about as many strokes as asked.
        int cols = 1, rows = 1;
        while ((rows + 1) * cols + (cols + 1) * rows < strokes * 95 / 100) {
            if (cols * 9 <= rows * 16)
                ++cols;
            else
                ++rows;
        }
        cell = std::min((W - 40.0) / cols, (H - 80.0) / rows);
        layer = new GR_Layer(&drawing, GR_Layer::General);
        drawing.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
        const GR_LineStyle line(GR_LineStyle::ThinLine, colours[0], 1.0f, true);
        auto add = [&](const GR_Point2d& a, const GR_Point2d& b) {
            GR_StrokeData d;
            d.Append(a, true);
            d.Append(b, true);
            d.SetLineStyle(line);
            GR_LayerFriend::InsertInLayer(layer, d);
            segments.emplace_back(QPointF(a.x, a.y), QPointF(b.x, b.y));
        };
        // Model y runs up: rows from the bottom of the screen.
        for (int y = 0; y <= rows; ++y)
            for (int x = 0; x < cols; ++x)
                add(Model(x * cell, y * cell), Model((x + 1) * cell, y * cell));
        for (int x = 0; x <= cols; ++x)
            for (int y = 0; y < rows; ++y)
                add(Model(x * cell, y * cell), Model(x * cell, (y + 1) * cell));
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> p(0, 1);
        while (int(layer->GetStrokeCount()) < strokes) {
            const GR_Point2d a = Model(cols * cell * p(rng), rows * cell + 8 + 30 * p(rng));
            add(a, a + GR_Vector2d(10 * p(rng) - 5, 10 * p(rng) - 5));
        }
        // The click: the middle of a cell near the centre of the grid.
        click = UT_Point(int(20 + (cols / 2 + 0.5) * cell), int(H - 60 - (rows / 2 + 0.5) * cell));
    }
    // Screen position (from the bottom left of the grid) to model units.
    GR_Point2d Model(double x, double y) const { return GR_Point2d(20 + x - W / 2.0, 60 + y - H / 2.0); }

    CM_PaletteList palettes;
    CM_Palette* palette = nullptr;
    std::vector<CM_ColorId_t> colours;
    GR_VectorDrawingObj drawing;
    GR_Layer* layer = nullptr;
    std::vector<std::pair<QPointF, QPointF>> segments;
    double cell = 1.0;
    UT_Point click{0, 0};
};

void Place(CGraphicOps& ops)
{
    ops.SetWindowCoord(0, 0, W, H);
    VS_Matrix p = VS_Matrix::CreateIdentity();
    p.Scale(2.0f / float(W), 2.0f / float(H), 1);
    ops.SetProjectionMatrix(p);
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
}

void BM_PaintClick(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    std::unique_ptr<VS_Canvas> canvas(VS_FrameworkCG::GetInstance()->CreatePickingCanvas(W, H));
    CGraphicOps ops;
    ops.AttachPalettes(&scene.palettes, 0);
    Place(ops);
    DT_ToolsSettings settings;
    settings.m_gapValue = DT_ToolsSettings::kGapDisabled;
    DT_VectorToolContext context(nullptr, &settings, nullptr, nullptr);
    context.SetGrOps(&ops);
    context.SetPickingCanvas(canvas.get());
    GR_Point2d model;
    ops.DeviceToModel(scene.click, model);

    int round = 0;
    bool filled = true;
    auto click = [&] {
        CPenStyle pen = context.GetPenStyle();
        pen.SetColorID(scene.colours[1 + (round++ & 1)]);
        context.SetPenStyle(pen);
        DT_Util::UndoListener capture;
        context.DrawingAccess().AddListener(&capture);
        DT_BasePaintTool::PaintRegionAt(context, &scene.drawing, scene.click, scene.click, DT_BasePaintTool::kPaint);
        context.DrawingAccess().RemoveListener(&capture);
        std::unique_ptr<DT_VectorDrawingCommand> record(capture.Retrieve());
        filled = filled && record != nullptr;
    };
    for (auto _ : state)
        click();
    if (!filled || !scene.drawing.FindContainingContour(model))
        state.SkipWithError("a click filled nothing");

    // The peer: the same strokes through QPainter into an image of the screen's size.
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    auto draw = [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(W / 2.0, H / 2.0);
        painter.scale(1, -1);
        painter.setPen(QPen(Qt::black, 1.0));
        for (const auto& [a, b] : scene.segments)
            painter.drawLine(a, b);
    };
    const int reps = 5;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i)
        draw();
    const double peer = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / reps;
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i)
        click();
    const double ours = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count() / reps;
    state.counters["strokes"] = double(scene.layer->GetStrokeCount());
    state.counters["click_ms"] = ours;
    state.counters["qpainter_ms"] = peer;
    state.counters["vs_QPainter"] = ours / peer;
    CGraphicOpsRend::Of(ops)->SetVisualCanvas(nullptr);
}

} // namespace

BENCHMARK(BM_PaintClick)->ArgName("strokes")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) { return RunBenchmarksInGuiApplication(argc, argv); }
