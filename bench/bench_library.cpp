// Template libraries through the library manager, on the real node classes:
//   OpenCatalog     a catalog file of 5,000 nodes (500 catalogs of 9 image
//                   items) read and registered, then closed
//   SaveModified    a library of 1,000 (and 10,000) modified items (4 KiB
//                   each) written through the shared save log into a new
//                   folder, in the machine's locale and in English
//   CompareNoCase   the name comparison the save path search makes, beside
//                   a collator made per comparison
// Each one is timed beside `cp -r` of the same library folder in the same
// run; the counter "x_cp" is the ratio of the two (lower is better), "cp_ms"
// the copy.

#include "core/settings/UT_ConfigCore.h"
#include "core/strings/UT_String.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_SaveLog.h"
#include "document/templates/TB_CatalogRootNode.h"
#include "document/templates/TB_TemplateKinds.h"

#include "BenchCopyFolder.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// With VZ_BENCH_MARKS set, each timed save is bracketed by a look-up of a
// path that does not exist, so a system call trace (strace -f) can be cut
// down to the saves alone.
void Mark(const char* what)
{
    static const bool marks = std::getenv("VZ_BENCH_MARKS") != nullptr;
    if (marks)
        (void)::access(what, F_OK);
}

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

std::unique_ptr<DD_DragDataStore> Bytes(int seed, size_t size)
{
    auto* bytes = new unsigned char[size];
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((seed * 131 + i * 7) & 0xFF);
    return std::make_unique<DD_DragDataStore>(bytes, size);
}

// Writes root into folder through the save log; aborts on failure.
void SaveInto(TB_CatalogRootNode& root, const std::string& folder, const char* file)
{
    QDir().mkpath(QString::fromStdString(folder));
    root.SetTemplateFolder(PL_FileSpec(UT_String(folder.c_str())));
    root.SetSavePath(UT_String(file));
    SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    {
        SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
        CDatabaseManager::StoreTemplateRoot(log->AddNewFileEntry(PL_FileSpec(UT_String((folder + "/" + file).c_str()))),
                                            &root);
        if (log->IsFailed() || !errors->IsEmpty() || !log->Execute())
            std::abort();
    }
    root.SaveWasSuccessfull();
}

