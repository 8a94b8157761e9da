// The import's point conversion, written out for the edge loop, gives bit for
// bit what the matrix's own transform of (x, y, 0) gives, over a table of
// matrices (plain, scaled and turned, with a perspective row, with infinite
// and not-a-number entries, with a zero divisor) and of points (signed zeros,
// huge, tiny, infinite and not-a-number coordinates).
#include "core/geometry/VS_Matrix.h"
#include "swf/flaGeometry.h"
#include "swf/import/FL_FlashImportCharacter.h"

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

} // namespace importpoints

TEST(FlashImportPoints, ConvertedAsTheMatrixTransformsThem)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<VS_Matrix> matrices = {
        importpoints::With({}),
        importpoints::With({{0, 0.05f}, {5, -0.05f}, {12, -320.0f}, {13, 240.0f}}),
        importpoints::With({{0, 0.7071f}, {1, 0.7071f}, {4, -0.7071f}, {5, 0.7071f}, {12, 1e-3f}, {13, -7.5f}}),
        importpoints::With({{3, 0.001f}, {7, -0.002f}, {15, 1.25f}}),
        importpoints::With({{8, inf}}),
        importpoints::With({{9, nan}, {11, -inf}}),
        importpoints::With({{15, 0.0f}}),
        importpoints::With({{0, 3e38f}, {5, 3e38f}}),
        importpoints::With({{0, -0.0f}, {5, -0.0f}, {12, -0.0f}, {13, -0.0f}}),
    };
    const std::vector<flaPoint> points = {
        {0.0f, 0.0f},  {-0.0f, -0.0f}, {1.0f, -1.0f},    {123.456f, -98.765f}, {1e30f, -1e30f}, {1e-40f, -1e-42f},
        {inf, 1.0f},   {1.0f, -inf},   {nan, 2.0f},      {-20.0f, nan},        {640.0f, 480.0f},
    };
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
