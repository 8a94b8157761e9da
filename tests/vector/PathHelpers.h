/*
 * Builds Bezier paths from literal point lists and turns a path into a string for exact
 * comparison. MakePath appends the points in the order given, Ctl marks a point as off the curve,
 * and Square goes through MakePath, repeating its first corner at the end to close the outline.
 */
#pragma once
// Building paths point by point in tests.

#include "vector/geometry/GR_BezierPath2d.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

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

// Every field of a path, its points bit for bit: equal only for paths that
// hold the same.
inline std::string PathFields(const GR_BezierPath2d& p)
{
    std::string out = std::to_string(p.GetUniformDegree()) + "/" + std::to_string(p.GetNumPoints()) + "/";
    for (uint16_t i : p.GetIndices())
        out += std::to_string(i) + ",";
    for (unsigned i = 0; i < p.GetNumPoints(); ++i) {
        const GR_Point2d q = p.GetPoint(i);
        char bytes[2 * sizeof(double)];
        // Raw bytes keep what a number comparison would hide: 0.0 and -0.0 give different strings,
        // and a NaN equals one of the same bits.
        std::memcpy(bytes, &q.x, sizeof(double));
        std::memcpy(bytes + sizeof(double), &q.y, sizeof(double));
        out.append(bytes, sizeof bytes);
    }
    return out;
}
