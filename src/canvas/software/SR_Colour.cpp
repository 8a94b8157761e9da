/*
 * Turns byte colours and straight colours into the float forms, multiplying the channels by alpha
 * only for the premultiplied class.
 */
#include "canvas/software/SR_Colour.h"

#include "core/geometry/VS_RGBA.h"

SR_Colour::SR_Colour(const VS_RGBA& c)
    : alpha(static_cast<float>(c.alpha) / 255.0f)
{
    // Alpha is already a fraction here: red 200 with alpha 51 gives 200 * 0.2 = 40.
    blue = static_cast<float>(c.blue) * alpha;
    green = static_cast<float>(c.green) * alpha;
    red = static_cast<float>(c.red) * alpha;
}

SR_Colour::SR_Colour(const SR_ColourNonPreMul& c)
    : blue(c.blue * c.alpha), green(c.green * c.alpha), red(c.red * c.alpha), alpha(c.alpha)
{
}

SR_ColourNonPreMul::SR_ColourNonPreMul(const VS_RGBA& c)
    : blue(c.blue), green(c.green), red(c.red), alpha(static_cast<float>(c.alpha) / 255.0f)
{
}
