// The art-converting drawing commands: pencil to brush over 1,000 pencil
// lines (ten layers, two colours) and feather edges with 10 rings over 20
// filled areas, each split into render, trace, fit and edit-facade time;
// beside potrace's library (libpotrace, used only here) tracing the same
// one-bit images in the same run. The summary gives the ratios.
#include "BenchQtMain.h"

#include "canvas/VS_VectorizationCanvas.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/project/CAnimationSetObj.h"
#include "drawtools/convert/DT_PencilToBrush.h"
#include "drawtools/convert/DT_TracePass.h"
#include "drawtools/feather/DT_EdgeSoftener.h"
#include "edittools/selection/DT_Selection.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_PickableObj.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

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

// Shared by all benchmarks here: they store times through Keep(), and main() looks them up by the
// same text keys once the runs are over.
std::map<std::string, double> g_best; // milliseconds, best iteration

void Keep(const std::string& name, double ms)
{
    // Keeps the minimum for each name, so one slow iteration does not reach the summary.
    auto it = g_best.find(name);
    if (it == g_best.end() || ms < it->second)
        g_best[name] = ms;
}

double Ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// One-bit images as the commands render them, kept for potrace.
struct Image {
    int w = 0, h = 0;
    // One byte per pixel, 0 or 1, row after row: with w = 100, pixel (3, 2) is at index 203.
    std::vector<unsigned char> bits;
};
// Filled by the feather and pencil image benchmarks and read by BM_PeerPotrace, which is
// registered after them for that reason.
std::map<std::string, Image> g_images;

// The project, palette, two colours and tool manager that the conversion benchmarks share. Only
// the drawing is replaced, through NewDrawing(), so whatever else an iteration leaves behind is
// there for the next one.
struct Scene {
    Scene()
    {
        project = std::make_unique<CAnimationSetObj>();
        // The project stays registered as the open one until the destructor clears it.
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim("Scene");
        CM_PaletteList* palettes = project->GetMainPaletteList();
        palette = palettes->CreateNewPalette(UT_String("Bench"), UT_String("Normal"));
        // Makes (200, 0, 20) and (200, 40, 20). Their ids land in `colours` at 0 and 1, which the
        // benchmarks pick with i % 2.
        for (int i = 0; i < 2; ++i) {
            auto* c = new CM_Color(palette->GetCurrentStyleId(), UT_String("ink"), CM_Color::Solid, 0, false);
            c->AddColorMarker(palette->GetCurrentStyleId(), CM_GradientData(0.0, CM_Rgba(200, 40 * i, 20, 255)));
            palette->AddColor(c);
            colours.push_back(c->GetColorId());
        }
        ops.AttachPalettes(palettes, 0);
        manager = std::make_unique<DT_DrawingToolManager>(project.get());
        context = dynamic_cast<DT_VectorToolContext*>(manager->GetToolContext(1));
        context->SetGrOps(&ops);
    }
    ~Scene()
    {
        // The manager lets go of the drawing first and is then destroyed while the project it was
        // built with still exists. The members follow in reverse order of declaration, so the
        // project goes last.
        manager->SetCurrentDrawing(nullptr);
        manager.reset();
        CAnimationSetObj::SetOpenProject(nullptr);
    }
    // A fresh drawing, current for the tools.
    GR_VectorDrawingObj* NewDrawing()
    {
        // Assigning to `cell` below destroys the previous cell, so the manager must stop pointing
        // at it beforehand. Pointers taken from an earlier drawing should not be used after this
        // call.
        manager->SetCurrentDrawing(nullptr);
        cell = std::make_unique<AS_DopeSheetDrawingObj>();
        cell->SetDrawingObj(new GR_VectorDrawingObj);
        manager->SetCurrentDrawing(cell.get());
        return dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj());
    }
    // Declared first, and therefore destroyed after the palette pointer, graphics object, manager
    // and cell below.
    std::unique_ptr<CAnimationSetObj> project;
    CM_Palette* palette = nullptr;
    std::vector<CM_ColorId_t> colours;
    CGraphicOps ops;
    std::unique_ptr<DT_DrawingToolManager> manager;
    // Obtained from the manager and not deleted here.
    DT_VectorToolContext* context = nullptr;
    std::unique_ptr<AS_DopeSheetDrawingObj> cell;
};

Scene& TheScene()
{
    // Built when a benchmark first asks for it, by which time main() has entered
    // RunBenchmarksInQtApplication.
    static Scene scene;
    return scene;
}

