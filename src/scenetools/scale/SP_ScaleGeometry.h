#pragma once
// The arithmetic of the scale tool's box, kept apart from the tool so that
// it can be checked without a view: which box edges are the far ones, the
// box of a level (at least 500 units a side for drawings), the handle angle
// measured on screen and the resize cursor it picks, and the scale factors
// a pointer position gives.

#include "vector/geometry/GR_Geometry.h"

namespace SP_ScaleGeometry {

// Drawings narrower or lower than this are scaled as if they were this wide
// or high (the left and bottom edges stay).
constexpr double kMinimumBoxSide = 500.0;
// Factors never get closer to zero than this (the sign is kept; 0 gives the
// negative one).
constexpr double kMinimumFactor = 0.001;

enum Handle : int { kNoHandle = -1, kVerticalEdge = 0, kHorizontalEdge = 1, kCorner = 2, kPivot = 3 };

// The box edge of constant x (or y) farther from the pivot's x (or y); on a
// tie the larger coordinate. The box's top holds the larger y.
double FarX(const CDRect& box, double pivotX);
double FarY(const CDRect& box, double pivotY);
double NearX(const CDRect& box, double pivotX);
double NearY(const CDRect& box, double pivotY);

// A drawing's box in single precision, widened to kMinimumBoxSide from its
// left and bottom edges. An empty box is taken at the origin.
CDRect ExtendedBox(const GR_Box2d& box);

// The angle on screen, in degrees, of a device-space step (dx, dy):
// atan(dy / dx) · -180 / 3.1416, or 90 when dx is exactly 0.
double HandleAngle(double dx, double dy);

// The resize cursor number (51 to 62) of the fifteen-degree sector holding
// the angle, sectors half open at their upper end; 1 (the arrow) for a NaN.
int GetCursorFromAngle(double degrees);

struct FactorInput {
    double pointX = 0, pointY = 0; // the pointer in the level's coordinates
    double pivotX = 0, pivotY = 0;
    double vertical = 1, horizontal = 1;           // the level's scales now
    double startVertical = 1, startHorizontal = 1; // the scales at the press
    CDRect box;
    int handle = kNoHandle;
    bool proportional = false; // the level scales proportionally
    bool shift = false;
};

// The vertical and horizontal scale factors the pointer gives: edge handles
// change one axis; the corner changes both, under a ratio constraint when
// the level is proportional (|vertical| = |horizontal|) or Shift is held
// (the ratio of the start scales; with a start scale of 0 there is no
// ratio and the corner scales freely). The axis with the larger relative
// change drives, a tie lets the vertical drive; each axis keeps its sign.
void ScaleFactors(const FactorInput& in, double& vertical, double& horizontal);

} // namespace SP_ScaleGeometry
