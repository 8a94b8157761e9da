// Applying a workspace of 15 windows (docking, and floating where every
// window is set up anew) and the full-screen switch and back, beside a bare
// QMainWindow::restoreState of the same built-in state over the same docks.
// "ms" is the time of one application; "x_restoreState" the ratio to the
// bare restore. The budget is about 200 ms an application.
#include "BenchQtMain.h"

#include "app/workspace/TUI_LayoutManagerInterface.h"

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The window with id n uses entry n - 2, so the fifteen names serve ids 2 to 16, and the loop in
// Workspace must change along with the list. The bare window uses the same names as object names.
const char* const kNames[] = {"DrawingViewWindow", "CameraViewWindow", "TopViewWindow", "SideViewWindow",
                              "DopeSheetWindow", "TemplateBrowserWindow", "SceneListWindow",
                              "FonctionEditorWindow", "TimeLineWindow", "ElementPropertiesWindow", "FontWindow",
                              "CellsWindow", "PenWindow", "ColorWindow", "PropertyTabsWindow"};

// The raw pointers handed to the manager and the wrappers stay owned by the two vectors, so both
// must outlive their use there. The destructor undoes the set-up by hand in the order this needs,
// before main and manager are destroyed.
struct Workspace {
    explicit Workspace(int mode)
    {
        main.resize(1200, 800);
        main.show();
        manager.Init(&main, UT_String("none"), mode);
        for (int id = 2; id <= 16; ++id) {
            contents.push_back(std::make_unique<QLabel>(kNames[id - 2]));
            wrappers.push_back(std::make_unique<VZS_Window>(UT_String(kNames[id - 2]), UT_String(kNames[id - 2]),
                                                            contents.back().get(), id == 2 ? 1 : 0,
                                                            VZS_Window::WindowID(id)));
            manager.AddWindows(wrappers.back().get());
        }
        manager.UpdateLayout();
    }
    ~Workspace()
    {
        // The windows leave the manager while the wrappers still exist, since each id is read from
        // its wrapper.
        for (auto& w : wrappers)
            manager.RemoveWindows(w->windowId(), false);
        // A main window deletes its children, so the central widget is taken out and left without
        // a parent before the vectors release what they own.
        if (main.centralWidget())
            main.takeCentralWidget()->setParent(nullptr);
        // Wrappers go first because each was built with a raw pointer to its label in contents.
        wrappers.clear();
        contents.clear();
    }
    QMainWindow main;
    TUI_LayoutManagerMacImpl manager;
    std::vector<std::unique_ptr<QLabel>> contents;
    std::vector<std::unique_ptr<VZS_Window>> wrappers;
};

// The peer: the same docks in a plain main window, restored from the same state.
double BareRestoreSeconds()
{
    // The static initialiser measures once, on the first call, and the later benchmarks compare
    // against that same figure.
    static double seconds = [] {
        QMainWindow main;
        main.setCentralWidget(new QLabel("centre"));
        for (const char* name : kNames) {
            auto* dock = new QDockWidget(name, &main);
            // restoreState finds docks by object name; an unnamed dock would not get its place
            // from the state.
            dock->setObjectName(name);
            dock->setWidget(new QLabel(name));
            main.addDockWidget(Qt::LeftDockWidgetArea, dock);
        }
        main.show();
        const QByteArray state = TUI_Layout::DefaultMainWindowState();
        const int rounds = 50;
        const auto start = Clock::now();
        for (int i = 0; i < rounds; ++i) {
            main.restoreState(state, 0);
            // Handling the posted events inside the timed span counts deferred layout work too,
            // just as Run does for the workspace.
            QCoreApplication::processEvents();
        }
        return std::chrono::duration<double>(Clock::now() - start).count() / rounds;
    }();
    return seconds;
}

// The workspace and the peer figure are made before the loop, so neither is part of an iteration's
// time. With 20 iterations taking 3 s in total and a peer of 0.05 s, ms is 150 and x_restoreState
// is 3.
template <typename Step>
void Run(benchmark::State& state, int mode, Step step)
{
    Workspace workspace(mode);
    const double peer = BareRestoreSeconds();
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        step(workspace);
        QCoreApplication::processEvents();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // The benchmarks are registered with UseManualTime, so this value is what the library
        // reports as the iteration's time.
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double each = total / double(state.iterations());
    state.counters["ms"] = each * 1000.0;
    state.counters["x_restoreState"] = peer > 0 ? each / peer : 0;
}

void BM_ApplyDocking(benchmark::State& state)
{
    const TUI_Layout layout = TUI_Layout::DefaultDockingLayout();
    Run(state, TUI_Layout::kDocking, [&](Workspace& w) { w.manager.SetCurrentLayout(layout, true); });
}

void BM_ApplyFloating(benchmark::State& state)
{
    const TUI_Layout layout = TUI_Layout::DefaultFloatingLayout();
    Run(state, TUI_Layout::kFloating, [&](Workspace& w) { w.manager.SetCurrentLayout(layout, true); });
}

void BM_FullScreenSwitchAndBack(benchmark::State& state)
{
    // The first call switches to full screen and the second switches back, so an iteration covers
    // both.
    Run(state, TUI_Layout::kDocking, [](Workspace& w) {
        w.manager.OnShowFullScreen();
        w.manager.OnShowFullScreen();
    });
}

} // namespace

BENCHMARK(BM_ApplyDocking)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ApplyFloating)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FullScreenSwitchAndBack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) { return RunBenchmarksInQtApplication(argc, argv); }
