#pragma once
// A colour as four bytes: red, green, blue, alpha. Packed into one 32-bit value
// as red | green << 8 | blue << 16 | alpha << 24.

#include "core/geometry/VS_RGBA.h"

#include <cstdint>

struct CM_Rgba {
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
    unsigned char a = 255;

    CM_Rgba() = default;
    CM_Rgba(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha)
        : r(red), g(green), b(blue), a(alpha) {}

    uint32_t Packed() const
    {
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }

    // The device colour of the same four bytes.
    operator VS_RGBA() const { return VS_RGBA(r, g, b, a); }

    friend bool operator==(const CM_Rgba& x, const CM_Rgba& y)
    {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    friend bool operator!=(const CM_Rgba& x, const CM_Rgba& y) { return !(x == y); }
};
