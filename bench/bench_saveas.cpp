// Save As of a project folder holding 5,000 drawing files of 100 KB (about
// 500 MB) into a new folder: the folder copy, its flush, the save of the
// project there and the final rename, beside `cp -a` of the same folder in
// the same run. The counter "x_cp" is the ratio (goal: at most 2), "cp_ms"
// the copy.

#include "BenchQtMain.h"

#include "app/VZSCoreConfig.h"
#include "app/document/VZSDocument.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/project/CAnimationSetObj.h"
#include "gui/dialogs/GUT_ProgressWnd.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr int kFiles = 5000;
constexpr size_t kFileBytes = 100 * 1024;

using Clock = std::chrono::steady_clock;

class BenchDocument : public VZSDocument {
public:
    std::string next;

protected:
    PL_FileSpec AskSaveAsPath() override { return PL_FileSpec(UT_String(QString::fromStdString(next))); }
    std::unique_ptr<GUT_AdvancedProgress> ShowProgress(const char*, const UT_String&, const UT_String&) override
    {
        return nullptr;
    }
    std::unique_ptr<GUT_ProgressWnd> ShowCopyProgress() override { return nullptr; }
};

void Remove(const std::string& folder) { QDir(QString::fromStdString(folder)).removeRecursively(); }

void BM_SaveAsBesideCopy(benchmark::State& state)
{
    UT_Config<UT_ConfigCore>::Register(new VZSCoreConfig);
    UT_ConsoleMessageHandler console;
    UT_MsgHandlerSetter messages(&console);
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    BenchDocument doc;
    doc.InitDocument();
    doc.next = root + "/Source";
    if (!doc.saveAs()) {
        state.SkipWithError("first Save As failed");
        return;
    }
    const std::string drawings = root + "/Source.vzpd/Scene-001/Drawing";
    QDir().mkpath(QString::fromStdString(drawings));
    std::string bytes(kFileBytes, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 + 7);
    for (int i = 0; i < kFiles; ++i)
        std::ofstream(drawings + "/Drawing-" + std::to_string(i) + ".vzd", std::ios::binary) << bytes;

    double saveTotal = 0, copyTotal = 0;
    int round = 0;
    for (auto _ : state) {
        const std::string source = doc.ProjectFolder().GetFilePath().ToQString().toStdString();
        doc.next = root + "/Copy" + std::to_string(++round);
        auto start = Clock::now();
        if (!doc.saveAs()) {
            state.SkipWithError("Save As failed");
            return;
        }
        const double save = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(save);
        saveTotal += save;
        // The same folder copied by the system's tool, flushed like the save.
        const std::string copy = root + "/cp" + std::to_string(round);
        start = Clock::now();
        if (std::system(("cp -a '" + source + "' '" + copy + "' && sync -f '" + copy + "'").c_str()) != 0) {
            state.SkipWithError("cp -a failed");
            return;
        }
        copyTotal += std::chrono::duration<double>(Clock::now() - start).count();
        Remove(copy);
        Remove(source);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cp_ms"] = copyTotal / n * 1000.0;
    state.counters["x_cp"] = copyTotal > 0 ? saveTotal / copyTotal : 0;
    CAnimationSetObj::SetOpenProject(nullptr);
}
BENCHMARK(BM_SaveAsBesideCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return RunBenchmarksInQtApplication(argc, argv); }
