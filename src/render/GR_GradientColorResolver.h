#pragma once
// The palette side of gradient fills, installed for the canvas's gradient
// shaders when the render library loads: a colour's gradient type, its stops
// and its colour at a position, in the style the render context picks for it
// in the attached scene (the colour's first style when the context's palettes
// do not hold it).

#include "canvas/VS_Framework.h"

class GR_GradientColorResolver : public VS_GradientColorResolver {
public:
    int GetColorType(const CM_Color* colour) const override;
    VS_RGBA GetColor(CGraphicOps& ops, const CM_Color* colour, double position) const override;
    void GetStops(CGraphicOps& ops, const CM_Color* colour, std::vector<VS_GradientStop>& stops) const override;

    // The one resolver the library installs.
    static GR_GradientColorResolver& Instance();
};
