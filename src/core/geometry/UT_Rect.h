#pragma once
// Integer points and rectangles in device pixels. A rectangle keeps its two
// corners exactly as given: nothing forces left <= right or top <= bottom.

class UT_Point {
public:
    UT_Point() = default;
    UT_Point(int px, int py) : x(px), y(py) {}

    bool operator==(const UT_Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const UT_Point& o) const { return !(*this == o); }

    int x = 0;
    int y = 0;
};

class UT_Rect {
public:
    UT_Rect() = default;
    UT_Rect(int left, int top, int right, int bottom) : topLeft(left, top), bottomRight(right, bottom) {}
    UT_Rect(const UT_Point& tl, const UT_Point& br) : topLeft(tl), bottomRight(br) {}

    void SetRect(int left, int top, int right, int bottom);

    int Left() const { return topLeft.x; }
    int Top() const { return topLeft.y; }
    int Right() const { return bottomRight.x; }
    int Bottom() const { return bottomRight.y; }
    int Width() const { return bottomRight.x - topLeft.x; }
    int Height() const { return bottomRight.y - topLeft.y; }
    const UT_Point& TopLeft() const { return topLeft; }
    const UT_Point& BottomRight() const { return bottomRight; }

    // Empty when it has no width or no height; an inverted rectangle is not empty.
    bool IsEmpty() const;
    // Both edges included.
    bool PtInRect(const UT_Point& p) const;
    // The other rectangle when this one is empty; otherwise the bound of both,
    // an empty other one taking part too.
    UT_Rect Union(const UT_Rect& other) const;
    // The common part, or (0, 0, 0, 0) when it has no area.
    UT_Rect Intersect(const UT_Rect& other) const;
    // Sets this rectangle to the common part of a and b whatever it is, and
    // tells whether it has an area.
    bool IntersectRect(const UT_Rect& a, const UT_Rect& b);

    void OffsetRect(int dx, int dy);
    void InflateRect(int dx, int dy);
    void DeflateRect(int dx, int dy);
    // Moves the top-left corner to (x, y), keeping width and height.
    void SetPosition(int x, int y);
    void SetRectEmpty();
    void NormalizeRect();
    // Halfway point, truncated toward zero.
    UT_Point CenterPoint() const;

    bool operator==(const UT_Rect& o) const { return topLeft == o.topLeft && bottomRight == o.bottomRight; }
    bool operator!=(const UT_Rect& o) const { return !(*this == o); }

    UT_Point topLeft;
    UT_Point bottomRight;
};

// The rectangle (x, y, x + width, y + height).
UT_Rect UT_RectWithSize(int x, int y, int width, int height);
