// Angles and coordinates read from and printed to text, the unit words and
// direction letters a user types included.
#include "gui/fields/FieldTestSupport.h"
#include "gui/fields/GUT_Angle.h"
#include "gui/fields/GUT_Coordinate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// One typed angle: the field shows display, and the result is value measured in heldUnit, which
// may be a different unit.
struct AngleCase {
    UT_Angle::Units display;
    const char* typed;
    // Empty when the input must be ignored.
    std::optional<UT_Angle::Units> heldUnit;
    double value;
};

TEST(NumericFields, AngleInputTable)
{
    // A bare number takes the display unit, so "1.5" in a radian field is 1.5 radians. A typed
    // unit wins over the display unit, so "90 d" in the same field is 90 degrees. Shortened and
    // upper-case words count, and a comma works as the decimal point, but a word that goes astray,
    // as in "1 dx", refuses the whole input.
    const AngleCase cases[] = {
        {UT_Angle::eRadians, "90 d", UT_Angle::eDegrees, 90},
        {UT_Angle::eRadians, "1.5", UT_Angle::eRadians, 1.5},
        {UT_Angle::eRadians, "90 x", std::nullopt, 0},
        {UT_Angle::eDegrees, "45", UT_Angle::eDegrees, 45},
        {UT_Angle::eDegrees, "2 rad", UT_Angle::eRadians, 2},
        {UT_Angle::eDegrees, "2 RADIANS", UT_Angle::eRadians, 2},
        {UT_Angle::eRadians, "30 degrees", UT_Angle::eDegrees, 30},
        {UT_Angle::eRadians, "30de", UT_Angle::eDegrees, 30},
        {UT_Angle::eDegrees, "-12,5 deg", UT_Angle::eDegrees, -12.5},
        {UT_Angle::eDegrees, "deg", UT_Angle::eDegrees, 0},  // no number: 0 in the unit found
        {UT_Angle::eDegrees, "1 dx", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        GUT_Angle a;
        a.SetUnit(c.display);
        // No accepted case gives 7 degrees, so finding 7 afterwards means the input was ignored.
        a.SetValue(7, UT_Angle::eDegrees);  // the value before the input
        a.InputValue(UT_String(c.typed));
        if (!c.heldUnit) {
            EXPECT_DOUBLE_EQ(a.GetValue(UT_Angle::eDegrees), 7);
            continue;
        }
        EXPECT_NEAR(a.GetValue(*c.heldUnit), c.value, 1e-12);
        // The held unit: reading in it gives the number back; the other unit converts.
        const auto other = *c.heldUnit == UT_Angle::eDegrees ? UT_Angle::eRadians : UT_Angle::eDegrees;
        // For "90 d" the other unit is radians and the expected reading is 90 * pi / 180, about
        // 1.5708.
        const double expectOther = *c.heldUnit == UT_Angle::eDegrees ? c.value * M_PI / 180 : c.value * 180 / M_PI;
        // Looser than the check above because this reading has been through a conversion.
        EXPECT_NEAR(a.GetValue(other), expectOther, 1e-9);
    }
}

TEST(NumericFields, AngleOutput)
{
    GUT_Angle a;
    a.SetValue(30, UT_Angle::eDegrees);
    EXPECT_EQ(a.OutputValue(), "30");
    a.ShowUnit(true);
    EXPECT_EQ(a.OutputValue(), "30 deg");
    EXPECT_EQ(a.GetUnitString(), "deg");
    // Changes only how the value is shown: the 30 degrees set above now print as radians.
    a.SetUnit(UT_Angle::eRadians);
    // 0.5236 rounded once to two decimals.
    EXPECT_EQ(a.OutputValue(), "0.52 rad");
    EXPECT_EQ(a.GetUnitString(), "rad");
    a.SetValue(12.5, UT_Angle::eRadians);
    EXPECT_EQ(a.OutputValue(), "12.5 rad");
    // An exact half goes down (the bias is 0.4999 hundredths).
    a.SetValue(0.125, UT_Angle::eRadians);
    // 0.125 is exact in binary, so only the rounding rule decides: 0.125 + 0.004999 = 0.129999,
    // which is cut to 0.12.
    EXPECT_EQ(a.OutputValue(), "0.12 rad");
}

// One typed coordinate. The value is signed and in heldUnit: S, W and B make it negative, so "3 S"
// is expected as -3.
struct CoordCase {
    UT_Coordinate::Units display;
    const char* typed;
    std::optional<UT_Coordinate::Units> heldUnit;  // empty: "Unknown Format", value kept
    double value;
};

TEST(NumericFields, CoordinateInputTable)
{
    using C = UT_Coordinate;
    // Length units are accepted in a field showing another unit, but direction letters are tied to
    // their axis. How much of a word is enough differs: "c" and "I" will do for centimetres and
    // inches, world units need both letters of "wu", and the forward axis takes "F" and "FO" but
    // not "FOR".
    const CoordCase cases[] = {
        {C::eNorthSouthFields, "3 S", C::eNorthSouthFields, -3},
        {C::eNorthSouthFields, "3 n", C::eNorthSouthFields, 3},
        {C::eNorthSouthFields, "3", C::eNorthSouthFields, 3},
        {C::eNorthSouthFields, "3 E", std::nullopt, 0},
        {C::eEastWestFields, "12 W", C::eEastWestFields, -12},
        {C::eEastWestFields, "12 e", C::eEastWestFields, 12},
        {C::eEastWestFields, "12 WE", std::nullopt, 0},
        {C::eForwardBackFields, "2 B", C::eForwardBackFields, -2},
        {C::eForwardBackFields, "2 F", C::eForwardBackFields, 2},
        {C::eForwardBackFields, "2 FO", C::eForwardBackFields, 2},
        {C::eForwardBackFields, "2 FOR", std::nullopt, 0},
        {C::eForwardBackFields, "2 X", std::nullopt, 0},
        {C::eInches, "2,5 cm", C::eCentimeters, 2.5},
        {C::eInches, "2.5 c", C::eCentimeters, 2.5},
        {C::eCentimeters, "4 inches", C::eInches, 4},
        {C::eCentimeters, "4 I", C::eInches, 4},
        {C::eWorldUnits, "4 w", std::nullopt, 0},
        {C::eWorldUnits, "4 wu", C::eWorldUnits, 4},
        {C::eWorldUnits, "4 wux", std::nullopt, 0},
        {C::eCentimeters, "4 S", std::nullopt, 0},  // a letter only counts in its own axis field
        {C::eNorthSouthFields, "1 cm", C::eCentimeters, 1},
        {C::eCentimeters, "-7", C::eCentimeters, -7},
        {C::eInches, "in", C::eInches, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Created inside the loop, so each case starts with no messages, and before InputValue, so
        // a warning raised there is recorded.
        RecordingMessages messages;
        GUT_Coordinate x;
        x.SetUnit(c.display);
        // Set in inches whatever the display unit is, so a refused input can be checked by reading
        // 0.5 inches back.
        x.SetValue(0.5, C::eInches);
        x.InputValue(UT_String(c.typed));
        if (!c.heldUnit) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].type, UT_MessageHandler::kWarning);
            EXPECT_EQ(messages.messages[0].text, "Unknown Format");
            EXPECT_DOUBLE_EQ(x.GetValue(C::eInches), 0.5);
            continue;
        }
        EXPECT_TRUE(messages.messages.empty());
        EXPECT_NEAR(x.GetValue(*c.heldUnit), c.value, 1e-12);
        // Held in that unit: another unit reads the converted value.
        EXPECT_NEAR(x.GetValue(C::eInches), c.value * x.GetConversion(*c.heldUnit, C::eInches), 1e-9);
    }
}

