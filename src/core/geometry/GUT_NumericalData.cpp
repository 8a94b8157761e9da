#include "core/geometry/GUT_NumericalData.h"

#include <climits>
#include <cmath>

UT_String GUT_NumericalData::FormatFloatValue(double x) const
{
    // Hundredths rounded once, with a bias just under a half (2.005 reads as
    // 2); the digits printed are those hundredths. Printing the biased value
    // rounded a second time showed 1.5708 as "1.58".
    const double hundredths = std::trunc(std::fabs(x) * 100.0 + 0.4999);
    // Beyond the int range (or not a number) there are no decimals worth showing.
    if (!(hundredths / 100.0 < double(INT_MAX)))
        return UT_FormatMessage("%.0f", x < 0 ? -std::trunc(hundredths / 100.0) : std::trunc(hundredths / 100.0));
    const long long n = static_cast<long long>(hundredths);
    const int i = static_cast<int>(n / 100);
    const int h = static_cast<int>(n % 100);
    const char* sign = (x < 0 && n != 0) ? "-" : "";
    if (h == 0)
        return UT_FormatMessage("%s%d", sign, i);
    if (h % 10 == 0)
        return UT_FormatMessage("%s%d.%d", sign, i, h / 10);
    return UT_FormatMessage("%s%d.%02d", sign, i, h);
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
