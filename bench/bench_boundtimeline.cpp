// The timeline bound to a project, offscreen at 1600 x 600, over scenes of
// 100, 1,000 and 10,000 elements spread over 16,000 frames:
//  - the bound rebuild after an "elements added" notice (the notice through
//    the project's channel, then Update(true));
//  - one vertical step (one row) and one horizontal step (one cell) of the
//    panel's scroll, the repaint grabbed into a QImage;
//  - 1,000 playback ticks through the global cell iterator.
// Beside them in the same run, the peers with the same rows: a QTreeView over a
// QStandardItemModel reset and refilled, and a QTableView over a
// QAbstractTableModel of the same rows and 16,000 frame columns scrolled by one
// row and one column and grabbed the same way. The ratios come at the end.

#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/SPO_Settings.h"
#include "timeline/document/TL_WebVorlTimeline.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_DockSplitter.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times a timeline bound to a generated project against Qt's own item views. Scene() keeps one
// project at a time in g_scene, and the timeline benchmarks drive it through its notifier, its
// scroll controls or the global cell iterator, while each peer builds its own model and view.
// RatioReporter collects the run times by name and prints the ratios at the end, so the benchmark
// names, the sizes and the millisecond unit have to agree with what it looks up.
constexpr int kFrames = 16000;
constexpr int kRun = 160; // frames exposed per element
constexpr int kWidth = 1600;
constexpr int kHeight = 600;

// Starts advance by 37 and wrap at 15,840, so a run of 160 never passes the last frame: element 1
// starts at 37, element 428 at 15,836 and element 429 at 33. The peers call this too, which gives
// both sides the same rows.
int RunStart(int element) { return (element * 37) % (kFrames - kRun); }

// One project per size, its current scene holding that many vector elements.
struct BoundScene {
    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
    std::unique_ptr<SPO_SettingsMgr> settings;
    std::unique_ptr<QWidget> top;
    std::unique_ptr<TL_WebVorlTimeline> timeline;
    QWidget* native = nullptr;

    // The project is filled before any widget exists and the timeline is bound to the finished
    // data, so the build-up sends it no notices.
    explicit BoundScene(int elements)
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim(UT_String("First"));
        scene = new CDopeSheetObj();
        scene->Initialize(project->GetNextDopeSheetId(), UT_String("Bench"), project->GetMainPaletteList());
        project->AddDopeSheet(scene, -1);
        project->GetMainPaletteList()->AddNewScene(scene->GetDopeSheetId());
        project->SetCurrentDopeSheet(scene, CAnimationSetObj::ProjectScene);
        for (int e = 0; e < elements; ++e) {
            auto* element = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink" + std::to_string(e)),
                                                                 scene->GetNextLevelId());
            scene->AddLevel(element, false);
            element->CreateCells(static_cast<unsigned>(RunStart(e)), false, kRun);
            // Each drawing is held for 4 frames, so a run has 160 / 4 = 40 drawings; element 1
            // gets them at frames 37, 41 and so on up to 193.
            for (int f = 0; f < kRun; f += 4)
                element->SetCellDrawingId(element->CreateDrawing(), static_cast<unsigned>(RunStart(e) + f), 4);
        }
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        AS_GlobalCellIteratorObservable.SetEmptySelection();
        settings = std::make_unique<SPO_SettingsMgr>(project.get());

        top = std::make_unique<QWidget>();
        top->resize(kWidth, kHeight);
        auto* splitter = new TL_SplitterWindowQT(nullptr);
        timeline = std::make_unique<TL_WebVorlTimeline>(splitter);
        splitter->SetParentNativeWindow(top.get());
        timeline->Create();
        native = static_cast<QWidget*>(splitter->GetNativeWindow());
        native->setGeometry(0, 0, kWidth, kHeight);
        top->show();
        timeline->ConnectToDataSet(project.get(), &AS_GlobalCellIteratorObservable, settings.get());
        timeline->GetWebVorlLayerList().Update(true);
        QApplication::processEvents();
    }
    // The order matters: the timeline is unbound while the project, settings and iterator still
    // exist, and goes before the widgets that host it. The shared iterator then lets go of the
    // composition order before the project member is destroyed, which happens after this body.
    ~BoundScene()
    {
        timeline->ConnectToDataSet(nullptr, nullptr, nullptr);
        timeline.reset();
        top.reset();
        settings.reset();
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        CAnimationSetObj::SetOpenProject(nullptr);
    }
};

