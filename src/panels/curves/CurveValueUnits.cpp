/*
 * Converts by setting the value on a UT_Angle or UT_Coordinate in one unit and reading it in
 * another, so each short must be a unit of that class.
 */
#include "panels/curves/CurveValueUnits.h"

#include "core/geometry/UT_Measure.h"

double ConvertValue(double value, bool on, bool angle, short fromUnit, short toUnit)
{
    if (!on)
        return value;
    if (angle) {
        UT_Angle a;
        a.SetValue(value, static_cast<UT_Angle::Units>(fromUnit));
        return a.GetValue(static_cast<UT_Angle::Units>(toUnit));
    }
    UT_Coordinate c;
    c.SetValue(value, static_cast<UT_Coordinate::Units>(fromUnit));
    return c.GetValue(static_cast<UT_Coordinate::Units>(toUnit));
}
