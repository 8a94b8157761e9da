// Opening and saving a project folder of 10 scenes x 10 elements x 500
// drawings (one file each): opening reads the main file, saving with nothing
// changed writes the main file only, saving with one drawing changed writes
// that drawing too; `cp -r` of the same folder is the I/O floor.

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "document/elements/AS_ClonableLevel.h"
#include "document/elements/AS_CommonLevel.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/project/CDopeSheetObj.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_SaveLog.h"
#include "core/settings/UT_MessageHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kScenes = 10, kElements = 10, kDrawings = 500;

// A drawing file's body: a few hundred bytes of strokes.
class BenchDrawing : public CPersistentObjBase {
public:
    void Store(CPersistentStore& s) const override
    {
        s << static_cast<uint32_t>(points.size());
        for (double p : points)
            s << p;
    }
    void Load(CPersistentStore& s) override
    {
        const uint32_t n = s.ReadCount(8);
        points.resize(n);
        for (double& p : points)
            s >> p;
    }
    std::vector<double> points = std::vector<double>(40, 1.5);
};

class BenchCommon : public AS_CommonLevel {
public:
    explicit BenchCommon(const AS_CommonLevelId& id = AS_CommonLevelId()) : AS_CommonLevel(id) {}
};

// A vector element whose drawings live in files of the scene's "Drawing"
// folder and are written only when changed.
class BenchLevel : public AS_ClonableLevel {
public:
    BenchLevel() : AS_ClonableLevel(nullptr, AS_DopeSheetLevelType(0)) {}
    BenchLevel(int id) : AS_ClonableLevel(new BenchCommon(AS_CommonLevelId(id)), DopeSheetLevelId(id), 0)
    {
        SetLevelName(UT_String("E"));
        modified.assign(kDrawings, true);
    }
    void Store(CPersistentStore& s) const override
    {
        AS_ClonableLevel::Store(s);
        s << static_cast<uint32_t>(modified.size());
        for (size_t i = 0; i < modified.size(); ++i) {
            if (!modified[i] && !s.IsRewriteAll())
                continue;
            const PL_FileSpec file(GetRootDir().GetFilePath() + "/Drawing/" +
                                   UT_FormatMessage("%d-%d.vzd", GetLevelId().GetId(), static_cast<int>(i)));
            CDatabaseManager::StoreVectorObj(file, const_cast<BenchDrawing*>(&drawing), s.GetPalettes(), s.GetDopeSheetId());
            const_cast<BenchLevel*>(this)->modified[i] = false;
        }
    }
    void Load(CPersistentStore& s) override
    {
        AS_ClonableLevel::Load(s);
        modified.assign(s.ReadCount(0), false);
    }
    void ClearModifiedFlag(bool) override {}
    long Range() const override { return 0; }
    long FirstFrame() const override { return 0; }
    long LastFrame() const override { return -1; }
    DD_DragDataStore* CreateLevelProperties() override { return nullptr; }

    std::vector<bool> modified;
    BenchDrawing drawing;
};

} // namespace

VZ_PERSISTENT_TYPE(BenchLevel, 3, "AS_VectorGraphicLevelObj");
VZ_PERSISTENT_TYPE(BenchDrawing, 202, "VectorDrawingObj");
VZ_PERSISTENT_TYPE(BenchCommon, 6, "AS_CommonVectorDrawingLevel");

namespace {

struct Fixture {
    Fixture()
    {
        folder = dir.path().toStdString() + "/Bench.vzpd";
        CAnimationSetObj project;
        CAnimationSetObj::SetOpenProject(&project);
        project.InitializeEmptyAnim(UT_String());
        for (int s = 1; s < kScenes; ++s) {
            auto* scene = new CDopeSheetObj();
            scene->Initialize(project.GetNextDopeSheetId(), UT_String("S"), project.GetMainPaletteList());
            project.AddDopeSheet(scene, -1);
        }
        for (CDopeSheetObj* scene : project.GetDopeSheetOrder())
            for (int e = 0; e < kElements; ++e)
                scene->AddLevel(new BenchLevel(scene->GetNextLevelId().GetId()), false);
        if (!save(project))
            std::abort();
        CAnimationSetObj::SetOpenProject(nullptr);
        // Every drawing has its file.
        if (QDir(QString::fromStdString(folder + "/Scene-001/Drawing")).entryList(QDir::Files).size() !=
            kElements * kDrawings)
            std::abort();
    }
    bool save(CAnimationSetObj& project)
    {
        SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
        SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
        const bool ok = CDatabaseManager::StoreAnimationSet(PL_FileSpec(UT_String(folder.c_str())), &project);
        return log->Execute() && ok;
    }
    std::unique_ptr<CAnimationSetObj> open()
    {
        auto project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        if (!CDatabaseManager::LoadAnimationSet(PL_FileSpec(UT_String((folder + "/Untitled").c_str())), project.get()))
            std::abort();
        project->SetRootDirectory(PL_FileSpec(UT_String(folder.c_str())));
        return project;
    }
    QTemporaryDir dir;
    std::string folder;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_Open(benchmark::State& state)
{
    for (auto _ : state) {
        auto project = fixture().open();
        benchmark::DoNotOptimize(project.get());
        CAnimationSetObj::SetOpenProject(nullptr);
    }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_SaveUnchanged(benchmark::State& state)
{
    auto project = fixture().open();
    for (auto _ : state)
        if (!fixture().save(*project))
            state.SkipWithError("save failed");
    CAnimationSetObj::SetOpenProject(nullptr);
}
BENCHMARK(BM_SaveUnchanged)->Unit(benchmark::kMillisecond);

void BM_SaveOneDrawingChanged(benchmark::State& state)
{
    auto project = fixture().open();
    auto* level = dynamic_cast<BenchLevel*>(project->GetCurrentDopeSheet()->GetLevelList().at(0).m_level);
    if (!level || level->modified.size() != kDrawings) {
        state.SkipWithError("no element");
        return;
    }
    for (auto _ : state) {
        level->modified[7] = true;
        if (!fixture().save(*project))
            state.SkipWithError("save failed");
    }
    CAnimationSetObj::SetOpenProject(nullptr);
}
BENCHMARK(BM_SaveOneDrawingChanged)->Unit(benchmark::kMillisecond);

void BM_CopyFolderFloor(benchmark::State& state)
{
    const std::string copy = fixture().dir.path().toStdString() + "/Copy.vzpd";
    const std::string cmd = "cp -r '" + fixture().folder + "' '" + copy + "'";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("cp failed");
        state.PauseTiming();
        QDir(QString::fromStdString(copy)).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyFolderFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A refused open says why on the console.
    UT_ConsoleMessageHandler console;
    UT_MsgHandlerSetter setter(&console);
    benchmark::Initialize(&argc, argv);
    // The folder is made once, before anything is timed.
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
