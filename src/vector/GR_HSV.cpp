/*
 * Converts packed colours to hue, saturation and value and back, working in floats from 0 to 1
 * with hue in degrees.
 */
#include "vector/GR_HSV.h"

#include <algorithm>
#include <cmath>

void RGBtoHSV(unsigned long rgb, HSV& hsv)
{
    const float r = float(rgb & 0xFF) / 255.0f;
    const float g = float((rgb >> 8) & 0xFF) / 255.0f;
    const float b = float((rgb >> 16) & 0xFF) / 255.0f;
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    const float delta = mx - mn;
    hsv.v = mx;
    hsv.s = mx > 0.0f ? delta / mx : 0.0f;
    if (delta <= 0.0f) {
        hsv.h = 0.0f;
        return;
    }
    float h;
    if (mx == r)
        h = (g - b) / delta;
    else if (mx == g)
        h = 2.0f + (b - r) / delta;
    else
        h = 4.0f + (r - g) / delta;
    // Each sector spans 60 degrees. Red 1, green 0, blue 0.5 gives -0.5, so -30, which wraps to
    // 330.
    h *= 60.0f;
    if (h < 0.0f)
        h += 360.0f;
    // Adding 360 to a tiny negative hue can round to exactly 360, which must become 0.
    if (h >= 360.0f)
        h -= 360.0f;
    hsv.h = h;
}

namespace {
unsigned long channel(float c)
{
    // Written as a negation so that NaN gives 0 too.
    if (!(c > 0.0f))
        return 0;
    // Truncation still returns each byte n from n / 255, because the factor lies slightly above
    // 255; full intensity is capped at 255.
    const float scaled = std::min(c, 1.0f) * 255.9961f;
    return static_cast<unsigned long>(std::min(scaled, 255.0f));
}
} // namespace

void HSVtoRGB(const HSV& hsv, unsigned long& rgb)
{
    float r, g, b;
    const float v = hsv.v;
    if (hsv.s <= 0.0f) {
        r = g = b = v;
    } else {
        float h = std::fmod(hsv.h, 360.0f);
        if (h < 0.0f)
            h += 360.0f;
        h /= 60.0f;
        // Rounding can bring the hue to exactly 6 sectors; the cap keeps it in the last one.
        const int sector = std::min(5, static_cast<int>(h));
        const float f = h - float(sector);
        const float p = v * (1.0f - hsv.s);
        const float q = v * (1.0f - hsv.s * f);
        const float t = v * (1.0f - hsv.s * (1.0f - f));
        switch (sector) {
        case 0: r = v; g = t; b = p; break;
        case 1: r = q; g = v; b = p; break;
        case 2: r = p; g = v; b = t; break;
        case 3: r = p; g = q; b = v; break;
        case 4: r = t; g = p; b = v; break;
        default: r = v; g = p; b = q; break;
        }
    }
    rgb = channel(r) | (channel(g) << 8) | (channel(b) << 16);
}
