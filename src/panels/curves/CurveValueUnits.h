#pragma once
// Values of the function-curve editor in the user's unit: a stored value read
// as an angle (UT_Angle units) or a scene coordinate (UT_Coordinate units) in
// one unit and given back in another. Identity when conversion is off.

double ConvertValue(double value, bool on, bool angle, short fromUnit, short toUnit);
