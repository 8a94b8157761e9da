/*
 * Converts packed colours to and from HSV and HLS, mixes bytes by percentage or alpha, and applies
 * tints to gradient stops. The two tint functors share one route: ApplyToStops pairs the source's
 * stops with the target's by rank, hands each source colour to a lambda and writes the results to
 * the target. The offset tint works on RGB bytes directly, or goes through RGBtoHSV and HSVtoRGB
 * when its mode asks for it. Results are truncated rather than rounded, so the order of
 * multiplying, converting and adding decides the final byte.
 */
#include "document/colour/CM_Tint.h"

#include "document/colour/CM_Color.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Truncated toward zero, then 0 when negative and 255 from 256 up.
unsigned char Clamped(float v)
{
    // A float outside the int range must not reach the cast, whose result would be undefined.
    // Written with negations so that NaN enters here too and gives 0.
    if (!(v > -2147483648.0f) || !(v < 2147483648.0f))
        return v > 0 ? 255 : 0;
    const int i = static_cast<int>(v);
    return static_cast<unsigned char>(std::clamp(i, 0, 255));
}

unsigned long Pack(unsigned int r, unsigned int g, unsigned int b)
{
    // Each part is masked first, so an oversized value cannot spill into its neighbour: 1, 2, 3
    // packs to 0x030201.
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

// Applies f to every stop of the source style, writing the target's stop of
// the same rank (keeping its position and marker).
template <class F>
void ApplyToStops(const CM_StylizedColor& source, const CM_StylizedColor& target, bool flag, F f)
{
    // Nothing happens unless both objects are CM_Color.
    auto* from = dynamic_cast<CM_Color*>(source.m_color);
    auto* to = dynamic_cast<CM_Color*>(target.m_color);
    if (!from || !to)
        return;
    // Every read is finished before the first write, so source and target may be the same colour
    // and no iterator is live while stops change.
    std::vector<CM_GradientData> targetStops;
    const CM_Color* constTo = to;
    for (auto it = constTo->Begin(target.m_style), end = constTo->End(target.m_style); it != end; ++it)
        targetStops.push_back(*it);
    const CM_Color* constFrom = from;
    size_t k = 0;
    std::vector<CM_GradientData> changed;
    // The shorter list sets the count: with three source stops and two target stops two are
    // written, and with two against four the target's last two stay as they are.
    for (auto it = constFrom->Begin(source.m_style), end = constFrom->End(source.m_style);
         it != end && k < targetStops.size(); ++it, ++k) {
        CM_GradientData stop = targetStops[k];
        stop.m_color = f((*it).m_color);
        changed.push_back(stop);
    }
    for (const CM_GradientData& stop : changed)
        to->ModifyColorMarker(target.m_style, stop, flag);
}

} // namespace

unsigned char Blend(unsigned char tint, unsigned char source, int percentage)
{
    // Each share is truncated on its own before the sum. Tint 200 over source 100 at 25 percent
    // gives 50 + 75 = 125, while 255 over 255 at 33 percent gives 84 + 170 = 254.
    float a = static_cast<float>(tint) * static_cast<float>(percentage) / 100.0f;
    if (a < 0.0f)
        a = 0.0f;
    float b = static_cast<float>(source) * static_cast<float>(100 - percentage) / 100.0f;
    if (b < 0.0f)
        b = 0.0f;
    // Far past a byte either way (percentages well outside 0 to 100).
    if (!(a < 256.0f) || !(b < 256.0f))
        return 255;
    const unsigned int sum = static_cast<unsigned int>(a) + static_cast<unsigned int>(b);
    return sum < 256 ? static_cast<unsigned char>(sum) : 255;
}

