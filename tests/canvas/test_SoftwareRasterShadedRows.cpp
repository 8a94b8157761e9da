// A two-stop linear gradient shades a row's pixels in one pass from the
// columns (parameters and colours four at a time, the last four taken again
// when the count is not a multiple of four). Every count, every start and
// gaps between columns must give each pixel the colour it gets alone.

#include "GradientTestData.h"
#include "canvas/software/SR_Shader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

TEST(SoftwareRasterShadedRows, OnePassRowsShadeAsSinglePixels)
{
    const SR_Matrix sheared = ShearedScreen();
    SR_Matrix mirrored(SR_Matrix::eScale, -1.0, 1.0, 1.0);  // signed zeros at column 0
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        SR_Matrix screen;
        GR_Matrix2x3 texture;
    };
    const Case cases[] = {
        {SR_Matrix(), GR_Matrix2x3(1.0 / 40.0, 0.0, 0.0, 1.0, -0.25, 0.0)},        // along x, as most fills
        {SR_Matrix(), GR_Matrix2x3(1.0 / 16.0, 0.0, 0.0, 1.0, 0.0, 0.0)},          // exactly on the stops
        {SR_Matrix(), GR_Matrix2x3(1.0 / 90.0, 0.004, -0.003, 1.0 / 70.0, -0.2, -0.1)},  // tilted
        {sheared, GR_Matrix2x3(1.0 / 170.0, 0.001, -0.002, 1.0 / 90.0, -0.3, -0.1)},
        {mirrored, GR_Matrix2x3(-1.0 / 30.0, 0.0, 0.0, 1.0, 0.0, 0.0)},
        {SR_Matrix(), GR_Matrix2x3(inf, 0.0, 0.0, 1.0, 0.0, 0.0)},                 // infinite and not a number
    };
    const Stops stops[] = {
        {Stop(0.25f, 255, 128, 0, 1.0f), Stop(0.75f, 0, 64, 255, 1.0f)},
        {Stop(0.75f, 5, 200, 100, 0.35f), Stop(0.25f, 250, 10, 40, 0.9f)},
        {Stop(0.5f, 10, 20, 30, 0.5f), Stop(0.5f, 200, 100, 50, 1.0f)},  // both stops at one place
    };
    int compared = 0;
    for (const Case& c : cases)
        for (const Stops& s : stops) {
            const SR_GradientShaderDual shader(c.texture, c.screen, s, false);
            for (double row : {-3.0, 0.0, 21.0})
                for (int n = 1; n <= 11; ++n)
                    for (int start = -6; start <= 40; start += 5)
                        for (int gap : {1, 3}) {
                            std::vector<int> columns;
                            for (int i = 0; i < n; ++i)
                                columns.push_back(start + i + (i >= n / 2 ? gap - 1 : 0));
                            std::vector<SR_Colour> together(static_cast<size_t>(n));
                            shader.ShadeColumns(columns.data(), n, row, together.data());
                            for (int i = 0; i < n; ++i) {
                                SR_Colour alone;
                                shader.Shade(GR_Point2d(columns[static_cast<size_t>(i)], row), alone);
                                const SR_Colour& t = together[static_cast<size_t>(i)];
                                ASSERT_EQ(std::memcmp(&alone, &t, sizeof alone), 0)
                                    << "row " << row << ", " << n << " columns from " << start << ", column "
                                    << columns[static_cast<size_t>(i)];
                                ++compared;
                            }
                        }
        }
    EXPECT_GT(compared, 50000);
}