// One scene at a time: the global cell iterator is shared. It is released
// in main, while the application still exists (its widgets need it).
std::unique_ptr<BoundScene> g_scene;
int g_sceneSize = -1;

BoundScene& Scene(int elements)
{
    // Repeated calls with one size reuse the scene. A reference returned from here lasts only
    // until a call with another size.
    if (g_sceneSize != elements) {
        // The old scene must go before the new one is built. With the assignment alone, the new
        // constructor would run first, and the old destructor would then clear the open project
        // and the iterator's composition order that the new scene had just set.
        g_scene.reset();
        g_scene = std::make_unique<BoundScene>(elements);
        g_sceneSize = elements;
    }
    return *g_scene;
}

void BM_BoundUpdateAfterElementsAdded(benchmark::State& state)
{
    BoundScene& s = Scene(static_cast<int>(state.range(0)));
    AS_SPCompositionOrder* order = s.scene->GetSPCompositionOrder();
    // The notice names one element that is already there, so the element count stays fixed across
    // passes and only the reaction to the notice is timed.
    const std::vector<DopeSheetLevelId> added = {order->GetLevelPtr(0)->GetLevelId()};
    for (auto _ : state) {
        s.project->GetDopeSheetNotifProxy()->NotifyLevelList(nullptr, AS_DopeSheetUpdateData::LevelsAdded, *s.scene,
                                                             added, {});
        s.timeline->GetWebVorlLayerList().Update(true);
        benchmark::DoNotOptimize(s.timeline->GetWebVorlLayerList().GetNumberOfLayers());
    }
    state.counters["layers"] = s.timeline->GetWebVorlLayerList().GetNumberOfInternalLayers();
}