void BlendColor(const unsigned long& background, const CM_Rgba& color, unsigned long& result)
{
    // The two weights add up to 1. With alpha 51 they are 0.8 and 0.2, so background 100 under
    // channel 200 gives 80 + 40 = 120.
    const float e = (255.0f - color.a) / 255.0f;
    const float g = color.a / 255.0f;
    auto channel = [&](unsigned int bg, unsigned int c) {
        return (static_cast<unsigned int>(static_cast<float>(bg) * e) + static_cast<unsigned int>(static_cast<float>(c) * g)) &
               0xFF;
    };
    result = Pack(channel(background & 0xFF, color.r), channel((background >> 8) & 0xFF, color.g),
                  channel((background >> 16) & 0xFF, color.b));
}

void RGBtoHSV(unsigned long color, HSV& hsv)
{
    const float r = static_cast<float>(color & 0xFF) / 255.0f;
    const float g = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    const float max = std::max(r, std::max(g, b));
    const float min = std::min(r, std::min(g, b));
    hsv.v = max;
    hsv.s = max > 0.0f ? (max - min) / max : 0.0f;
    // Black and all greys leave here with hue 0, which also keeps the division by d below from
    // dividing by zero.
    if (hsv.s == 0.0f) {
        hsv.h = 0.0f;
        return;
    }
    const float d = max - min;
    float h = 0.0f;
    if (r >= max)
        h = (g - b) / d;
    else if (g >= max)
        h = (b - r) / d + 2.0f;
    else if (b >= max)
        h = (r - g) / d + 4.0f;
    // The sector number becomes degrees. Red with full blue and no green starts at -1, hence -60,
    // and wraps to 300; pure green starts at 2 and gives 120.
    h *= 60.0f;
    if (h < 0.0f)
        h += 360.0f;
    hsv.h = h;
}

void HSVtoRGB(const HSV& hsv, unsigned long& color)
{
    const float x = hsv.h / 60.0f;
    // A hue beyond any sector (or not a number) draws black.
    const int i = (x > -8.0f && x < 8.0f) ? static_cast<int>(x) : -1;
    // The position inside the 60 degree sector, which fades one channel in (T) or out (Q) while V
    // and P stay level.
    const float fr = x - static_cast<float>(i);
    // Just under 256, so that truncation maps 1.0 to 255 and never to 256, which the byte mask
    // would turn into 0.
    const float k = 255.99609375f;
    const float P = (1.0f - hsv.s) * hsv.v * k;
    const float Q = (1.0f - hsv.s * fr) * hsv.v * k;
    const float T = (1.0f - hsv.s * (1.0f - fr)) * hsv.v * k;
    const float V = hsv.v * k;
    float r = 0, g = 0, b = 0;
    // Hue 360 lands in case 6 with fr 0, where T equals P, and so draws the same red as hue 0.
    switch (i) {
    case 0:
    case 6: r = V; g = T; b = P; break;
    case 1: r = Q; g = V; b = P; break;
    case 2: r = P; g = V; b = T; break;
    case 3: r = P; g = Q; b = V; break;
    case 4: r = T; g = P; b = V; break;
    case 5: r = V; g = P; b = Q; break;
    default: break;
    }
    auto byte = [](float c) -> unsigned int {
        if (!(c > 0.0f))
            return 0;
        if (c >= 4294967296.0f)
            return 0xFF;
        return static_cast<unsigned int>(c) & 0xFF;
    };
    color = Pack(byte(r), byte(g), byte(b));
}

void RGBtoHLS(unsigned long color, HLS& hls)
{
    const float r = static_cast<float>(color & 0xFF) / 255.0f;
    const float g = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    const float max = std::max(r, std::max(g, b));
    const float min = std::min(r, std::min(g, b));
    hls.l = (max + min) * 0.5f;
    if (max == min) {
        hls.s = 0.0f;
        hls.h = 0.0f;
        return;
    }
    const float d = max - min;
    // The divisor is the largest spread possible at this lightness, which keeps saturation within
    // 0 to 1. For 255, 128, 128 both spread and divisor are 127/255, so s is about 1.
    hls.s = hls.l <= 0.5f ? d / (max + min) : d / (2.0f - (max + min));
    float h = 0.0f;
    if (max == r)
        h = (g - b) / d;
    else if (max == g)
        h = (b - r) / d + 2.0f;
    else if (max == b)
        h = (r - g) / d + 4.0f;
    h *= 60.0f;
    if (h < 0.0f)
        h += 360.0f;
    hls.h = h;
}

