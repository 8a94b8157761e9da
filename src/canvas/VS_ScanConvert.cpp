#include "canvas/VS_ScanConvert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VS_Scan {

bool ToPixel(float value, int64_t& out)
{
    if (std::isnan(value))
        return false;
    const float limit = static_cast<float>(kMaxCoordinate);
    value = std::clamp(value, -limit, limit);
    // A vertex that lands on a pixel edge comes out of the transform a hair
    // to either side of it; truncating 59.99998 would move it a whole pixel
    // away from where the window draws it. Within the rounding error of the
    // transform the edge is taken as exact.
    const float edge = std::nearbyint(value);
    if (std::fabs(value - edge) <= kEdgeTolerance)
        value = edge;
    out = static_cast<int64_t>(value); // truncation toward zero
    return true;
}

bool TransformToPixel(const VS_Matrix& m, const VS_Vector& v, int64_t& x, int64_t& y)
{
    if (m.TransformVectorWouldFail(v))
        return false;
    const VS_Vector p = m.TransformVector(v);
    return ToPixel(p.x, x) && ToPixel(p.y, y);
}

float UT_Round(float value, float step)
{
    return step * std::floor(value / step + 0.5f);
}

void NextScanLine(Edge& e)
{
    const int64_t magnitude = e.dx > 0 ? e.dx : -e.dx;
    e.startY += magnitude;
    if (e.startY > e.dy && e.dy > 0) {
        const int64_t move = e.startY / e.dy;
        e.x += e.dx > 0 ? move : -move;
        e.startY %= e.dy;
    }
}

void Advance(Edge& e, int64_t k)
{
    if (k <= 0 || e.dy <= 0)
        return;
    const int64_t D = e.dx > 0 ? e.dx : -e.dx;
    const int64_t Y = e.dy;
    if (D == 0)
        return;
    const int64_t sign = e.dx > 0 ? 1 : -1;
    const int64_t S = e.startY + k * D; // x * Y + error stays S
    int64_t error;
    if (D > Y) {
        // Every step divides: the error stays below Y.
        error = S % Y;
    } else if (D < Y) {
        // The error stays within 1..Y.
        error = (S - 1) % Y + 1;
    } else {
        // D == Y: the error alternates between Y (no move) and 0 (two pixels).
        const bool odd = (k & 1) != 0;
        error = odd ? (e.startY == Y ? 0 : Y) : e.startY;
    }
    e.x += sign * ((S - error) / Y);
    e.startY = error;
}

void EdgeTable::Reset()
{
    for (Edge& s : edgeSlots)
        s = Edge();
    lowest = std::numeric_limits<int64_t>::max();
    highest = std::numeric_limits<int64_t>::min();
}

void EdgeTable::InsertEdge(int64_t x0, int64_t y0, int64_t x1, int64_t y1, bool clipAtZero)
{
    if (y0 == y1)
        return;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (clipAtZero) {
        if (y1 < 0)
            return;
        if (y0 < 0) {
            const float t = static_cast<float>(y0) / static_cast<float>(y0 - y1);
            const float move = UT_Round(t * static_cast<float>(x1 - x0), 1.0f);
            x0 += static_cast<int64_t>(move);
            y0 = 0;
            if (y0 == y1)
                return;
        }
    }
    lowest = std::min(lowest, y0);
    highest = std::max(highest, y1);
    for (Edge& s : edgeSlots) {
        if (s.Empty()) {
            s.endY = y1;
            s.x = x0;
            s.startY = y0;
            s.dx = x1 - x0;
            s.dy = y1 - y0;
            return;
        }
    }
}

void EdgeTable::Walk(int64_t height, const std::function<void(int64_t, int64_t, int64_t)>& span, int64_t from) const
{
    if (highest < 0 || lowest >= height)
        return;
    Edge a, b;
    auto activate = [&a, &b](const Edge& slot, int64_t y) {
        Edge e = slot;
        e.startY = slot.dy; // the error starts at the y difference
        Advance(e, y - slot.startY);
        if (a.Empty())
            a = e;
        else
            b = e;
    };
    int64_t y = std::max<int64_t>(lowest, std::max<int64_t>(from, 0));
    // Edges that began above the first row come in already stepped there.
    for (const Edge& s : edgeSlots)
        if (!s.Empty() && s.startY < y && s.endY > y)
            activate(s, y);
    while (y < highest && y < height) {
        for (const Edge& s : edgeSlots)
            if (!s.Empty() && s.startY == y)
                activate(s, y);
        if (!a.Empty())
            span(a.x, b.Empty() ? a.x : b.x, y);
        ++y;
        if (!a.Empty() && a.endY == y) {
            if (!b.Empty() && b.endY == y) {
                a = Edge();
                b = Edge();
            } else {
                a = b;
                b = Edge();
            }
        } else if (!b.Empty() && b.endY == y) {
            b = Edge();
        }
        if (!a.Empty())
            NextScanLine(a);
        if (!b.Empty())
            NextScanLine(b);
    }
}

void DrawLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t width, int64_t height,
              const std::function<void(int64_t, int64_t)>& plot)
{
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int64_t adx = x1 > x0 ? x1 - x0 : x0 - x1;
    const int64_t ady = y1 - y0;
    const bool majorX = adx > ady;
    const int64_t M = majorX ? adx : ady;
    const int64_t m = majorX ? ady : adx;
    const int64_t majorStart = majorX ? x0 : y0;
    const int64_t minorStart = majorX ? y0 : x0;
    const int64_t majorSign = majorX ? (x1 >= x0 ? 1 : -1) : 1;
    const int64_t minorSign = majorX ? 1 : (x1 >= x0 ? 1 : -1);
    const int64_t majorSize = majorX ? width : height;

    auto emit = [&](int64_t major, int64_t minor) {
        const int64_t x = majorX ? major : minor;
        const int64_t y = majorX ? minor : major;
        if (x >= 0 && x < width && y >= 0 && y < height)
            plot(x, y);
    };
    if (M == 0) {
        emit(majorStart, minorStart);
        return;
    }
    // Steps k whose major coordinate lies inside the raster.
    int64_t kFirst, kLast;
    if (majorSign > 0) {
        kFirst = std::max<int64_t>(0, -majorStart);
        kLast = std::min<int64_t>(M, majorSize - 1 - majorStart);
    } else {
        kFirst = std::max<int64_t>(0, majorStart - (majorSize - 1));
        kLast = std::min<int64_t>(M, majorStart);
    }
    if (kFirst > kLast)
        return;
    // After k steps the minor coordinate has moved ceil((2mk - M) / 2M) times
    // and the decision is 2m(k + 1) - M - 2M x moves.
    auto ceilDiv = [](int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); };
    int64_t moves = ceilDiv(2 * m * kFirst - M, 2 * M);
    if (moves < 0)
        moves = 0;
    int64_t decision = 2 * m * (kFirst + 1) - M - 2 * M * moves;
    for (int64_t k = kFirst; k <= kLast; ++k) {
        emit(majorStart + majorSign * k, minorStart + minorSign * moves);
        if (decision > 0) {
            ++moves;
            decision += 2 * (m - M);
        } else {
            decision += 2 * m;
        }
    }
}

} // namespace VS_Scan
