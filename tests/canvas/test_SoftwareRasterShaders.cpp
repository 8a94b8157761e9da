/*
 * Checks the gradient shaders and the matrices under them against values that can be worked out by
 * hand. A pixel goes through the screen matrix and then the texture matrix; the resulting u, or
 * for a radial fill the distance from the origin, is looked up among the stops and gives a colour
 * premultiplied by alpha. The earlier tests probe single points through Shade and then the matrix
 * arithmetic itself. The last two take Shade as the reference and require ShadeColumns to write
 * the same bytes for a whole row. Each test builds its own shaders, so none depends on another
 * having run.
 */
#include "GradientTestData.h"
#include "canvas/software/SR_Shader.h"

#include "core/geometry/VS_Matrix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// With the default matrices the pixel's x arrives unchanged as the gradient parameter, so callers
// can pass u directly.
SR_Colour At(const SR_Shader& s, double u)
{
    SR_Colour c;
    s.Shade(GR_Point2d(u, 0.0), c);
    return c;
}

} // namespace

TEST(SoftwareRasterShaders, DualGradientEitherOrder)
{
    // The stops sit inside 0..1, so the parameters 0 and 1 fall outside them and must take the
    // nearer end colour. The middle, 0.5, is halfway from 0.25 to 0.75 and gives 255 / 2 = 127.5.
    const Stops stops = {Stop(0.25f, 255, 0, 0), Stop(0.75f, 0, 0, 255)};
    const Stops reversed = {stops[1], stops[0]};
    for (const Stops& s : {stops, reversed}) {
        const SR_GradientShaderDual g(GR_Matrix2x3(), SR_Matrix(), s, false);
        EXPECT_FALSE(g.MayProduceAlpha());
        EXPECT_FLOAT_EQ(At(g, 0).red, 255);
        EXPECT_FLOAT_EQ(At(g, 0).blue, 0);
        const SR_Colour mid = At(g, 0.5);
        EXPECT_FLOAT_EQ(mid.red, 127.5f);
        EXPECT_FLOAT_EQ(mid.blue, 127.5f);
        EXPECT_FLOAT_EQ(mid.alpha, 1.0f);
        EXPECT_FLOAT_EQ(At(g, 1).blue, 255);
    }
    // Translucent stops interpolate alpha and premultiply.
    const SR_GradientShaderDual t(GR_Matrix2x3(), SR_Matrix(), {Stop(0, 255, 0, 0, 1), Stop(1, 255, 0, 0, 0)}, false);
    EXPECT_TRUE(t.MayProduceAlpha());
    // Both stops are full red, so the 127.5 below comes from premultiplying alone: 255 * 0.5.
    EXPECT_FLOAT_EQ(At(t, 0.5).alpha, 0.5f);
    EXPECT_FLOAT_EQ(At(t, 0.5).red, 127.5f);
    // Radial: the parameter is the distance from the fill's origin.
    const SR_GradientShaderDual r(GR_Matrix2x3(), SR_Matrix(), {Stop(0, 0, 0, 0), Stop(10, 200, 0, 0)}, true);
    // The point (3, 4) lies 5 from the origin, half of the way to the stop at 10, hence half of
    // 200. Stop positions may exceed 1.
    SR_Colour c;
    r.Shade(GR_Point2d(3, 4), c);
    EXPECT_FLOAT_EQ(c.red, 100.0f);
}

