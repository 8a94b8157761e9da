// A project folder of 10 scenes x 20 vector elements x 200 drawings (40,000
// drawing files of a few strokes each), on the real element and drawing
// classes:
//   FullSave          every drawing written, into a new folder
//   Open              the main file and scene records (and first-frame drawings)
//   SaveOneChanged    one drawing changed since the last save
//   SaveUnchanged     nothing changed
// Each one is timed beside `cp -r` of the same folder in the same run; the
// counter "x_cp" is the ratio of the two (lower is better), "cp_ms" the copy;
// saves split their time into writing the temporaries ("store_ms") and
// performing the save log ("perform_ms": barriers, journal, renames).
// Every full save and copy goes into a folder of its own, all removed when
// the program ends: on a file system that discards freed blocks, deleting
// 40,000 files takes minutes, which would otherwise fall between the runs.

#include "core/settings/UT_ConfigCore.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/drawings/AS_DrawingObjServices.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/project/CDopeSheetObj.h"
#include "document/colour/CM_PaletteList.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_SaveLog.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include "BenchCopyFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kScenes = 10, kElements = 20, kDrawings = 200;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The base's values: vzp, vzd, the Bitmap and Drawing folders.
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

// A drawing of a few strokes, all different (a seed per drawing).
GR_VectorDrawingObj* MakeDrawing(int seed)
{
    auto* d = new GR_VectorDrawingObj();
    auto* layer = new GR_Layer(d, GR_Layer::General);
    d->InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
    for (int i = 0; i < 8; ++i) {
        GR_StrokeData data;
        const double x = (seed * 37 + i * 101) % 4000, y = (seed * 53 + i * 67) % 3000;
        data.Append(GR_Point2d(x, y), true);
        data.Append(GR_Point2d(x + 40 + i, y + 25), false);
        data.Append(GR_Point2d(x + 90, y - 10 - i), true);
        layer->Insert(data);
    }
    return d;
}

std::vector<AS_VectorGraphicLevelObj*> VectorElements(const CAnimationSetObj& project)
{
    std::vector<AS_VectorGraphicLevelObj*> out;
    for (const CDopeSheetObj* scene : project.GetDopeSheetOrder())
        for (const auto& e : scene->GetLevelList())
            if (auto* v = dynamic_cast<AS_VectorGraphicLevelObj*>(e.m_level))
                if (v->GetCommon()->GetDrawingCount() == kDrawings) // not a new scene's empty element
                    out.push_back(v);
    return out;
}

// Seconds spent writing the temporaries, and performing the save log.
double s_storeSeconds = 0, s_performSeconds = 0;

bool Save(CAnimationSetObj& project, const std::string& folder)
{
    SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
    SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    const auto start = Clock::now();
    const bool stored = CDatabaseManager::StoreAnimationSet(PL_FileSpec(UT_String(folder.c_str())), &project);
    const auto storedAt = Clock::now();
    const bool performed = log->Execute();
    s_storeSeconds += std::chrono::duration<double>(storedAt - start).count();
    s_performSeconds += SecondsSince(storedAt);
    if (stored && performed)
        project.SaveWasSuccessfull();
    return stored && performed;
}

std::unique_ptr<CAnimationSetObj> Open(const std::string& folder)
{
    CAnimationSetObj::SetOpenProject(nullptr);
    auto project = std::make_unique<CAnimationSetObj>();
    CAnimationSetObj::SetOpenProject(project.get());
    project->SetRootDirectory(PL_FileSpec(UT_String(folder.c_str())));
    if (!CDatabaseManager::LoadAnimationSet(PL_FileSpec(UT_String((folder + "/Untitled.vzp").c_str())), project.get())) {
        CAnimationSetObj::SetOpenProject(nullptr);
        return nullptr;
    }
    return project;
}

struct Fixture {
    Fixture()
    {
        folder = dir.path().toStdString() + "/Bench.vzpd";
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim(UT_String());
        project->CreateDefaultPalette();
        project->CreateDefaultPenStyles();
        for (int s = 1; s < kScenes; ++s) {
            auto* scene = new CDopeSheetObj();
            const AS_DopeSheetId id = project->GetNextDopeSheetId();
            scene->Initialize(id, UT_FormatMessage("Scene-%d", s + 1), project->GetMainPaletteList());
            scene->AddDefaultLevelsForNewScene(project->GetCameraWidth(), project->GetCameraHeight());
            project->AddDopeSheet(scene, -1);
            project->GetMainPaletteList()->AddNewScene(id);
        }
        int seed = 0;
        for (CDopeSheetObj* scene : project->GetDopeSheetOrder()) {
            for (int e = 0; e < kElements; ++e) {
                auto* element = AS_VectorGraphicLevelObj::BuildLevel(UT_FormatMessage("E%d", e + 1),
                                                                     scene->GetNextLevelId());
                element->SetColorContext(scene->GetPalList(), scene->GetDopeSheetId());
                scene->AddLevel(element, false);
                element->CreateCells(0, false, kDrawings);
                for (int i = 0; i < kDrawings; ++i) {
                    const DopeSheetDrawingId id = element->CreateDrawing();
                    element->SetCellDrawingId(id, i);
                    element->GetDrawing(id)->SetDrawingObj(MakeDrawing(++seed));
                }
            }
        }
        if (!Save(*project, folder))
            std::abort();
        const int files = QDir(QString::fromStdString(folder + "/Scene-001/Drawing")).entryList(QDir::Files).size();
        if (files != kElements * kDrawings) {
            std::fprintf(stderr, "expected %d drawing files, found %d\n", kElements * kDrawings, files);
            std::abort();
        }
        CAnimationSetObj::SetOpenProject(nullptr);
    }

