/*
 * Turns a coordinate into text and back. Lengths carry a unit name, whereas field offsets lose
 * their sign on output and carry a direction letter, which input turns back into a sign. Input
 * tries the length units first and then only the axis currently in use, so a length word can
 * change the unit but a direction letter cannot.
 */
#include "gui/fields/GUT_Coordinate.h"

#include "core/settings/UT_MessageHandler.h"
#include "gui/fields/GUT_FieldText.h"

#include <cmath>

namespace {
// Both strings must already be in the same case. "I" matches "IN" as a prefix, and "INCHES"
// matches because it contains "IN".
bool HoldsNamePrefix(const UT_String& u, const UT_String& n)
{
    return u.find(n.substr(0, u.size())) != UT_String::npos;
}

bool IsAxis(int unit)
{
    // The range test needs the axis units to lie together in the enum, from east-west to
    // forward-back.
    return unit >= UT_Coordinate::eEastWestFields && unit <= UT_Coordinate::eForwardBackFields;
}

// The letter of the direction; positive chooses the first of the pair.
UT_String DirectionLetter(int unit, bool positive)
{
    switch (unit) {
    case UT_Coordinate::eEastWestFields:
        return positive ? GUT_Tr("GUT_Coordinate", "E") : GUT_Tr("GUT_Coordinate", "W");
    case UT_Coordinate::eNorthSouthFields:
        return positive ? GUT_Tr("GUT_Coordinate", "N") : GUT_Tr("GUT_Coordinate", "S");
    default:
        return positive ? GUT_Tr("GUT_Coordinate", "F") : GUT_Tr("GUT_Coordinate", "B");
    }
}
}  // namespace

GUT_Coordinate::GUT_Coordinate()
{
    m_unitNames[eCentimeters] = GUT_Tr("GUT_Coordinate", "cm");
    m_unitNames[eInches] = GUT_Tr("GUT_Coordinate", "in");
    m_unitNames[eWorldUnits] = GUT_Tr("GUT_Coordinate", "wu");
}

UT_String GUT_Coordinate::GetUnitString() const
{
    const int unit = GetUnit();
    // The range test also keeps an axis unit from indexing outside the three names.
    if (unit >= eCentimeters && unit <= eWorldUnits)
        return m_unitNames[unit];
    return UT_String();
}

UT_String GUT_Coordinate::OutputValue() const
{
    const Units unit = GetUnit();
    double v = GetValue(unit);
    if (!IsUnitShown())
        return FormatFloatValue(v);
    if (!IsAxis(unit))
        return FormatFloatValue(v) + " " + GetUnitString();
    // Taken while v still has its sign, since the magnitude printed below loses it; zero counts as
    // positive. On the east-west axis, -0.004 is widened to -0.01 and comes out as 0.01 with the
    // letter W.
    const bool positive = !(v < 0);
    // A tiny offset still shows which way it goes.
    if (v != 0 && v > -0.01 && v < 0.01)
        v = std::copysign(0.01, v);
    return FormatFloatValue(std::fabs(v)) + " " + DirectionLetter(unit, positive);
}

bool GUT_Coordinate::IsUnit(UT_String& typed, UT_Coordinate::Units unit, bool& negative) const
{
    const UT_String u = typed.upper();
    negative = false;
    switch (unit) {
    case eCentimeters:
        return HoldsNamePrefix(u, GUT_Tr("GUT_Coordinate", "CM"));
    case eInches:
        return HoldsNamePrefix(u, GUT_Tr("GUT_Coordinate", "IN"));
    case eWorldUnits:
        // One letter is not enough: "W" is also the west letter.
        return u.size() == 2 && u.find(GUT_Tr("GUT_Coordinate", "WU")) != UT_String::npos;
    case eEastWestFields:
    case eNorthSouthFields: {
        const UT_String n = unit == eEastWestFields ? GUT_Tr("GUT_Coordinate", "EW") : GUT_Tr("GUT_Coordinate", "NS");
        // The size test on n protects n[1] from a translation shorter than two letters. With "EW",
        // typing "W" equals n[1] and is negative, while "E" is positive.
        if (u.size() != 1 || n.size() < 2 || n.find(u[0]) == UT_String::npos)
            return false;
        negative = u[0] == n[1];
        return true;
    }
    case eForwardBackFields: {
        const UT_String n = GUT_Tr("GUT_Coordinate", "FB");
        if (u.empty() || n.size() < 2 || n.find(u[0]) == UT_String::npos)
            return false;
        if (u.size() == 1) {
            negative = u[0] == n[1];
            return true;
        }
        if (u.size() == 2) {
            // A translation may spell the directions as two two-letter words.
            if (n.size() == 4)
                negative = u == n.substr(2, 2);
            return true;
        }
        return false;
    }
    }
    return false;
}

void GUT_Coordinate::InputValue(const UT_String& text)
{
    UT_String unitText;
    GetUnitStringEntered(text, unitText);
    Units unit = GetUnit();
    double sign = 1.0;
    bool negative = false;
    if (!unitText.empty()) {
        if (IsUnit(unitText, eCentimeters, negative))
            unit = eCentimeters;
        else if (IsUnit(unitText, eInches, negative))
            unit = eInches;
        else if (IsUnit(unitText, eWorldUnits, negative))
            unit = eWorldUnits;
        else if (IsAxis(GetUnit()) && IsUnit(unitText, GetUnit(), negative))
            sign = negative ? -1.0 : 1.0;
        else {
            UT_WarningMessage(GUT_Tr("GUT_Coordinate", "Unknown Format"));
            return;
        }
    }
    // With the east-west axis in use, "5 W" gives a sign of -1 and stores -5; for length units the
    // sign stays 1.
    SetValue(sign * UT_W2Float(text), unit);
}
