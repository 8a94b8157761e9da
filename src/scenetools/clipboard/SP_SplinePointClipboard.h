#pragma once
// The two records of a copied motion point: the twelve values that go to the
// clipboard as one 48-byte item (little-endian floats, in member order), and
// which of them a paste applies.

#include <cstdint>

struct SP_SplinePointClipboardInfo {
    // Position: the path's value at the point's absolute frame plus the
    // peg's static offsets (east-west, north-south, front-back).
    float m_x = 0, m_y = 0, m_z = 0;
    // Zero when the path point is not a Kochanek-Bartels point.
    float m_tension = 0, m_continuity = 0, m_bias = 0;
    float m_pivotX = 0, m_pivotY = 0, m_pivotZ = 0;
    float m_rotation = 0;
    float m_scaleEW = 0, m_scaleNS = 0;
};
static_assert(sizeof(SP_SplinePointClipboardInfo) == 48, "the clipboard item holds exactly twelve floats");

struct SP_SplinePointPasteSpec {
    bool m_positionX = false;
    bool m_positionY = false;
    bool m_positionZ = false;
    bool m_tension = false;
    bool m_continuity = false;
    bool m_bias = false;
    bool m_pivot = false;
    bool m_rotation = false;
    bool m_scaleEW = false;
    bool m_scaleNS = false;

    void Clear() { *this = SP_SplinePointPasteSpec(); }
    bool Any() const
    {
        return m_positionX || m_positionY || m_positionZ || m_tension || m_continuity || m_bias || m_pivot ||
               m_rotation || m_scaleEW || m_scaleNS;
    }
};
