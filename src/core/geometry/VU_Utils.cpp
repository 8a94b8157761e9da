/*
 * Carries the corners of a 2D box through a matrix as points, so each gets its own division by w.
 * TransformBox in the header then closes a box over the results, since a rotated box needs all
 * four.
 */
#include "core/geometry/VU_Utils.h"

namespace VU_Utils {

TransformedCorners TransformCorners(double xmin, double ymin, double xmax, double ymax,
                                    const VS_Matrix& m, double z0)
{
    const float zf = float(z0);
    const VS_Vector corners[4] = {
        VS_Vector(float(xmin), float(ymin), zf),
        VS_Vector(float(xmin), float(ymax), zf),
        VS_Vector(float(xmax), float(ymin), zf),
        VS_Vector(float(xmax), float(ymax), zf),
    };
    TransformedCorners r{};
    for (int i = 0; i < 4; ++i) {
        const VS_Vector t = m.TransformVector(corners[i]);
        r.x[i] = t.x;
        r.y[i] = t.y;
        if (i == 0)
            r.depth = t.z;
    }
    return r;
}

} // namespace VU_Utils
