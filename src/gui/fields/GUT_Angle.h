#pragma once
// An angle edited as text: prints itself in degrees or radians and reads what
// the user typed, with an optional unit word ("90 d", "1.5 rad").

#include "core/geometry/GUT_NumericalData.h"
#include "core/geometry/UT_Measure.h"

class GUT_Angle : public UT_Angle, public GUT_NumericalData {
public:
    GUT_Angle();
    ~GUT_Angle() override = default;

    // An unknown unit word leaves the value as it was, silently.
    void InputValue(const UT_String& text) override;
    UT_String OutputValue() const override;
    UT_String GetUnitString() const override;

    // Whether typed names unit: a prefix of its name ("D", "DE") or a word
    // holding the whole name ("DEGREES"), in any case.
    bool IsUnit(UT_String& typed, UT_Angle::Units unit) const;

private:
    UT_String m_unitNames[2];
};
