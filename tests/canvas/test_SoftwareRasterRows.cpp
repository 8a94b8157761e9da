// Polygon rows added to a sampling row: the quick way a row takes when nothing
// clips it (span insides straight to the row, colours of a shader a batch at a
// time) against the general way (the whole line drawn, then every pixel
// shaded and added alone), which a pushed clipping line that forbids nothing
// forces. Both must leave the same bits everywhere.

#include "GradientTestData.h"
#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_Sampling.h"
#include "canvas/software/SR_Shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

bool SameMask(const SR_SamplingMask& a, const SR_SamplingMask& b)
{
    if (a.GetState() != b.GetState())
        return false;
    return !a.IsPartial() || std::memcmp(a.Words(), b.Words(), 32) == 0;
}

bool SameColour(const SR_Colour& a, const SR_Colour& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The shaders of the shapes, by kind: one colour opaque or translucent,
// gradients opaque or translucent, linear or radial, with two or more stops,
// with a colour transform.
SR_Shader* MakeShader(int kind, std::mt19937& rng)
{
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    const float x0 = -20.0f + 60.0f * u(rng), x1 = x0 + 40.0f + 120.0f * u(rng);
    const GR_Matrix2x3 along(1.0 / (x1 - x0), 0.0, 0.0, 1.0, -x0 / (x1 - x0), 0.0);
    const GR_Matrix2x3 tilted(1.0 / 90.0, 0.004, -0.003, 1.0 / 70.0, -0.2, -0.1);
    const Stops opaque = {Stop(0.1f, 250, 10, 40, 1.0f), Stop(0.9f, 5, 200, 100, 1.0f)};
    const Stops translucent = {Stop(0.0f, 20, 120, 240, 1.0f), Stop(1.0f, 230, 40, 10, 0.5f)};
    const Stops several = {Stop(0, 255, 0, 0, 1.0f), Stop(0.3f, 0, 255, 0, 0.5f), Stop(0.6f, 0, 0, 255, 1.0f),
                           Stop(1, 90, 90, 90, 0.8f)};
    switch (kind % 8) {
    case 0:
        return new SR_ConstantShader(SR_Colour(40.0f * u(rng), 255.0f * u(rng), 200.0f, 1.0f));
    case 1: {
        const float a = 0.2f + 0.6f * u(rng);
        return new SR_ConstantShader(SR_Colour(100.0f * a, 30.0f * a, 250.0f * a, a));
    }
    case 2:
        return new SR_GradientShaderDual(along, SR_Matrix(), opaque, false);
    case 3:
        return new SR_GradientShaderDual(along, SR_Matrix(), translucent, false);
    case 4:
        return new SR_GradientShaderDual(tilted, SR_Matrix(), translucent, true);
    case 5:
        return new SR_GradientShaderMultiple(tilted, SR_Matrix(), several, false);
    case 6: {
        auto* s = new SR_GradientShaderDual(along, SR_Matrix(), opaque, false);
        s->SetMultiplicativeColourTransform(0.5f, 1.0f, 0.8f, 0.7f);
        s->SetAdditiveColourTransform(20.0f, 0.0f, -10.0f, 0.1f);
        return s;
    }
    default:
        return new SR_GradientShaderDual(along, SR_Matrix(), translucent, false);
    }
}

// A wobbly closed curve, a star crossing itself (spans inside spans), or a
// sliver, some reaching past the canvas's sides.
void Outline(SR_Polygon& p, int trial, std::mt19937& rng, int w, int h)
{
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    const float cx = -10.0f + (static_cast<float>(w) + 20.0f) * u(rng);
    const float cy = -5.0f + (static_cast<float>(h) + 10.0f) * u(rng);
    const float r = 6.0f + 90.0f * u(rng);
    const int shape = trial % 3;
    const int n = shape == 0 ? 48 : shape == 1 ? 7 : 4;
    const float k = 2.0f + 4.0f * u(rng), ph = 6.28f * u(rng);
    for (int i = 0; i < n; ++i) {
        if (shape == 1) {
            // Every third point round: the outline crosses itself.
            const float a = 6.2831853f * static_cast<float>((3 * i) % n) / static_cast<float>(n) + ph;
            p.Add(cx + r * std::cos(a), cy + 0.6f * r * std::sin(a));
        } else if (shape == 2) {
            const float a = 6.2831853f * static_cast<float>(i) / 4.0f + ph;
            const float rr = i % 2 ? 1.5f : r;
            p.Add(cx + rr * std::cos(a), cy + rr * std::sin(a));
        } else {
            const float a = 6.2831853f * static_cast<float>(i) / 48.0f;
            const float rr = r * (1.0f + 0.25f * std::sin(k * a + ph));
            p.Add(cx + rr * std::cos(a), cy + 0.7f * rr * std::sin(a));
        }
    }
    p.CloseOutline();
}

} // namespace

