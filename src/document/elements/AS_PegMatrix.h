#pragma once
// The standard composition of a transform and its exact inverse:
//   translate by -A, scale (s.x, s.y, 1) (a 0 component taken as 0.001),
//   translate by A - B, skew along x by k, rotate about z by r, translate
//   by (p.x + B.x, p.y + B.y, p.z)
// in row-vector form (each step multiplies on the right): a point is scaled
// about A, skewed and rotated about B, then moved by p. Angles in degrees,
// taken modulo 360 and converted to single-precision radians.

#include "core/geometry/VS_Matrix.h"

void AS_ComposeStandardMatrix(VS_Matrix& m, const VS_Vector& p, double rotation, double skew, const VS_Vector& s,
                              const VS_Vector& scaleCentre, const VS_Vector& rotationCentre);
void AS_ComposeStandardMatrixInverse(VS_Matrix& m, const VS_Vector& p, double rotation, double skew,
                                     const VS_Vector& s, const VS_Vector& scaleCentre,
                                     const VS_Vector& rotationCentre);
