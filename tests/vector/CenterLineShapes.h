#pragma once
// Test regions for centre lines: outlines as closed point loops (densified so
// the triangulation has sleeves), with helpers to check graph positions
// against them.

#include "vector/geometry/GR_Geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

using Loop = std::vector<GR_Point2d>;

struct TestShape {
    std::vector<Loop> loops;       // first: outer boundary, then holes
    std::vector<GR_Point2d> holes; // one point inside each hole
};

// The corners joined by points at most step apart.
inline Loop Densify(const Loop& corners, double step)
{
    Loop out;
    for (size_t k = 0; k < corners.size(); ++k) {
        const GR_Point2d& a = corners[k];
        const GR_Point2d& b = corners[(k + 1) % corners.size()];
        const int n = std::max(1, static_cast<int>(std::ceil(a.GetDistance(b) / step)));
        for (int i = 0; i < n; ++i)
            out.emplace_back(a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n);
    }
    return out;
}

inline Loop Circle(double cx, double cy, double r, int n)
{
    Loop out;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        out.emplace_back(std::round((cx + r * std::cos(a)) * 1024.0) / 1024.0,
                         std::round((cy + r * std::sin(a)) * 1024.0) / 1024.0);
    }
    return out;
}

// 400 x 40; the short ends are single edges, so each end is one tip triangle.
inline TestShape Bar()
{
    Loop loop;
    for (int x = 0; x < 400; x += 10)
        loop.emplace_back(x, 0);
    for (int x = 400; x > 0; x -= 10)
        loop.emplace_back(x, 40);
    return {{loop}, {}};
}
inline TestShape Ring() { return {{Circle(0, 0, 100, 96), Circle(0, 0, 60, 64)}, {{0, 0}}}; }
// The letter L, 40 units thick everywhere.
inline TestShape LetterL()
{
    return {{Densify({{0, 0}, {200, 0}, {200, 40}, {40, 40}, {40, 240}, {0, 240}}, 10)}, {}};
}
// A T: a bar 300 x 40 on a stem 40 wide and 200 high.
inline TestShape TeeShape()
{
    return {{Densify({{130, 0}, {170, 0}, {170, 200}, {300, 200}, {300, 240}, {0, 240}, {0, 200}, {130, 200}}, 10)},
            {}};
}

inline bool InsideLoop(const Loop& loop, const GR_Point2d& p)
{
    bool inside = false;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const GR_Point2d &a = loop[i], &b = loop[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

inline bool InsideShape(const TestShape& s, const GR_Point2d& p)
{
    if (!InsideLoop(s.loops[0], p))
        return false;
    for (size_t k = 1; k < s.loops.size(); ++k)
        if (InsideLoop(s.loops[k], p))
            return false;
    return true;
}

inline double SegmentDistance(const GR_Point2d& p, const GR_Point2d& a, const GR_Point2d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return p.GetDistance(GR_Point2d(a.x + t * dx, a.y + t * dy));
}

inline double BoundaryDistance(const TestShape& s, const GR_Point2d& p)
{
    double best = 1e300;
    for (const Loop& loop : s.loops)
        for (size_t k = 0; k < loop.size(); ++k)
            best = std::min(best, SegmentDistance(p, loop[k], loop[(k + 1) % loop.size()]));
    return best;
}
