#include "core/geometry/GUT_NumericalData.h"

#include <climits>
#include <cmath>

UT_String GUT_NumericalData::FormatFloatValue(double x) const
{
    double a = (std::fabs(x) * 100.0 + 0.4999) / 100.0;
    if (x < 0)
        a = -a;
    const double whole = std::trunc(a);
    // Beyond the int range (or not a number) there are no decimals worth showing.
    if (!(std::fabs(whole) < double(INT_MAX)))
        return UT_FormatMessage("%.0f", whole);
    const int i = static_cast<int>(whole);
    const int h = static_cast<int>(100.0 * a - 100.0 * i);
    if (h == 0)
        return UT_FormatMessage("%d", i);
    if (h % 10 == 0)
        return UT_FormatMessage("%.1f", a);
    return UT_FormatMessage("%.2f", a);
}

bool GUT_NumericalData::GetUnitStringEntered(const UT_String& input, UT_String& unit) const
{
    unit.clear();
    auto isSpace = [](unsigned short c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    auto isLetter = [](unsigned short c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    size_t start = 0;
    while (start < input.size() && !isSpace(input[start]) && !isLetter(input[start]))
        ++start;
    while (start < input.size() && isSpace(input[start]))
        ++start;
    if (start < input.size())
        unit = input.substr(start);
    return true;
}

void GUT_Number::InputValue(const UT_String& text)
{
    SetValue(UT_W2Float(text));
}

UT_String GUT_Number::OutputValue() const
{
    const double v = GetValue();
    if (GetUnit() == eInteger)
        return UT_FormatMessage("%.0f ", v);
    const double m = std::fabs(v);
    const double b = std::trunc(m * 100.0 + 0.5);
    if (b == 100.0 * std::trunc(m + 0.5))
        return UT_FormatMessage("%.0f ", v);
    if (b == 10.0 * std::trunc(10.0 * m + 0.5))
        return UT_FormatMessage("%.1f ", v);
    return UT_FormatMessage("%.2f ", v);
}
