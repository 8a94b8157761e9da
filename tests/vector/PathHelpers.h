#pragma once
// Building paths point by point in tests.

#include "vector/geometry/GR_BezierPath2d.h"

#include <initializer_list>

struct TestPoint {
    double x, y;
    bool on = true;
};

inline GR_BezierPath2d MakePath(std::initializer_list<TestPoint> pts)
{
    GR_BezierPath2d p;
    for (const TestPoint& t : pts)
        p.Append(GR_Point2d(t.x, t.y), t.on);
    return p;
}

// Control point.
inline TestPoint Ctl(double x, double y) { return {x, y, false}; }

inline GR_BezierPath2d Square(double x0, double y0, double size, bool counterclockwise = true)
{
    GR_BezierPath2d p = counterclockwise
                            ? MakePath({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}, {x0, y0}})
                            : MakePath({{x0, y0}, {x0, y0 + size}, {x0 + size, y0 + size}, {x0 + size, y0}, {x0, y0}});
    return p;
}
