// Timings taken by hand beside Google Benchmark's own: ours and the peers'
// for the ratios a benchmark reports.
#pragma once

#include <algorithm>
#include <chrono>

// The best of a few runs of one piece of work, in milliseconds.
template <class F>
double Millis(F&& f, int reps = 3)
{
    double best = 1e30;
    for (int i = 0; i < reps; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// The mean of 'runs' runs of one piece of work, in microseconds.
template <typename F>
double MicrosPerRun(int runs, F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / runs;
}
