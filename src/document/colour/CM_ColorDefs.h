#pragma once
// The small value types of the colour model: colour, palette and style ids,
// gradient stops, and the colour-and-style pair that look-ups return.

#include "core/geometry/CM_Rgba.h"
#include "core/store/CPersistentStore.h"
#include "core/base/UT_Id.h"

#include <cstdint>
#include <vector>

// Colour and palette ids, and style ids: 64-bit ids made like UT_Id (a new
// unique id by default, an int sign-extended, stored as one 64-bit integer).
typedef UT_Id CM_ColorId_t;
typedef UT_Id CM_StyleId;

// The colours every palette list owns; they are never stored.
inline const CM_ColorId_t kCM_NoColorId = CM_ColorId_t(-1);
inline const CM_ColorId_t kCM_EraserColorId = CM_ColorId_t(1);
inline const CM_ColorId_t kCM_DefaultColorId = CM_ColorId_t(2);

// An id from a 64-bit value, or a fresh one when keepId is false.
inline UT_Id CM_MakeId(long long id, bool keepId)
{
    return keepId ? UT_Id::FromInt64(id) : UT_Id();
}

// The four bytes, red first.
CPersistentStore& operator<<(CPersistentStore& store, const CM_Rgba& c);
CPersistentStore& operator>>(CPersistentStore& store, CM_Rgba& c);
template <>
struct DB_MinStoredSize<CM_Rgba> {
    static constexpr unsigned int value = 4;
};

// One stop of a gradient. Two stops are equal when their marker ids are:
// that is how a stop is found again after its position or colour changed.
struct CM_GradientData {
    CM_GradientData() : m_color(0, 0, 0, 255) {}
    CM_GradientData(double position, const CM_Rgba& color) : m_position(position), m_color(color) {}

    bool operator==(const CM_GradientData& o) const { return m_markerId == o.m_markerId; }
    bool operator!=(const CM_GradientData& o) const { return !(*this == o); }

    double m_position = 0.0;
    CM_Rgba m_color;
    int32_t m_markerId = 0;

    // Marker ids are given out one by one from 1, so a stored id above this
    // is damage; the bound leaves the colour room to give out new ids.
    static constexpr int32_t kMaxMarkerId = 1 << 30;
};

// Position (double), colour (4 bytes), marker id (int32): 16 bytes. Reading
// a marker id above kMaxMarkerId raises DB_Exception.
CPersistentStore& operator<<(CPersistentStore& store, const CM_GradientData& d);
CPersistentStore& operator>>(CPersistentStore& store, CM_GradientData& d);
template <>
struct DB_MinStoredSize<CM_GradientData> {
    static constexpr unsigned int value = 16;
};

typedef std::vector<CM_GradientData> CM_GradientVector;

class CM_BaseColorObj;

// A colour object (not owned) and the style under which it is seen.
struct CM_StylizedColor {
    CM_StylizedColor() = default;
    CM_StylizedColor(CM_BaseColorObj* color, const CM_StyleId& style) : m_color(color), m_style(style) {}

    CM_BaseColorObj* m_color = nullptr;
    CM_StyleId m_style;
};
