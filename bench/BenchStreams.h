// The stream peer of the payload benchmarks: the same number of bytes written
// as 32-bit records with QDataStream and read back.
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>

inline double QDataStreamSeconds(size_t bytes)
{
    const auto start = std::chrono::steady_clock::now();
    QByteArray out;
    {
        QDataStream s(&out, QIODevice::WriteOnly);
        for (size_t i = 0; i < bytes / 4; ++i)
            s << qint32(i);
    }
    {
        QDataStream s(&out, QIODevice::ReadOnly);
        qint32 v = 0;
        for (size_t i = 0; i < bytes / 4; ++i)
            s >> v;
        benchmark::DoNotOptimize(v);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
