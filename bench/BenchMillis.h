// The best of a few timed runs of one piece of work, in milliseconds: the
// peers' times and ours beside them, for the ratios a benchmark reports.
#pragma once

#include <algorithm>
#include <chrono>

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
