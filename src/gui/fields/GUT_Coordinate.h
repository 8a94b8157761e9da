#pragma once
// A length or position edited as text: centimetres, inches, world units, or a
// field offset printed as a magnitude and a direction letter (E/W, N/S, F/B).

#include "core/geometry/GUT_NumericalData.h"
#include "core/geometry/UT_Measure.h"

class GUT_Coordinate : public UT_Coordinate, public GUT_NumericalData {
public:
    GUT_Coordinate();
    ~GUT_Coordinate() override = default;

    // An unknown unit, or a direction letter of another axis, warns
    // "Unknown Format" and keeps the value.
    void InputValue(const UT_String& text) override;
    UT_String OutputValue() const override;
    // Only the length units have a name; an axis unit has none.
    UT_String GetUnitString() const override;

    // Whether typed names unit; for a direction unit, negative tells whether
    // it is the negative direction's letter.
    bool IsUnit(UT_String& typed, UT_Coordinate::Units unit, bool& negative) const;

private:
    UT_String m_unitNames[3];
};
