// The entry of the benchmarks that draw on the screen canvases (a
// QGuiApplication, no widgets): without a display they run on Qt's offscreen
// platform, where the OpenGL ones skip. The framework a benchmark makes is not
// left behind: the one in place before is current again when they end.
#pragma once

#include "canvas/VS_Framework.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

inline int RunBenchmarksInGuiApplication(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    VS_Framework* framework = VS_Framework::m_pInst;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VS_Framework::m_pInst = framework;
    return 0;
}
