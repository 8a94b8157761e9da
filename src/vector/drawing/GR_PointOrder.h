#pragma once
// A stable sort of items by a point's order (x, then y) that spends little
// on art spread over its box: the items go by x into as many slots as there
// are items, each slot an equal share of x's range, and then each slot is
// sorted by itself. A slot's place never falls as x grows (subtracting the
// least x and scaling round monotonically), so the slots come in order and
// equal points land in one slot in their order. A crowded slot is sorted as
// a whole, so clustered points cost what a plain stable sort costs.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// x gives an item's x (finite for every item); less is the points' order,
// strict and total over the items (no coordinate that is not a number).
template <class T, class X, class Less>
void GR_SortByX(std::vector<T>& items, const X& x, const Less& less)
{
    const std::size_t n = items.size();
    if (n < 2)
        return;
    double lo = x(items[0]), hi = lo;
    for (const T& t : items) {
        lo = std::min(lo, x(t));
        hi = std::max(hi, x(t));
    }
    const double range = hi - lo;
    const double scale = double(n) / range;
    // One x for all, or a range or scale beyond the doubles: one sort.
    if (!(range > 0.0) || !std::isfinite(range) || !std::isfinite(scale) || n > UINT32_MAX) {
        std::stable_sort(items.begin(), items.end(), less);
        return;
    }
    const double last = double(n - 1);
    // The slots are not cleared first: each is written before it is read.
    const std::unique_ptr<uint32_t[]> slot(new uint32_t[n]);
    // start[b] is where slot b begins once the counts are summed.
    std::vector<uint32_t> start(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        slot[i] = uint32_t(std::min(last, (x(items[i]) - lo) * scale));
        ++start[slot[i] + 1];
    }
    for (std::size_t b = 0; b < n; ++b)
        start[b + 1] += start[b];
    // Each slot's start moves on as it is filled, to the next slot's start.
    std::vector<T> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[start[slot[i]]++] = items[i];
    constexpr std::size_t kSmall = 24;
    for (std::size_t b = 0; b < n; ++b) {
        const std::size_t first = b == 0 ? 0 : start[b - 1], end = start[b];
        if (end - first > kSmall) {
            std::stable_sort(out.begin() + std::ptrdiff_t(first), out.begin() + std::ptrdiff_t(end), less);
            continue;
        }
        for (std::size_t i = first + 1; i < end; ++i) {
            const T t = out[i];
            std::size_t j = i;
            for (; j > first && less(t, out[j - 1]); --j)
                out[j] = out[j - 1];
            out[j] = t;
        }
    }
    items.swap(out);
}