void KeepImage(const std::string& name, const VS_VectorizationCanvas& canvas, int w, int h)
{
    // The first image under a name is kept, so later iterations neither copy again nor change what
    // potrace gets.
    if (g_images.count(name))
        return;
    std::vector<unsigned char> bits(size_t(w) * size_t(h));
    // A pixel counts as set when its red channel is not zero; the other channels are not looked
    // at.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits[size_t(y) * size_t(w) + size_t(x)] =
                const_cast<VS_VectorizationCanvas&>(canvas).GetPixel(unsigned(x), unsigned(y)).red ? 1 : 0;
    g_images[name] = Image{w, h, std::move(bits)};
}

void Split(const std::string& tag, double total)
{
    // The pass reports seconds, hence the factor 1e3. The caller zeroes these timings just before
    // the conversion, so they cover that one run.
    const DT_TracePass::Timings& t = DT_TracePass::GetTimings();
    Keep(tag + " total", total);
    Keep(tag + " render", 1e3 * t.render);
    Keep(tag + " trace", 1e3 * t.trace);
    Keep(tag + " fit", 1e3 * t.fit);
    // Whatever the three measured stages do not explain: a total of 120 ms with 30, 20 and 10
    // leaves 60. Each part keeps its own minimum, so the printed parts may come from different
    // iterations and need not add up to the printed total.
    Keep(tag + " facade", total - 1e3 * (t.render + t.trace + t.fit));
}

