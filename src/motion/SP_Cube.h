#pragma once
// SP_Cube: an axis-aligned box of scene space (float corners) with an empty
// flag. A new or reset cube is empty with both corners at the origin.

#include "core/geometry/VS_Matrix.h"

class SP_Cube {
public:
    SP_Cube() = default;

    void Reset();
    // An empty cube becomes the point; otherwise the box grows to hold it.
    void ExtendToInclude(const VS_Vector& v);
    // ExtendToInclude(a) then (b), without resetting first.
    void SetFromCorners(const VS_Vector& a, const VS_Vector& b);
    // Both non-empty: the box holding both; one empty: a copy of the other.
    SP_Cube Union(const SP_Cube& other) const;
    // The smallest box holding the eight transformed corners; the empty flag
    // is left as it was.
    void TransformCube(VS_Matrix& m);

    void GetMinCorner(VS_Vector& v) const { v = m_min; }
    void GetMaxCorner(VS_Vector& v) const { v = m_max; }
    bool IsEmpty() const { return m_empty; }

private:
    VS_Vector m_min;
    VS_Vector m_max;
    bool m_empty = true;
};
