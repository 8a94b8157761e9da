// A table of shapes drawn by the software rasteriser, each frame's bytes
// pinned by a digest taken from the rasteriser before its row code was made
// faster: curves, self-crossing outlines, outlines turning both ways (nested
// alike and reversed), tiny and huge shapes, shapes partly off the canvas,
// gradients opaque and translucent in front of, behind and among other
// drawing, strokes, in both transparency modes. A change of a single byte of
// any frame fails its row of the table.

#include "SoftwareRasterScene.h"

#include "canvas/software/SR_BitMapCanvas.h"
#include "canvas/software/SR_Layer.h"
#include "canvas/software/SR_PolyLine.h"
#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_Shader.h"

#include "bitmap/BM_PixelMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace srscene;

namespace {

constexpr int W = 203, H = 157;  // not a multiple of the 64-pixel words

// A closed curve: a wobbling circle, flattened into n points.
Outline Blob(float cx, float cy, float r, float wobble, int k, float phase, int n = 64)
{
    Outline o;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        const float rr = r * (1 + wobble * std::sin(static_cast<float>(k) * a + phase));
        o.emplace_back(cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    return o;
}

// A star whose outline crosses itself (every step-th point of n).
Outline CrossingStar(float cx, float cy, float r, int n, int step)
{
    Outline o;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>((i * step) % n) / static_cast<float>(n) + 0.1f;
        o.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return o;
}

Outline Reversed(Outline o) { return Outline(o.rbegin(), o.rend()); }

SR_DrawingLayer* Shape(const std::vector<Outline>& outlines, SR_Shader* shader) { return Layer(Polygon(outlines, shader)); }

SR_DrawingLayer* Fill(const std::vector<Outline>& outlines, const SR_Colour& c)
{
    return Shape(outlines, new SR_ConstantShader(c));
}

// A gradient along x from x0 to x1 (radial: about (x0, cy), radius x1).
SR_Shader* Gradient(float x0, float x1, const std::vector<std::pair<float, SR_ColourNonPreMul>>& stops,
                    bool radial = false, float cy = 0)
{
    std::vector<SR_GradientShader::ColourPos> s;
    for (const auto& [pos, c] : stops) {
        SR_GradientShader::ColourPos cp;
        cp.colour = c;
        cp.position = pos;
        s.push_back(cp);
    }
    const GR_Matrix2x3 tex = radial ? GR_Matrix2x3(1.0 / x1, 0, 0, 1.0 / x1, -x0 / x1, -cy / x1)
                                    : GR_Matrix2x3(1.0 / (x1 - x0), 0, 0, 1, -x0 / (x1 - x0), 0);
    if (s.size() < 3)
        return new SR_GradientShaderDual(tex, SR_Matrix(), s, radial);
    return new SR_GradientShaderMultiple(tex, SR_Matrix(), s, radial);
}

SR_ColourNonPreMul C(float r, float g, float b, float a) { return SR_ColourNonPreMul(b * 255, g * 255, r * 255, a); }

using Build = std::function<void(SR_LayerContainer&)>;

struct Case {
    const char* name;
    Build build;
    uint64_t exact;       // digest of the frame with exact transparency
    uint64_t screenDoor;  // and with screen-door transparency
};

// Back to front: the layers are added in drawing order.
const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"curves",
         [](SR_LayerContainer& t) {
             t.Add(Fill({Blob(60, 60, 45, 0.3f, 5, 0.2f)}, Premul(0.2f, 0.5f, 0.9f, 1)));
             t.Add(Fill({Blob(120, 80, 60, 0.15f, 3, 1.0f, 200)}, Premul(0.9f, 0.3f, 0.1f, 0.7f)));
             t.Add(Fill({Blob(150, 40, 25, 0.45f, 7, 2.0f)}, Premul(0.1f, 0.8f, 0.2f, 1)));
         },
         0x6df105e7d060fb08ull, 0x04689a240e686b88ull},
        {"self-crossing",
         [](SR_LayerContainer& t) {
             t.Add(Fill({CrossingStar(60, 70, 55, 5, 2)}, Premul(0.8f, 0.1f, 0.3f, 1)));
             t.Add(Fill({CrossingStar(150, 80, 60, 7, 3)}, Premul(0.1f, 0.3f, 0.8f, 0.6f)));
             t.Add(Fill({{{10, 120}, {90, 150}, {90, 120}, {10, 150}}}, Premul(0.2f, 0.7f, 0.2f, 1)));  // a bow tie
         },
         0x46486b28f63170b9ull, 0xf3c38522765d0f02ull},
        {"nested outlines",
         [](SR_LayerContainer& t) {
             // Turning the same way (the hole of an even-odd rule, covered
             // under a non-zero one) and turning the other way.
             t.Add(Fill({Blob(55, 75, 50, 0.1f, 4, 0), Blob(55, 75, 25, 0.1f, 3, 1)}, Premul(0.9f, 0.6f, 0.1f, 1)));
             t.Add(Fill({Blob(150, 75, 50, 0.1f, 4, 0), Reversed(Blob(150, 75, 25, 0.1f, 3, 1))},
                        Premul(0.1f, 0.6f, 0.9f, 0.8f)));
             t.Add(Fill({Rect(20, 20, 180, 40), Rect(40, 25, 60, 35), Reversed(Rect(100, 25, 120, 35))},
                        Premul(0.3f, 0.3f, 0.3f, 1)));
         },
         0x65bd23e89bdaab51ull, 0x0380b06697179a7dull},
        {"tiny and huge",
         [](SR_LayerContainer& t) {
             t.Add(Fill({{{-1e5f, -1e5f}, {1e5f, -0.9e5f}, {0.5e5f, 1e5f}}}, Premul(0.95f, 0.9f, 0.85f, 1)));
             t.Add(Fill({Rect(-5000, 60.25f, 5000, 61.75f)}, Premul(0.0f, 0.0f, 0.5f, 1)));  // a long thin bar
             for (int i = 0; i < 12; ++i) {
                 const float x = 10 + 15 * static_cast<float>(i), y = 20 + 0.37f * static_cast<float>(i);
                 t.Add(Fill({{{x, y}, {x + 0.6f, y + 0.1f}, {x + 0.2f, y + 0.7f}}}, Premul(0, 0, 0, 1)));  // in a pixel
                 t.Add(Fill({Rect(x, y + 10, x + 0.05f, y + 40)}, Premul(0.5f, 0, 0, 1)));  // thinner than a sub-column
                 t.Add(Fill({Rect(x + 2, y + 50, x + 9, y + 50.04f)}, Premul(0, 0.4f, 0, 1)));  // than a sub-row
             }
             t.Add(Fill({Blob(100, 120, 3, 0.2f, 3, 0)}, Premul(0.7f, 0.2f, 0.7f, 0.5f)));
         },
         0x1a1b6c0226ae7945ull, 0xd607bdc1885a473dull},
        {"off the canvas",
         [](SR_LayerContainer& t) {
             t.Add(Fill({Blob(-10, 70, 60, 0.2f, 5, 0)}, Premul(0.9f, 0.2f, 0.2f, 1)));
             t.Add(Fill({Blob(W + 10.5f, 70, 60, 0.2f, 5, 1)}, Premul(0.2f, 0.9f, 0.2f, 0.7f)));
             t.Add(Fill({Blob(100, -20, 50, 0.2f, 4, 2)}, Premul(0.2f, 0.2f, 0.9f, 1)));
             t.Add(Fill({Blob(100, H + 20.3f, 50, 0.2f, 4, 3)}, Premul(0.6f, 0.6f, 0.1f, 0.5f)));
             t.Add(Fill({Blob(-500, -500, 20, 0.2f, 4, 3)}, Premul(0, 0, 0, 1)));  // wholly off
             t.Add(Strokes({{{-30, 10}, {W + 30.0f, 140}, {W / 2.0f, H + 40.0f}}}, 4.0f, true, Premul(0, 0, 0, 1)));
         },
         0xfd4e34ed821d0245ull, 0x15793007b3de61ccull},
        {"gradients",
         [](SR_LayerContainer& t) {
             t.Add(Fill({Rect(0, 0, W, H)}, Premul(1, 1, 1, 1)));
             // Behind: a translucent shape and an opaque one, whose edges and
             // fragments the gradients in front meet.
             t.Add(Fill({CrossingStar(100, 80, 70, 9, 4)}, Premul(0.2f, 0.2f, 0.2f, 1)));
             t.Add(Shape({Blob(70, 70, 60, 0.2f, 3, 0)}, Gradient(10, 130, {{0, C(1, 0, 0, 1)}, {1, C(0, 0, 1, 1)}})));
             t.Add(Fill({Blob(130, 60, 40, 0.3f, 5, 1)}, Premul(0.1f, 0.7f, 0.3f, 0.5f)));
             t.Add(Shape({Blob(140, 95, 55, 0.15f, 4, 2)}, Gradient(85, 195, {{0, C(0, 1, 0, 1)}, {1, C(1, 1, 0, 0.4f)}})));
             t.Add(Shape({Blob(60, 110, 40, 0.1f, 6, 3)},
                         Gradient(60, 45, {{0, C(1, 1, 1, 1)}, {0.5f, C(0.5f, 0, 0.5f, 1)}, {1, C(0, 0, 0, 1)}}, true,
                                  110)));
             // In front: a translucent shape over the gradients and opaque
             // edges through them.
             t.Add(Fill({Rect(20.3f, 40.6f, 185.2f, 55.1f)}, Premul(0.9f, 0.9f, 0.1f, 0.45f)));
             t.Add(Strokes({{{5, 150}, {100, 5}, {198, 150}}}, 2.3f, false, Premul(0, 0, 0, 1)));
             t.Add(Shape({Blob(100, 80, 20, 0.2f, 3, 0)}, Gradient(80, 120, {{0, C(0, 0, 0, 1)}, {1, C(1, 1, 1, 1)}})));
         },
         0x7b09f64816c0c159ull, 0x976d01b67218f36bull},
        {"strokes",
         [](SR_LayerContainer& t) {
             t.Add(Strokes({Blob(100, 78, 60, 0.2f, 5, 0.5f, 40)}, 6.0f, false, Premul(0.2f, 0.4f, 0.8f, 1)));
             t.Add(Strokes({{{10, 10}, {190, 20}, {15, 40}, {185, 140}}, {{30, 150}, {30.2f, 10}}}, 0.6f, true,
                           Premul(0.8f, 0.1f, 0.1f, 1)));
             t.Add(Strokes({{{20, 100}, {60, 60}, {100, 100}, {140, 60}, {180, 100}}}, 9.0f, true,
                           Premul(0.1f, 0.7f, 0.2f, 0.6f)));
         },
         0xbc85116bf3d38acaull, 0xf2cb1f990252e6f3ull},
    };
    return cases;
}

