#pragma once
// Delta debugging over a sequence: drops chunks, halving them down to single
// items, while the sequence still fails. What is left fails, and dropping
// any one item of it makes it pass (or the trial budget ran out first).

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

template <class T>
std::vector<T> ShrinkSequence(std::vector<T> failing, const std::function<bool(const std::vector<T>&)>& fails,
                              size_t maxTrials = 2000)
{
    size_t trials = 0;
    size_t parts = 2;
    while (failing.size() >= 2 && trials < maxTrials) {
        const size_t chunk = (failing.size() + parts - 1) / parts;
        bool dropped = false;
        for (size_t start = 0; start < failing.size() && trials < maxTrials; start += chunk) {
            std::vector<T> rest(failing.begin(), failing.begin() + static_cast<std::ptrdiff_t>(start));
            const size_t end = std::min(failing.size(), start + chunk);
            rest.insert(rest.end(), failing.begin() + static_cast<std::ptrdiff_t>(end), failing.end());
            ++trials;
            if (fails(rest)) {
                failing = std::move(rest);
                parts = std::max<size_t>(parts - 1, 2);
                dropped = true;
                break;
            }
        }
        if (dropped)
            continue;
        if (parts >= failing.size())
            break;
        parts = std::min(failing.size(), parts * 2);
    }
    // A single item can fail alone: try the empty rest last.
    if (failing.size() == 1 && trials < maxTrials && fails({}))
        failing.clear();
    return failing;
}
