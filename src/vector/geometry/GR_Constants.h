#pragma once
// Shared enumerations of the geometry.

#include <cstdint>

struct GR_Constants {
    // Whether a limit value (box side, segment or curve end) belongs to the set it bounds.
    enum Boundary : int32_t { Open = 0, Closed = 1 };

    // Rule of the containment tests.
    enum FillType : int32_t { EvenOdd = 0, NonZero = 1 };
};

// Grid to which curve subdivision points, evaluated points and gap ends are snapped.
inline constexpr double GR_ROUND_STEP = 1.0 / 1024.0;
