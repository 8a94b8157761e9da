// The library item list over catalogs of 96 and 1,000 templates and an
// element of 500 drawings, with the product's GUI configuration, thumbnails
// in icon mode (the argument is the catalog's size):
//   ListCold   listing a catalog with an empty pixmap cache (one render each)
//   ListWarm   listing the 96 again with the pictures cached (no render)
//   Floor      the same thumbnails rendered directly by the frame renderer
//              into one 80 x 80 software canvas and kept as pixmaps: the floor
//   StampTick  one tick of the drawing-thumbnail timer over 500 listed
//              drawings, nothing changed, and with one drawing changed
// Floor is timed in the same run as each listing; the counter "x_floor" is
// the listing's best wall time over the floor's (best of three), "floor_ms"
// the floor; "x_floor_cpu" the same with the process's processor time, which
// a loaded machine disturbs less. ListCold's first listing of a catalog is
// also the first time its items' properties are read ("first_ms",
// "x_floor_first"); the later ones find them read.
#include <QApplication>
#include <benchmark/benchmark.h>
#include "BenchTiming.h"
#include "render/SceneTestSupport.h"

#include "app/VZSGUIConfig.h"
#include "canvas/software/SR_BitMapCanvas.h"
#include "core/settings/UT_ConfigCore.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_SaveLog.h"
#include "document/templates/DD_DropTemplateNodeUtil.h"
#include "document/templates/TB_CatalogRootNode.h"
#include "document/templates/TB_TemplateKinds.h"
#include "library/browser/TB_RightListCtrl.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"

#include <QDir>
#include <QPixmapCache>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

class BenchConfig : public UT_ConfigCore {
public:
    UT_String BuildProductName() const override { return UT_String("Bench"); }
    UT_String BuildProductNameText() const override { return UT_String("Bench"); }
    UT_String BuildProductNameTextForDisplay() const override { return UT_String("Bench"); }
    int GetProductNumber() const override { return 0; }
    int GetVersionNumber() const override { return 50; }
    UT_String GetVersionText() const override { return UT_String("5.0"); }
    UT_String BuildRegistryHeader() const override { return UT_String("Bench"); }
    UT_String Build_DD_MimeType() const override { return UT_String("application/x-bench"); }
};

constexpr int kSmall = 96;
constexpr int kLarge = 1000;
constexpr int kDrawings = 500;

struct Fixture {
    Fixture()
    {
        UT_Config<UT_ConfigCore>::Register(new BenchConfig);
        UT_Config<GUT_ConfigGUI>::Register(new VZSGUIConfig);
        handler = std::make_unique<UT_MsgHandlerSetter>(&messages);
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim(UT_String("Scene"));
        project->SetRootDirectory(PL_FileSpec(UT_String(dir.filePath("Project").toUtf8().constData())));
        DD_DropTemplateNodeUtil::InstallAsMediaDrop();
        scene = project->GetCurrentDopeSheet();
        palettes = project->GetMainPaletteList();

        small = MakeCatalog("Small", kSmall, 1000);
        large = MakeCatalog("Large", kLarge, 10000);

        // One element of 500 drawings in the current scene.
        build = std::make_unique<st::SceneBuilder>(scene->GetDopeSheetId(), scene, palettes);
        element = build->Drawing("Walk", 0, 0, 0, 0, CM_Rgba(200, 40, 40, 255), 30, 1);
        for (int i = 1; i < kDrawings; ++i) {
            const DopeSheetDrawingId id = element->CreateDrawing();
            auto* art = new GR_VectorDrawingObj;
            element->GetDrawing(id)->SetDrawingObj(art);
            rt::AddPaintedSquare(*art, 5 + i % 50, build->Colour(CM_Rgba(40, 40, 200, 255)), ops);
        }

        list = std::make_unique<TB_RightListCtrl>(items, nullptr, nullptr, nullptr, false);
        list->resize(400, 400);
        list->ConnectToAnimationSet(project.get());
        list->OnViewLargeIcon();
        smallId = items.Add(TB_ItemElem(small.get()));
        largeId = items.Add(TB_ItemElem(large.get()));
        drawings = items.Add(TB_ItemElem(project.get(), scene->GetDopeSheetId(), element->GetCommonLevelId()));
    }
    ~Fixture()
    {
        list.reset();
        build.reset();
        small.reset();
        large.reset();
        CAnimationSetObj::SetOpenProject(nullptr);
    }

