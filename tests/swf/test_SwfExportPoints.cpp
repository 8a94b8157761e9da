// The layer write's points go through the export matrix written out inline:
// bit for bit what VS_Matrix::TransformVector gives (any NaN for a NaN), for matrices with a
// projective row, infinite and NaN entries and a zero divisor, and points
// with signed zeros, subnormals, infinities, NaN and doubles past float.
#include "swf/export/FL_ExportBitmap.h"
#include "swf/flaGeometry.h"

#include "core/geometry/VS_Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// The bits of f; every NaN alike (the sign of a NaN made from 0 x inf
// depends on the operands' order, which the compiler may swap; what is
// written from a point reads no NaN's sign).
uint32_t ExportPointBits(float f)
{
    if (std::isnan(f))
        return 0x7fc00000u;
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

VS_Matrix ExportPointMatrix(std::initializer_list<float> terms)
{
    VS_Matrix m;
    int i = 0;
    for (float t : terms)
        m.m[i++] = t;
    return m;
}

} // namespace

TEST(SwfExportPoints, ThroughTheMatrixAsItTransformsThem)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<VS_Matrix> matrices = {
        ExportPointMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
        ExportPointMatrix({0.128f, 0, 0, 0, 0, -0.128f, 0, 0, 0, 0, 1, 0, 320, 240, 0, 1}),
        ExportPointMatrix({0.7f, 0.3f, 0, 0, -0.2f, 1.9f, 0, 0, 0, 0, 1, 0, -13.5f, 7.25f, 0, 1}),
        ExportPointMatrix({1, 0, 0, 0.001f, 0, 1, 0, -0.002f, 0, 0, 1, 0, 5, 5, 0, 1.5f}),
        ExportPointMatrix({1, 0, 0, 0, 0, 1, 0, 0, inf, 0, 1, 0, 0, 0, 0, 1}),
        ExportPointMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, nan, 1, 0, 0, 0, 0, 1}),
        ExportPointMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}),
        ExportPointMatrix({3e38f, 0, 0, 0, 0, 3e38f, 0, 0, 0, 0, 1, 0, 3e38f, -3e38f, 0, 1}),
        ExportPointMatrix({1e-30f, 0, 0, 0, 0, 1e-30f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1e-30f}),
    };
    const double dinf = std::numeric_limits<double>::infinity(), dnan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<double, double>> points = {
        {0.0, 0.0},        {-0.0, 0.0},          {0.0, -0.0},       {1.5, -2.25},   {1234.5678, -987.654321},
        {1e-45, -1e-42},   {1e-320, 3e-310},     {dinf, 1.0},       {1.0, -dinf},   {dnan, 2.0},
        {1e300, -1e300},   {3.4028235e38, 1e-7}, {-2500.0, 1875.0}, {0.1, 0.2},
    };
    int compared = 0;
    for (size_t mi = 0; mi < matrices.size(); ++mi)
        for (const auto& [x, y] : points) {
            SCOPED_TRACE("matrix " + std::to_string(mi) + " point " + std::to_string(x) + ", " + std::to_string(y));
            flaStroke stroke;
            AddPoint(stroke, x, y, matrices[mi]);
            ASSERT_EQ(stroke.size(), 1u);
            const VS_Vector want = matrices[mi].TransformVector(VS_Vector(float(x), float(y), 0.0f));
            EXPECT_EQ(ExportPointBits(stroke[0].x), ExportPointBits(want.x));
            EXPECT_EQ(ExportPointBits(stroke[0].y), ExportPointBits(want.y));
            ++compared;
        }
    EXPECT_EQ(compared, 9 * 14);
}
