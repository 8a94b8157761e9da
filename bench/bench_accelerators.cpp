// Key press to command: the latency from a key event sent to a focused
// widget to the slot of the action holding that key, with 500 actions in the
// shortcut registry (the key's action sorts last: a lookup walking them in id
// order would visit all), beside
// Qt's own QShortcut dispatch of the same key among 500 shortcuts in the same
// binary. "us" is one press and release; "x_QShortcut" the ratio.
#include "app/menus/VZS_AcceleratorHandler.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/commands/GUT_Validators.h"
#include "gui/shortcuts/UI_Accelerators.h"

#include <QApplication>
#include <QShortcut>
#include <QTest>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kActions = 500;

class Target : public QObject {
    Q_OBJECT
public:
    Target() { setObjectName("BenchTarget"); }
    long hits = 0;
public slots:
    void Hit() { ++hits; }
    void Other() {}
};

// The i-th of 500 distinct one-key sequences: letters and F1 to F12 under
// fourteen modifier sets (no shifted characters, which the handler looks up
// without Shift).
QKeySequence KeyOf(int i)
{
    static const Qt::KeyboardModifiers sets[] = {
        Qt::ControlModifier, Qt::AltModifier, Qt::ControlModifier | Qt::AltModifier,
        Qt::ControlModifier | Qt::ShiftModifier, Qt::AltModifier | Qt::ShiftModifier,
        Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::MetaModifier,
        Qt::MetaModifier | Qt::ControlModifier, Qt::MetaModifier | Qt::AltModifier,
        Qt::MetaModifier | Qt::ShiftModifier, Qt::MetaModifier | Qt::ControlModifier | Qt::AltModifier,
        Qt::MetaModifier | Qt::ControlModifier | Qt::ShiftModifier,
        Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier,
        Qt::MetaModifier | Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier};
    const int key = i % 38 < 26 ? Qt::Key_A + i % 38 : Qt::Key_F1 + (i % 38 - 26);
    return QKeySequence(QKeyCombination(sets[(i / 38) % 14], Qt::Key(key)));
}

struct Window {
    Window()
    {
        widget.resize(200, 100);
        widget.setFocusPolicy(Qt::StrongFocus);
        widget.show();
        widget.activateWindow();
        widget.setFocus();
        QTest::qWaitForWindowExposed(&widget);
        // An application shortcut fires only once the application is active:
        // presses before that would time nothing.
        QTest::qWaitForWindowActive(&widget);
    }
    QWidget widget;
};

void Press(QWidget* w, const QKeySequence& keys)
{
    const QKeyCombination k = keys[0];
    QTest::keyClick(w, k.key(), k.keyboardModifiers());
}

// The peer: 500 QShortcuts on the same widget, the same key.
double g_shortcutMicros = 0;
void BM_QShortcut(benchmark::State& state)
{
    Window window;
    Target target;
    std::vector<std::unique_ptr<QShortcut>> shortcuts;
    for (int i = 0; i < kActions; ++i) {
        shortcuts.push_back(std::make_unique<QShortcut>(KeyOf(i), &window.widget));
        shortcuts.back()->setContext(Qt::ApplicationShortcut);
        QObject::connect(shortcuts.back().get(), &QShortcut::activated, &target,
                         i == kActions - 1 ? &Target::Hit : &Target::Other);
    }
    const QKeySequence keys = KeyOf(kActions - 1);
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Press(&window.widget, keys);
        total += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
    if (target.hits != state.iterations())
        state.SkipWithError("the slot did not run once per press");
    g_shortcutMicros = total / double(state.iterations());
    state.counters["us"] = g_shortcutMicros;
}

// The program's way: the registry and the one handler.
void BM_AcceleratorHandler(benchmark::State& state)
{
    Window window;
    Target target;
    GUT_ActionTargetList::GetInstance()->RegisterTarget(&target);
    UI_Accelerators registry;
    UI_Accelerators::SetInstance(&registry);
    std::vector<std::unique_ptr<GUT_Action>> actions;
    for (int i = 0; i < kActions; ++i) {
        const QString id = QString("A%1").arg(i, 3, 10, QChar('0'));
        const QByteArray name = id.toLatin1();
        actions.push_back(std::make_unique<GUT_Action>(id, KeyOf(i), nullptr, name.constData()));
        actions.back()->Connect(GUT_ActionTarget("BenchTarget"), i == kActions - 1 ? "1Hit()" : "1Other()");
        registry.Add(id, UI_Accelerators::Global, "Bench", QString(), actions.back().get());
    }
    VZS_AcceleratorHandler handler(&window.widget, qApp);
    const QKeySequence keys = KeyOf(kActions - 1);
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Press(&window.widget, keys);
        total += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
    if (target.hits != state.iterations())
        state.SkipWithError("the slot did not run once per press");
    const double us = total / double(state.iterations());
    state.counters["us"] = us;
    state.counters["x_QShortcut"] = g_shortcutMicros > 0 ? us / g_shortcutMicros : 0;
    UI_Accelerators::SetInstance(nullptr);
    GUT_ActionTargetList::GetInstance()->UnregisterTarget(&target);
}

// The validation pass over every action that holds a key, for scale: the
// handler validates only the action it found; this pass runs once the event
// loop is idle.
void BM_KeyPressValidationPass(benchmark::State& state)
{
    Target target;
    GUT_ActionTargetList::GetInstance()->RegisterTarget(&target);
    std::vector<std::unique_ptr<GUT_Action>> actions;
    for (int i = 0; i < kActions; ++i) {
        const QByteArray name = QString("A%1").arg(i, 3, 10, QChar('0')).toLatin1();
        actions.push_back(std::make_unique<GUT_Action>(QString(name), KeyOf(i), nullptr, name.constData()));
        actions.back()->Connect(GUT_ActionTarget("BenchTarget"), "1Other()");
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        GUT_KeyPressValidator::GetInstance()->OnValidate();
        total += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
    state.counters["us"] = total / double(state.iterations());
    GUT_ActionTargetList::GetInstance()->UnregisterTarget(&target);
}

} // namespace

BENCHMARK(BM_KeyPressValidationPass)->Iterations(2000);
BENCHMARK(BM_QShortcut)->Iterations(2000);
BENCHMARK(BM_AcceleratorHandler)->Iterations(2000);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_accelerators.moc"
