/*
 * Turns a box, a pivot and a pointer position into scale factors, and an on-screen angle into a
 * resize cursor. ScaleFactors measures the pointer's distance from the pivot against that of the
 * far box edges, lets the handle and the constraint flags choose the axes, and finally holds both
 * results away from zero. The functions share no state, so they can be called in any order.
 */
#include "scenetools/scale/SP_ScaleGeometry.h"

#include "core/settings/RM_CursorManagerInterface.h"

#include <cmath>

namespace SP_ScaleGeometry {

namespace {

// The edge farther from the pivot; a tie goes to the larger coordinate.
double farOf(double a, double b, double pivot)
{
    const double da = std::fabs(a - pivot), db = std::fabs(b - pivot);
    if (da > db)
        return a;
    if (db > da)
        return b;
    return a > b ? a : b;
}

double nearOf(double a, double b, double pivot) { return farOf(a, b, pivot) == a ? b : a; }

double sign(double v) { return v >= 0 ? 1.0 : -1.0; }

double keepAwayFromZero(double f)
{
    if (std::fabs(f) < kMinimumFactor)
        return f > 0 ? kMinimumFactor : -kMinimumFactor;
    return f;
}

} // namespace

double FarX(const CDRect& box, double pivotX) { return farOf(box.left, box.right, pivotX); }
double FarY(const CDRect& box, double pivotY) { return farOf(box.bottom, box.top, pivotY); }
double NearX(const CDRect& box, double pivotX) { return nearOf(box.left, box.right, pivotX); }
double NearY(const CDRect& box, double pivotY) { return nearOf(box.bottom, box.top, pivotY); }

CDRect ExtendedBox(const GR_Box2d& box)
{
    CDRect r(0, 0, 0, 0);
    if (!box.IsEmpty()) {
        r.left = static_cast<float>(box.GetMin().x);
        r.right = static_cast<float>(box.GetMax().x);
        r.bottom = static_cast<float>(box.GetMin().y);
        r.top = static_cast<float>(box.GetMax().y);
    }
    // The right and top edges move, after the conversion to float: x from 10 to 110 becomes 10 to
    // 510. An empty box ends up as 0 to 500 on both axes.
    if (r.right - r.left < kMinimumBoxSide)
        r.right = r.left + kMinimumBoxSide;
    if (r.top - r.bottom < kMinimumBoxSide)
        r.top = r.bottom + kMinimumBoxSide;
    return r;
}

double HandleAngle(double dx, double dy)
{
    if (dx == 0.0)
        return 90.0;
    return std::atan(dy / dx) * -180.0 / 3.1416;
}

int GetCursorFromAngle(double a)
{
    using C = RM_CursorManagerInterface;
    if (std::isnan(a))
        return C::kArrow;
    // The sector around the vertical wraps, so 85 and -85 share a cursor; it has to be tested
    // before the table, whose last row starts at -82.5.
    if (a >= 82.5 || a < -82.5)
        return C::kResize90;
    static const struct {
        double low;
        int cursor;
    } kSectors[] = {
        {67.5, C::kResize75},        {52.5, C::kResize60},        {37.5, C::kResize45},
        {22.5, C::kResize30},        {7.5, C::kResize15},         {-7.5, C::kResize0},
        {-22.5, C::kResizeMinus15},  {-37.5, C::kResizeMinus30},  {-52.5, C::kResizeMinus45},
        {-67.5, C::kResizeMinus60},  {-82.5, C::kResizeMinus75},
    };
    // The rows run from high to low, so the first lower bound reached is the right sector: 40
    // fails 67.5 and 52.5, stops at 37.5 and gives kResize45.
    for (const auto& s : kSectors)
        if (a >= s.low)
            return s.cursor;
    return C::kArrow;
}

void ScaleFactors(const FactorInput& in, double& vertical, double& horizontal)
{
    // The level's coordinates are multiplied by its present scale, which makes the result an
    // absolute factor. With the far edge 100 from the pivot, a scale of 2 and the pointer 150
    // away, 300 / 100 gives 3.
    const float dx = static_cast<float>((in.pointX - in.pivotX) * in.horizontal);
    const float dy = static_cast<float>((in.pointY - in.pivotY) * in.vertical);
    const double fx = FarX(in.box, in.pivotX) - in.pivotX;
    const double fy = FarY(in.box, in.pivotY) - in.pivotY;
    const double sx = fx != 0 ? dx / fx : 0.0;
    const double sy = fy != 0 ? dy / fy : 0.0;

    const bool constrained = in.proportional || in.shift;
    // A constraint overrides the handle, so an edge dragged with Shift scales both axes.
    const int mode = constrained ? kCorner : in.handle;
    vertical = in.startVertical;
    horizontal = in.startHorizontal;
    if (mode == kHorizontalEdge) {
        horizontal = sx;
    } else if (mode == kVerticalEdge) {
        vertical = sy;
    } else if (mode == kCorner) {
        vertical = sy;
        horizontal = sx;
        const double kx = in.proportional ? 1.0 : std::fabs(in.startHorizontal);
        const double ky = in.proportional ? 1.0 : std::fabs(in.startVertical);
        // A start scale of 0 has no ratio to keep.
        if (constrained && kx != 0 && ky != 0) {
            // The cross products compare sx / kx with sy / ky without dividing. With start scales
            // of 2 horizontal and 1 vertical, sx = 3 and sy = 1 compare as 3 > 2, so vertical
            // becomes 3 * 1 / 2 = 1.5.
            if (ky * std::fabs(sx) > kx * std::fabs(sy))
                vertical = sign(sy) * std::fabs(sx) * ky / kx;
            else
                horizontal = sign(sx) * std::fabs(sy) * kx / ky;
        }
    }
    horizontal = keepAwayFromZero(horizontal);
    vertical = keepAwayFromZero(vertical);
}

} // namespace SP_ScaleGeometry