// Opaque and translucent shapes of one colour and of gradients, overlapping,
// shaded front to back in both transparency modes: every sub-pixel (mask and
// colour), every translucent fragment and every finished pixel colour the
// same, bit for bit, as through the general way.
TEST(SoftwareRasterRows, QuickRowsAddAsTheGeneralWay)
{
    constexpr int w = 230, h = 70;  // rows wider than a batch of pixels and several words of columns
    std::mt19937 rng(4711);
    SR_Options o;
    std::vector<std::unique_ptr<SR_Polygon>> shapes;
    for (int i = 0; i < 40; ++i) {
        auto p = std::make_unique<SR_Polygon>(i % 5 == 4, MakeShader(i, rng));
        Outline(*p, i, rng, w, h);
        if (p->Prepare(h, w, o))
            shapes.push_back(std::move(p));
    }
    // A wide frame with a slanted sliver inside it, once each way round:
    // the sliver's edges mark more than a hundred columns of one row inside
    // the frame's span.
    for (int k = 0; k < 2; ++k) {
        auto p = std::make_unique<SR_Polygon>(false, MakeShader(k == 0 ? 3 : 0, rng));
        const float frame[4][2] = {{12, 8}, {221, 9}, {219, 52}, {14, 51}};
        for (const auto& q : frame)
            p->Add(q[0], q[1]);
        p->CloseOutline();
        const float sliver[4][2] = {{30, 30.1f}, {200, 30.9f}, {200, 31.6f}, {30, 30.7f}};
        for (int i = 0; i < 4; ++i)
            p->Add(sliver[k == 0 ? i : 3 - i][0], sliver[k == 0 ? i : 3 - i][1] + 3.0f * k);
        p->CloseOutline();
        ASSERT_TRUE(p->Prepare(h, w, o));
        shapes.insert(shapes.begin() + 5 * k, std::move(p));
    }
    ASSERT_GT(shapes.size(), 30u);
    long whole = 0, fragments = 0, edges = 0;
    for (bool exact : {true, false}) {
        std::unique_ptr<SR_TSP_MemoryPool, void (*)(SR_TSP_MemoryPool*)> poolA(
            exact ? SR_Sampling::CreatePool(w) : nullptr, SR_Sampling::DeletePool);
        std::unique_ptr<SR_TSP_MemoryPool, void (*)(SR_TSP_MemoryPool*)> poolB(
            exact ? SR_Sampling::CreatePool(w) : nullptr, SR_Sampling::DeletePool);
        SR_Sampling quick(w, 0, exact, true, poolA.get());
        SR_Sampling general(w, 0, exact, true, poolB.get());
        SR_MaskLine clear(w, 0);
        for (int y = 0; y < h; ++y) {
            quick.Reset(y);
            general.Reset(y);
            // Touched everywhere and empty: clips nothing, but the row takes
            // the general way.
            clear.Reset(y);
            clear.Touch(0, w - 1);
            general.PushMask(clear);
            for (size_t k = 0; k < shapes.size(); ++k) {
                // A flatten group over some of the shapes.
                if (k == 10 || k == 14) {
                    quick.SetFlattenActive(k == 10);
                    general.SetFlattenActive(k == 10);
                }
                shapes[k]->Shade(quick);
                shapes[k]->Shade(general);
            }
            general.PopMask();
            for (int c = 0; c < w; ++c) {
                SCOPED_TRACE(std::string(exact ? "exact" : "screen door") + ", row " + std::to_string(y) +
                             ", column " + std::to_string(c));
                const SR_SubPixel& a = quick.GetSubPixel(c);
                const SR_SubPixel& b = general.GetSubPixel(c);
                ASSERT_TRUE(SameMask(a.mask, b.mask));
                ASSERT_TRUE(SameColour(a.colour, b.colour));
                ASSERT_TRUE(SameColour(quick.PixelColour(c), general.PixelColour(c)));
                const SR_TransparencySubPixel* fa = quick.GetFragments(c);
                const SR_TransparencySubPixel* fb = general.GetFragments(c);
                for (; fa && fb; fa = fa->next, fb = fb->next, ++fragments) {
                    ASSERT_TRUE(SameMask(fa->mask, fb->mask));
                    ASSERT_TRUE(SameColour(fa->colour, fb->colour));
                }
                ASSERT_EQ(fa, nullptr);
                ASSERT_EQ(fb, nullptr);
                whole += a.mask.IsFull();
                edges += a.mask.IsPartial();
            }
            ASSERT_EQ(quick.Full(), general.Full());
        }
    }
    // The comparison saw every kind of pixel.
    EXPECT_GT(whole, 5000);
    EXPECT_GT(edges, 1000);
    EXPECT_GT(fragments, 1000);
}

