/*
 * Checks the bytes that paths and line styles take in a store, what the reader accepts from older
 * file versions and refuses as damage, and how device conversions round. Encode runs a write
 * against a memory file and returns its bytes; Reader goes the other way, loading bytes and
 * offering a store that reads them at a chosen version. PutFloat helps build records by hand, so
 * the layout is pinned independently of the writer. The conversion test at the end uses no store.
 */
#include "PathHelpers.h"
#include "core/store/DB_MemFile.h"
#include "vector/geometry/GR_GeometryStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

namespace {

using Bytes = std::vector<unsigned char>;

// An exception from the write passes through to the caller, which the tests of refused paths rely
// on.
Bytes Encode(const std::function<void(CPersistentStore&)>& write)
{
    DB_MemFile f;
    CPersistentStore s(&f, true);
    write(s);
    return Bytes(f.GetBuffer(), f.GetBuffer() + f.GetLength());
}

// Member order matters: the store is given the file's address, so the file is declared first,
// built first and destroyed last.
struct Reader {
    explicit Reader(const Bytes& bytes, int version = 64) : store(&file, true)
    {
        // An empty vector's data() may be null, so nothing is written and the store reads from an
        // empty file.
        if (!bytes.empty())
            file.Write(bytes.data(), bytes.size());
        store.SetFileVersion(version);
    }
    DB_MemFile file;
    CPersistentStore store;
};

// Appends the float's four bytes in the machine's own order, with no conversion.
void PutFloat(Bytes& b, float f)
{
    unsigned char raw[4];
    std::memcpy(raw, &f, 4);
    b.insert(b.end(), raw, raw + 4);
}

TEST(GeometryStore, PathRecordBytes)
{
    Bytes b = Encode([](CPersistentStore& s) { s << MakePath({{0, 0}, {1, 0}}); });
    // A point count of two bytes, low byte first, then one bit per point, lowest bit first, set
    // when the point is on the curve. Two on-curve points give 0x03, and x, y float pairs follow.
    Bytes expected = {2, 0, 0x03};
    for (float f : {0.0f, 0.0f, 1.0f, 0.0f})
        PutFloat(expected, f);
    EXPECT_EQ(b, expected);

    // Nine points: two bit bytes, the second holding only point 8.
    GR_BezierPath2d nine = MakePath({{0, 0}, Ctl(1, 1), {2, 0}, Ctl(3, 1), Ctl(4, 1), {5, 0}, {6, 0}, Ctl(7, 1), {8, 0}});
    b = Encode([&](CPersistentStore& s) { s << nine; });
    // Two count bytes, two bit bytes for nine points, and eight bytes of coordinates per point: 76
    // in all.
    ASSERT_EQ(b.size(), 2u + 2u + 9u * 8u);
    EXPECT_EQ(b[2], 0x65);  // points 0, 2, 5, 6
    EXPECT_EQ(b[3], 0x01);
}

TEST(GeometryStore, PathRoundTrips)
{
    GR_BezierPath2d mixed = MakePath({{0.5, -3}, Ctl(100, 200), Ctl(300, 200), {400, 0}, {500, 0}, Ctl(600, 100), {700, 0}});
    GR_BezierPath2d uniform = MakePath({{0, 0}, Ctl(1, 2), Ctl(2, 2), {3, 0}, Ctl(4, -2), Ctl(5, -2), {6, 0}});
    // Both segments have two control points, so the path has one degree throughout, 3.
    ASSERT_EQ(uniform.OptimizeMemory(), 3u);
    for (const GR_BezierPath2d& p : {mixed, uniform, GR_BezierPath2d()}) {
        Bytes b = Encode([&](CPersistentStore& s) { s << p; });
        Reader r(b);
        GR_BezierPath2d back = MakePath({{9, 9}, {8, 8}});  // replaced entirely
        r.store >> back;
        EXPECT_TRUE(back == p);
        // The uniform degree is not restored by reading; a path that had it still compares equal
        // to one that has not.
        EXPECT_EQ(back.GetUniformDegree(), 0u);
        EXPECT_EQ(r.file.Remaining(), 0u);
    }
}

TEST(GeometryStore, LongestPath)
{
    GR_BezierPath2d p;
    // Coordinates wrap every 1000 points, so the last, i = 65534, is (534, 65). Such small whole
    // numbers survive the trip through floats exactly, which the equality below needs.
    for (unsigned i = 0; i < GR_BezierPath2d::kMaxPoints; ++i)
        p.Append(GR_Point2d(i % 1000, i / 1000), true);
    Bytes b = Encode([&](CPersistentStore& s) { s << p; });
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0xFF);
    Reader r(b);
    GR_BezierPath2d back;
    r.store >> back;
    EXPECT_TRUE(back == p);
    // A 65,536th point can never be added, so no count can wrap.
    EXPECT_THROW(p.Append(GR_Point2d(0, 0), true), std::length_error);
}