    // A stored catalog of `count` templates of one element each, squares of
    // different sizes and colours, named from `first` up.
    std::unique_ptr<TB_CatalogRootNode> MakeCatalog(const char* name, int count, int first)
    {
        auto root = std::make_unique<TB_CatalogRootNode>(UT_String(name));
        for (int i = 0; i < count; ++i) {
            auto* src = new CDopeSheetObj();
            src->Initialize(project->GetNextDopeSheetId(), UT_String("Source"), palettes);
            project->AddDopeSheet(src, -1);
            palettes->AddNewScene(src->GetDopeSheetId());
            st::SceneBuilder b(src->GetDopeSheetId(), src, palettes);
            b.Drawing("Art", 0, 0, 0, 0, CM_Rgba(40 + i % 100, 200 - i % 100, 90, 255), 10 + i % 40, 4);
            AS_SPCompositionOrder* order = src->GetSPCompositionOrder();
            DD_CellItrDragAdapter payload(*src, *order, {AS_COVisIdx(AS_COVisIdx::AllGroup, 0)}, 0, 3, DD_DragMode());
            const QByteArray file = QStringLiteral("T%1.vzt").arg(first + i).toUtf8();
            root->AddChild(new TB_VorlZaskTemplate(root.get(), UT_String(file.constData()), payload, true));
        }
        const std::string folder = dir.filePath(QString::fromUtf8(name)).toStdString();
        QDir().mkpath(QString::fromStdString(folder));
        root->SetTemplateFolder(PL_FileSpec(UT_String(folder.c_str())));
        const std::string catalogFile = std::string(name) + ".vzc";
        root->SetSavePath(UT_String(catalogFile.c_str()));
        SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
        {
            SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
            CDatabaseManager::StoreTemplateRoot(
                log->AddNewFileEntry(PL_FileSpec(UT_String((folder + "/" + catalogFile).c_str()))), root.get());
            if (log->IsFailed() || !errors->IsEmpty() || !log->Execute())
                std::abort();
        }
        root->SaveWasSuccessfull();
        return root;
    }

    TB_CatalogRootNode* Root(int count) const { return count == kLarge ? large.get() : small.get(); }
    TB_ItemId ListId(int count) const { return count == kLarge ? largeId : smallId; }

    // Each template of the catalog rendered once by the frame renderer, as the
    // floor. The pictures are kept to the end, as a listing keeps its items'.
    void Floor(int count)
    {
        std::vector<QPixmap> pictures;
        pictures.reserve(size_t(count));
        TB_CatalogRootNode* root = Root(count);
        SR_BitMapCanvasQImage canvas;
        SR_BitMapRenderer adaptor(true, true, false, false, true, true, false);
        VS_FrameRenderer renderer;
        renderer.Setup(true, 80, 80, &canvas, nullptr, &adaptor, 32);
        AS_MediaManager* media = AS_MediaManager::GetInstance();
        for (auto it = root->Begin(); it != root->End(); ++it) {
            UT_SharedPtr<AS_MediaObj> m(media->CreateMediaObjPtr(*dynamic_cast<TB_TemplateNode*>(*it), 0));
            adaptor.FreeTextureMemory();
            VS_RenderUtil::RenderMediaAsSceneOrDrawing(&canvas, VS_RGBA(255, 255, 255, 255), &adaptor, renderer,
                                                       m.get(), 0, true, true);
            pictures.push_back(QPixmap::fromImage(*canvas.GetImage()));
        }
    }

