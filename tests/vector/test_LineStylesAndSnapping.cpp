/*
 * Pins the numeric rules of line styles and box snapping with small cases whose expected values
 * can be worked out by hand. The style tests build values directly and compare them after
 * normalisation. The snapping tests follow one path: settings first, then Clear, then Add for the
 * fixed boxes, then Test with a moving box, whose outcome is read through GetResult. Others call
 * the static helpers or MinDist directly, so a wrong correction can be traced to the distance
 * behind it.
 */
#include "vector/geometry/GR_LineStyle.h"
#include "vector/geometry/GR_SnapData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using LS = GR_LineStyle;

// The tested positive values up to and including 0.5 become a thin line of thickness 0, even from
// a hairline. 0.7 is raised to 1, while 1.5 stays. Zero, negative, infinite and NaN input keeps
// the type and stores 0.
TEST(LineStyle, ThicknessNormalisationTable)
{
    struct Case {
        LS::LineType type;
        float in;
        LS::LineType outType;
        float outThickness;
    } cases[] = {
        {LS::ThickLine, 0.3f, LS::ThinLine, 0.0f},  {LS::ThickLine, 0.5f, LS::ThinLine, 0.0f},
        {LS::ThickLine, 0.7f, LS::ThickLine, 1.0f}, {LS::ThickLine, 1.5f, LS::ThickLine, 1.5f},
        {LS::ThickLine, -2.0f, LS::ThickLine, 0.0f}, {LS::Hairline, 0.2f, LS::ThinLine, 0.0f},
        {LS::ThickLine, 0.0f, LS::ThickLine, 0.0f}, {LS::ThickLine, 1.0f, LS::ThickLine, 1.0f},
        {LS::ThickLine, std::numeric_limits<float>::infinity(), LS::ThickLine, 0.0f},
        {LS::ThickLine, std::numeric_limits<float>::quiet_NaN(), LS::ThickLine, 0.0f},
    };
    for (const Case& c : cases) {
        LS s(c.type, UT_Id(7), c.in, true);
        EXPECT_EQ(s.GetLineType(), c.outType) << c.in;
        EXPECT_EQ(s.GetRawThickness(), c.outThickness) << c.in;
        // Starts from a thickness that needs no change, so the setter alone must reach the same
        // type and thickness as the constructor did.
        LS t(c.type, UT_Id(7), 2.0f, true);
        t.SetThickness(c.in);
        EXPECT_EQ(t.GetLineType(), c.outType) << c.in;
        EXPECT_EQ(t.GetRawThickness(), c.outThickness) << c.in;
    }
    EXPECT_EQ(LS(LS::Hairline, UT_Id(1), 3.0f, true).GetThickness(), 0.0f);  // counts for type 4 only
    EXPECT_EQ(LS(LS::ThickLine, UT_Id(1), 3.0f, true).GetThickness(), 3.0f);
}

// Which fields take part in equality depends on the type: none for NoLine and Hairline, the colour
// for ThinLine, thickness and flag for ThickLine.
TEST(LineStyle, EqualityAndLines)
{
    EXPECT_EQ(LS(LS::Hairline, UT_Id(1), 1, true), LS(LS::Hairline, UT_Id(2), 5, false));
    EXPECT_NE(LS(LS::ThinLine, UT_Id(1), 0, true), LS(LS::ThinLine, UT_Id(2), 0, true));
    EXPECT_EQ(LS(LS::ThinLine, UT_Id(1), 0, true), LS(LS::ThinLine, UT_Id(1), 5, false));
    EXPECT_NE(LS(LS::ThickLine, UT_Id(1), 2, true), LS(LS::ThickLine, UT_Id(1), 3, true));
    EXPECT_NE(LS(LS::ThickLine, UT_Id(1), 2, true), LS(LS::ThickLine, UT_Id(1), 2, false));
    EXPECT_EQ(LS(LS::ThickLine, UT_Id(1), 2, true), LS(LS::ThickLine, UT_Id(1), 2, true));
    EXPECT_EQ(LS(LS::NoLine, UT_Id(1), 2, true), LS(LS::NoLine, UT_Id(3), 4, false));
    EXPECT_NE(LS(LS::NoLine, UT_Id(1), 0, true), LS(LS::CuttingLine, UT_Id(1), 0, true));
    // Indexed by the numeric value of LineType, so reordering the enum breaks this table.
    bool lines[] = {false, false, true, true, true};
    for (int t = 0; t <= 4; ++t)
        EXPECT_EQ(LS(LS::LineType(t), UT_Id(0), 0, true).IsLine(), lines[t]);
    LS def;
    EXPECT_EQ(def.GetLineType(), LS::NoLine);
    EXPECT_EQ(def.GetColorID(), UT_Id(0));
    EXPECT_TRUE(def.GetLineFlag());
}

