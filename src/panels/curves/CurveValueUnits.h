#pragma once
// Values of the function-curve editor in the user's unit: a stored value read
// as an angle (UT_Angle units) or a scene coordinate (UT_Coordinate units) in
// one unit and given back in another. Identity when conversion is off.

double ConvertValue(double value, bool on, bool angle, short fromUnit, short toUnit);

#include <algorithm>

// A device coordinate as a pixel position: truncated towards zero, and held
// far outside any widget (but a whole number) whatever the zoom.
inline int DevicePixel(double v)
{
    if (!(v == v))
        return 0;
    return static_cast<int>(std::clamp(v, -1.0e7, 1.0e7));
}