// A shaded polygon asks its row's bounds, kept apart from the row's data,
// whether anything of the row can show; the row asked itself gives the same
// answer: rows hidden behind full pixels, rows partly hidden, rows off the
// canvas and rows whose crossings are not numbers all leave the same bits.
TEST(SoftwareRasterRows, RowBoundsHideAsTheRowItself)
{
    constexpr int w = 150, h = 60;
    std::mt19937 rng(808);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    SR_Options o;
    std::vector<std::unique_ptr<SR_Polygon>> shapes;
    for (int i = 0; i < 30; ++i) {
        auto p = std::make_unique<SR_Polygon>(false, MakeShader(i, rng));
        Outline(*p, i, rng, w, h);
        if (p->Prepare(h, w, o))
            shapes.push_back(std::move(p));
    }
    {
        // An outline through a point not a number: its rows' bounds are not known.
        auto p = std::make_unique<SR_Polygon>(false, new SR_ConstantShader(SR_Colour(1, 2, 3, 1)));
        p->Add(10, 5);
        p->Add(std::numeric_limits<float>::quiet_NaN(), 30);
        p->Add(40, 50);
        p->Add(60, 10);
        p->CloseOutline();
        ASSERT_TRUE(p->Prepare(h, w, o));
        shapes.push_back(std::move(p));
    }
    int hidden = 0, shown = 0, unknown = 0;
    std::unique_ptr<SR_TSP_MemoryPool, void (*)(SR_TSP_MemoryPool*)> poolA(SR_Sampling::CreatePool(w),
                                                                           SR_Sampling::DeletePool);
    std::unique_ptr<SR_TSP_MemoryPool, void (*)(SR_TSP_MemoryPool*)> poolB(SR_Sampling::CreatePool(w),
                                                                           SR_Sampling::DeletePool);
    SR_Sampling quick(w, 0, true, true, poolA.get());
    SR_Sampling general(w, 0, true, true, poolB.get());
    for (int y = 0; y < h; ++y) {
        quick.Reset(y);
        general.Reset(y);
        // Full pixels in front, in stretches: whole rows of shapes hide.
        const int from = static_cast<int>(u(rng) * w), to = from + static_cast<int>(u(rng) * w);
        for (int c = from; c < std::min(to, w); ++c) {
            SR_SamplingMask full;
            full.SetFull();
            quick.AddNoAlpha(c, full, SR_Colour(9, 9, 9, 1));
            full.SetFull();
            general.AddNoAlpha(c, full, SR_Colour(9, 9, 9, 1));
        }
        for (const std::unique_ptr<SR_Polygon>& p : shapes) {
            const SR_ScanLineContainer* rows = p->GetScanLines();
            const int idx = y - rows->firstRow;
            if (idx < 0 || idx >= rows->rowCount)
                continue;
            const SR_ScanLine line = rows->Line(idx);
            float lo, hi;
            if (!line.Bounds(lo, hi)) {
                ++unknown;
            } else {
                int first, last;
                if (SR_ScanLine::ReachOf(lo, hi, w, first, last) && general.NextOpen(first, last) > last)
                    ++hidden;
                else
                    ++shown;
            }
            p->Shade(quick);
            line.Shade(general, *p->GetShader());
        }
        for (int c = 0; c < w; ++c) {
            SCOPED_TRACE("row " + std::to_string(y) + ", column " + std::to_string(c));
            ASSERT_TRUE(SameMask(quick.GetSubPixel(c).mask, general.GetSubPixel(c).mask));
            ASSERT_TRUE(SameColour(quick.PixelColour(c), general.PixelColour(c)));
        }
    }
    EXPECT_GT(hidden, 100);
    EXPECT_GT(shown, 300);
    EXPECT_GT(unknown, 10);
}
