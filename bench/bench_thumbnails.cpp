// Exposure-sheet thumbnails: one 50 x 50 drawing thumbnail (rendered at
// 150 x 150 and box-reduced by the bitmap library's fast resize) of a typical
// and of a dense drawing, beside the same 150 x 150 render reduced by
// QImage::scaled (smooth) and the drawing rendered at 50 x 50 directly; and
// the window's "update all" over 500 stale drawing thumbnails beside the 500
// bare thumbnail renders it is made of. Ratios printed at the end.

#include "BenchPaintedSquares.h"

#include <benchmark/benchmark.h>

#include "canvas/software/SR_BitMapCanvas.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/project/PR_UserColorSettings.h"
#include "exposuresheet/thumbnails/CThumbnailDrawingMgr.h"
#include "exposuresheet/window/CDopeSheetView.h"
#include "exposuresheet/window/DS_DopeSheetViewImpl.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"
#include "sheetcommands/DS_RefreshThumbSys.h"

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kElements = 5;
// The product, 5 x 100 = 500, is also written into the names BM_UpdateAll500 and BM_Render500 and
// into the reporter's label, so those must follow a change to either constant.
constexpr int kFrames = 100; // 500 cells, one drawing each

// A project whose scene holds five vector elements of 100 one-frame
// drawings each (typical drawings), and two more drawings: a typical one
// and a dense one (150 nested painted squares).
struct Sheet {
    Sheet()
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim("Scene");
        scene = project->GetCurrentDopeSheet();
        // Must be filled before the first drawing is painted: Typical and the dense loop both
        // index colours modulo 8, so the palette has to yield at least eight entries.
        colours = AddEightColourPalette(*project->GetMainPaletteList(), palette);
        for (int e = 0; e < kElements; ++e) {
            auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("E"), scene->GetNextLevelId());
            scene->AddLevel(level, false);
            level->CreateCells(0, false, kFrames);
            for (int f = 0; f < kFrames; ++f) {
                const DopeSheetDrawingId id = level->CreateDrawing();
                Typical(*art(level, id), f);
                // Each frame gets a drawing of its own, exposed for one frame, so no two cells
                // share a picture and the 500 cells need 500 renders.
                level->SetCellDrawingId(id, static_cast<unsigned>(f), 1);
            }
            levels.push_back(level);
        }
        // The spare level gets no cells and is not put in levels, so its two drawings stay out of
        // the 500-cell benchmarks and serve the single-thumbnail ones alone.
        auto* spare = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Spare"), scene->GetNextLevelId());
        scene->AddLevel(spare, false);
        typical = spare->GetDrawing(spare->CreateDrawing());
        Typical(*art(spare, typical->GetDrawingId()), 3);
        dense = spare->GetDrawing(spare->CreateDrawing());
        // Sizes run from 150 down to 1 with the colours cycling: i = 0 paints 150 in colour 0, i =
        // 149 paints 1 in colour 5.
        for (int i = 0; i < 150; ++i)
            PaintSquare(*art(spare, dense->GetDrawingId()), 150.0 - i, colours[i % 8], scratch);
        // Runs after the last AddLevel and before the global cell iterator is given this same
        // order.
        scene->GetSPCompositionOrder()->UpdateVisibleLevels();
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    }
    // Returns the drawing's vector contents, first giving it an empty object if none is loaded, so
    // repeated calls for one id keep adding to the same contents. The new object is handed to the
    // drawing or deleted at once. The cast gives null for any other kind of contents, and callers
    // dereference the result directly, so the level must be a vector one.
    GR_VectorDrawingObj* art(AS_DrawingLevelObj* level, DopeSheetDrawingId id)
    {
        auto* drawing = new GR_VectorDrawingObj;
        if (!level->GetDrawing(id)->GetLoadedDrawingObj())
            level->GetDrawing(id)->SetDrawingObj(drawing);
        else
            delete drawing;
        return dynamic_cast<GR_VectorDrawingObj*>(level->GetDrawing(id)->GetDrawingObj());
    }
    // Three nested squares.
    void Typical(GR_VectorDrawingObj& drawing, int seed)
    {
        // Squares of 120, 90 and 60; the seed shifts the colours, so frame 7 uses colours 7, 0 and
        // 1.
        for (int i = 0; i < 3; ++i)
            PaintSquare(drawing, 120.0 - 30 * i, colours[(seed + i) % 8], scratch);
    }

    // The one owning member besides scratch and the containers; the raw pointers below are never
    // deleted by this struct.
    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
    CM_Palette* palette = nullptr;
    std::vector<CM_Color*> colours;
    std::vector<AS_VectorGraphicLevelObj*> levels;
    AS_DopeSheetDrawingObj* typical = nullptr;
    AS_DopeSheetDrawingObj* dense = nullptr;
    CGraphicOps scratch;
};