struct CoordPrint {
    UT_Coordinate::Units display;
    double value;  // in the display unit
    bool showUnit;
    const char* text;
};

TEST(NumericFields, CoordinateOutputTable)
{
    using C = UT_Coordinate;
    // With the unit shown, an axis field turns the sign into a letter and prints the size alone:
    // -1.25 becomes "1.25 B", and zero takes the positive letter. A nonzero value that two
    // decimals would lose is raised to 0.01, so that -0.004 still reads as west. World units have
    // no such lift, and 0.004 prints as "0 wu".
    const CoordPrint cases[] = {
        {C::eNorthSouthFields, -3, true, "3 S"},
        {C::eNorthSouthFields, 3, true, "3 N"},
        {C::eEastWestFields, -0.004, true, "0.01 W"},
        {C::eEastWestFields, 0.004, true, "0.01 E"},
        {C::eEastWestFields, 0, true, "0 E"},
        {C::eForwardBackFields, -1.25, true, "1.25 B"},
        {C::eForwardBackFields, 2.5, true, "2.5 F"},
        {C::eEastWestFields, -0.004, false, "0"},  // no rounding-up, no letter
        {C::eEastWestFields, -3.5, false, "-3.5"},
        {C::eCentimeters, 2.5, true, "2.5 cm"},
        {C::eInches, -1, true, "-1 in"},
        {C::eWorldUnits, 0.004, true, "0 wu"},
        {C::eCentimeters, 12.345, false, "12.34"},  // held just below 12.345
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        GUT_Coordinate x;
        x.SetUnit(c.display);
        x.SetValue(c.value, c.display);
        x.ShowUnit(c.showUnit);
        EXPECT_EQ(x.OutputValue().utf8(), c.text);
    }
}

