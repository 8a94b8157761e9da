// A container of layers shades the rows of a layer that is one polygon itself,
// without the layer's own Shade, and a polygon row of one colour adds its
// covered pixels the quick way (runs of whole pixels at once): against each
// layer's Shade called front to back (stopping at a full row) under a pushed
// clipping line that forbids nothing, which makes every row take the general
// way, every sub-pixel, fragment and finished pixel must come out the same,
// bit for bit.

#include "canvas/software/SR_BitMapCanvas.h"
#include "canvas/software/SR_Layer.h"
#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_Sampling.h"
#include "canvas/software/SR_SamplingMask.h"
#include "canvas/software/SR_Shader.h"

#include "bitmap/BM_PixelMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

bool SameMask(const SR_SamplingMask& a, const SR_SamplingMask& b)
{
    if (a.GetState() != b.GetState())
        return false;
    return !a.IsPartial() || std::memcmp(a.Words(), b.Words(), 32) == 0;
}

bool SameColour(const SR_Colour& a, const SR_Colour& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A wavy blob of one colour somewhere about the canvas (a tiny one or one
// without a shader for some kinds).
SR_Polygon* Blob(int kind, std::mt19937& rng, int w, int h)
{
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    const float alpha = kind % 3 == 0 ? 0.6f : (kind % 7 == 1 ? 0.25f + 0.5f * u(rng) : 1.0f);
    const SR_Colour colour(255 * u(rng), 255 * u(rng), 255 * u(rng), alpha);
    auto* p = new SR_Polygon(kind % 5 == 4, kind % 17 == 8 ? nullptr : new SR_ConstantShader(colour));
    const float cx = -10.0f + (w + 20.0f) * u(rng), cy = -10.0f + (h + 20.0f) * u(rng);
    const float r = kind % 11 == 5 ? 0.4f : 3.0f + 30.0f * u(rng);
    const float k = 2.0f + static_cast<float>(kind % 5), ph = 6.0f * u(rng);
    p->OpenOutline();
    for (int i = 0; i < 40; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 40.0f;
        const float rr = r * (1.0f + 0.3f * std::sin(k * a + ph));
        p->Add(cx + rr * std::cos(a), cy + 0.8f * rr * std::sin(a));
    }
    p->CloseOutline();
    return p;
}

} // namespace

TEST(SoftwareRasterLayerRows, OnePolygonLayersShadeAsTheirOwnShade)
{
    constexpr int w = 150, h = 90;
    BM_PixelMap<BM_PixelRgb24> map(w, h);
    SR_BitMapCanvasBitmap canvas;
    canvas.SetRenderTarget(map);
    std::mt19937 rng(1234);
    SR_LayerContainer tree;
    int onlyPolygon = 0;
    for (int i = 0; i < 120; ++i) {
        auto* layer = new SR_DrawingLayer;
        layer->GetPolygonContainer().Add(Blob(i, rng, w, h));
        if (i % 9 == 3)  // a layer of two polygons takes its own Shade
            layer->GetPolygonContainer().Add(Blob(i + 1, rng, w, h));
        tree.Add(layer);
    }
    SR_Options options;
    tree.Prepare(&canvas, options);
    for (const SR_Layer* l : tree.GetLayers())
        onlyPolygon += l->GetOnlyPolygon() != nullptr;
    ASSERT_GT(onlyPolygon, 80);
    ASSERT_LT(onlyPolygon, 120);
    long full = 0, partial = 0, fragments = 0;
    for (bool antiAliasing : {true, false}) {
        for (bool exact : {true, false}) {
            std::unique_ptr<SR_TSP_MemoryPool, void (*)(SR_TSP_MemoryPool*)> poolA(
                exact ? SR_Sampling::CreatePool(w) : nullptr, SR_Sampling::DeletePool);
            std::unique_ptr<SR_TSP_MemoryPool, void (*)(SR_TSP_MemoryPool*)> poolB(
                exact ? SR_Sampling::CreatePool(w) : nullptr, SR_Sampling::DeletePool);
            SR_Sampling direct(w, 0, exact, antiAliasing, poolA.get());
            SR_Sampling own(w, 0, exact, antiAliasing, poolB.get());
            SR_MaskLine clear(w, 0);
            // Rows off the canvas too: they take the layers one by one.
            for (int y = -2; y < h + 2; ++y) {
                direct.Reset(y);
                own.Reset(y);
                tree.Shade(direct);
                clear.Reset(y);
                clear.Touch(0, w - 1);
                own.PushMask(clear);
                const std::vector<SR_Layer*>& layers = tree.GetLayers();
                for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
                    (*it)->Shade(own);
                    if (own.Full())
                        break;
                }
                own.PopMask();
                for (int c = 0; c < w; ++c) {
                    SCOPED_TRACE(std::string(exact ? "exact" : "screen door") + (antiAliasing ? "" : ", aliased") +
                                 ", row " + std::to_string(y) + ", column " + std::to_string(c));
                    const SR_SubPixel& a = direct.GetSubPixel(c);
                    const SR_SubPixel& b = own.GetSubPixel(c);
                    ASSERT_TRUE(SameMask(a.mask, b.mask));
                    ASSERT_TRUE(SameColour(a.colour, b.colour));
                    ASSERT_TRUE(SameColour(direct.PixelColour(c), own.PixelColour(c)));
                    const SR_TransparencySubPixel* fa = direct.GetFragments(c);
                    const SR_TransparencySubPixel* fb = own.GetFragments(c);
                    for (; fa && fb; fa = fa->next, fb = fb->next, ++fragments) {
                        ASSERT_TRUE(SameMask(fa->mask, fb->mask));
                        ASSERT_TRUE(SameColour(fa->colour, fb->colour));
                    }
                    ASSERT_EQ(fa, nullptr);
                    ASSERT_EQ(fb, nullptr);
                    full += a.mask.IsFull();
                    partial += a.mask.IsPartial();
                }
                ASSERT_EQ(direct.Full(), own.Full());
            }
        }
    }
    // The comparison saw every kind of pixel.
    EXPECT_GT(full, 10000);
    EXPECT_GT(partial, 1000);
    EXPECT_GT(fragments, 1000);
}