TEST(GeometryStore, NonFinitePathsAreNotWritten)
{
    GR_BezierPath2d p = MakePath({{0, 0}, {std::numeric_limits<double>::infinity(), 0}});
    EXPECT_THROW(Encode([&](CPersistentStore& s) { s << p; }), DB_Exception);
    GR_BezierPath2d far = MakePath({{0, 0}, {1e300, 0}});  // beyond float: infinite once stored
    EXPECT_FALSE(far.IsFinite());
    EXPECT_THROW(Encode([&](CPersistentStore& s) { s << far; }), DB_Exception);
    // Finite but beyond the stored range, which the reader would refuse.
    const double edge = GR_BezierPath2d::kMaxStoredCoordinate;
    // Only y breaks the range, and on the negative side, so the lower bound is checked as well as
    // the upper.
    GR_BezierPath2d beyond = MakePath({{0, 0}, {1, -edge - 1}});
    EXPECT_THROW(Encode([&](CPersistentStore& s) { s << beyond; }), DB_Exception);
    // The limit itself is allowed, with either sign, and comes back exactly.
    GR_BezierPath2d atEdge = MakePath({{-edge, edge}, {edge, -edge}});
    Reader back(Encode([&](CPersistentStore& s) { s << atEdge; }));
    GR_BezierPath2d read;
    back.store >> read;
    EXPECT_EQ(read, atEdge);
}

TEST(GeometryStore, DamagedPathRecords)
{
    // Joins count and bit bytes to any number of coordinates, so a case can make them disagree: a
    // count of 5 needs 40 coordinate bytes, but the first case supplies 16.
    auto record = [](std::vector<unsigned char> head, std::vector<float> coords) {
        Bytes b = head;
        for (float f : coords)
            PutFloat(b, f);
        return b;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"count beyond the stream", record({5, 0, 0x1F}, {0, 0, 1, 1})},
        {"missing bit byte", Bytes{9, 0, 0xFF}},
        {"infinite coordinate", record({2, 0, 0x03}, {0, 0, inf, 0})},
        {"NaN coordinate", record({2, 0, 0x03}, {nan, 0, 1, 0})},
        // A drawing this far out is damage; one such point in a curve made
        // the first edit after loading run for minutes.
        {"coordinate beyond the drawing area", record({2, 0, 0x03}, {0, 0, 1048577.0f, 0})},
        {"negative coordinate beyond the drawing area", record({2, 0, 0x03}, {0, 0, 1, -2e6f})},
        {"control point beyond the drawing area", record({3, 0, 0x05}, {0, 0, 50, -7.9e6f, 68, 39})},
        {"first point off the curve", record({2, 0, 0x02}, {0, 0, 1, 0})},
        {"last point off the curve", record({2, 0, 0x01}, {0, 0, 1, 0})},
        {"four control points in a row", record({6, 0, 0x21}, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5})},
    };
    for (const Case& c : cases) {
        Reader r(c.bytes);
        GR_BezierPath2d p = MakePath({{7, 7}, {8, 8}});
        EXPECT_THROW(r.store >> p, DB_Exception) << c.what;
        // A failed read must not leave a half-filled path in the target.
        EXPECT_EQ(p.GetNumPoints(), 2u) << c.what;  // left as it was
    }
    // Three control points in a row would make a degree-4 segment; two are fine.
    Reader ok(record({5, 0, 0x19}, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}));
    GR_BezierPath2d p;
    ok.store >> p;
    EXPECT_EQ(p.GetNumPointsOnCurve(), 3u);
    // 0x19 sets bits 0, 3 and 4: points 1 and 2 are the controls of a cubic, and a straight
    // segment joins points 3 and 4.
    EXPECT_EQ(p.GetDegree(0), 3u);
}