TEST(NumericFields, CoordinateRoundTripThroughText)
{
    // What a field prints, typed back, gives the value again.
    using C = UT_Coordinate;
    // All four values fit in two decimals, so printing loses nothing. On an axis the sign travels
    // as a letter: -12.25 east-west prints "12.25 W" and must be read as -12.25.
    for (C::Units unit : {C::eCentimeters, C::eInches, C::eWorldUnits, C::eEastWestFields, C::eNorthSouthFields,
                          C::eForwardBackFields})
        for (double v : {-12.25, -3.0, 0.5, 7.75}) {
            GUT_Coordinate x;
            x.SetUnit(unit);
            x.ShowUnit(true);
            x.SetValue(v, unit);
            GUT_Coordinate y;
            // The reading field needs the same unit, because a direction letter is refused outside
            // its own axis.
            y.SetUnit(unit);
            RecordingMessages messages;
            y.InputValue(x.OutputValue());
            EXPECT_TRUE(messages.messages.empty()) << x.OutputValue().utf8();
            EXPECT_NEAR(y.GetValue(unit), v, 1e-12) << x.OutputValue().utf8();
        }
}

TEST(NumericFields, CoordinateUnitNamesAndRecognisers)
{
    GUT_Coordinate x;
    x.SetUnit(UT_Coordinate::eCentimeters);
    EXPECT_EQ(x.GetUnitString(), "cm");
    x.SetUnit(UT_Coordinate::eWorldUnits);
    EXPECT_EQ(x.GetUnitString(), "wu");
    x.SetUnit(UT_Coordinate::eNorthSouthFields);
    // An axis field has no unit word; its letter depends on the sign of the value.
    EXPECT_TRUE(x.GetUnitString().empty());
    bool negative = true;
    UT_String s("s");
    EXPECT_TRUE(x.IsUnit(s, UT_Coordinate::eNorthSouthFields, negative));
    EXPECT_TRUE(negative);
    UT_String empty;
    // The flag is still true from the call before, so the check after this one shows that IsUnit
    // resets it even when it returns false.
    EXPECT_FALSE(x.IsUnit(empty, UT_Coordinate::eForwardBackFields, negative));
    EXPECT_FALSE(negative);
}

}  // namespace
