#pragma once
// Text input and output rules of numeric editing fields.

#include "core/geometry/UT_Measure.h"
#include "core/strings/UT_String.h"

class GUT_NumericalData {
public:
    GUT_NumericalData() = default;
    virtual ~GUT_NumericalData() = default;

    virtual void InputValue(const UT_String& text) = 0;
    virtual UT_String OutputValue() const = 0;
    virtual UT_String GetUnitString() const = 0;

    void ShowUnit(bool show) { m_showUnit = show; }
    bool IsUnitShown() const { return m_showUnit; }

    // Rounded to two decimals with a bias of 0.4999 hundredths (2.005 reads
    // as 2), trailing zero decimals dropped.
    UT_String FormatFloatValue(double x) const;
    // The unit typed after the number: from the first blank, line break or
    // ASCII letter to the end, leading blanks removed. Always true.
    bool GetUnitStringEntered(const UT_String& input, UT_String& unit) const;

private:
    bool m_showUnit = false;
};

class GUT_Number : public UT_Number, public GUT_NumericalData {
public:
    // A decimal comma is accepted.
    void InputValue(const UT_String& text) override;
    // The shortest of no, one or two decimals that shows the value, then a blank.
    UT_String OutputValue() const override;
    UT_String GetUnitString() const override { return UT_String(); }
};