GR_Box2d Box(double x0, double y0, double x1, double y1)
{
    GR_Box2d b;
    return b.AddClosed({x0, y0}).AddClosed({x1, y1});
}

TEST(SnapData, NearbyPositionsMerge)
{
    GR_SnapData s;
    s.Add(Box(10.0, 0, 50, 50));
    s.Add(Box(12.9, 0, 60, 50));
    // A reference into the live map: the Add further down shows through it without fetching it
    // again.
    const auto& minX = s.GetPositions().at(GR_SnapData::MinX);
    ASSERT_EQ(minX.size(), 1u);
    EXPECT_EQ(minX.begin()->first, 10.0);
    EXPECT_EQ(minX.begin()->second.size(), 2u);
    // Distances are cut to whole units and merge up to 2: 12.9 is 2.9 away, counted as 2, and
    // joined 10.0, while 13.0 is 3 away and opens its own position.
    s.Add(Box(13.0, 0, 70, 50));
    EXPECT_EQ(minX.size(), 2u);
    EXPECT_EQ(minX.count(13.0), 1u);

    // Between two positions the nearer one wins, the lower on a tie.
    GR_SnapData::PositionMap m;
    // The position is passed explicitly, so the box's own coordinates play no part in where it
    // lands.
    GR_SnapData::Add_priv(Box(0, 0, 1, 1), 100.0, m);
    GR_SnapData::Add_priv(Box(0, 0, 1, 1), 104.0, m);
    GR_SnapData::Add_priv(Box(0, 0, 1, 1), 102.0, m);  // |2| each way: the lower
    EXPECT_EQ(m.at(100.0).size(), 2u);
    GR_SnapData::Add_priv(Box(0, 0, 1, 1), 103.5, m);  // nearer the upper
    EXPECT_EQ(m.at(104.0).size(), 2u);
    GR_SnapData::Add_priv(Box(0, 0, 1, 1), 98.1, m);   // before all, within 2
    EXPECT_EQ(m.at(100.0).size(), 3u);
    GR_SnapData::Add_priv(Box(0, 0, 1, 1), 106.5, m);  // beyond all, within 2 (truncated)
    EXPECT_EQ(m.at(104.0).size(), 3u);
    // Merging never moved a key or added one: all six boxes sit under 100 and 104.
    EXPECT_EQ(m.size(), 2u);
}

TEST(SnapData, AlignmentWorkedExample)
{
    GR_SnapData s;
    s.SetThreshold(60);
    s.SetSnappingModes(GR_SnapData::Alignment);
    s.Clear();
    s.Add(Box(100, 0, 200, 100));
    // The fixed box has x positions 100, 150 and 200, the moving one 130, 155 and 180. The
    // distances are -30, -5 and 20, so the centre wins as the smallest in magnitude.
    EXPECT_TRUE(s.Test(Box(130, 0, 180, 100), GR_SnapData::AllSides, GR_SnapData::AllSides));
    GR_SnapData::Result r = s.GetResult();
    EXPECT_EQ(r.xCorrection, -5.0);
    // Both boxes span 0 to 100 in y, and exact matches do not snap. The axis then reports 120,
    // beyond the threshold of 60, instead of 0.
    EXPECT_EQ(r.yCorrection, 120.0);
    EXPECT_EQ(r.kinds[GR_SnapData::MinX], 0);
    EXPECT_EQ(r.kinds[GR_SnapData::CenterX], 1);
    EXPECT_EQ(r.kinds[GR_SnapData::MaxX], 0);
    EXPECT_EQ(r.kinds[GR_SnapData::MinY], 0);
    EXPECT_TRUE(r.bHasHorizontalSnap());
    EXPECT_FALSE(r.bHasVerticalSnap());
    EXPECT_EQ(r.alignedBoxes[GR_SnapData::CenterX].size(), 1u);

    // The per-side distances behind it.
    GR_SnapData::BoxList out;
    const auto& pos = s.GetPositions();
    // The sign is position minus side, 100 - 130 = -30, so adding the result to the box aligns it.
    EXPECT_EQ(s.MinDist(GR_SnapData::MinX, Box(130, 0, 180, 100), 0, false, pos.at(GR_SnapData::MinX), out), -30.0);
    EXPECT_EQ(s.MinDist(GR_SnapData::MaxX, Box(130, 0, 180, 100), 0, false, pos.at(GR_SnapData::MaxX), out), 20.0);
    EXPECT_EQ(s.MinDist(GR_SnapData::MinY, Box(130, 0, 180, 100), 0, false, pos.at(GR_SnapData::MinY), out), 600.0);
    // A side exactly on a position does not snap.
    EXPECT_EQ(s.MinDist(GR_SnapData::MinX, Box(100, 0, 180, 100), 0, false, pos.at(GR_SnapData::MinX), out), 600.0);
}