    ~Fixture()
    {
        // Closes the project before its folder goes.
        CAnimationSetObj::SetOpenProject(nullptr);
        project.reset();
        std::fprintf(stderr, "removing %s\n", dir.path().toStdString().c_str());
    }

    // A folder of the temporary folder no earlier call named.
    std::string NewFolder(const char* stem) { return dir.path().toStdString() + "/" + stem + std::to_string(++folders) + ".vzpd"; }

    // One `cp -r` of the saved folder, in seconds.
    double CopyOnce() { return CopyFolderSeconds(folder, NewFolder("Copy")); }

    QTemporaryDir dir;
    int folders = 0;
    std::string folder;
    // Built in memory, every drawing held; stays closed between runs.
    std::unique_ptr<CAnimationSetObj> project;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Times op per iteration (manual time) and one `cp -r` beside each.
template <class Op, class Prepare>
void TimeBesideCopy(benchmark::State& state, Prepare&& prepare, Op&& op)
{
    double opTotal = 0, cpTotal = 0;
    s_storeSeconds = s_performSeconds = 0;
    for (auto _ : state) {
        prepare();
        const auto start = Clock::now();
        if (!op()) {
            state.SkipWithError("operation failed");
            return;
        }
        const double seconds = SecondsSince(start);
        state.SetIterationTime(seconds);
        opTotal += seconds;
        cpTotal += fixture().CopyOnce();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cp_ms"] = cpTotal / n * 1000.0;
    state.counters["x_cp"] = cpTotal > 0 ? opTotal / cpTotal : 0;
    if (s_storeSeconds > 0) {
        state.counters["store_ms"] = s_storeSeconds / n * 1000.0;
        state.counters["perform_ms"] = s_performSeconds / n * 1000.0;
    }
}

void BM_FullSave(benchmark::State& state)
{
    Fixture& f = fixture();
    CAnimationSetObj::SetOpenProject(f.project.get());
    std::string target;
    const auto elements = VectorElements(*f.project);
    AS_DrawingObjServices& services = AS_DrawingObjServices::Get();
    TimeBesideCopy(
        state,
        [&] {
            target = f.NewFolder("Full");
            for (AS_VectorGraphicLevelObj* element : elements)
                for (auto it = element->GetCommon()->BeginDrawing(); it != element->GetCommon()->EndDrawing(); ++it)
                    services.UpdateModificationFlags(it->second.GetDrawingObj());
        },
        [&] { return Save(*f.project, target); });
    f.project->SetRootDirectory(PL_FileSpec(UT_String(f.folder.c_str())));
    CAnimationSetObj::SetOpenProject(nullptr);
}
BENCHMARK(BM_FullSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Open(benchmark::State& state)
{
    std::unique_ptr<CAnimationSetObj> opened;
    TimeBesideCopy(
        state, [&] { opened.reset(); CAnimationSetObj::SetOpenProject(nullptr); },
        [&] {
            opened = Open(fixture().folder);
            return opened != nullptr;
        });
    CAnimationSetObj::SetOpenProject(nullptr);
}
BENCHMARK(BM_Open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveOneChanged(benchmark::State& state)
{
    auto project = Open(fixture().folder);
    if (!project) {
        state.SkipWithError("open failed");
        return;
    }
    const auto elements = VectorElements(*project);
    int n = 0;
    TimeBesideCopy(
        state,
        [&] {
            AS_VectorGraphicLevelObj* element = elements[static_cast<size_t>(n++) % elements.size()];
            CPersistentObjBase* drawing = element->GetDrawing(7u)->GetDrawingObj();
            AS_DrawingObjServices::Get().UpdateModificationFlags(drawing);
        },
        [&] { return Save(*project, fixture().folder); });
    CAnimationSetObj::SetOpenProject(nullptr);
}
BENCHMARK(BM_SaveOneChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveUnchanged(benchmark::State& state)
{
    auto project = Open(fixture().folder);
    if (!project) {
        state.SkipWithError("open failed");
        return;
    }
    TimeBesideCopy(state, [] {}, [&] { return Save(*project, fixture().folder); });
    CAnimationSetObj::SetOpenProject(nullptr);
}
BENCHMARK(BM_SaveUnchanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    UT_CoreConfig::Register(new BenchConfig);
    // A refused open or save says why on the console.
    UT_ConsoleMessageHandler console;
    UT_MsgHandlerSetter setter(&console);
    benchmark::Initialize(&argc, argv);
    // The folder is made once, before anything is timed.
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
