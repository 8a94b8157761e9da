// The entry of the benchmarks that need a QApplication (widgets, the event loop):
// without a display they run on Qt's offscreen platform.
#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

inline int RunBenchmarksInQtApplication(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