TEST(SoftwareRasterShaders, MultipleGradientSearch)
{
    const Stops stops = {Stop(0, 255, 0, 0), Stop(0.5f, 0, 255, 0), Stop(1, 0, 0, 255)};
    const SR_GradientShaderMultiple g(GR_Matrix2x3(), SR_Matrix(), stops, false);
    // 0.25 is midway between the stops at 0 and 0.5, so red and green are equal and the third stop
    // adds nothing.
    const SR_Colour q = At(g, 0.25);
    EXPECT_FLOAT_EQ(q.red, 127.5f);
    EXPECT_FLOAT_EQ(q.green, 127.5f);
    EXPECT_FLOAT_EQ(At(g, -1).red, 255);
    EXPECT_FLOAT_EQ(At(g, 2).blue, 255);
    // Many stops: every parameter mixes its two neighbouring stops.
    Stops many;
    for (int i = 0; i < 9; ++i)
        many.push_back(Stop(i * 0.125f, i * 30.0f, 0, 0));
    const SR_GradientShaderMultiple m(GR_Matrix2x3(), SR_Matrix(), many, false);
    for (int k = 0; k <= 100; ++k) {
        const float x = k / 100.0f;
        EXPECT_NEAR(At(m, x).red, x * 240.0f, 1e-3) << x;
    }
    // An empty stop list is accepted and shades opaque black rather than transparent.
    const SR_GradientShaderMultiple none(GR_Matrix2x3(), SR_Matrix(), {}, false);
    const SR_Colour black = At(none, 0.3);
    EXPECT_FLOAT_EQ(black.alpha, 1.0f);
    EXPECT_FLOAT_EQ(black.red, 0.0f);
}

TEST(SoftwareRasterShaders, ColourTransforms)
{
    // Equal stops make the colour independent of u, so a changed result can only come from the
    // transform.
    SR_GradientShaderDual g(GR_Matrix2x3(), SR_Matrix(), {Stop(0, 200, 100, 50), Stop(1, 200, 100, 50)}, false);
    EXPECT_FALSE(g.MayProduceAlpha());
    const float factors[4] = {1, 1, 1, 0.5f};
    const float none[4] = {0, 0, 0, 0};
    SetShaderColourTransform(factors, none, g);
    // The alpha factor makes an opaque gradient translucent, and the flag has to follow. Red
    // becomes 200 * 0.5 = 100 through premultiplication, although its own factor is 1.
    EXPECT_TRUE(g.MayProduceAlpha());
    const SR_Colour c = At(g, 0.5);
    EXPECT_FLOAT_EQ(c.alpha, 0.5f);
    EXPECT_FLOAT_EQ(c.red, 100.0f);
    SR_GradientShaderDual h(GR_Matrix2x3(), SR_Matrix(), {Stop(0, 200, 100, 50), Stop(1, 200, 100, 50)}, false);
    const float ones[4] = {1, 1, 1, 1};
    // The alpha offset removes all coverage. The result must equal a default colour, so the +10 on
    // red must not survive.
    const float minus[4] = {10, 0, 0, -255};
    SetShaderColourTransform(ones, minus, h);
    EXPECT_TRUE(h.MayProduceAlpha());
    EXPECT_EQ(At(h, 0.5), SR_Colour());
    // Identity transforms leave the shader alone.
    SR_GradientShaderDual k(GR_Matrix2x3(), SR_Matrix(), {Stop(0, 1, 2, 3)}, false);
    SetShaderColourTransform(ones, none, k);
    EXPECT_FALSE(k.IsColourTransformActive());
    // Additive colour terms apply before premultiplication.
    SR_GradientShaderMultiple m(GR_Matrix2x3(), SR_Matrix(), {Stop(0, 100, 0, 0), Stop(0.5f, 100, 0, 0), Stop(1, 100, 0, 0)},
                                false);
    m.SetAdditiveColourTransform(20, 0, 0, 0);
    EXPECT_FLOAT_EQ(At(m, 0.3).red, 120.0f);
}

