/*
 * Pins the exact results of the geometry value types, mostly through tables of cases that each
 * loop feeds to one or two calls. The rectangle, angle, coordinate and number tests build their
 * own objects, so they stand alone. The frame numbering test works on one shared instance instead:
 * it expects the plain frame system at the start and has to put that system back at the end.
 */
#include "core/geometry/GUT_NumericalData.h"
#include "core/geometry/UT_Measure.h"
#include "core/geometry/UT_Rect.h"
#include "core/geometry/UT_TimeUnits.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

// A failure is reported at the line inside this helper, so the text in what is the clue to which
// call went wrong.
void ExpectRect(const UT_Rect& r, int l, int t, int rr, int b, const char* what)
{
    EXPECT_EQ(r, UT_Rect(l, t, rr, b)) << what << ": got (" << r.Left() << ", " << r.Top() << ", "
                                       << r.Right() << ", " << r.Bottom() << ")";
}

TEST(UTRect, Predicates)
{
    // A rectangle counts as empty when left equals right or top equals bottom. An inverted one
    // such as (10, 10, 0, 0) has neither pair equal and is therefore not empty.
    struct Case {
        UT_Rect r;
        bool empty;
    } cases[] = {
        {UT_Rect(), true},
        {UT_Rect(0, 0, 10, 10), false},
        {UT_Rect(5, 0, 5, 20), true},
        {UT_Rect(0, 7, 20, 7), true},
        {UT_Rect(10, 10, 0, 0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.r.IsEmpty(), c.empty) << c.r.Left() << "," << c.r.Top() << "," << c.r.Right();

    const UT_Rect r(0, 0, 10, 10);
    // The right and bottom edges belong to the rectangle as much as the left and top ones: (10,
    // 10) is inside, 11 on either axis is out.
    struct PtCase {
        UT_Point p;
        bool in;
    } pts[] = {{{0, 0}, true}, {{10, 10}, true}, {{5, 10}, true}, {{11, 5}, false},
               {{-1, 5}, false}, {{5, 11}, false}};
    for (const auto& c : pts)
        EXPECT_EQ(r.PtInRect(c.p), c.in) << c.p.x << "," << c.p.y;
    // Points are tested against the edges as stored, without normalizing first. With left 10 and
    // right 0, x = 5 fails the left edge.
    EXPECT_FALSE(UT_Rect(10, 10, 0, 0).PtInRect(UT_Point(5, 5)));
    EXPECT_TRUE(UT_Point(3, 4) == UT_Point(3, 4));
    EXPECT_FALSE(UT_Point(3, 4) == UT_Point(4, 3));
}

TEST(UTRect, UnionAndIntersection)
{
    const UT_Rect a(0, 0, 10, 10);
    ExpectRect(a.Union(UT_Rect(5, -5, 20, 8)), 0, -5, 20, 10, "union");
    // An empty this yields the other; an empty other still takes part.
    ExpectRect(UT_Rect(50, 50, 50, 60).Union(a), 0, 0, 10, 10, "empty this");
    // The emptiness test looks at the receiver alone, so Union is not symmetric: a zero-width
    // argument still stretches the result to its right edge 30 and bottom 40.
    ExpectRect(a.Union(UT_Rect(30, 30, 30, 40)), 0, 0, 30, 40, "empty other");

    ExpectRect(a.Intersect(UT_Rect(5, 5, 20, 20)), 5, 5, 10, 10, "overlap");
    // Sharing just the edge x = 10 is no overlap, and Intersect then gives back the zero
    // rectangle, losing the place where the two touched.
    ExpectRect(a.Intersect(UT_Rect(10, 0, 20, 10)), 0, 0, 0, 0, "touching");
    ExpectRect(a.Intersect(UT_Rect(30, 30, 40, 40)), 0, 0, 0, 0, "apart");

    UT_Rect r(1, 2, 3, 4);
    // Unlike Intersect, IntersectRect stores the larger left and top and the smaller right and
    // bottom even when it returns false. Here that is left max(0, 10) = 10 and right min(10, 20) =
    // 10.
    EXPECT_FALSE(r.IntersectRect(a, UT_Rect(10, 0, 20, 10)));
    ExpectRect(r, 10, 0, 10, 10, "IntersectRect keeps the degenerate result");
    // For rectangles that lie apart the stored result is inverted, and IsEmpty is false for such a
    // rectangle. A caller has to go by the return value.
    EXPECT_FALSE(r.IntersectRect(a, UT_Rect(30, 30, 40, 40)));
    ExpectRect(r, 30, 30, 10, 10, "IntersectRect keeps the inverted result");
    EXPECT_TRUE(r.IntersectRect(a, UT_Rect(-5, 3, 4, 50)));
    ExpectRect(r, 0, 3, 4, 10, "IntersectRect overlap");
}

TEST(UTRect, Moves)
{
    // The steps build on each other: each expected rectangle is the input of the next call, so a
    // changed step shifts those after it.
    UT_Rect r(1, 2, 11, 22);
    r.OffsetRect(3, -2);
    ExpectRect(r, 4, 0, 14, 20, "offset");
    r.InflateRect(1, 2);
    ExpectRect(r, 3, -2, 15, 22, "inflate");
    r.DeflateRect(1, 2);
    ExpectRect(r, 4, 0, 14, 20, "deflate");
    r.SetPosition(-5, 7);
    ExpectRect(r, -5, 7, 5, 27, "position");
    // Emptying pulls right and bottom onto left and top; the position (-5, 7) survives rather than
    // becoming zero.
    r.SetRectEmpty();
    ExpectRect(r, -5, 7, -5, 7, "set empty");
    EXPECT_TRUE(r.IsEmpty());

    UT_Rect n(10, 20, 0, 5);
    n.NormalizeRect();
    ExpectRect(n, 0, 5, 10, 20, "normalize");
    // Each axis is put in order by itself: x is already 0 to 10 and stays, while y goes from 20..5
    // to 5..20.
    UT_Rect half(0, 20, 10, 5);
    half.NormalizeRect();
    ExpectRect(half, 0, 5, 10, 20, "normalize y only");

    ExpectRect(UT_RectWithSize(3, 4, 10, 20), 3, 4, 13, 24, "with size");
    UT_Rect s;
    s.SetRect(1, 2, 3, 4);
    ExpectRect(s, 1, 2, 3, 4, "SetRect");
    // The two-point constructor takes the corners as given and does not sort them.
    EXPECT_EQ(UT_Rect(UT_Point(1, 2), UT_Point(-3, -4)), UT_Rect(1, 2, -3, -4));
}

TEST(UTRect, CenterPointTruncatesTowardZero)
{
    // The first row separates ways of halving: (-3 + 0) / 2 truncates to -1, while a shift or left
    // + width / 2 would give -2. The last row has edge sums that do not fit an int, so they need a
    // wider type.
    struct Case {
        UT_Rect r;
        UT_Point c;
    } cases[] = {
        {UT_Rect(-3, -3, 0, 0), UT_Point(-1, -1)},
        {UT_Rect(0, 0, 3, 3), UT_Point(1, 1)},
        {UT_Rect(0, 0, 10, 20), UT_Point(5, 10)},
        {UT_Rect(INT_MAX - 2, INT_MIN, INT_MAX, INT_MIN + 4), UT_Point(INT_MAX - 1, INT_MIN + 2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.r.CenterPoint(), c.c) << c.r.Left() << "," << c.r.Top();
}

TEST(MeasuredValues, AngleConversions)
{
    UT_Angle a;
    a.SetValue(180.0, UT_Angle::eDegrees);
    EXPECT_NEAR(a.GetValue(UT_Angle::eRadians), M_PI, 1e-13);
    EXPECT_EQ(a.GetValue(UT_Angle::eDegrees), 180.0);
    a.SetUnit(UT_Angle::eRadians);
    EXPECT_EQ(a.GetUnit(), UT_Angle::eRadians);
    EXPECT_EQ(a.GetValue(UT_Angle::eDegrees), 180.0) << "the display unit changes no value";
    a.SetValue(1.0, UT_Angle::eRadians);
    EXPECT_DOUBLE_EQ(a.GetValue(UT_Angle::eDegrees), 57.29577951308232);
}

TEST(MeasuredValues, CoordinateTable)
{
    const UT_Coordinate c;
    // The division is done in float and then widened. In double it would be 208.33333333333334,
    // and the exact comparisons with F below would fail.
    const double F = double(5000.0f / 24.0f);
    EXPECT_EQ(F, 208.3333282470703);
    EXPECT_NEAR(c.GetForwardBackFieldInches(), 1.865252376260872, 1e-12);
    EXPECT_NEAR(c.GetNorthSouthFieldWorld(), 156.24999618530273, 1e-12);
    // World sizes scale with inches, half an inch being F world units: 1.865252376260872 / 0.5 * F
    // gives this value.
    EXPECT_NEAR(c.GetForwardBackFieldWorld(), 777.1884711343682, 1e-9);
    EXPECT_EQ(c.GetEastWestFieldInches(), 0.5);
    EXPECT_EQ(c.GetNorthSouthFieldInches(), 0.375);
    EXPECT_EQ(c.GetEastWestFieldWorld(), F);
    EXPECT_EQ(UT_COORDINATE_WORLD_SIZE, 5000.0f);
    EXPECT_EQ(UT_COORDINATE_24_FIELD_SIZE, 5000.0f);

    using U = UT_Coordinate;
    struct Case {
        U::Units from;
        double value;
        U::Units to;
        double expected;
    } cases[] = {
        {U::eInches, 1.0, U::eWorldUnits, 416.6666565},
        {U::eInches, 1.0, U::eEastWestFields, 2.0},
        {U::eInches, 1.0, U::eNorthSouthFields, 2.6666666666666665},
        {U::eInches, 1.0, U::eCentimeters, 2.54},
        {U::eCentimeters, 2.54, U::eInches, 1.0},
        {U::eCentimeters, 1.27, U::eWorldUnits, F},
        {U::eEastWestFields, 24.0, U::eWorldUnits, 5000.0},
        {U::eEastWestFields, 24.0, U::eInches, 12.0},
        {U::eNorthSouthFields, 1.0, U::eCentimeters, 0.9525},
        {U::eWorldUnits, F, U::eEastWestFields, 1.0},
        {U::eWorldUnits, 0.75 * F, U::eNorthSouthFields, 1.0},
        {U::eForwardBackFields, 1.0, U::eInches, 1.865252376260872},
        {U::eForwardBackFields, 1.0, U::eWorldUnits, 777.1884711343682},
        {U::eWorldUnits, 777.1884711343682, U::eForwardBackFields, 1.0},
        {U::eCentimeters, 1.865252376260872 * 2.54, U::eForwardBackFields, 1.0},
        // Between field units: through inches.
        {U::eEastWestFields, 3.0, U::eNorthSouthFields, 4.0},
        {U::eNorthSouthFields, 1.0, U::eForwardBackFields, 0.375 / 1.865252376260872},
    };
    for (const auto& k : cases) {
        U v;
        v.SetValue(k.value, k.from);
        // The tolerance grows with the expected value. 24 fields come to about 4999.99988 because
        // F is a rounded float; that is 0.00012 off 5000, within the 0.0005 allowed here.
        EXPECT_NEAR(v.GetValue(k.to), k.expected, 1e-7 * std::max(1.0, std::fabs(k.expected)))
            << k.from << " -> " << k.to;
    }
    // Every round trip through another unit comes back.
    for (int a = 0; a < U::kUnitCount; ++a)
        for (int b = 0; b < U::kUnitCount; ++b)
            EXPECT_NEAR(c.GetConversion(U::Units(a), U::Units(b)) * c.GetConversion(U::Units(b), U::Units(a)),
                        1.0, 1e-12)
                << a << " <-> " << b;
}

TEST(NumericalData, FormatFloatValue)
{
    GUT_Number n;
    // At most two decimals, trailing zeros dropped, but zeros of the whole part kept ("100").
    // Rounding follows the stored binary value: 2.005 lies just below the tie and gives "2", while
    // 0.125 is an exact tie and goes to the even "0.12". A negative that rounds to zero loses its
    // sign.
    struct Case {
        double x;
        const char* text;
    } cases[] = {
        {2.0, "2"},      {2.5, "2.5"},   {2.005, "2"},     {-1.25, "-1.25"}, {0.1, "0.1"},
        {1.234, "1.23"}, {1.2, "1.2"}, {-3.0, "-3"},   {-0.5, "-0.5"},   {0.0, "0"},       {99.999, "100"},
        {12.34567, "12.35"}, {7.996, "8"}, {1e12, "1000000000000"},
        // Rounded once: neither a radian right angle nor 1.994 goes up a hundredth.
        {1.5707963, "1.57"}, {1.994, "1.99"}, {3.14159, "3.14"}, {0.125, "0.12"}, {-0.001, "0"}, {-2.675, "-2.67"}, {0.0049, "0"}, {-0.0051, "-0.01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(n.FormatFloatValue(c.x).utf8(), c.text) << c.x;
}

TEST(NumericalData, NumberOutputAndInput)
{
    GUT_Number n;
    // The output ends in a space even though no unit is shown. Integer units round to the nearest
    // whole number, so 2.6 becomes 3.
    struct Case {
        UT_Number::Units unit;
        double v;
        const char* text;
    } cases[] = {
        {UT_Number::eInteger, 2.6, "3 "},    {UT_Number::eInteger, -2.4, "-2 "},
        {UT_Number::eDecimal, 2.0, "2 "},    {UT_Number::eDecimal, 2.5, "2.5 "},
        {UT_Number::eDecimal, 2.25, "2.25 "}, {UT_Number::eDecimal, -1.5, "-1.5 "},
        {UT_Number::eDecimal, 3.001, "3 "},  {UT_Number::eDecimal, -0.07, "-0.07 "},
    };
    for (const auto& c : cases) {
        n.SetUnit(c.unit);
        n.SetValue(c.v);
        EXPECT_EQ(n.OutputValue().utf8(), c.text) << c.v;
    }
    // A comma is accepted as the decimal separator, and leading blanks are skipped.
    n.InputValue(UT_String("12,75"));
    EXPECT_EQ(n.GetValue(), 12.75);
    n.InputValue(UT_String(" -3.5"));
    EXPECT_EQ(n.GetValue(), -3.5);
    EXPECT_TRUE(n.GetUnitString().empty());
    EXPECT_FALSE(n.IsUnitShown());
    n.ShowUnit(true);
    EXPECT_TRUE(n.IsUnitShown());
}

TEST(NumericalData, UnitStringEntered)
{
    GUT_Number n;
    struct Case {
        const char* input;
        const char* unit;
    } cases[] = {
        {"12.5 cm", "cm"}, {"12 ", ""},     {"12cm", "cm"}, {"12", ""},
        {"3\t in", "in"},  {"-4 Fld x", "Fld x"}, {"", ""}, {"7\r\n", ""},
    };
    for (const auto& c : cases) {
        // The stale text shows that the call overwrites its output even when no unit was entered.
        // Blanks, tabs and line ends before the unit go, while the space inside "Fld x" stays.
        UT_String unit("stale");
        EXPECT_TRUE(n.GetUnitStringEntered(UT_String(c.input), unit));
        EXPECT_EQ(unit.utf8(), c.unit) << c.input;
    }
}

TEST(TimeUnits, Numbering)
{
    UT_TimeUnits* tu = UT_TimeUnits::GetInstance();
    ASSERT_EQ(tu, UT_TimeUnits::GetInstance());
    EXPECT_EQ(tu->GetNumberingSystem(), UT_TimeUnits::eFrames);

    // Frames count from 0 and labels from 1. In feet and frames the label is (frame + 1) / 16 and
    // its remainder: frame 15 gives 16, hence "1:0". The last row passes a value outside the two
    // named systems, which still numbers plainly but labels and shades no cell here.
    struct Case {
        UT_TimeUnits::eTimeUnits system;
        int frame;
        const char* label;
        bool labelled;
        int shade;
    } cases[] = {
        {UT_TimeUnits::eFrames, 0, "1", false, 0},
        {UT_TimeUnits::eFrames, 9, "10", true, 1},
        {UT_TimeUnits::eFrames, 10, "11", false, 0},
        {UT_TimeUnits::eFrames, 19, "20", true, 1},
        {UT_TimeUnits::eFeetAndFrames, 0, "0:1", false, 1},
        {UT_TimeUnits::eFeetAndFrames, 7, "0:8", false, 1},
        {UT_TimeUnits::eFeetAndFrames, 8, "0:9", false, 0},
        {UT_TimeUnits::eFeetAndFrames, 14, "0:15", false, 0},
        {UT_TimeUnits::eFeetAndFrames, 15, "1:0", true, 0},
        {UT_TimeUnits::eFeetAndFrames, 16, "1:1", false, 1},
        {UT_TimeUnits::eFeetAndFrames, 31, "2:0", true, 0},
        {UT_TimeUnits::eFeetAndFrames, 32, "2:1", false, 1},
        {UT_TimeUnits::eTimeUnits(3), 9, "10", false, 0},
    };
    for (const auto& c : cases) {
        tu->SetNumberingSystem(c.system);
        char buffer[UT_TimeUnits::kFrameLabelSize];
        tu->GetFrameLabel(c.frame, buffer);
        EXPECT_STREQ(buffer, c.label) << c.system << "/" << c.frame;
        EXPECT_EQ(tu->ShouldLabelCell(c.frame), c.labelled) << c.system << "/" << c.frame;
        EXPECT_EQ(tu->GetCellColorIndex(c.frame), c.shade) << c.system << "/" << c.frame;
        EXPECT_EQ(tu->GetLabelDelta(), c.system == UT_TimeUnits::eFeetAndFrames ? 16 : 10);
    }
    tu->SetNumberingSystem(UT_TimeUnits::eFeetAndFrames);
    // Shading uses the frame itself, not the label number: each 16-frame foot has two bands,
    // frames 0 to 7 with 1 and 8 to 15 with 0.
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(tu->GetCellColorIndex(i), (i / 8) % 2 == 0 ? 1 : 0) << i;
    // The label number is INT_MAX + 1 = 2147483648, which overflows an int and must be formed in a
    // wider type; divided by 16 it is 134217728 with remainder 0.
    EXPECT_EQ(tu->GetFrameLabel(INT_MAX), "134217728:0");
    // Also restores the shared instance. Left in feet and frames, it would fail the opening check
    // if the test were repeated in the same process.
    tu->SetNumberingSystem(UT_TimeUnits::eFrames);
    EXPECT_EQ(tu->GetFrameLabel(INT_MAX), "2147483648");
}

} // namespace
