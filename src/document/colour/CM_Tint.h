#pragma once
// Tinting a palette style, and the colour conversions and blends that the
// colour model, the colour panels and the renderers share. All arithmetic is
// single-precision, as the results are compared byte for byte.

#include "document/colour/CM_ColorDefs.h"

// Hue in degrees (0 up to 360), saturation and value 0 to 1.
struct HSV {
    float h = 0.0f;
    float s = 0.0f;
    float v = 0.0f;
};

// Hue in degrees, saturation and lightness 0 to 1.
struct HLS {
    float h = 0.0f;
    float s = 0.0f;
    float l = 0.0f;
};

// One blended channel: tint weighted by percentage, source by the rest.
unsigned char Blend(unsigned char tint, unsigned char source, int percentage);
// The colour composited over an opaque background; packed colours hold red
// in bits 0-7, green 8-15, blue 16-23, and bits 24-31 of the result are 0.
void BlendColor(const unsigned long& background, const CM_Rgba& color, unsigned long& result);
void RGBtoHSV(unsigned long color, HSV& hsv);
void HSVtoRGB(const HSV& hsv, unsigned long& color);
void RGBtoHLS(unsigned long color, HLS& hls);
// Two greys that contrast with the colour.
void ExtractTwoGrayIntensity(unsigned long color, unsigned long& first, unsigned long& second);

// Blends every stop toward one tint colour.
class CM_TintBlendFunc {
public:
    CM_TintBlendFunc(const CM_Rgba& tint, int percentage, bool flag)
        : m_tint(tint), m_percentage(percentage), m_flag(flag) {}
    void operator()(const CM_StylizedColor& source, const CM_StylizedColor& target) const;

private:
    CM_Rgba m_tint;
    int m_percentage;
    bool m_flag;
};

struct CM_TintOffsetParam {
    int m_alphaOffset = 0;
    float m_blending = 1.0f; // scales every offset
    int m_mode = 0;          // 0: RGB offsets; otherwise HSV offsets
    union Offsets {
        int rgb[3];   // red, green, blue
        float hsv[3]; // hue (degrees), saturation, value
    } m_offsets = {{0, 0, 0}};
};

// Shifts every stop by offsets in RGB or HSV.
class CM_TintOffsetFunc {
public:
    CM_TintOffsetFunc(const CM_TintOffsetParam& param, bool flag) : m_param(param), m_flag(flag) {}
    void operator()(const CM_StylizedColor& source, const CM_StylizedColor& target) const;
    // Applies the offsets to one colour in place.
    void GetRgbaColor(CM_Rgba& color) const;

private:
    CM_TintOffsetParam m_param;
    bool m_flag;
};