TEST(SoftwareRasterShaders, TextureAndScreenMatrices)
{
    // Screen (pixels) -> drawing via a scale; drawing -> fill via an affine matrix.
    const SR_Matrix screen(SR_Matrix::eScale, 0.5, 0.5, 1);
    const GR_Matrix2x3 tex(0.1, 0, 0, 0.1, 0.5, 0);  // u = 0.1 x + 0.5
    const SR_GradientShaderDual g(tex, screen, {Stop(0, 0, 0, 0), Stop(1, 250, 0, 0)}, false);
    // Pixel (4, 8) scales to (2, 4) in the drawing, then u = 0.1 * 2 + 0.5 = 0.7 and v = 0.1 * 4 =
    // 0.4. Red is therefore 0.7 * 250 = 175.
    const GR_Point2d t = g.ScreenSpaceToTextureSpace(GR_Point2d(4, 8));
    EXPECT_DOUBLE_EQ(t.x, 0.7);
    EXPECT_DOUBLE_EQ(t.y, 0.4);
    SR_Colour c;
    g.Shade(GR_Point2d(4, 8), c);
    EXPECT_FLOAT_EQ(c.red, 175.0f);
}

TEST(SoftwareRasterShaders, MatrixOperations)
{
    const SR_Matrix t(SR_Matrix::eTranslation, 2, 3, 0);
    const SR_Vector3D p = t.Transform(SR_Vector3D(1, 1, 0));
    EXPECT_DOUBLE_EQ(p.x, 3);
    EXPECT_DOUBLE_EQ(p.y, 4);
    EXPECT_DOUBLE_EQ(p.z, 0);
    EXPECT_DOUBLE_EQ(t.TransformOrigin().x, 2);
    EXPECT_DOUBLE_EQ(t.TransformOrigin().y, 3);
    // A floating vector is a direction: the translation that moved the point above must leave it
    // alone.
    const SR_Vector3D v = t.TransformFloatingVector(SR_Vector3D(1, 1, 0));
    EXPECT_DOUBLE_EQ(v.x, 1);
    SR_Matrix s(SR_Matrix::eScale, 2, 4, 1);
    s.Translate(SR_Vector3D(1, 1, 0));  // acts after the scale
    // Scaling first gives 1 * 2 + 1 = 3 and 1 * 4 + 1 = 5; translating first would give 4 and 8.
    const GR_Point2d q = s.Transform2D(1, 1);
    EXPECT_DOUBLE_EQ(q.x, 3);
    EXPECT_DOUBLE_EQ(q.y, 5);

    // The fixed seed repeats the same matrices from run to run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(-3, 3);
    for (int trial = 0; trial < 20; ++trial) {
        SR_Matrix a;
        // All sixteen entries are random, the fourth column included, so an inverse that assumed
        // an affine matrix would fail here.
        for (auto& row : a.m)
            for (double& x : row)
                x = d(rng);
        SR_Matrix inv, prod;
        ASSERT_TRUE(inv.MatrixInverse(a));
        prod.MatrixMult(a, inv);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(prod.m[i][j], i == j ? 1.0 : 0.0, 1e-9);
    }
    // Clearing the last two diagonal entries of the identity leaves two rows of zeros, which has
    // no inverse.
    SR_Matrix singular;
    singular.m[3][3] = 0;
    singular.m[3][0] = 0;
    SR_Matrix keep(SR_Matrix::eScale, 5, 5, 5);
    singular.m[2][2] = 0;
    EXPECT_FALSE(keep.MatrixInverse(singular));
    EXPECT_DOUBLE_EQ(keep.m[0][0], 5);  // unchanged on failure
    // This one does have an inverse, with 1e20 in it, but MatrixInverse must also refuse matrices
    // this close to singular.
    SR_Matrix tiny(SR_Matrix::eScale, 1e-20, 1, 1);
    EXPECT_FALSE(keep.MatrixInverse(tiny));

    VS_Matrix va, vb;
    va.IdentityMatrix();
    vb.TranslateMatrix(1, 2, 3);
    va.Scale(2, 2, 2);
    SR_Matrix pv;
    // The left operand acts first: 1 * 2 + 1 = 3, where the other order would give 4. The mixed
    // VS_Matrix and SR_Matrix product below keeps the same order, with y = 1 * 2 + 2 = 4.
    pv.MatrixMult(va, vb);
    EXPECT_DOUBLE_EQ(pv.Transform2D(1, 1).x, 3);
    SR_Matrix pm;
    pm.MatrixMult(va, SR_Matrix(SR_Matrix::eTranslation, 1, 2, 3));
    EXPECT_DOUBLE_EQ(pm.Transform2D(1, 1).y, 4);
    EXPECT_DOUBLE_EQ(SR_Vector3D::CrossProduct(SR_Vector3D(1, 0, 0), SR_Vector3D(0, 1, 0)).z, 1);
}

