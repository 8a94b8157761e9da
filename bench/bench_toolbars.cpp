// One idle validation pass over a window toolbar and two floating palettes
// carrying 400 actions (single items and group buttons of five), whose
// checked state flips each pass, beside setting the same enabled, checked
// and text states on 400 plain QActions of a QToolBar. Counters give
// microseconds per pass and the ratio; the budget is about 1 ms a pass.
#include "bench_toolbars.h"

#include "BenchQtMain.h"
#include "BenchTiming.h"

#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/commands/GUT_Validators.h"
#include "gui/toolbars/UI_CarbonFloatingToolBar.h"
#include "gui/toolbars/UI_CarbonToolBar.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

void BM_ToolbarPass(benchmark::State& state)
{
    GUT_NullTarget::Init();
    BenchToolBox box;
    GUT_ActionTargetList::GetInstance()->RegisterTarget(&box);
    QObject owner;
    int serial = 0;
    auto make = [&] {
        const std::string id = "BenchAction" + std::to_string(serial++);
        auto* action = new GUT_Action(QString::fromStdString(id), QKeySequence(), &owner, id.c_str());
        action->Connect(GUT_ActionTarget("benchToolBox"), "1OnWork()");
        action->setToggleAction(true);
        return action;
    };

    // The window toolbar: 50 toggle items and 10 menu buttons of 5 (100 actions).
    QMainWindow window;
    UI_CarbonToolBar bar(nullptr, "bench");
    std::vector<std::string> defaults;
    for (int i = 0; i < 50; ++i) {
        GUT_Action* a = make();
        bar.AddAllowedAction(a, UT_String());
        defaults.push_back(a->objectName().toStdString());
    }
    for (int g = 0; g < 10; ++g) {
        std::vector<GUT_Action*> group;
        for (int i = 0; i < 5; ++i)
            group.push_back(make());
        bar.AddAllowedActionPopup("group" + std::to_string(g), UT_String(), group);
        defaults.push_back("group" + std::to_string(g));
    }
    bar.SetDefaultAction(defaults);
    bar.Create(UT_String("bench"));
    bar.AddToWindow(&window);

    // Two palettes: 50 single buttons and 20 groups of 5 each (300 actions).
    UI_CarbonFloatingToolBar first("benchPalette1");
    UI_CarbonFloatingToolBar second("benchPalette2");
    for (UI_CarbonFloatingToolBar* palette : {&first, &second}) {
        for (int i = 0; i < 50; ++i)
            palette->AddAction(make());
        for (int g = 0; g < 20; ++g) {
            std::vector<GUT_Action*> group;
            for (int i = 0; i < 5; ++i)
                group.push_back(make());
            palette->AddActions(group);
        }
    }
    if (serial != 400 || bar.GetItems().size() != 60) {
        state.SkipWithError("the toolbars do not carry 400 actions");
        return;
    }

    GUT_IdleTimeValidator* idle = GUT_IdleTimeValidator::GetInstance();
    for (auto _ : state) {
        ++box.pass;
        idle->OnValidate();
    }

    // The peer: the same states set on plain actions of a toolbar.
    QToolBar plain;
    std::vector<QAction*> actions;
    std::vector<QString> texts;
    for (int i = 0; i < 400; ++i) {
        texts.push_back(QString("BenchAction%1").arg(i));
        QAction* a = plain.addAction(texts.back());
        a->setCheckable(true);
        actions.push_back(a);
    }
    const int runs = 200;
    const double pass = MicrosPerRun(runs, [&] {
        ++box.pass;
        idle->OnValidate();
    });
    int flip = 0;
    const double peer = MicrosPerRun(runs, [&] {
        ++flip;
        for (int i = 0; i < 400; ++i) {
            actions[i]->setEnabled(true);
            actions[i]->setChecked((flip & 1) != 0);
            actions[i]->setText(texts[i]);
        }
    });
    state.counters["pass_us"] = pass;
    state.counters["qaction_us"] = peer;
    state.counters["pass/qaction"] = pass / peer;
}

BENCHMARK(BM_ToolbarPass)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarksInQtApplication(argc, argv); }
