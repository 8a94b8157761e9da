#pragma once
// The arithmetic of the drop-shadow tool, kept apart from the tool: the
// shadow's placement is two axis vectors A, B and an origin O, and the
// tool's square [0, 500] x [0, 500] is drawn through them, so its corner
// (0, 0) sits on O, its edge y = 0 runs along A and its edge x = 0 along B.
// A pointer position (in the shadow's parent space) and a handle give the
// new placement.

#include "core/geometry/VS_Matrix.h"
#include "vector/geometry/GR_Geometry.h"

namespace SP_ShadowGeometry {

constexpr double kBoxSide = 500.0;
// A zero B.y or A.x becomes this; axes closer than this (radians) are
// pushed apart by turning A.
constexpr double kMinimumComponent = 0.01;
constexpr double kMinimumAngle = 0.01;
// The corner refuses axes whose sine of the angle between them is below this.
constexpr double kParallelSine = 1e-6;

enum Handle : int { kNoHandle = -1, kSecondAxis = 0, kFirstAxis = 1, kMove = 2, kCorner = 3 };

// b − a brought into (−π, π].
double AngleBetween(double a, double b);

// The new placement for a pointer at point, the shadow now being first,
// second and origin (changed in place). grabOffset is what a press on the
// move handle kept between the pointer and the origin. False, with nothing
// changed, when the corner handle meets parallel or antiparallel axes.
bool Place(int handle, const VS_Vector& point, const VS_Vector& grabOffset, GR_Vector2d& first, GR_Vector2d& second,
           GR_Point2d& origin);

} // namespace SP_ShadowGeometry