void BM_BoundScrollVertical(benchmark::State& state)
{
    BoundScene& s = Scene(static_cast<int>(state.range(0)));
    TL_LayersView& layers = s.timeline->GetLayersView();
    int step = 0;
    for (auto _ : state) {
        // Going back and forth between 0 and 19 makes every pass a real move; 19 is also the row
        // height given to the table peer.
        step = step == 0 ? 19 : 0;
        layers.SetYScrollPosition(step, true);
        layers.TL_Notifier::NotifyListeners(0);
        // Grabbing renders the widget at once, so the repaint falls inside the timed pass instead
        // of waiting for the event loop.
        QImage image = s.native->grab().toImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_BoundScrollHorizontal(benchmark::State& state)
{
    BoundScene& s = Scene(static_cast<int>(state.range(0)));
    TL_TracksView& tracks = s.timeline->GetTracksView();
    TL_ScrollVisualControl& scroll = tracks.GetScrollArea();
    const int cell = tracks.GetRuler().GetCellWidth();
    int step = 0;
    for (auto _ : state) {
        step = step == 0 ? cell : 0;
        scroll.SetXScrollPosition(step);
        tracks.OnNotified(&scroll, 0);
        QImage image = s.native->grab().toImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_BoundPlaybackTicks(benchmark::State& state)
{
    BoundScene& s = Scene(static_cast<int>(state.range(0)));
    AS_CellIteratorObservable& cursor = AS_GlobalCellIteratorObservable;
    const AS_CellIteratorObserverData tick(AS_CellIteratorObserverData::PlaybackTick);
    for (auto _ : state) {
        // One pass is 1,000 ticks, so its time in milliseconds reads as microseconds per tick: 5
        // ms a pass means 5 us a tick.
        for (int f = 0; f < 1000; ++f) {
            cursor.SetCurrentFrame(f);
            cursor.UpdateAllObserver(nullptr, tick);
        }
        benchmark::DoNotOptimize(s.timeline->GetTracksView().GetCurrentFrame());
    }
}

// ---- the peers ----

void BM_TreeViewModelReset(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    QStandardItemModel model;
    QTreeView view;
    view.setModel(&model);
    view.resize(kWidth, kHeight);
    view.show();
    for (auto _ : state) {
        // This deletes the items of the previous pass, which the model has owned since appendRow,
        // so teardown and refill are both timed. The loop processes no events, so painting is not.
        model.clear();
        for (int r = 0; r < rows; ++r) {
            QList<QStandardItem*> row{new QStandardItem(QStringLiteral("Ink%1").arg(r)),
                                      new QStandardItem(QString::number(RunStart(r))),
                                      new QStandardItem(QString::number(kRun))};
            model.appendRow(row);
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
}

// Rows of elements by 16,000 frame columns: the drawing number exposed, or nothing.
class FramesModel : public QAbstractTableModel {
public:
    explicit FramesModel(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : kFrames;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        const int start = RunStart(index.row());
        // The offset within the run. Row 1 starts at 37: column 37 gives 0 / 4 + 1 = 1, column 41
        // gives 2, column 196 gives 159 / 4 + 1 = 40, and column 197 is empty.
        const int f = index.column() - start;
        if (f < 0 || f >= kRun)
            return QVariant();
        return f / 4 + 1;
    }

private:
    int m_rows;
};

struct TablePeer {
    // Declared before the view so that the view is destroyed first, while its model still exists.
    FramesModel model;
    QTableView view;
    explicit TablePeer(int rows) : model(rows)
    {
        view.setModel(&model);
        view.horizontalHeader()->setDefaultSectionSize(10);
        view.verticalHeader()->setDefaultSectionSize(19);
        view.resize(kWidth, kHeight);
        view.show();
        QApplication::processEvents();
    }
};

void BM_TableViewScrollVertical(benchmark::State& state)
{
    TablePeer peer(static_cast<int>(state.range(0)));
    QScrollBar* bar = peer.view.verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        // In the view's per-item scroll mode the bar counts rows, not pixels, so a value of 1 is
        // one row.
        step = step == 0 ? 1 : 0;
        bar->setValue(step);
        QImage image = peer.view.grab().toImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_TableViewScrollHorizontal(benchmark::State& state)
{
    TablePeer peer(static_cast<int>(state.range(0)));
    QScrollBar* bar = peer.view.horizontalScrollBar();
    int step = 0;
    for (auto _ : state) {
        step = step == 0 ? 1 : 0;
        bar->setValue(step);
        QImage image = peer.view.grab().toImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregates, such as a mean over repetitions, carry a name and are skipped. With
        // repetitions, the time of the last one stays.
        for (const Run& r : runs)
            if (r.aggregate_name.empty())
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nratios (bound timeline / peer, wall time; below 1 the timeline is faster)\n");
        for (const char* n : {"100", "1000", "10000"}) {
            const std::string size(n);
            auto ratio = [&](const char* ours, const char* peer) {
                // A benchmark left out by a filter has no entry: the lookup yields 0, and the row
                // is then skipped instead of dividing by zero.
                const double a = times[std::string(ours) + "/" + size];
                const double b = times[std::string(peer) + "/" + size];
                if (a > 0 && b > 0)
                    std::printf("  %6s elements  %-34s %8.3f ms / %-30s %8.3f ms = %6.2f\n", n, ours, a, peer, b, a / b);
            };
            ratio("BM_BoundUpdateAfterElementsAdded", "BM_TreeViewModelReset");
            ratio("BM_BoundScrollVertical", "BM_TableViewScrollVertical");
            ratio("BM_BoundScrollHorizontal", "BM_TableViewScrollHorizontal");
            const double ticks = times["BM_BoundPlaybackTicks/" + size];
            if (ticks > 0)
                std::printf("  %6s elements  1,000 playback ticks %8.3f ms (%.2f us a tick)\n", n, ticks, ticks);
        }
    }
    std::map<std::string, double> times;
};

void Sizes(benchmark::internal::Benchmark* b)
{
    // Each Arg becomes a suffix such as /100 in the run's name, which Finalize rebuilds for its
    // lookups; a size added here has to be added there too.
    b->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
}

} // namespace

// Each timeline benchmark ends at 10,000 and the next starts at 100, so the scene is rebuilt
// between them; the last one stays alive while the peers run.
BENCHMARK(BM_BoundUpdateAfterElementsAdded)->Apply(Sizes);
BENCHMARK(BM_BoundScrollVertical)->Apply(Sizes);
BENCHMARK(BM_BoundScrollHorizontal)->Apply(Sizes);
BENCHMARK(BM_BoundPlaybackTicks)->Apply(Sizes);
BENCHMARK(BM_TreeViewModelReset)->Apply(Sizes);
BENCHMARK(BM_TableViewScrollVertical)->Apply(Sizes);
BENCHMARK(BM_TableViewScrollHorizontal)->Apply(Sizes);

int main(int argc, char** argv)
{
    // Set before QApplication, which picks its platform plugin on construction; a value already in
    // the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_scene.reset();
    benchmark::Shutdown();
    return 0;
}
