#include "scenetools/shadow/SP_ShadowGeometry.h"

#include <cmath>

namespace SP_ShadowGeometry {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

double AngleBetween(double a, double b)
{
    double d = std::remainder(b - a, 2 * kPi);
    if (d <= -kPi)
        d += 2 * kPi;
    return d;
}

bool Place(int handle, const VS_Vector& point, const VS_Vector& grabOffset, GR_Vector2d& first, GR_Vector2d& second,
           GR_Point2d& origin)
{
    // The pointer from the origin, in single precision as the pointer came.
    const float qx = static_cast<float>(point.x - origin.x);
    const float qy = static_cast<float>(point.y - origin.y);
    const double half = kBoxSide / 2;
    GR_Vector2d A = first, B = second;
    GR_Point2d O = origin;
    switch (handle) {
    case kSecondAxis:
        B = GR_Vector2d((qx - half * A.x) / kBoxSide, (qy - half * A.y) / kBoxSide);
        break;
    case kFirstAxis:
        A = GR_Vector2d((qx - half * B.x) / kBoxSide, (qy - half * B.y) / kBoxSide);
        break;
    case kMove:
        O = GR_Point2d(double(point.x) - grabOffset.x, double(point.y) - grabOffset.y);
        break;
    case kCorner: {
        const double a = A.GetRadian(), b = B.GetRadian();
        // det = sin(b − a): parallel or antiparallel axes (also across the ±π
        // wrap) have no such lengths, and the division would write an
        // infinity into the shadow.
        const double det = std::sin(AngleBetween(a, b));
        if (std::fabs(det) < kParallelSine)
            return false;
        const double s = (qx * std::sin(b) - qy * std::cos(b)) / det;
        const double t = (qy * std::cos(a) - qx * std::sin(a)) / det;
        A = GR_Vector2d(std::cos(a) * s / kBoxSide, std::sin(a) * s / kBoxSide);
        B = GR_Vector2d(std::cos(b) * t / kBoxSide, std::sin(b) * t / kBoxSide);
        break;
    }
    default:
        break;
    }
    if (B.y == 0.0)
        B.y = kMinimumComponent;
    if (A.x == 0.0)
        A.x = kMinimumComponent;
    // Compared across the ±π wrap, so axes just either side of it count as
    // lined up too.
    if (std::fabs(AngleBetween(A.GetRadian(), B.GetRadian())) < kMinimumAngle)
        A.SetRadian(A.GetRadian() + kMinimumAngle);
    if (!std::isfinite(A.x) || !std::isfinite(A.y) || !std::isfinite(B.x) || !std::isfinite(B.y) ||
        !std::isfinite(O.x) || !std::isfinite(O.y))
        return false;
    first = A;
    second = B;
    origin = O;
    return true;
}

} // namespace SP_ShadowGeometry
