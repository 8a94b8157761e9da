#pragma once
// Bounding a 2D box carried through a 4 x 4 matrix.
//
// The box type lives with the vector geometry, above this library, so the
// operation is a template over it: a Box has the corners min and max (points
// with x and y), either as members or through GetMin()/GetMax(), is empty when
// default-constructed, and grows with AddClosed(point).

#include "core/geometry/VS_Matrix.h"

#include <utility>

namespace VU_Utils {

// The four corners (xmin, ymin), (xmin, ymax), (xmax, ymin), (xmax, ymax), as
// single-precision points at depth z0, transformed by m. depth receives the
// transformed depth of the first corner.
struct TransformedCorners {
    double x[4];
    double y[4];
    double depth;
};
TransformedCorners TransformCorners(double xmin, double ymin, double xmax, double ymax,
                                    const VS_Matrix& m, double z0);

namespace detail {
template <class Box>
auto BoxMin(const Box& b)
{
    if constexpr (requires { b.GetMin(); })
        return b.GetMin();
    else
        return b.min;
}
template <class Box>
auto BoxMax(const Box& b)
{
    if constexpr (requires { b.GetMax(); })
        return b.GetMax();
    else
        return b.max;
}
} // namespace detail

// The box closing over the transformed corners; z receives the depth of the first.
template <class Box>
Box TransformBox(const Box& box, VS_Matrix& m, double& z, double z0)
{
    const auto lo = detail::BoxMin(box);
    const auto hi = detail::BoxMax(box);
    const TransformedCorners c = TransformCorners(lo.x, lo.y, hi.x, hi.y, m, z0);
    z = c.depth;
    using Point = std::remove_cv_t<decltype(lo)>;
    Box result;
    for (int i = 0; i < 4; ++i) {
        Point p = lo;
        p.x = c.x[i];
        p.y = c.y[i];
        result.AddClosed(p);
    }
    return result;
}

template <class Box>
Box TransformBox(const Box& box, VS_Matrix& m)
{
    double z = 0.0;
    return TransformBox(box, m, z, 0.0);
}

} // namespace VU_Utils
