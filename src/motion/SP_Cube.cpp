/*
 * Grows, joins and transforms axis-aligned boxes by componentwise minimum and maximum. The empty
 * flag decides whether the stored corners count: ExtendToInclude overwrites them while it is set,
 * and Union passes over such a box. TransformCube works on the corners without reading the flag.
 */
#include "motion/SP_Cube.h"

#include <algorithm>

void SP_Cube::Reset()
{
    m_min = VS_Vector();
    m_max = VS_Vector();
    m_empty = true;
}

void SP_Cube::ExtendToInclude(const VS_Vector& v)
{
    // The origin corners of an empty cube must not take part: a first point (5, 5, 5) gives a box
    // from 5 to 5, not from 0 to 5.
    if (m_empty) {
        m_min = m_max = v;
        m_empty = false;
        return;
    }
    m_min = VS_Vector(std::min(m_min.x, v.x), std::min(m_min.y, v.y), std::min(m_min.z, v.z));
    m_max = VS_Vector(std::max(m_max.x, v.x), std::max(m_max.y, v.y), std::max(m_max.z, v.z));
}

void SP_Cube::SetFromCorners(const VS_Vector& a, const VS_Vector& b)
{
    ExtendToInclude(a);
    ExtendToInclude(b);
}

SP_Cube SP_Cube::Union(const SP_Cube& other) const
{
    if (m_empty)
        return other;
    if (other.m_empty)
        return *this;
    SP_Cube out = *this;
    out.ExtendToInclude(other.m_min);
    out.ExtendToInclude(other.m_max);
    return out;
}

void SP_Cube::TransformCube(VS_Matrix& m)
{
    // Copied first, because the loop overwrites m_min and m_max while later corners still need the
    // old values.
    const VS_Vector lo = m_min;
    const VS_Vector hi = m_max;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick x, y and z: i = 5 gives (hi.x, lo.y, hi.z).
        const VS_Vector corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        const VS_Vector t = m.TransformVector(corner);
        if (i == 0) {
            m_min = m_max = t;
            continue;
        }
        m_min = VS_Vector(std::min(m_min.x, t.x), std::min(m_min.y, t.y), std::min(m_min.z, t.z));
        m_max = VS_Vector(std::max(m_max.x, t.x), std::max(m_max.y, t.y), std::max(m_max.z, t.z));
    }
}