uint64_t Digest(const unsigned char* p, size_t n)
{
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

uint64_t DrawAndDigest(const Build& build, bool exact)
{
    BM_PixelMap<BM_PixelBgra32> target(W, H);
    SR_BitMapCanvasBitmap canvas;
    canvas.SetRenderTarget(target);
    canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
    canvas.BeginDraw(false, true, false);
    SR_LayerContainer tree;
    build(tree);
    SR_ShadeFrame(canvas, tree, SR_Options(), exact, true);
    canvas.EndDraw(false);
    BM_BufferRef lock;
    const unsigned char* data = target.GetData(lock);
    // The pixels of each row only (not the padding at a row's end).
    uint64_t h = 0;
    for (int y = 0; y < H; ++y)
        h = h * 31 + Digest(data + static_cast<size_t>(y) * target.GetRowBytes(), static_cast<size_t>(W) * 4);
    return h;
}

TEST(SoftwareRasterShapeTable, EveryFrameKeepsItsBytes)
{
    // A count set on purpose: left to itself the rasteriser shades a frame
    // this small on one thread.
    for (int threads : {1, 8}) {
        SR_SetThreadCount(threads);
        for (const Case& c : Cases())
            for (bool exact : {true, false}) {
                const uint64_t got = DrawAndDigest(c.build, exact);
                const uint64_t want = exact ? c.exact : c.screenDoor;
                char text[32];
                std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(got));
                EXPECT_EQ(got, want) << c.name << (exact ? ", exact" : ", screen door")
                                     << (threads == 1 ? ", one thread" : ", eight threads") << ": " << text;
            }
    }
    SR_SetThreadCount(0);
}

} // namespace
