// The general importer's image list: 200 PNG files of 640 x 480 (written
// here by QImage) imported into one bitmap element as one undo step, beside
// copying the same files with `cp` and decoding them with ImageMagick
// (`convert ... null:`), in the same run. Each iteration times the three on
// the same files and then undoes the import (untimed).
// Counters: milliseconds of each, and the ratios import/cp and
// import/ImageMagick (above 1: the import is slower).
#include "BenchQtMain.h"

#include "import/dispatch/IM_GeneralFileImporter.h"

#include "core/cache/UT_InstanceFile.h"
#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
// Also the number of sub-commands the import must produce to count as successful.
constexpr int kFiles = 200;

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Images that compress like drawings scanned or exported: flat areas, edges, a ramp.
std::vector<QString> writeImages(const QString& folder)
{
    // The index shifts the colours and moves the ellipse, so the files differ in content. The last
    // one, i = 199, has its centre at x = 319 and still fits in the image.
    std::vector<QString> paths;
    for (int i = 0; i < kFiles; ++i) {
        QImage image(640, 480, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient ramp(0, 0, 640, 0);
        ramp.setColorAt(0, QColor(i % 256, 80, 160));
        ramp.setColorAt(1, QColor(30, (i * 7) % 256, 90));
        p.fillRect(0, 380, 640, 100, ramp);
        p.setPen(QPen(Qt::black, 4));
        p.setBrush(QColor(200, 40, (i * 13) % 256));
        p.drawEllipse(QPointF(120 + i, 200), 90, 70);
        // Painting has to be finished before the image is saved below.
        p.end();
        // The number is padded to three digits, as in frame007.png, so that sorting by name keeps
        // the numeric order.
        paths.push_back(QString("%1/frame%2.png").arg(folder).arg(i, 3, 10, QChar('0')));
        image.save(paths.back());
    }
    return paths;
}

void BM_ImportImageList(benchmark::State& state)
{
    // The folders are removed when these objects go out of scope, which is after the project has
    // been destroyed at the end of the function.
    QTemporaryDir cache, images, copies;
    UT_TempFolder::SetOverride(UT_String((cache.path() + "/").toStdString().c_str()));
    const std::vector<QString> paths = writeImages(images.path());
    std::vector<PL_FileSpec> files;
    for (const QString& path : paths)
        files.emplace_back(UT_String(path));

    auto project = std::make_unique<CAnimationSetObj>();
    CAnimationSetObj::SetOpenProject(project.get());
    project->InitializeEmptyAnim("Scene");
    CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    AS_BitmapLevelObj* element = AS_BitmapLevelObj::BuildLevel(UT_String("Frames"), scene->GetNextLevelId());
    scene->AddLevel(element, false);
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    // The element's column is found in two steps, from level id to index and from index to visible
    // index, so the element must have been added to the scene first.
    const AS_COVisIdx column(AS_COVisIdx::AllGroup,
                             order->GetVisIdxFromIdx(AS_COVisIdx::AllGroup,
                                                     order->GetIdxFromLevelId(element->GetLevelId())));
    IM_GeneralFileImporter& importer = IM_GeneralFileImporter::stackInstance;

    // Holds the sources only: convert reuses the list, and the target folder is appended at each
    // call of cp.
    QStringList cpArgs;
    for (const QString& path : paths)
        cpArgs << path;
    QStringList convertArgs = cpArgs;
    convertArgs << "null:";

    double importTotal = 0, cpTotal = 0, magickTotal = 0;
    for (auto _ : state) {
        // Each iteration starts from a fresh iterator at frame 0, with just that one cell
        // selected, before the clock starts.
        AS_CellIterator at(scene, order);
        at.SetCurrentPos(0, column);
        at.SetSelection(0, column, 0, column);
        auto t0 = Clock::now();
        auto command = std::make_unique<UT_ComplexCommand>();
        // Counting the commands also catches an import that reports success but did not add one
        // command per file.
        if (!importer.ImportImageFile(files, at, command.get(), true, nullptr, false) ||
            command->GetCount() != static_cast<size_t>(kFiles))
            state.SkipWithError("the import failed");
        // Ownership of the command passes to the undo manager. Registering the step is part of the
        // measured time.
        project->GetUndoRedoManager()->AddUndo(command.release(), UT_String("Insert Files"));
        const double i = seconds(t0);

        // Emptied before the clock restarts, so that cp creates new files each time instead of
        // overwriting old ones.
        QDir(copies.path()).removeRecursively();
        QDir().mkpath(copies.path());
        t0 = Clock::now();
        // Waits for the process to end, so starting it is included in the time; the same holds for
        // convert. A program that cannot be started also gives a non-zero result.
        if (QProcess::execute("cp", cpArgs + QStringList{copies.path()}) != 0)
            state.SkipWithError("cp failed");
        const double c = seconds(t0);

        t0 = Clock::now();
        if (QProcess::execute("convert", convertArgs) != 0)
            state.SkipWithError("convert failed");
        const double m = seconds(t0);

        // Only the import is reported as the benchmark's time; the other two appear in the
        // counters.
        state.SetIterationTime(i);
        importTotal += i;
        cpTotal += c;
        magickTotal += m;
        state.PauseTiming();
        // Takes the whole import back as one step, so the next iteration does not pile its files
        // on top of this one's.
        project->GetUndoRedoManager()->Undo();
        scene->PurgeDeletedLevels();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["import_ms"] = 1000 * importTotal / n;
    state.counters["cp_ms"] = 1000 * cpTotal / n;
    state.counters["magick_ms"] = 1000 * magickTotal / n;
    // A ratio of totals, not a mean of ratios: 600 ms against 30 ms gives 20.
    state.counters["x_cp"] = importTotal / cpTotal;
    state.counters["x_magick"] = importTotal / magickTotal;
    // The history is cleared while the project still exists, and the pointer to the open project
    // is reset before the object it refers to is freed.
    project->GetUndoRedoManager()->ClearAll();
    CAnimationSetObj::SetOpenProject(nullptr);
    project.reset();
    UT_TempFolder::SetOverride(UT_String());
}
// Manual time makes the benchmark use the value given to SetIterationTime; the iteration count is
// fixed at three.
BENCHMARK(BM_ImportImageList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The handler is declared before the setter that points to it, so it stays alive for the whole
    // run and is destroyed last.
    UT_ConsoleMessageHandler console;
    UT_MsgHandlerSetter setter(&console);
    return RunBenchmarksInQtApplication(argc, argv);
}
