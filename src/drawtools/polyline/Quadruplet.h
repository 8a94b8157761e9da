#pragma once
// A plain record of four members; the polyline tool keeps one per line of its
// chain: the path, its line style and whether its start and its end lie on a
// stroke of the drawing that must be cut there.

#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_LineStyle.h"

template <class A, class B, class C, class D>
struct Quadruplet {
    // User-provided (not defaulted), so that a chain line can specialise it.
    Quadruplet() {}
    Quadruplet(const A& a, const B& b, const C& c, const D& d) : first(a), second(b), third(c), fourth(d) {}
    Quadruplet(const Quadruplet&) = default;
    Quadruplet& operator=(const Quadruplet&) = default;
    ~Quadruplet() = default;

    A first{};
    B second{};
    C third{};
    D fourth{};
};

// The defaults of a chain line: an empty path and the line style (line type
// 0, colour 0, thickness 1, flag set).
template <>
inline Quadruplet<GR_BezierPath2d, GR_LineStyle, bool, bool>::Quadruplet()
    : first(), second(GR_LineStyle::LineType(0), CM_ColorId_t(0), 1.0f, true), third(false), fourth(false)
{
}
