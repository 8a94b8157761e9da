/*
 * Converts an angle to text and back: output takes the value in the current unit and can append
 * that unit's short name, while input settles the unit before storing the number. Display uses the
 * names kept in the object, matching uses separately translated upper-case ones.
 */
#include "gui/fields/GUT_Angle.h"

#include "gui/fields/GUT_FieldText.h"

namespace {
// Whether u holds the first len(u) units of n: a prefix of the name, or a
// longer word holding the whole name.
bool HoldsNamePrefix(const UT_String& u, const UT_String& n)
{
    // "DE" is compared with the "DE" cut from "DEG"; for "DEGREES" the cut stops at the whole
    // "DEG", which is found inside it.
    return u.find(n.substr(0, u.size())) != UT_String::npos;
}
}  // namespace

GUT_Angle::GUT_Angle()
{
    m_unitNames[eDegrees] = GUT_Tr("GUT_Angle", "deg");
    m_unitNames[eRadians] = GUT_Tr("GUT_Angle", "rad");
}

UT_String GUT_Angle::GetUnitString() const
{
    const int unit = GetUnit();
    return unit == eRadians ? m_unitNames[eRadians] : m_unitNames[eDegrees];
}

UT_String GUT_Angle::OutputValue() const
{
    UT_String text = FormatFloatValue(GetValue(GetUnit()));
    if (IsUnitShown())
        text += UT_String(" ") + GetUnitString();
    return text;
}

bool GUT_Angle::IsUnit(UT_String& typed, UT_Angle::Units unit) const
{
    const UT_String u = typed.upper();
    const UT_String n = unit == eDegrees ? GUT_Tr("GUT_Angle", "DEG") : GUT_Tr("GUT_Angle", "RAD");
    return HoldsNamePrefix(u, n);
}

void GUT_Angle::InputValue(const UT_String& text)
{
    UT_String unitText;
    GetUnitStringEntered(text, unitText);
    // A number typed without a unit word is taken in the current unit.
    Units unit = GetUnit();
    if (!unitText.empty()) {
        if (IsUnit(unitText, eDegrees))
            unit = eDegrees;
        else if (IsUnit(unitText, eRadians))
            unit = eRadians;
        else
            return;
    }
    SetValue(UT_W2Float(text), unit);
}