struct Fixture {
    Fixture()
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        // The 5,000-node catalog, saved once.
        catalogFolder = dir.path().toStdString() + "/Big";
        TB_CatalogRootNode big(UT_String("Big"));
        for (int c = 0; c < 500; ++c) {
            auto* catalog = new TB_CatalogNode(&big, UT_String(("C" + std::to_string(c)).c_str()), true);
            big.AddChild(catalog);
            for (int i = 0; i < 9; ++i) {
                const std::string name = "I" + std::to_string(c) + "_" + std::to_string(i) + ".png";
                catalog->AddChild(new TB_ImageFileNode(catalog, UT_String(name.c_str()), Bytes(c * 9 + i, 64).get(), true));
            }
        }
        SaveInto(big, catalogFolder, "Big.vzc");
    }

    double CopyOnce(const std::string& folder)
    {
        return CopyFolderSeconds(folder, dir.path().toStdString() + "/Copy" + std::to_string(++copies));
    }

    // Removes a saved folder and its last copy (10,000 items fill the disk
    // fast), outside the timing.
    void RemoveSaveAndCopy(const std::string& folder)
    {
        QDir(QString::fromStdString(folder)).removeRecursively();
        QDir(QString::fromStdString(dir.path().toStdString() + "/Copy" + std::to_string(copies))).removeRecursively();
    }

    QTemporaryDir dir;
    int copies = 0;
    std::string catalogFolder;
    std::unique_ptr<CAnimationSetObj> project;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_OpenCatalog(benchmark::State& state)
{
    Fixture& f = fixture();
    TB_TemplateMgr& mgr = *TB_TemplateMgr::GetInstance();
    const PL_FileSpec file(UT_String((f.catalogFolder + "/Big.vzc").c_str()));
    double op = 0, cp = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        TB_CatalogRootNode* root = mgr.OpenGlobalRootNode(file, true, false, false);
        const double seconds = SecondsSince(start);
        if (!root)
            std::abort();
        mgr.DeleteRootNode(root);
        state.SetIterationTime(seconds);
        op += seconds;
        cp += f.CopyOnce(f.catalogFolder);
    }
    state.counters["cp_ms"] = cp / state.iterations() * 1000.0;
    state.counters["x_cp"] = cp > 0 ? op / cp : 0;
}
BENCHMARK(BM_OpenCatalog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveModified(benchmark::State& state)
{
    Fixture& f = fixture();
    // 0: the machine's locale; 1: English (a collator of ICU's).
    const QLocale saved;
    if (state.range(0) == 1)
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TB_TemplateMgr& mgr = *TB_TemplateMgr::GetInstance();
    double op = 0, cp = 0;
    static int run = 0; // a new folder for every save, across the runs
    for (auto _ : state) {
        const std::string folder = f.dir.path().toStdString() + "/Save" + std::to_string(++run);
        auto* root = mgr.NewGlobalRootNode(PL_FileSpec(UT_String((folder + "/Lib.vzc").c_str())), UT_String("Lib"));
        for (int i = 0; i < state.range(1); ++i) {
            const std::string name = "Item" + std::to_string(i) + ".png";
            root->AddChild(new TB_ImageFileNode(root, UT_String(name.c_str()), Bytes(i, 4096).get(), true));
        }
        QDir().mkpath(QString::fromStdString(folder));
        Mark("/vz-bench-save-begin");
        const auto start = Clock::now();
        {
            SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
            SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
            mgr.SaveTemplates(true, false);
            if (log->IsFailed() || !errors->IsEmpty() || !log->Execute())
                std::abort();
        }
        mgr.SaveWasSuccessfull(true);
        const double seconds = SecondsSince(start);
        Mark("/vz-bench-save-end");
        state.SetIterationTime(seconds);
        op += seconds;
        cp += f.CopyOnce(folder);
        // VZ_BENCH_KEEP_SAVES names a folder that keeps a copy of every save
        // (to compare the bytes of two builds' saves).
        if (const char* keep = std::getenv("VZ_BENCH_KEEP_SAVES"))
            CopyFolderSeconds(folder, std::string(keep) + "/Save" + std::to_string(run));
        mgr.DeleteRootNode(root);
        f.RemoveSaveAndCopy(folder);
    }
    QLocale::setDefault(saved);
    state.counters["cp_ms"] = cp / state.iterations() * 1000.0;
    state.counters["x_cp"] = cp > 0 ? op / cp : 0;
}
BENCHMARK(BM_SaveModified)
    ->ArgNames({"english", "items"})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Case-insensitive comparison of 1,000 item names against one, as the save
// path search makes them: UT_CompareNoCase beside a collator made for each
// comparison (how every call once did it), timed in the same run; "x_per_call"
// is the per-call collator's time over UT_CompareNoCase's.
void BM_CompareNoCase(benchmark::State& state)
{
    std::vector<UT_String> names;
    for (int i = 0; i < 1000; ++i)
        names.emplace_back(("Item" + std::to_string(i) + ".png").c_str());
    const UT_String probe("item999.PNG");
    double ours = 0, perCall = 0;
    int equal = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (const UT_String& n : names)
            equal += UT_CompareNoCase(probe, n) == 0;
        const double ourIteration = SecondsSince(start);
        ours += ourIteration;
        start = Clock::now();
        const QString p = probe.ToQString();
        for (const UT_String& n : names) {
            QCollator collator;
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            equal += collator.compare(p, n.ToQString()) == 0;
        }
        perCall += SecondsSince(start);
        state.SetIterationTime(ourIteration);
    }
    benchmark::DoNotOptimize(equal);
    state.counters["per_call_ms"] = perCall / state.iterations() * 1000.0;
    state.counters["x_per_call"] = ours > 0 ? perCall / ours : 0;
}
BENCHMARK(BM_CompareNoCase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    UT_CoreConfig::Register(new BenchConfig);
    UT_ConsoleMessageHandler console;
    UT_MsgHandlerSetter setter(&console);
    benchmark::Initialize(&argc, argv);
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