// A row's pixels taken together give, bit for bit, the colours each pixel
// gets alone: linear and radial, two and several stops, translucent stops,
// colour transforms, and screen matrices affine or not.
TEST(SoftwareRasterShaders, RowsOfPixelsShadeAsSinglePixels)
{
    SR_Matrix affine = ShearedScreen();
    SR_Matrix perspective = affine;
    // With this entry a shortcut that holds only for affine matrices would show up as a mismatch.
    perspective.m[0][3] = 0.001;  // the fourth coordinate changes along a row
    perspective.m[1][3] = -0.0005;
    const GR_Matrix2x3 texture(1.0 / 170.0, 0.001, -0.002, 1.0 / 90.0, -0.3, -0.1);
    const Stops two = {Stop(0.1f, 250, 10, 40, 0.9f), Stop(0.8f, 5, 200, 100, 0.35f)};
    const Stops opaque = {Stop(0.2f, 255, 128, 0), Stop(0.7f, 0, 64, 255)};
    const Stops several = {Stop(0, 255, 0, 0), Stop(0.3f, 0, 255, 0, 0.5f), Stop(0.6f, 0, 0, 255), Stop(1, 90, 90, 90)};
    // The index printed on failure tells the shader: 0 to 7 are affine and 8 to 15 perspective,
    // each half with four linear ones before four radial, in the order pushed below.
    std::vector<std::unique_ptr<SR_Shader>> shaders;
    for (const SR_Matrix* screen : {&affine, &perspective})
        for (bool radial : {false, true}) {
            shaders.push_back(std::make_unique<SR_GradientShaderDual>(texture, *screen, two, radial));
            shaders.push_back(std::make_unique<SR_GradientShaderDual>(texture, *screen, opaque, radial));
            shaders.push_back(std::make_unique<SR_GradientShaderMultiple>(texture, *screen, several, radial));
            auto transformed = std::make_unique<SR_GradientShaderDual>(texture, *screen, opaque, radial);
            transformed->SetMultiplicativeColourTransform(0.5f, 1.0f, 0.8f, 0.7f);
            // The third channel is 0 at the first opaque stop, so the -10 pushes it below zero
            // there and brings clamping into the comparison.
            transformed->SetAdditiveColourTransform(20.0f, 0.0f, -10.0f, 0.1f);
            shaders.push_back(std::move(transformed));
        }
    // Columns as a row hands them over: runs with gaps, more than one batch.
    std::vector<int> columns;
    // Two columns are skipped after each multiple of 7, for example -35 is followed by -32. This
    // leaves 216 columns.
    for (int c = -40; c < 260; c += (c % 7 == 0 ? 3 : 1))
        columns.push_back(c);
    int compared = 0, inside = 0;
    for (size_t k = 0; k < shaders.size(); ++k) {
        for (double row : {-5.0, 0.0, 37.0, 123.0}) {
            std::vector<SR_Colour> together(columns.size());
            shaders[k]->ShadeColumns(columns.data(), static_cast<int>(columns.size()), row, together.data());
            for (size_t i = 0; i < columns.size(); ++i) {
                SR_Colour alone;
                shaders[k]->Shade(GR_Point2d(columns[i], row), alone);
                SCOPED_TRACE("shader " + std::to_string(k) + ", row " + std::to_string(row) + ", column " +
                             std::to_string(columns[i]));
                // Comparing bytes is stricter than comparing floats: 0 and -0 count as different,
                // while identical NaN patterns count as equal.
                ASSERT_EQ(std::memcmp(&alone, &together[i], sizeof alone), 0)
                    << alone.red << " " << alone.green << " " << alone.blue << " " << alone.alpha << " against "
                    << together[i].red << " " << together[i].green << " " << together[i].blue << " "
                    << together[i].alpha;
                ++compared;
                // Most pixels lie between the end stops, where the colour is mixed.
                inside += alone.red != together.front().red;
            }
        }
    }
    // 16 shaders, 4 rows and 216 columns make 13824 comparisons, so the bound catches loops that
    // quietly stop covering the cases.
    EXPECT_GT(compared, 10000);
    // Rows lying wholly on one end colour would match trivially; this requires more than half of
    // the pixels to differ in red from their row's first.
    EXPECT_GT(inside, compared / 2);
}

