// One idle validation pass over 100, 500 and 1000 connected actions whose
// receiver sits 3 to 10 objects up the focus chain, beside the same number of
// direct virtual calls of the update code and of QMetaObject::invokeMethod of
// the update slot. Counters give microseconds per pass and the ratios.
#include "bench_commands.h"

#include "BenchQtMain.h"
#include "BenchTiming.h"

#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/commands/GUT_Validators.h"

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void BM_IdlePass(benchmark::State& state)
{
    const int actions = static_cast<int>(state.range(0));
    const int depth = static_cast<int>(state.range(1));
    GUT_NullTarget::Init();

    // The window, then depth - 1 nested widgets with the focus on the last:
    // the window, which answers, is the depth-th object of the walk.
    BenchWindow window;
    QWidget* leaf = &window;
    for (int i = 1; i < depth; ++i)
        leaf = new QWidget(leaf);
    leaf->setFocusPolicy(Qt::StrongFocus);
    window.resize(100, 100);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        state.SkipWithError("window not active");
        return;
    }
    leaf->setFocus();
    QApplication::processEvents();
    if (GUT_NullTarget::GetFocusWidget() != leaf) {
        state.SkipWithError("focus not recorded");
        return;
    }

    QObject owner;
    std::vector<GUT_Action*> list;
    for (int i = 0; i < actions; ++i) {
        auto* action = new GUT_Action(QString("A%1").arg(i), QKeySequence(), &owner, "bench");
        action->Connect(GUT_ActionTarget(), "1OnWork()");
        GUT_IdleTimeValidator::GetInstance()->ConnectItem(action, SLOT(validateAction()));
        list.push_back(action);
    }
    GUT_IdleTimeValidator* idle = GUT_IdleTimeValidator::GetInstance();
    for (auto _ : state)
        idle->OnValidate();

    // The peers, timed in the same run.
    const int runs = 50;
    const double pass = MicrosPerRun(runs, [&] { idle->OnValidate(); });
    BenchTarget* target = &window;
    benchmark::DoNotOptimize(target);
    const double direct = MicrosPerRun(runs, [&] {
        for (int i = 0; i < actions; ++i) {
            GUT_CmdUI record;
            target->UpdateWork(&record);
            benchmark::DoNotOptimize(record);
        }
    });
    const double invoke = MicrosPerRun(runs, [&] {
        for (int i = 0; i < actions; ++i) {
            GUT_CmdUI record;
            QMetaObject::invokeMethod(&window, "OnUpdateWork", Q_ARG(GUT_CmdUI*, &record));
            benchmark::DoNotOptimize(record);
        }
    });
    state.counters["pass_us"] = pass;
    state.counters["direct_us"] = direct;
    state.counters["invoke_us"] = invoke;
    state.counters["pass/direct"] = pass / direct;
    state.counters["pass/invoke"] = pass / invoke;
}

BENCHMARK(BM_IdlePass)
    ->ArgsProduct({{100, 500, 1000}, {3, 5, 7, 10}})
    ->ArgNames({"actions", "depth"})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarksInQtApplication(argc, argv); }