TEST(SnapData, SpacingWorkedExample)
{
    GR_SnapData s;
    s.SetSnappingModes(GR_SnapData::Spacing);
    s.SetDistanceBetween(-150);
    EXPECT_EQ(s.GetDistanceBetween(), 150);
    // Clear must drop boxes only: the mode and distance set before it still decide the result
    // below.
    s.Clear();
    s.Add(Box(0, 0, 100, 100));
    // The fixed box ends at 100, so a gap of 150 puts the moving left edge at 250; it is at 255,
    // hence -5. The y ranges 50 to 80 and 0 to 100 overlap, which spacing along x requires.
    EXPECT_TRUE(s.Test(Box(255, 50, 300, 80), GR_SnapData::AllSides, GR_SnapData::AllSides));
    GR_SnapData::Result r = s.GetResult();
    EXPECT_EQ(r.xCorrection, -5.0);
    EXPECT_EQ(r.kinds[GR_SnapData::MinX], 2);
    EXPECT_EQ(r.spacedBoxes[GR_SnapData::MinX].size(), 1u);
    EXPECT_FALSE(r.bHasVerticalSnap());

    // A moving box that does not overlap along y finds no suitable position.
    GR_SnapData::BoxList out;
    // A gap runs from a neighbour's right edge to the moving left edge, so MinX is measured
    // against the MaxX positions.
    EXPECT_EQ(s.MinDist(GR_SnapData::MinX, Box(255, 200, 300, 300), -150, true,
                        s.GetPositions().at(GR_SnapData::MaxX), out), 600.0);
    // Spacing along y fails as well, since the x ranges 255 to 300 and 0 to 100 do not overlap.
    EXPECT_FALSE(s.Test(Box(255, 200, 300, 300), GR_SnapData::AllSides, GR_SnapData::AllSides));
}

TEST(SnapData, NothingToSnapTo)
{
    GR_SnapData s;
    s.SetThreshold(-8);
    EXPECT_EQ(s.GetThreshold(), 8);
    s.SetThreshold(60);
    s.SetSnappingModes(3);
    s.Clear();
    EXPECT_FALSE(s.Test(Box(0, 0, 10, 10), GR_SnapData::AllSides, GR_SnapData::AllSides));
    // Without a snap the correction is not zero, so a caller must check Test or the snap flags
    // before applying it.
    EXPECT_EQ(s.GetResult().xCorrection, 120.0);
    EXPECT_EQ(s.GetResult().yCorrection, 120.0);
    s.Add(Box(100, 0, 200, 100));
    // These boxes snap by -5 in the alignment example; here the empty side masks rule out every
    // side.
    EXPECT_FALSE(s.Test(Box(130, 0, 180, 100), 0, 0));
    GR_SnapData::Result r = s.GetResult();
    EXPECT_EQ(r.xCorrection, 120.0);
    EXPECT_EQ(r.yCorrection, 120.0);
    for (int side : {1, 2, 4, 8, 16, 32})
        EXPECT_EQ(r.kinds[GR_SnapData::Side(side)], 0);
    // Sides are single bits, so 3 names no side and yields 0.
    EXPECT_EQ(GR_SnapData::GetSidePos(GR_SnapData::Side(3), Box(1, 2, 3, 4)), 0.0);
    EXPECT_EQ(GR_SnapData::GetSidePos(GR_SnapData::CenterY, Box(1, 2, 3, 4)), 3.0);
    // Far distances saturate instead of overflowing.
    EXPECT_EQ(GR_SnapData::IntDistance(-2.9), 2);
    // Converting a double outside the range of int is undefined in C++, so the limit has to apply
    // before the cast.
    EXPECT_EQ(GR_SnapData::IntDistance(1e300), 2147483647);
}

TEST(SnapData, BoxesAlongAnAxis)
{
    GR_SnapData::BoxList list = {Box(0, 0, 10, 10), Box(10, 0, 20, 10), Box(5, 20, 15, 30)};
    // The flag picks the x axis, and y is ignored: 9 to 11 overlaps 0 to 10, 10 to 20 and 5 to 15,
    // although the box lies far off in y.
    GR_SnapData::BoxList x = GR_SnapData::GetBoxLstIntersected(Box(9, 100, 11, 200), list, true);
    EXPECT_EQ(x.size(), 3u);
    GR_SnapData::BoxList touching = GR_SnapData::GetBoxLstIntersected(Box(20, 0, 30, 5), list, true);
    EXPECT_TRUE(touching.empty());  // ranges meeting in a point do not overlap
    EXPECT_TRUE(GR_SnapData::IsBoxIntersected(Box(-100, 25, -50, 26), list, false));
    // Along y, 10 to 20 only touches the neighbours ending at 10 and the one starting at 20.
    EXPECT_FALSE(GR_SnapData::IsBoxIntersected(Box(-100, 10, -50, 20), list, false));
}

}  // namespace
