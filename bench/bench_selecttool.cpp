// The select tool's press in the editor window (a 1920 × 1080 drawing view on
// the QPainter back end, under Xvfb), over drawings of 1,000 and 10,000
// strokes (a grid of cells edged by lines two pixels wide, padded with free lines).
// First press after an edit: the drawing changes, then a press on an
// unselected stroke renders the picking canvas, picks the front-most object
// and selects it. Later press: a press on a scale handle of that selection,
// which the handles answer geometrically. The peer, timed in the same run:
// Qt's raster QPainter drawing the same segments without antialiasing into a
// 1920 × 1080 image, each in its own index colour, and reading the pixel
// under the click. Goals: first press under 50 ms at 10,000 strokes, later
// press under 1 ms.
//
//   xvfb-run -a -s "-screen 0 2400x1500x24" build/bench/bin/bench_selecttool

#include "edittools/select/DT_SelectTool.h"

#include "app/VZSCoreConfig.h"
#include "core/settings/PL_UserSettings.h"
#include "core/settings/UT_ConfigStrings.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/project/CDopeSheetObj.h"
#include "support/EditorFixture.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/canvas/CCanvasView.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int W = 1920, H = 1080;

using M = DT_SelectableObjectManipulator;

std::map<std::string, double> g_ms;  // best iteration, milliseconds

void Keep(const std::string& name, double ms)
{
    auto it = g_ms.find(name);
    if (it == g_ms.end() || ms < it->second)
        g_ms[name] = ms;
}

double MsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct Window {
    explicit Window(int strokes) : editor(EditorFixture::Backend::Painter, QSize(W, H))
    {
        DT_AddSelectToolRow();
        editor.Goto(editor.Vector(), 0);
        drawing = editor.MakeDrawing();
        CM_PaletteList* list = editor.Scene()->GetPalList();
        CM_Palette* palette = list->GetNumberOfPalettes() ? list->GetPalette(0u)
                                                          : list->CreateNewPalette(UT_String("P"), UT_String("s"));
        const CM_StyleId s = palette->GetCurrentStyleId();
        for (CM_Rgba rgba : {CM_Rgba(0, 0, 0, 255), CM_Rgba(220, 40, 40, 255)}) {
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
        layer = new GR_Layer(drawing, GR_Layer::General);
        drawing->InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
        // Lines two pixels wide.
        const GR_LineStyle line(GR_LineStyle::ThickLine, colours[0], float(Ops().DeviceToModel(2.0)), true);
        auto add = [&](QPointF a, QPointF b) {
            GR_StrokeData d;
            d.Append(Model(a), true);
            d.Append(Model(b), true);
            d.SetLineStyle(line);
            GR_LayerFriend::InsertInLayer(layer, d);
            segments.emplace_back(a, b);
        };
        for (int y = 0; y <= rows; ++y)
            for (int x = 0; x < cols; ++x)
                add(QPointF(20 + x * cell, 20 + y * cell), QPointF(20 + (x + 1) * cell, 20 + y * cell));
        for (int x = 0; x <= cols; ++x)
            for (int y = 0; y < rows; ++y)
                add(QPointF(20 + x * cell, 20 + y * cell), QPointF(20 + x * cell, 20 + (y + 1) * cell));
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> p(0, 1);
        while (int(layer->GetStrokeCount()) < strokes) {
            const QPointF a(20 + cols * cell * p(rng), H - 50 + 30 * p(rng));
            add(a, a + QPointF(10 * p(rng) - 5, 10 * p(rng) - 5));
        }
        // On a level grid line near the centre, a third along its cell.
        click = UT_Point(int(20 + (cols / 2 + 0.33) * cell), int(20 + (rows / 2) * cell));
        editor.DrawingTools().OnSelectTool();
        editor.View().InvalidateCanvas();
        QApplication::processEvents();
    }
    GR_Point2d Model(QPointF device)
    {
        GR_Point2d m;
        Ops().DeviceToModel(GR_Point2d(device.x(), device.y()), m);
        return m;
    }
    DT_VectorToolContext& Context()
    {
        return *dynamic_cast<DT_VectorToolContext*>(editor.DrawingTools().GetToolContext(1));
    }
    CGraphicOps& Ops() { return *Context().GetGrOps(); }
    DT_SelectTool* Tool() { return dynamic_cast<DT_SelectTool*>(editor.DrawingTools().GetDrawingTool()); }
    void Send(DT_ToolManager::DrawingViewToolMessage kind, UT_Point p)
    {
        float pressure = 1.0f;
        editor.DrawingTools().HandleToolMessage(kind, PL_Keyboard::Flags(0), &p, &pressure, 1,
                                                editor.View().GetWindow());
    }
    // A change of one free stroke's colour, through one batch of the access.
    void Edit()
    {
        GR_DrawingAccess& access = Context().GetCurrentDrawingAccess();
        GR_VectorStroke* stroke = layer->GetStrokes().back();
        GR_LineStyle style = stroke->GetLineStyle();
        style.SetColorID(style.GetColorID() == colours[1] ? colours[0] : colours[1]);
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.SetLineStyle(stroke, style);
        access.EndOperations(false);
    }
    // A device point over the selection's bottom-right scale handle.
    bool HandlePoint(UT_Point& out)
    {
        const GR_Box2d box = Tool()->GetSelectionBoundingBox();
        GR_Box2d device;
        Ops().ModelToDevice(box, device);
        const GR_Point2d pivot((box.GetMin().x + box.GetMax().x) / 2, (box.GetMin().y + box.GetMax().y) / 2);
        for (int y = int(device.GetMin().y) - 20; y < int(device.GetMax().y) + 20; ++y)
            for (int x = int(device.GetMin().x) - 20; x < int(device.GetMax().x) + 20; ++x) {
                float angle = 0.0f;
                if (M::AnalyzePoint(UT_Point(x, y), Ops(), box, pivot, false, angle) == M::kBottomRight) {
                    out = UT_Point(x, y);
                    return true;
                }
            }
        return false;
    }

    EditorFixture editor;
    GR_VectorDrawingObj* drawing = nullptr;
    GR_Layer* layer = nullptr;
    std::vector<CM_ColorId_t> colours;
    std::vector<std::pair<QPointF, QPointF>> segments;
    double cell = 1.0;
    UT_Point click{0, 0};
};

// The peer: every segment in its own index colour, no antialiasing, then the
// pixel under the click read back.
double PeerIndexDraw(const Window& w, QImage& image)
{
    const auto t0 = std::chrono::steady_clock::now();
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        unsigned index = 1;
        for (const auto& [a, b] : w.segments) {
            painter.setPen(QPen(QColor::fromRgb(QRgb(0xff000000u | index++)), 1.0));
            painter.drawLine(a, b);
        }
    }
    benchmark::DoNotOptimize(image.pixel(w.click.x, w.click.y));
    return MsSince(t0);
}

