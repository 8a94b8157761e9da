// Logging 10,000 steps (one headline every 100 detail steps) through an
// advanced progress window, beside the same steps with no logger installed
// (the null logger: one test per step). Counters give nanoseconds per step
// for both and their ratio.
#include "gui/dialogs/GUT_ProgressWnd.h"

#include "BenchQtMain.h"

#include <QPixmap>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSteps = 10000;

const UT_String kMain("Loading scene");
const UT_String kDetail("drawing 0042.vzd");

void LogAll()
{
    for (int i = 0; i < kSteps; ++i)
        UT_ProgressLogger::LogStep(i % 100 == 0 ? UT_ProgressLogger::eMainStep : UT_ProgressLogger::eDetailStep,
                                   i % 100 == 0 ? kMain : kDetail);
}

double NanosPerStep()
{
    const auto start = Clock::now();
    LogAll();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kSteps;
}

void BM_AdvancedProgressSteps(benchmark::State& state)
{
    GUT_AdvancedProgress progress;
    progress.Show(QPixmap(32, 32), UT_String("Opening Project"), UT_String("Initializing the load process..."),
                  UT_String(), false);
    for (auto _ : state)
        LogAll();
    const double advanced = NanosPerStep();

    // The peer in the same run: nothing installed, steps go nowhere.
    UT_ProgressLogger::SetImpl(nullptr);
    const double null = NanosPerStep();
    state.counters["advanced_ns_per_step"] = advanced;
    state.counters["null_ns_per_step"] = null;
    state.counters["advanced/null"] = advanced / null;
}

BENCHMARK(BM_AdvancedProgressSteps)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarksInQtApplication(argc, argv); }
