#include "render/GR_PickRegion.h"

#include "canvas/VS_Canvas.h"

#include <algorithm>
#include <cmath>

namespace {

const VS_Canvas* s_canvas = nullptr;
UT_Rect s_box;

// Wider than any line width or point size a layer list records in pixels.
constexpr double kMarginPixels = 32.0;

} // namespace

namespace GR_PickRegion {

void Set(const VS_Canvas* canvas, const UT_Rect& box)
{
    s_canvas = canvas;
    s_box = box;
}

void Clear(const VS_Canvas* canvas)
{
    if (s_canvas == canvas)
        s_canvas = nullptr;
}

const UT_Rect* For(const VS_Canvas* canvas) { return canvas && canvas == s_canvas ? &s_box : nullptr; }

bool ModelBox(VS_Canvas& canvas, VS_Vector& min, VS_Vector& max)
{
    const UT_Rect* box = For(&canvas);
    if (!box)
        return false;
    int x = 0, y = 0;
    unsigned w = 0, h = 0;
    canvas.GetWindowPos(x, y, w, h);
    if (w == 0 || h == 0)
        return false;
    // Only a mapping of x and y alone, without perspective, inverts to a box.
    const VS_Matrix& m = canvas.GetWorld2NormalizedDeviceMatrix();
    if (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] == 0.0f || m[8] != 0.0f || m[9] != 0.0f)
        return false;
    const double a = m[0] / m[15], b = m[1] / m[15], c = m[4] / m[15], d = m[5] / m[15];
    const double tx = m[12] / m[15], ty = m[13] / m[15];
    const double det = a * d - b * c;
    if (!std::isfinite(det) || std::abs(det) < 1e-30)
        return false;
    // Pixel edges to normalised device coordinates (y runs down the window).
    const double left = box->Left() - kMarginPixels, right = box->Right() + 1 + kMarginPixels;
    const double top = box->Top() - kMarginPixels, bottom = box->Bottom() + 1 + kMarginPixels;
    const double xs[2] = {2.0 * left / w - 1.0, 2.0 * right / w - 1.0};
    const double ys[2] = {1.0 - 2.0 * top / h, 1.0 - 2.0 * bottom / h};
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (double nx : xs)
        for (double ny : ys) {
            // (X, Y) x [a b; c d] + (tx, ty) = (nx, ny).
            const double u = nx - tx, v = ny - ty;
            const double X = (u * d - v * c) / det, Y = (v * a - u * b) / det;
            x0 = std::min(x0, X);
            x1 = std::max(x1, X);
            y0 = std::min(y0, Y);
            y1 = std::max(y1, Y);
        }
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return false;
    min = VS_Vector(float(x0), float(y0), 0.0f);
    max = VS_Vector(float(x1), float(y1), 0.0f);
    return true;
}

} // namespace GR_PickRegion