TEST(GeometryStore, LineStyleRecords)
{
    GR_LineStyle thick(GR_LineStyle::ThickLine, UT_Id(5), 2.5f, false);
    Bytes b = Encode([&](CPersistentStore& s) { s << thick; });
    // Type byte, float thickness, flag byte, then the colour id in eight bytes, low byte first: 14
    // bytes.
    Bytes expected = {4};
    PutFloat(expected, 2.5f);
    expected.push_back(0);
    for (int i = 0; i < 8; ++i)
        expected.push_back(i == 0 ? 5 : 0);
    EXPECT_EQ(b, expected);
    Reader r(b);
    GR_LineStyle back;
    r.store >> back;
    EXPECT_EQ(back, thick);
    EXPECT_FALSE(back.GetLineFlag());

    // Version 59: no flag (read true). Version 22: a byte thickness.
    Bytes v59 = {4};
    PutFloat(v59, 3.0f);
    for (int i = 0; i < 8; ++i)
        v59.push_back(i == 0 ? 9 : 0);
    Reader r59(v59, 59);
    r59.store >> back;
    // The previous read left the flag false, so true here shows that the reader sets it when the
    // record has none.
    EXPECT_TRUE(back.GetLineFlag());
    EXPECT_EQ(back.GetThickness(), 3.0f);
    EXPECT_EQ(back.GetColorID(), UT_Id(9));
    // Type 4, thickness 7 as a single byte, then colour 9; ten bytes, with no flag.
    Bytes v22 = {4, 7, 9, 0, 0, 0, 0, 0, 0, 0};
    Reader r22(v22, 22);
    r22.store >> back;
    EXPECT_EQ(back.GetThickness(), 7.0f);
    EXPECT_EQ(r22.file.Remaining(), 0u);

    // A null colour on a line reads as "NoColor"; a thin thickness makes a thin line.
    Bytes thin = {4};
    PutFloat(thin, 0.3f);
    thin.push_back(1);
    thin.insert(thin.end(), 8, 0);
    Reader rt(thin);
    rt.store >> back;
    EXPECT_EQ(back.GetLineType(), GR_LineStyle::ThinLine);
    EXPECT_EQ(back.GetRawThickness(), 0.0f);
    EXPECT_EQ(back.GetColorID(), UT_Id(-1));
    // With type 0 a null colour stays 0 instead of becoming -1.
    Bytes none = {0};
    PutFloat(none, 0.0f);
    none.push_back(1);
    none.insert(none.end(), 8, 0);
    Reader rn(none);
    rn.store >> back;
    EXPECT_EQ(back.GetColorID(), UT_Id(0));

    // Unknown types and non-finite thicknesses are damage.
    Bytes badType = {7};
    PutFloat(badType, 1.0f);
    badType.push_back(1);
    badType.insert(badType.end(), 8, 0);
    Reader rb(badType);
    EXPECT_THROW(rb.store >> back, DB_Exception);
    Bytes badThickness = {4};
    PutFloat(badThickness, std::numeric_limits<float>::infinity());
    badThickness.push_back(1);
    badThickness.insert(badThickness.end(), 8, 0);
    Reader rbt(badThickness);
    EXPECT_THROW(rbt.store >> back, DB_Exception);
    // The record ends two bytes into the four-byte thickness.
    Reader shortRecord(Bytes{4, 0, 0});
    EXPECT_THROW(shortRecord.store >> back, DB_Exception);
}

TEST(GeometryDevice, ConversionsThroughFloatMatrices)
{
    VS_Matrix m = VS_Matrix::CreateTranslate(VS_Vector(10, 20, 0));
    m.Scale(2, 2, 1);
    GR_Vector2d v = m * UT_Point(1, 2);
    // The translation acts before the scale: (1 + 10) * 2 = 22 and (2 + 20) * 2 = 44. The other
    // order would give (12, 24).
    EXPECT_EQ(v, GR_Vector2d(22, 44));
    GR_Vector2d w = VS_Matrix::CreateIdentity() * GR_Vector2d(0.1, 1e10);
    EXPECT_EQ(w.x, double(0.1f));  // through 32-bit floats
    EXPECT_EQ(w.y, double(1e10f));

    UT_Point p;
    GR_Vector2d(2.5, -2.5).RoundToUTPoint(p);
    // Halves round upwards, not away from zero: 2.5 gives 3, but -2.5 gives -2.
    EXPECT_EQ(p, UT_Point(3, -2));
    GR_Vector2d(1e300, -std::numeric_limits<double>::infinity()).RoundToUTPoint(p);
    // Values out of range, infinity included, clamp to the limits of int. The minimum is written
    // as a subtraction because 2147483648 does not fit a 32-bit int.
    EXPECT_EQ(p, UT_Point(2147483647, -2147483647 - 1));

    GR_Box2d box;
    box.AddClosed({0.5, -0.5}).AddClosed({1.5, 2.0});
    // The minimum corner is rounded down and the maximum up, so the integer rectangle encloses the
    // box: -0.5 goes to -1 and 1.5 to 2, while 2.0 stays 2.
    UT_Rect r = box.GetIntegerRect();
    EXPECT_EQ(r.TopLeft(), UT_Point(0, -1));
    EXPECT_EQ(r.BottomRight(), UT_Point(2, 2));
}

}  // namespace
