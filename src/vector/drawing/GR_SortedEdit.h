#pragma once
// Edits of a long sorted list by a few elements going and coming: planned
// by searches where the edits fall, then carried out in place, on the list
// or on one kept beside it in the same order.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace GR_SortedEdit {
// An edit of a sorted list: the places of the elements that go (ascending,
// each once) and, for each element that comes, the place in the list before
// which it goes (ascending; after the elements equal to it).
struct Plan {
    std::vector<std::size_t> gone;
    std::vector<std::size_t> comeAt;
};

// The edit that takes the elements gone (each in v) out of v and puts those
// come (none in v) in, both sorted by less as v is; v's elements are
// compared only where the few edits fall. same(a, b): a is b.
template <class T, class Less, class Same>
Plan Make(const std::vector<T>& v, const std::vector<T>& gone, const std::vector<T>& come, Less less, Same same)
{
    Plan e;
    e.gone.reserve(gone.size());
    for (const T& g : gone) {
        auto it = std::lower_bound(v.begin(), v.end(), g, less);
        if (it == v.end() || !same(*it, g))
            it = std::find_if(v.begin(), v.end(), [&](const T& x) { return same(x, g); });
        if (it != v.end())
            e.gone.push_back(std::size_t(it - v.begin()));
    }
    std::sort(e.gone.begin(), e.gone.end());
    e.gone.erase(std::unique(e.gone.begin(), e.gone.end()), e.gone.end());
    e.comeAt.reserve(come.size());
    std::size_t from = 0;
    for (const T& c : come) {
        from = std::size_t(std::upper_bound(v.begin() + long(from), v.end(), c, less) - v.begin());
        e.comeAt.push_back(from);
    }
    return e;
}

// Carries the edit out on v (the list it was planned on, or one beside it
// of as many elements) with the elements come, in place: each run of kept
// elements between two edits moves once, by as many places as come before
// it less those gone, those moving left from the left, those moving right
// from the right (a run never lands on one still to move). A dense layer's
// lists are not copied whole for a few edits.
template <class T>
void Apply(std::vector<T>& v, const Plan& e, const std::vector<T>& come)
{
    if (e.gone.empty() && come.empty())
        return;
    const std::size_t n = v.size();
    const std::size_t m = n - e.gone.size() + come.size();
    struct Run {
        std::size_t from, to;
        std::ptrdiff_t shift;
    };
    std::vector<Run> runs;
    runs.reserve(e.gone.size() + e.comeAt.size() + 1);
    std::size_t g = 0, c = 0;
    std::ptrdiff_t shift = 0;
    for (std::size_t i = 0; i < n;) {
        for (; c < e.comeAt.size() && e.comeAt[c] <= i; ++c)
            ++shift;
        if (g < e.gone.size() && e.gone[g] == i) {
            --shift;
            ++g;
            ++i;
            continue;
        }
        std::size_t next = n;
        if (c < e.comeAt.size())
            next = std::min(next, e.comeAt[c]);
        if (g < e.gone.size())
            next = std::min(next, e.gone[g]);
        if (shift != 0)
            runs.push_back({i, next, shift});
        i = next;
    }
    if (m > n)
        v.resize(m);
    for (const Run& r : runs)
        if (r.shift < 0)
            std::move(v.begin() + long(r.from), v.begin() + long(r.to), v.begin() + (long(r.from) + r.shift));
    for (auto r = runs.rbegin(); r != runs.rend(); ++r)
        if (r->shift > 0)
            std::move_backward(v.begin() + long(r->from), v.begin() + long(r->to),
                               v.begin() + (long(r->to) + r->shift));
    g = 0;
    for (std::size_t k = 0; k < come.size(); ++k) {
        while (g < e.gone.size() && e.gone[g] < e.comeAt[k])
            ++g;
        v[e.comeAt[k] - g + k] = come[k];
    }
    v.resize(m);
}

} // namespace GR_SortedEdit
