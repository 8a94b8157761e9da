/*
 * Builds a transform and its inverse from the same steps, the second taking them in reverse order
 * with opposite signs and reciprocal scales, so a change to either function has to be mirrored in
 * the other.
 */
#include "document/elements/AS_PegMatrix.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

float radians(double degrees) { return static_cast<float>(std::fmod(degrees, 360.0) * kPi / 180.0); }

} // namespace

void AS_ComposeStandardMatrix(VS_Matrix& m, const VS_Vector& p, double rotation, double skew, const VS_Vector& s,
                              const VS_Vector& a, const VS_Vector& b)
{
    m.TranslateMatrix(-a.x, -a.y, 0.0f);
    // A zero scale would leave no inverse; 0.001 stands in, matched by 1000 in the inverse.
    m.Scale(s.x == 0.0f ? 0.001f : s.x, s.y == 0.0f ? 0.001f : s.y, 1.0f);
    m.Translate(a.x - b.x, a.y - b.y, 0.0f);
    m.SkewX(radians(skew));
    m.RotateZ(radians(rotation));
    m.Translate(p.x + b.x, p.y + b.y, p.z);
}

void AS_ComposeStandardMatrixInverse(VS_Matrix& m, const VS_Vector& p, double rotation, double skew,
                                     const VS_Vector& s, const VS_Vector& a, const VS_Vector& b)
{
    m.TranslateMatrix(-(p.x + b.x), -(p.y + b.y), -p.z);
    m.RotateZ(radians(-rotation));
    // Skew is undone by inverting its matrix, while the other steps just negate or divide.
    VS_Matrix skewing;
    skewing.SkewingXMatrix(radians(skew));
    VS_Matrix unskew;
    unskew.MatrixInverse(skewing);
    m.MatrixMult(m, unskew);
    m.Translate(-(a.x - b.x), -(a.y - b.y), 0.0f);
    m.Scale(s.x == 0.0f ? 1000.0f : 1.0f / s.x, s.y == 0.0f ? 1000.0f : 1.0f / s.y, 1.0f);
    m.Translate(a.x, a.y, 0.0f);
}
