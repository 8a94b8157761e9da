// The import's point conversion, written out for the edge loop, gives bit for
// bit what the matrix's own transform of (x, y, 0) gives, over a table of
// matrices (plain, scaled and turned, with a perspective row, with infinite
// and not-a-number entries, with a zero divisor) and of points (signed zeros,
// huge, tiny, infinite and not-a-number coordinates); and the edge loop's
// one-matrix transform gives the same, or for a point that is not finite a
// point that cannot be stored.
#include "core/geometry/VS_Matrix.h"
#include "swf/flaGeometry.h"
#include "swf/import/FL_FlashImportCharacter.h"
#include "vector/geometry/GR_BezierPath2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// Named: the test programs are built in unity batches.
namespace importpoints {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

VS_Matrix With(std::initializer_list<std::pair<int, float>> entries)
{
    VS_Matrix m;
    m.IdentityMatrix();
    for (const auto& [i, v] : entries)
        m[i] = v;
    return m;
}

std::vector<VS_Matrix> Matrices()
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    return {
        With({}),
        With({{0, 0.05f}, {5, -0.05f}, {12, -320.0f}, {13, 240.0f}}),
        With({{0, 0.7071f}, {1, 0.7071f}, {4, -0.7071f}, {5, 0.7071f}, {12, 1e-3f}, {13, -7.5f}}),
        With({{3, 0.001f}, {7, -0.002f}, {15, 1.25f}}),
        With({{8, inf}}),
        With({{9, nan}, {11, -inf}}),
        With({{15, 0.0f}}),
        With({{0, 3e38f}, {5, 3e38f}}),
        With({{0, -0.0f}, {5, -0.0f}, {12, -0.0f}, {13, -0.0f}}),
        With({{0, 0.390625f}, {5, -0.390625f}, {3, -0.0f}, {7, -0.0f}, {11, -2.5f}}),
        With({{3, 1e-30f}}),
    };
}

std::vector<flaPoint> Points()
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {0.0f, 0.0f}, {-0.0f, -0.0f}, {1.0f, -1.0f},  {123.456f, -98.765f}, {1e30f, -1e30f}, {1e-40f, -1e-42f},
        {inf, 1.0f},  {1.0f, -inf},   {nan, 2.0f},    {-20.0f, nan},        {640.0f, 480.0f}, {-0.0f, 3.5f},
        {-inf, -inf}, {nan, nan},     {3e38f, 3e38f}, {-7.25f, -0.0f},
    };
}

} // namespace importpoints

TEST(FlashImportPoints, ConvertedAsTheMatrixTransformsThem)
{
    const std::vector<VS_Matrix> matrices = importpoints::Matrices();
    const std::vector<flaPoint> points = importpoints::Points();
    for (size_t mi = 0; mi < matrices.size(); ++mi)
        for (size_t pi = 0; pi < points.size(); ++pi) {
            SCOPED_TRACE(testing::Message() << "matrix " << mi << ", point " << pi);
            const VS_Matrix& m = matrices[mi];
            const flaPoint& p = points[pi];
            const VS_Vector v = m.TransformVector(VS_Vector(p.x, p.y, 0.0f));
            const GR_Point2d got = ConvertPoint(p, m);
            EXPECT_TRUE(importpoints::SameBits(got.x, double(v.x))) << got.x << " against " << v.x;
            EXPECT_TRUE(importpoints::SameBits(got.y, double(v.y))) << got.y << " against " << v.y;
        }
}

// The edge loop's transform, its entries read once and the divide left out
// through a matrix of no perspective: the same bits as ConvertPoint for a
// finite point, and for any other a point that cannot be stored, as
// ConvertPoint's cannot.
TEST(FlashImportPoints, TheEdgeLoopsTransformIsConvertPoint)
{
    const auto storable = [](const GR_Point2d& p) {
        return std::fabs(p.x) <= GR_BezierPath2d::kMaxStoredCoordinate &&
               std::fabs(p.y) <= GR_BezierPath2d::kMaxStoredCoordinate;
    };
    const std::vector<VS_Matrix> matrices = importpoints::Matrices();
    const std::vector<flaPoint> points = importpoints::Points();
    // Which matrices go without the divide: the import's own (scaled, y
    // flipped) among them.
    const std::vector<bool> divides = {false, false, false, true, false, true, true, false, false, false, true};
    ASSERT_EQ(divides.size(), matrices.size());
    for (size_t mi = 0; mi < matrices.size(); ++mi) {
        const FL_ShapePointTransform transform(matrices[mi]);
        EXPECT_EQ(transform.DividesByW(), divides[mi]) << "matrix " << mi;
        for (size_t pi = 0; pi < points.size(); ++pi) {
            SCOPED_TRACE(testing::Message() << "matrix " << mi << ", point " << pi);
            const flaPoint& p = points[pi];
            const GR_Point2d got = transform(p), expected = ConvertPoint(p, matrices[mi]);
            if (std::isfinite(p.x) && std::isfinite(p.y)) {
                EXPECT_TRUE(importpoints::SameBits(got.x, expected.x)) << got.x << " against " << expected.x;
                EXPECT_TRUE(importpoints::SameBits(got.y, expected.y)) << got.y << " against " << expected.y;
            } else {
                EXPECT_FALSE(storable(got));
                EXPECT_FALSE(storable(expected));
            }
        }
    }
}
