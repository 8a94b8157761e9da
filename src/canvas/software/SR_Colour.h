/*
 * Does the float colour arithmetic of the software canvas and writes the results into 8-bit or
 * 16-bit pixels. Colours are summed and scaled in premultiplied form; Copy then replaces a stored
 * pixel, while Compose blends over it. Both bring channels to 0..1 and pass them through
 * ClampValue, so one template serves both depths. The caller supplies the channel positions within
 * the pixel.
 */
#pragma once

#include <cstdint>

struct VS_RGBA;

// The flags of one software-rendered frame.
struct SR_Options {
    bool edgeAntiAliasing = true;  // exact sub-sample coverage along polygon edges
    bool keepAlpha = false;        // the target's alpha receives the drawing's own alpha
};

// A unit value as a channel value: 8-bit channels hold 0..255, 16-bit ones 0..32767.
inline unsigned char ClampValue8(float v)
{
    if (v >= 1.0f)
        return 255;
    // The product is truncated, not rounded: 0.5 gives 127. NaN fails both comparisons and ends as
    // 0, so it never reaches the cast.
    if (v > 0.0f)
        return static_cast<unsigned char>(v * 255.0f);
    return 0;
}

inline int16_t ClampValue16(float v)
{
    if (v >= 1.0f)
        return 32767;
    if (v > 0.0f)
        return static_cast<int16_t>(v * 32767.0f);
    return 0;
}

// The pointer is not read; its type alone selects the channel width.
inline unsigned char ClampValue(float v, unsigned char*) { return ClampValue8(v); }
inline int16_t ClampValue(float v, int16_t*) { return ClampValue16(v); }

template <class T> struct SR_ChannelMax;
template <> struct SR_ChannelMax<unsigned char> { static constexpr float value = 255.0f; };
template <> struct SR_ChannelMax<int16_t> { static constexpr float value = 32767.0f; };

class SR_ColourNonPreMul;

// A premultiplied colour: blue, green, red in 0..255 (already times alpha), alpha in 0..1.
class SR_Colour {
public:
    SR_Colour() = default;
    SR_Colour(float b, float g, float r, float a) : blue(b), green(g), red(r), alpha(a) {}
    explicit SR_Colour(const VS_RGBA& c);
    explicit SR_Colour(const SR_ColourNonPreMul& c);

    // Sums are not clamped here; values beyond the range are cut only when written to a pixel.
    SR_Colour& operator+=(const SR_Colour& o)
    {
        blue += o.blue;
        green += o.green;
        red += o.red;
        alpha += o.alpha;
        return *this;
    }
    // Alpha is scaled with the channels, so the result stays premultiplied.
    SR_Colour operator*(float x) const { return SR_Colour(blue * x, green * x, red * x, alpha * x); }
    bool operator==(const SR_Colour& o) const
    {
        return blue == o.blue && green == o.green && red == o.red && alpha == o.alpha;
    }

    // Colour channels only; alpha untouched.
    template <class T> void Copy(T* p, int r, int g, int b) const
    {
        p[r] = ClampValue(red / 255.0f, p);
        p[g] = ClampValue(green / 255.0f, p);
        p[b] = ClampValue(blue / 255.0f, p);
    }

    // Straight colour and the colour's own alpha.
    template <class T> void Copy(T* p, int r, int g, int b, int a) const
    {
        // Returning here avoids dividing by zero below; the pixel's colour channels keep their old
        // values.
        if (alpha <= 0.0f) {
            p[a] = 0;
            return;
        }
        if (alpha >= 1.0f) {
            Copy(p, r, g, b);
            p[a] = static_cast<T>(SR_ChannelMax<T>::value);
            return;
        }
        // Dividing by alpha undoes the premultiplication: red 64 at alpha 0.5 is stored as about
        // 128.
        p[a] = ClampValue(alpha, p);
        p[r] = ClampValue(red / alpha / 255.0f, p);
        p[g] = ClampValue(green / alpha / 255.0f, p);
        p[b] = ClampValue(blue / alpha / 255.0f, p);
    }

    // Premultiplied "over" the stored pixel.
    template <class T> void Compose(T* p, int r, int g, int b) const
    {
        if (alpha <= 0.0f)
            return;
        if (alpha >= 1.0f) {
            Copy(p, r, g, b);
            return;
        }
        const float inv = 1.0f - alpha;
        const float mx = SR_ChannelMax<T>::value;
        // The source is not multiplied by alpha again: stored 100 under red 64 at alpha 0.5 gives
        // about 50 + 64 = 114.
        p[r] = ClampValue(static_cast<float>(p[r]) / mx * inv + red / 255.0f, p);
        p[g] = ClampValue(static_cast<float>(p[g]) / mx * inv + green / 255.0f, p);
        p[b] = ClampValue(static_cast<float>(p[b]) / mx * inv + blue / 255.0f, p);
    }

    // The stored pixel counts as opaque, so alpha becomes full even when this colour is fully
    // transparent.
    template <class T> void Compose(T* p, int r, int g, int b, int a) const
    {
        Compose(p, r, g, b);
        p[a] = static_cast<T>(SR_ChannelMax<T>::value);
    }

    // The defaults are transparent black, which leaves a sum unchanged.
    float blue = 0.0f;
    float green = 0.0f;
    float red = 0.0f;
    float alpha = 0.0f;
};

// A straight colour: blue, green, red in 0..255, alpha in 0..1.
class SR_ColourNonPreMul {
public:
    SR_ColourNonPreMul() = default;
    SR_ColourNonPreMul(float b, float g, float r, float a) : blue(b), green(g), red(r), alpha(a) {}
    explicit SR_ColourNonPreMul(const VS_RGBA& c);
    // The comparison is exact, so colours differing only by rounding are unequal.
    bool operator==(const SR_ColourNonPreMul& o) const
    {
        return blue == o.blue && green == o.green && red == o.red && alpha == o.alpha;
    }

    float blue = 0.0f;
    float green = 0.0f;
    float red = 0.0f;
    float alpha = 0.0f;
};
