#pragma once
// Hue, saturation and value of packed colours (red in the low byte, then green,
// then blue), as the colour transforms need them.

struct HSV {
    float h = 0.0f;  // degrees, 0 to below 360; 0 for greys
    float s = 0.0f;  // 0 to 1
    float v = 0.0f;  // 0 to 1
};

void RGBtoHSV(unsigned long rgb, HSV& hsv);
// Each channel is the scaled value × 255.9961, truncated; no alpha is produced.
void HSVtoRGB(const HSV& hsv, unsigned long& rgb);