void BM_PencilToBrush(benchmark::State& state)
{
    Scene& s = TheScene();
    // The fixed seed gives the same series of lines in each run of the program. The generator
    // lives outside the loop, so the iterations within a run convert different lines.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(0.0, 1900.0), step(-40.0, 40.0);
    for (auto _ : state) {
        // Building the drawing is kept out of the reported time; the timer resumes just before the
        // conversion.
        state.PauseTiming();
        GR_VectorDrawingObj* drawing = s.NewDrawing();
        // Fetched after NewDrawing() in each iteration because it belongs to the drawing that is
        // current now.
        GR_DrawingAccess& access = s.context->GetCurrentDrawingAccess();
        // Ten layers of 100 lines, with colours alternating, so each layer holds two groups of 50
        // lines.
        for (int l = 0; l < 10; ++l) {
            auto* layer = new GR_Layer(drawing, GR_Layer::Pencil);
            drawing->InsertNodeAt(UT_NodePosition{0, unsigned(l)}, *new GR_LayerNode(layer));
            for (int i = 0; i < 100; ++i) {
                GR_StrokeData data;
                GR_Point2d p(pos(rng), pos(rng));
                // Four points a line, each at most 40 units from the last in x and in y. The step
                // computed after the fourth point is not used.
                for (int k = 0; k < 4; ++k) {
                    data.Append(p, true);
                    p = GR_Point2d(p.x + step(rng), p.y + step(rng));
                }
                data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, s.colours[size_t(i % 2)], 6.0f, true));
                layer->Insert(data);
            }
        }
        // Clears what building the scene or an earlier benchmark may have added, so that Split()
        // sees this conversion alone.
        DT_TracePass::GetTimings() = {};
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        DT_PencilToBrush::ConvertAllPencilsToBrushNoUndo(drawing, &s.ops, &access);
        const double total = Ms(start);
        Split("pencil", total);
        // Ten pencil layers plus one brush layer for each of the 10 * 2 colour groups make 30. Any
        // other count marks the benchmark as failed, so that a partial conversion is not taken for
        // a fast one.
        if (drawing->GetLayerCount() != 30)
            state.SkipWithError("not every group became a brush layer");
    }
}
BENCHMARK(BM_PencilToBrush)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FeatherEdges(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        state.PauseTiming();
        GR_VectorDrawingObj* drawing = s.NewDrawing();
        GR_DrawingAccess& access = s.context->GetCurrentDrawingAccess();
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        GR_Layer* layer = access.CreateLayerAbove(GR_Layer::Brush, nullptr);
        // Five areas to a row and four rows, 150 apart: i = 7 is centred at (300, 150). i / 5 has
        // to be an integer division. No area reaches further than 48 from its centre, so
        // neighbours do not touch.
        for (int i = 0; i < 20; ++i) {
            const double x = 150.0 * (i % 5), y = 150.0 * (i / 5), r = 40.0;
            GR_Point2d prev;
            // Runs to 24 inclusive: the first point only sets `prev`, the other 24 each add a
            // segment, and the last returns to the start to close the outline. The sine of 3a
            // makes it uneven: at k = 6 the factor is 0.8 and the point lies 32 from the centre
            // instead of 40.
            for (int k = 0; k <= 24; ++k) {
                const double a = 2 * M_PI * k / 24;
                const GR_Point2d p(x + r * std::cos(a), y + r * (1 + 0.2 * std::sin(3 * a)) * std::sin(a));
                if (k > 0) {
                    GR_StrokeData d;
                    d.Append(prev, true);
                    d.Append(p, true);
                    // The segments carry a fill colour but no visible line; they serve as the
                    // border of a filled area.
                    d.SetColor(GR_Color::CreateWith(s.colours[size_t(i % 2)]), 0);
                    d.SetLineStyle(GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true));
                    access.Insert(d, layer);
                }
                prev = p;
            }
        }
        // Ends the batch of insertions before the layer's contours are read below.
        access.EndOperations(true);
        DT_DrawingSelection& zone = s.manager->GetSelection().GetPaintedZoneSelection();
        // The selection belongs to the shared manager and could still hold areas of the previous
        // iteration's drawing.
        zone.Clear();
        for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
            if (DT_DrawingSelection::IsSelectableContour(*it)) {
                GR_SolidContourData area(*it, layer);
                zone.AddToSelection(access, &area);
            }
        DT_TracePass::GetTimings() = {};
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        DT_EdgeSoftener::SoftenEdges(*s.context, 10, 5, nullptr);
        const double total = Ms(start);
        Split("feather", total);
        // The image for potrace is extra work and must not count as feathering time. It is made in
        // the first iteration only.
        state.PauseTiming();
        if (!g_images.count("feather")) {
            // The widest ring of this scene, rendered as the command does, for potrace.
            // (The areas' own layer is gone: they were rebuilt over their rings.)
            GR_Box2d box;
            for (int l = 0; l < drawing->GetLayerCount(); ++l)
                for (const GR_VectorStroke* st : drawing->GetLayerAt(unsigned(l))->GetStrokes())
                    box.Add(st->GetPath().GetBox());
            // Grows the box by 110, more than the 100.0 given to DrawLine below, to leave room for
            // the thick lines around the paths.
            box.Enlarge(22 * 5);
            DT_TracePass pass(s.ops, *s.context->GetVectCanvas(), box);
            pass.Begin(s.colours[0]);
            for (int l = 0; l < drawing->GetLayerCount(); ++l)
                for (const GR_VectorStroke* st : drawing->GetLayerAt(unsigned(l))->GetStrokes())
                    pass.DrawLine(st->GetPath(), 100.0);
            pass.End();
            // Reads the canvas after End() and before Trace(), so potrace gets the picture this
            // pass is about to trace.
            KeepImage("feather", *s.context->GetVectCanvas(), pass.GetBitmapRect().Width(),
                      pass.GetBitmapRect().Height());
            std::vector<GR_StrokeData*> out;
            const auto t0 = std::chrono::steady_clock::now();
            // Timed apart from rendering, because potrace is also timed on a finished image. The
            // traced strokes are allocated for the caller, who deletes them after the clock is
            // read.
            pass.Trace(out, 5.0);
            Keep("feather ring trace", Ms(t0));
            for (GR_StrokeData* d : out)
                delete d;
        }
        // The undo history outlives the iteration, while the next NewDrawing() replaces the
        // drawing it was recorded on.
        s.context->GetUndoManager()->ClearAll();
        // The next iteration starts with PauseTiming, which needs a running timer.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FeatherEdges)->Unit(benchmark::kMillisecond)->Iterations(3);