// Parameters landing exactly on the end stops, past them, infinite or not a
// number: a row's pixels taken together still give each pixel's own colour,
// opaque and translucent, at every position in a batch.
TEST(SoftwareRasterShaders, RowsOfPixelsAtAndBeyondTheStops)
{
    const GR_Matrix2x3 sixteenth(1.0 / 16.0, 0.0, 0.0, 1.0, 0.0, 0.0);  // u = column / 16, exactly
    // Column 0 gives infinity times zero, which is not a number; the other columns give plus or
    // minus infinity.
    const GR_Matrix2x3 infinite(std::numeric_limits<double>::infinity(), 0.0, 0.0, 1.0, 0.0, 0.0);
    const Stops opaque = {Stop(0.25f, 255, 128, 0), Stop(0.75f, 0, 64, 255)};
    const Stops translucent = {Stop(0.75f, 5, 200, 100, 0.35f), Stop(0.25f, 250, 10, 40, 0.9f)};
    // The span between these stops has no width, and column 8 lands exactly on it at u = 0.5.
    const Stops together = {Stop(0.5f, 10, 20, 30, 0.5f), Stop(0.5f, 200, 100, 50, 1.0f)};
    std::vector<std::unique_ptr<SR_Shader>> shaders;
    for (const GR_Matrix2x3* t : {&sixteenth, &infinite})
        for (const Stops* stops : {&opaque, &translucent, &together})
            shaders.push_back(std::make_unique<SR_GradientShaderDual>(*t, SR_Matrix(), *stops, false));
    int atStops = 0;
    for (size_t k = 0; k < shaders.size(); ++k) {
        // Every start within a group of four, so that each column is seen in every lane.
        for (int start = -3; start <= 0; ++start) {
            // The four starts give 35, 34, 33 and 32 columns, so each possible remainder after
            // groups of four occurs too.
            std::vector<int> columns;
            for (int c = start - 8; c < 24; ++c)
                columns.push_back(c);
            std::vector<SR_Colour> row(columns.size());
            shaders[k]->ShadeColumns(columns.data(), static_cast<int>(columns.size()), 2.0, row.data());
            for (size_t i = 0; i < columns.size(); ++i) {
                SR_Colour alone;
                shaders[k]->Shade(GR_Point2d(columns[i], 2.0), alone);
                SCOPED_TRACE("shader " + std::to_string(k) + ", column " + std::to_string(columns[i]));
                ASSERT_EQ(std::memcmp(&alone, &row[i], sizeof alone), 0);
                // Only the first three shaders use the sixteenth matrix, where column 4 is u =
                // 0.25 and column 12 is u = 0.75.
                atStops += k < 3 && (columns[i] == 4 || columns[i] == 12);
            }
        }
    }
    // Three shaders, four starts and two columns make 24, which proves that the exact stop
    // positions were really visited.
    EXPECT_EQ(atStops, 24);
}