void ExtractTwoGrayIntensity(unsigned long color, unsigned long& first, unsigned long& second)
{
    HSV c;
    RGBtoHSV(color, c);
    const float v = c.v;
    HSV a, b;
    RGBtoHSV(Pack(128, 128, 128), a);
    b = a;
    // Away from the middle the first grey is the inverse value and the second lies 0.4 from it, on
    // whichever side stays in range. White (v 1) gives values 0 and 0.4, bytes 0 and 102; black
    // gives 1 and 0.6, bytes 255 and 153. Near the middle the inverse would be too close to the
    // colour, so black and white are used.
    if (v < 0.4f || v > 0.6f) {
        a.v = 1.0f - v;
        b.v = (1.0f - v) >= 0.4f ? (1.0f - v) - 0.4f : (1.0f - v) + 0.4f;
    } else {
        a.v = 0.0f;
        b.v = 1.0f;
    }
    HSVtoRGB(a, first);
    HSVtoRGB(b, second);
}

void CM_TintBlendFunc::operator()(const CM_StylizedColor& source, const CM_StylizedColor& target) const
{
    // Alpha is blended with the same percentage as the colour channels, so the tint's own alpha
    // matters.
    ApplyToStops(source, target, m_flag, [&](const CM_Rgba& c) {
        return CM_Rgba(Blend(m_tint.r, c.r, m_percentage), Blend(m_tint.g, c.g, m_percentage),
                       Blend(m_tint.b, c.b, m_percentage), Blend(m_tint.a, c.a, m_percentage));
    });
}

void CM_TintOffsetFunc::operator()(const CM_StylizedColor& source, const CM_StylizedColor& target) const
{
    ApplyToStops(source, target, m_flag, [&](const CM_Rgba& c) {
        CM_Rgba out = c;
        GetRgbaColor(out);
        return out;
    });
}

void CM_TintOffsetFunc::GetRgbaColor(CM_Rgba& color) const
{
    // m_mode decides which member of the offsets union is read, so the mode and the member filled
    // in by the caller must agree. Alpha is shifted the same way in both modes.
    const float f = m_param.m_blending;
    const unsigned char alpha = Clamped(static_cast<float>(m_param.m_alphaOffset) * f + static_cast<float>(color.a));
    if (m_param.m_mode == 0) {
        const int* o = m_param.m_offsets.rgb;
        // An offset of 40 at blending 0.5 adds 20, so a channel of 250 reaches 270 and is held at
        // 255.
        color.r = Clamped(static_cast<float>(o[0]) * f + static_cast<float>(color.r));
        color.g = Clamped(static_cast<float>(o[1]) * f + static_cast<float>(color.g));
        color.b = Clamped(static_cast<float>(o[2]) * f + static_cast<float>(color.b));
        color.a = alpha;
        return;
    }
    const float* o = m_param.m_offsets.hsv;
    HSV hsv;
    RGBtoHSV(Pack(color.r, color.g, color.b), hsv);
    const float hue = o[0] * f + hsv.h;
    // The range test precedes the cast because converting an oversized or NaN hue to int is
    // undefined; such a hue becomes 0. Fractions of a degree are dropped.
    int h = (hue > -2147483520.0f && hue < 2147483520.0f) ? static_cast<int>(hue) : 0;
    h %= 361;
    if (h < 0)
        h += 360;
    hsv.h = static_cast<float>(h);
    hsv.s = std::min(1.0f, std::max(0.0f, o[1] * f + hsv.s));
    hsv.v = std::min(1.0f, std::max(0.0f, o[2] * f + hsv.v));
    color.a = alpha;
    unsigned long rgb = 0;
    HSVtoRGB(hsv, rgb);
    color.r = rgb & 0xFF;
    color.g = (rgb >> 8) & 0xFF;
    color.b = (rgb >> 16) & 0xFF;
}