Sheet& TheSheet()
{
    static Sheet sheet;
    return sheet;
}

// Canvas and renderer are kept together so that a benchmark can build them once, ahead of its
// timed loop, and reuse them for each render.
struct Renderer {
    SR_BitMapCanvasQImage canvas;
    SR_BitMapRenderer renderer{false, false, false, false, true, true, false};
    Renderer() { canvas.SetBackground(VS_RGBA(255, 255, 255, 255)); }
    // The drawing rendered at w x h, as the thumbnail renders it.
    QImage Render(AS_DopeSheetDrawingObj* drawing, int w, int h)
    {
        canvas.Create(static_cast<unsigned>(w), static_cast<unsigned>(h), 32);
        canvas.SetWindowPos(0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
        renderer.FreeTextureMemory();
        // Takes the same 0xFFFFFF that the benchmarks pass to CreateThumbnail, so that both paths
        // render with an equal colour.
        VS_RenderUtil::RenderDrawing(drawing, TheSheet().scene, &canvas, VS_RGBA(0xFFFFFFul), &renderer, true, true);
        return *canvas.GetImage();
    }
};

AS_DopeSheetDrawingObj* Pick(const benchmark::State& state)
{
    // Argument 0 is the typical drawing, anything else the dense one; the argument becomes the
    // "/0" or "/1" suffix that the ratio table looks up.
    return state.range(0) ? TheSheet().dense : TheSheet().typical;
}

void BM_Thumbnail(benchmark::State& state)
{
    Renderer r;
    AS_DopeSheetDrawingObj* drawing = Pick(state);
    for (auto _ : state) {
        // A fresh object in each iteration, so its construction and destruction are part of the
        // measured time.
        CThumbnail thumbnail;
        thumbnail.CreateThumbnail(&r.canvas, &r.renderer, drawing, 0xFFFFFF, 50, 50, nullptr);
        benchmark::DoNotOptimize(thumbnail.cacheKey());
    }
}

void BM_RenderThenQtScaled(benchmark::State& state)
{
    Renderer r;
    AS_DopeSheetDrawingObj* drawing = Pick(state);
    for (auto _ : state) {
        // 150 to 50 is a factor of three each way, so nine rendered pixels go into each one kept.
        const QImage big = r.Render(drawing, 150, 150);
        QPixmap small =
            QPixmap::fromImage(big.scaled(50, 50, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        benchmark::DoNotOptimize(small.cacheKey());
    }
}

void BM_RenderDirect50(benchmark::State& state)
{
    Renderer r;
    AS_DopeSheetDrawingObj* drawing = Pick(state);
    for (auto _ : state) {
        // Renders 2,500 pixels where the 150 x 150 path renders 22,500, so the ratio to this one
        // shows what the larger render and its reduction cost.
        QPixmap small = QPixmap::fromImage(r.Render(drawing, 50, 50));
        benchmark::DoNotOptimize(small.cacheKey());
    }
}

// The window's "update all" over 500 stale cells (every picture marked out
// of date and every cell known stale).
void BM_UpdateAll500(benchmark::State& state)
{
    Sheet& sheet = TheSheet();
    // The sheet is shared by all benchmarks and the library may call this function several times,
    // so the setting is put back at the end.
    sheet.project->GetTimelineSettings()->SetShowThumbnail(true);
    CDopeSheetView window;
    window.resize(800, 600);
    DS_DopeSheetViewImpl* impl = window.GetController();
    CThumbnailDrawingMgr* cache = impl->GetThumbnailMgr();
    const AS_DopeSheetId sceneId = sheet.scene->GetDopeSheetId();
    // Every picture made once, so that each refresh renders again.
    for (AS_VectorGraphicLevelObj* level : sheet.levels)
        for (int f = 0; f < kFrames; ++f)
            cache->UpdateThumbnail(sceneId, level->GetCommonLevelId(), level->GetDrawing(static_cast<unsigned>(f)),
                                   sheet.project->GetCurrentPaletteList());
    // Read after the warm-up loop, so its renders do not enter the count per iteration.
    const long before = CThumbnail::RenderCount();
    for (auto _ : state) {
        // Only the marking is left out of the time; the refresh itself is measured.
        state.PauseTiming();
        for (AS_VectorGraphicLevelObj* level : sheet.levels)
            for (int f = 0; f < kFrames; ++f) {
                // Two separate records are made stale: the cell, by level id and frame, and the
                // cached picture, by common level id and drawing.
                impl->GetRefreshThumbSys()->UpdateGlobal(level->GetLevelId(), f, false);
                cache->UnSynchronizeThumbnail(sceneId, level->GetCommonLevelId(),
                                              level->GetDrawing(static_cast<unsigned>(f)));
            }
        state.ResumeTiming();
        impl->UpdateAllunSynchronizedThumbnails();
    }
    // With every stale picture rendered once this reads 500, for example 1,500 renders over 3
    // iterations; another value means pictures were skipped or rendered twice. The max keeps the
    // divisor above zero.
    state.counters["renders/iteration"] =
        double(CThumbnail::RenderCount() - before) / double(std::max<int64_t>(1, state.iterations()));
    sheet.project->GetTimelineSettings()->SetShowThumbnail(false);
}

// The 500 thumbnails rendered one after the other, nothing else.
void BM_Render500(benchmark::State& state)
{
    Sheet& sheet = TheSheet();
    Renderer r;
    for (auto _ : state)
        for (AS_VectorGraphicLevelObj* level : sheet.levels)
            for (int f = 0; f < kFrames; ++f) {
                CThumbnail thumbnail;
                thumbnail.CreateThumbnail(&r.canvas, &r.renderer, level->GetDrawing(static_cast<unsigned>(f)),
                                          0xFFFFFF, 50, 50, nullptr);
                benchmark::DoNotOptimize(thumbnail.cacheKey());
            }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregate rows are skipped, leaving the plain runs; if a benchmark is repeated, the last
        // repetition overwrites the earlier ones.
        for (const Run& run : runs)
            if (run.aggregate_name.empty())
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Names must match the registered ones exactly, argument suffix included, or the ratio is
        // silently left out. Times are stored in each benchmark's own unit, so both sides of a
        // pair must be registered with the same one.
        const char* pairs[][3] = {
            {"typical: 3x + fast resize / 3x + QImage::scaled", "BM_Thumbnail/0", "BM_RenderThenQtScaled/0"},
            {"typical: 3x + fast resize / direct 50x50", "BM_Thumbnail/0", "BM_RenderDirect50/0"},
            {"dense: 3x + fast resize / 3x + QImage::scaled", "BM_Thumbnail/1", "BM_RenderThenQtScaled/1"},
            {"dense: 3x + fast resize / direct 50x50", "BM_Thumbnail/1", "BM_RenderDirect50/1"},
            {"update all 500 / 500 bare renders", "BM_UpdateAll500", "BM_Render500"},
        };
        std::printf("\ntime ratios\n");
        // The count checks come first because operator[] would insert a missing name; a filtered
        // run thus prints just the pairs it has both halves of.
        for (auto& p : pairs)
            if (times.count(p[1]) && times.count(p[2]) && times[p[2]] > 0)
                std::printf("  %-52s %.3f\n", p[0], times[p[1]] / times[p[2]]);
    }
    std::map<std::string, double> times;
};

} // namespace

BENCHMARK(BM_Thumbnail)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderThenQtScaled)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderDirect50)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateAll500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render500)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Has to precede the QApplication, whose constructor picks the platform plugin; a value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Built here, once the application exists, so that no benchmark includes the project's
    // construction.
    TheSheet();
    RatioReporter reporter;
    // Calls the reporter's Finalize after the last benchmark, which prints the ratios.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
