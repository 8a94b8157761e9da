#pragma once
// A width and a height in device pixels.

class UT_Size {
public:
    UT_Size() = default;
    UT_Size(int w, int h) : width(w), height(h) {}

    bool operator==(const UT_Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const UT_Size& o) const { return !(*this == o); }

    int width = 0;
    int height = 0;
};