void BM_SelectPress(benchmark::State& state)
{
    const int strokes = int(state.range(0));
    const bool later = state.range(1) == 1;
    Window w(strokes);
    DT_SelectTool* tool = w.Tool();
    if (!tool) {
        state.SkipWithError("the select tool is not current");
        return;
    }
    const std::string name = std::string(later ? "later" : "first") + " press " + std::to_string(strokes);
    UT_Point handle;
    if (later) {
        w.Send(DT_ToolManager::kLeftButtonDown, w.click);
        w.Send(DT_ToolManager::kLeftButtonUp, w.click);
        if (!tool->SelectionExist() || !w.HandlePoint(handle)) {
            state.SkipWithError("no selection or no handle");
            return;
        }
    }
    bool hit = true;
    for (auto _ : state) {
        state.PauseTiming();
        if (!later) {
            tool->SetEmptySelection();
            w.Edit();
        }
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        w.Send(DT_ToolManager::kLeftButtonDown, later ? handle : w.click);
        const double ms = MsSince(t0);
        state.PauseTiming();
        Keep(name, ms);
        hit = hit && (later ? tool->GetObjectManipulator().GetMode() == M::kScaleBoth : tool->SelectionExist());
        // A release where the press was applies nothing.
        w.Send(DT_ToolManager::kLeftButtonUp, later ? handle : w.click);
        state.ResumeTiming();
    }
    if (!hit)
        state.SkipWithError(later ? "a press missed the handle" : "a press selected nothing");

    QImage image(W, H, QImage::Format_ARGB32);
    double peer = 1e9;
    for (int i = 0; i < 5; ++i)
        peer = std::min(peer, PeerIndexDraw(w, image));
    Keep("peer " + std::to_string(strokes), peer);
    state.counters["strokes"] = double(w.layer->GetStrokeCount());
    state.counters["best_press_ms"] = g_ms[name];
    state.counters["qpainter_index_ms"] = peer;
    state.counters["vs_QPainter"] = g_ms[name] / peer;
}

} // namespace

BENCHMARK(BM_SelectPress)
    ->ArgNames({"strokes", "later"})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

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
    auto ms = [](const std::string& k) { return g_ms.count(k) ? g_ms[k] : -1.0; };
    std::printf("\nSummary (best iteration):\n");
    for (const char* n : {"1000", "10000"}) {
        const std::string s(n);
        std::printf("  %s strokes: first press %.3f ms, later press %.3f ms; QPainter index draw %.3f ms; "
                    "ratios %.2f, %.3f\n",
                    n, ms("first press " + s), ms("later press " + s), ms("peer " + s),
                    ms("first press " + s) / ms("peer " + s), ms("later press " + s) / ms("peer " + s));
    }
    std::printf("  goals: first press under 50 ms at 10,000 strokes, later press under 1 ms\n");
    return 0;
}