    QTemporaryDir dir;
    UT_RecordingMessageHandler messages;
    std::unique_ptr<UT_MsgHandlerSetter> handler;
    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
    CM_PaletteList* palettes = nullptr;
    std::unique_ptr<TB_CatalogRootNode> small;
    std::unique_ptr<TB_CatalogRootNode> large;
    std::unique_ptr<st::SceneBuilder> build;
    AS_VectorGraphicLevelObj* element = nullptr;
    CGraphicOps ops;
    TB_ItemCol items;
    std::unique_ptr<TB_RightListCtrl> list;
    TB_ItemId smallId;
    TB_ItemId largeId;
    TB_ItemId drawings;
};

std::unique_ptr<Fixture> g_fixture;

Fixture& F()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double ReportFloor(benchmark::State& state, int count, double listMs, double listCpuMs)
{
    const double floor = Millis([count] { F().Floor(count); });
    double floorCpu = 1e30;
    for (int i = 0; i < 3; ++i) {
        const double c0 = CpuMs();
        F().Floor(count);
        floorCpu = std::min(floorCpu, CpuMs() - c0);
    }
    state.counters["floor_ms"] = floor;
    state.counters["x_floor"] = listMs / floor;
    state.counters["x_floor_cpu"] = listCpuMs / floorCpu;
    return floor;
}

void BM_ListCold(benchmark::State& state)
{
    Fixture& f = F();
    const int count = int(state.range(0));
    double best = 1e30;
    double bestCpu = 1e30;
    double first = -1;
    for (auto _ : state) {
        QPixmapCache::clear();
        const long before = TB_RightListCtrl::RenderCount();
        const double c0 = CpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        f.list->Refresh(f.ListId(count), false);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        bestCpu = std::min(bestCpu, CpuMs() - c0);
        state.SetIterationTime(ms / 1000.0);
        best = std::min(best, ms);
        if (first < 0)
            first = ms;
        state.counters["renders"] = double(TB_RightListCtrl::RenderCount() - before);
    }
    const double floor = ReportFloor(state, count, best, bestCpu);
    state.counters["first_ms"] = first;
    state.counters["x_floor_first"] = first / floor;
}
BENCHMARK(BM_ListCold)->Arg(kSmall)->Arg(kLarge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ListWarm(benchmark::State& state)
{
    Fixture& f = F();
    const int count = int(state.range(0));
    QPixmapCache::setCacheLimit(64 * 1024);
    f.list->Refresh(f.ListId(count), false);
    double best = 1e30;
    double bestCpu = 1e30;
    for (auto _ : state) {
        const long before = TB_RightListCtrl::RenderCount();
        const double c0 = CpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        f.list->Refresh(f.ListId(count), false);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        bestCpu = std::min(bestCpu, CpuMs() - c0);
        state.SetIterationTime(ms / 1000.0);
        best = std::min(best, ms);
        state.counters["renders"] = double(TB_RightListCtrl::RenderCount() - before);
    }
    ReportFloor(state, count, best, bestCpu);
}
BENCHMARK(BM_ListWarm)->Arg(kSmall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Floor(benchmark::State& state)
{
    for (auto _ : state)
        F().Floor(int(state.range(0)));
}
BENCHMARK(BM_Floor)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(5);

// Arg 0: nothing changed; 1: one drawing changed before each tick.
void BM_StampTick(benchmark::State& state)
{
    Fixture& f = F();
    f.list->Refresh(f.drawings, false);
    AS_DopeSheetDrawingObj* first = f.element->GetDrawing(f.element->GetCellDrawingId(0));
    auto* art = dynamic_cast<GR_DrawingObj*>(first->GetDrawingObj());
    for (auto _ : state) {
        if (state.range(0) == 1) {
            state.PauseTiming();
            art->UpdateModificationFlags();
            state.ResumeTiming();
        }
        f.list->UpdateDrawingThumbnails();
    }
    state.counters["drawings"] = double(f.list->count());
}
BENCHMARK(BM_StampTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

// The list's widgets go before the application does.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}
