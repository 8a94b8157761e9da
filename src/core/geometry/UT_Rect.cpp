/*
 * Does rectangle arithmetic directly on the two stored corners, without ordering them first. An
 * inverted rectangle therefore has a negative width or height until NormalizeRect swaps its edges.
 * Intersect builds on IntersectRect, and DeflateRect is InflateRect with the signs turned.
 */
#include "core/geometry/UT_Rect.h"

#include <algorithm>
#include <cstdint>
#include <utility>

void UT_Rect::SetRect(int left, int top, int right, int bottom)
{
    topLeft = UT_Point(left, top);
    bottomRight = UT_Point(right, bottom);
}

bool UT_Rect::IsEmpty() const
{
    return bottomRight.x == topLeft.x || bottomRight.y == topLeft.y;
}

bool UT_Rect::PtInRect(const UT_Point& p) const
{
    // Edges 0 and 10 are both inside, so a width of 10 covers 11 positions. An inverted axis
    // contains no point.
    return topLeft.x <= p.x && p.x <= bottomRight.x && topLeft.y <= p.y && p.y <= bottomRight.y;
}

UT_Rect UT_Rect::Union(const UT_Rect& other) const
{
    if (IsEmpty())
        return other;
    return UT_Rect(std::min(topLeft.x, other.topLeft.x), std::min(topLeft.y, other.topLeft.y),
                   std::max(bottomRight.x, other.bottomRight.x),
                   std::max(bottomRight.y, other.bottomRight.y));
}

UT_Rect UT_Rect::Intersect(const UT_Rect& other) const
{
    UT_Rect r;
    if (r.IntersectRect(*this, other))
        return r;
    return UT_Rect();
}

bool UT_Rect::IntersectRect(const UT_Rect& a, const UT_Rect& b)
{
    // The arguments are computed before SetRect stores them, so a or b may be this rectangle.
    // Edges 0..10 and 10..20 meet at 10 with no width, which returns false.
    SetRect(std::max(a.topLeft.x, b.topLeft.x), std::max(a.topLeft.y, b.topLeft.y),
            std::min(a.bottomRight.x, b.bottomRight.x), std::min(a.bottomRight.y, b.bottomRight.y));
    return topLeft.x < bottomRight.x && topLeft.y < bottomRight.y;
}

void UT_Rect::OffsetRect(int dx, int dy)
{
    topLeft.x += dx;
    topLeft.y += dy;
    bottomRight.x += dx;
    bottomRight.y += dy;
}

void UT_Rect::InflateRect(int dx, int dy)
{
    // Each side moves, so the width grows by 2 * dx.
    topLeft.x -= dx;
    topLeft.y -= dy;
    bottomRight.x += dx;
    bottomRight.y += dy;
}

void UT_Rect::DeflateRect(int dx, int dy)
{
    InflateRect(-dx, -dy);
}

void UT_Rect::SetPosition(int x, int y)
{
    const int w = Width();
    const int h = Height();
    SetRect(x, y, x + w, y + h);
}

void UT_Rect::SetRectEmpty()
{
    // The top-left corner stays where it was.
    bottomRight = topLeft;
}

void UT_Rect::NormalizeRect()
{
    // Each axis is put in order on its own: (10, 0, 0, 5) becomes (0, 0, 10, 5).
    if (topLeft.x > bottomRight.x)
        std::swap(topLeft.x, bottomRight.x);
    if (topLeft.y > bottomRight.y)
        std::swap(topLeft.y, bottomRight.y);
}

UT_Point UT_Rect::CenterPoint() const
{
    // Summed in 64 bits: the halfway point of two ints always fits an int.
    return UT_Point(static_cast<int>((int64_t(topLeft.x) + bottomRight.x) / 2),
                    static_cast<int>((int64_t(topLeft.y) + bottomRight.y) / 2));
}

UT_Rect UT_RectWithSize(int x, int y, int width, int height)
{
    return UT_Rect(x, y, x + width, y + height);
}