// The pencil lines' image of one colour group, rendered as the command does.
void BM_PencilImage(benchmark::State& state)
{
    Scene& s = TheScene();
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(0.0, 1900.0), step(-40.0, 40.0);
    std::vector<GR_BezierPath2d> paths;
    // Fifty lines are as many as one colour group of one layer in BM_PencilToBrush, with the same
    // point ranges.
    for (int i = 0; i < 50; ++i) {
        GR_BezierPath2d path;
        GR_Point2d p(pos(rng), pos(rng));
        for (int k = 0; k < 4; ++k) {
            path.Append(p, true);
            p = GR_Point2d(p.x + step(rng), p.y + step(rng));
        }
        paths.push_back(path);
    }
    GR_Box2d box;
    for (const GR_BezierPath2d& p : paths)
        box.Add(p.GetBox());
    // The margin of 18 exceeds the 6.0 the lines are drawn with.
    box.Enlarge(18);
    for (auto _ : state) {
        DT_TracePass pass(s.ops, *s.context->GetVectCanvas(), box);
        pass.Begin(s.colours[0]);
        for (const GR_BezierPath2d& p : paths)
            pass.DrawLine(p, 6.0);
        pass.End();
        // Copying the image is left out of the benchmark's own time, which covers rendering and
        // tracing. The figure for the summary comes from the separate clock around Trace().
        state.PauseTiming();
        KeepImage("pencil", *s.context->GetVectCanvas(), pass.GetBitmapRect().Width(),
                  pass.GetBitmapRect().Height());
        state.ResumeTiming();
        std::vector<GR_StrokeData*> out;
        const auto t0 = std::chrono::steady_clock::now();
        pass.Trace(out, 0.0);
        Keep("pencil group trace", Ms(t0));
        for (GR_StrokeData* d : out)
            delete d;
    }
}
BENCHMARK(BM_PencilImage)->Unit(benchmark::kMillisecond)->Iterations(3);

// potrace on the kept images, corner smoothing and curve optimisation off.
void BM_PeerPotrace(benchmark::State& state)
{
    const std::string which = state.range(0) == 0 ? "pencil" : "feather";
    // The image is missing when a filter left out the benchmark that makes it; the peer is then
    // skipped instead of tracing an empty bitmap.
    if (!g_images.count(which)) {
        state.SkipWithError("no image kept");
        for (auto _ : state) {
        }
        return;
    }
    const Image& image = g_images[which];
    const int w = image.w, h = image.h;
    const int wordBits = 8 * sizeof(potrace_word);
    // Words per row, rounded up: with 64-bit words a width of 130 gives (130 + 63) / 64 = 3.
    const int dy = (w + wordBits - 1) / wordBits;
    // Starts at zero, so the loop below needs to write only the set pixels and the spare bits at
    // the end of a row stay clear.
    std::vector<potrace_word> words(size_t(dy) * size_t(h), 0);
    // potrace takes the leftmost pixel from the highest bit of a word. With 64-bit words x = 70
    // falls in word 1 and is shifted by 63 - 6 = 57.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (image.bits[size_t(y) * size_t(w) + size_t(x)])
                words[size_t(y) * size_t(dy) + size_t(x / wordBits)] |= potrace_word(1)
                                                                      << (wordBits - 1 - x % wordBits);
    // Borrows the memory of `words`, which must stay alive and unresized until the last trace.
    potrace_bitmap_t bm{w, h, dy, words.data()};
    potrace_param_t* param = potrace_param_default();
    // Zero keeps even the smallest specks, so potrace traces the whole image instead of dropping
    // some of the work.
    param->turdsize = 0;
    param->alphamax = 0.0;
    param->opticurve = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        potrace_state_t* st = potrace_trace(param, &bm);
        // The clock is read before the result is freed; the outlines themselves are not used.
        Keep("potrace " + which, Ms(t0));
        potrace_state_free(st);
    }
    potrace_param_free(param);
}
BENCHMARK(BM_PeerPotrace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The benchmarks must finish before the summary, which is built entirely from what they left
    // in g_best.
    RunBenchmarksInQtApplication(argc, argv);
    // -1.0 stands for a time that was never taken, for instance under a filter; a ratio formed
    // from it says nothing.
    auto ms = [](const std::string& k) { return g_best.count(k) ? g_best[k] : -1.0; };
    std::printf("\nSummary (best iteration, ms):\n");
    // The tags and suffixes must match the keys Split() stores, or the figure prints as -1.0.
    for (const char* tag : {"pencil", "feather"}) {
        const std::string t = tag;
        std::printf("  %s: total %.1f = render %.1f + trace %.1f + fit %.1f + edit facade %.1f\n", tag,
                    ms(t + " total"), ms(t + " render"), ms(t + " trace"), ms(t + " fit"), ms(t + " facade"));
    }
    // Own time over potrace's, so lower is better: 30 ms beside 20 ms prints 1.50.
    std::printf("  one pencil group traced %.2f beside potrace %.2f: ratio %.2f\n", ms("pencil group trace"),
                ms("potrace pencil"), ms("pencil group trace") / ms("potrace pencil"));
    std::printf("  widest feather ring traced %.2f beside potrace %.2f: ratio %.2f\n", ms("feather ring trace"),
                ms("potrace feather"), ms("feather ring trace") / ms("potrace feather"));
    return 0;
}
