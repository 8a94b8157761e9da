// Frames of every kind of drawing the software rasteriser knows (polygons,
// wide strokes, gradients, textures, stencils, flatten groups, keep-alpha,
// both transparency modes) compared byte for byte with stored PNG frames.
// Work on the rasteriser's speed must not move a single sample: any change of
// output shows here. The exact-transparency frames come from the rasteriser
// before that work; the screen-door ones from the same code with the order
// counter restarted at each row's number, as rows are now independent.
// VZ_WRITE_GOLDEN=1 rewrites the stored frames, for a change of output that is
// meant.

#include "SoftwareRasterScene.h"

#include "canvas/software/SR_BitMapCanvas.h"
#include "canvas/software/SR_Layer.h"
#include "canvas/software/SR_PolyLine.h"
#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_Shader.h"
#include "canvas/software/SR_Texture.h"
#include "core/platform/PL_WorkerPool.h"

#include "bitmap/BM_PixelMap.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace srscene;

namespace {

constexpr int W = 256, H = 200;

// A fixed generator of its own, so that the scenes do not depend on the
// standard library's distributions.
struct Random {
    uint32_t s;
    explicit Random(uint32_t seed) : s(seed) {}
    float operator()()  // 0 <= value < 1
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s >> 8) / 16777216.0f;
    }
};

SR_Colour RandomColour(Random& u, float alpha) { return Premul(u(), u(), u(), alpha); }

Outline Star(Random& u, float cx, float cy, float r0, float r1, int n)
{
    Outline o;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * (static_cast<float>(i) + 0.3f * u()) / static_cast<float>(n);
        const float r = r0 + (r1 - r0) * u();
        o.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return o;
}

SR_DrawingLayer* Fill(const Outline& o, const SR_Colour& c) { return Layer(Polygon({o}, new SR_ConstantShader(c))); }

SR_Shader* Gradient(float gx0, float gx1, const std::vector<std::pair<float, SR_ColourNonPreMul>>& stops, bool radial,
                    float cy = 0)
{
    std::vector<SR_GradientShader::ColourPos> s;
    for (auto& [pos, c] : stops) {
        SR_GradientShader::ColourPos cp;
        cp.colour = c;
        cp.position = pos;
        s.push_back(cp);
    }
    const GR_Matrix2x3 tex = radial ? GR_Matrix2x3(1.0 / gx1, 0, 0, 1.0 / gx1, -gx0 / gx1, -cy / gx1)
                                    : GR_Matrix2x3(1.0 / (gx1 - gx0), 0, 0, 1, -gx0 / (gx1 - gx0), 0);
    const SR_Matrix screen(SR_Matrix::eTranslation, 0.5, 0.5, 0);
    if (s.size() < 3)
        return new SR_GradientShaderDual(tex, screen, s, radial);
    return new SR_GradientShaderMultiple(tex, screen, s, radial);
}

struct Frame {
    enum Target { kBgra32, kRgb24, kRgba64 };
    std::function<void(SR_LayerContainer&, SR_TextureManager&)> build;
    VS_RGBA background{255, 255, 255, 255};
    SR_Options options;
    bool antiAliasing = true;
    Target target = kBgra32;
};

// Back to front: the layers are added in drawing order.
void Polygons(SR_LayerContainer& tree, SR_TextureManager&)
{
    Random u(11);
    tree.Add(Fill(Rect(-10, -10, 300, 250), Premul(0.9f, 0.9f, 0.8f, 1)));  // rows full: the early stop
    for (int i = 0; i < 60; ++i) {
        const float alpha = i % 4 == 0 ? 0.5f : i % 4 == 1 ? 0.25f : 1.0f;
        tree.Add(Fill(Star(u, -20 + u() * 296, -20 + u() * 240, 3, 10 + 50 * u(), 3 + i % 9), RandomColour(u, alpha)));
    }
    // A ring: the inner outline runs the other way.
    Outline inner = Star(u, 128, 100, 20, 30, 24);
    std::reverse(inner.begin(), inner.end());
    tree.Add(Layer(Polygon({Star(u, 128, 100, 45, 55, 24), inner}, new SR_ConstantShader(Premul(0.1f, 0.2f, 0.7f, 0.8f)))));
    tree.Add(Fill(Rect(10.3f, 150.6f, 90.7f, 170.2f), Premul(0.8f, 0.2f, 0.2f, 1)));  // horizontal and vertical edges
    tree.Add(Fill({{200, 10}, {200.5f, 10}, {230, 190}, {229.8f, 190}}, Premul(0, 0, 0, 1)));  // a sliver
    tree.Add(Fill({{50.2f, 50.1f}, {50.9f, 50.3f}, {50.4f, 50.8f}}, Premul(0, 0, 0, 1)));   // inside one pixel
    tree.Add(Fill({{-40, 120}, {300, 110}, {300, 112}, {-40, 125}}, Premul(0.2f, 0.7f, 0.3f, 0.6f)));  // past both sides
}

void WideStrokes(SR_LayerContainer& tree, SR_TextureManager&)
{
    Random u(23);
    tree.Add(Fill(Rect(0, 0, 256, 200), Premul(1, 1, 1, 1)));
    for (int i = 0; i < 24; ++i) {
        std::vector<Outline> lines;
        for (int k = 0; k < 1 + i % 3; ++k) {  // pieces of one colour overlap without blending
            Outline pts;
            float x = u() * W, y = u() * H;
            for (int j = 0; j < 2 + i % 6; ++j) {
                pts.emplace_back(x, y);
                x += (u() - 0.5f) * 90;
                y += (u() - 0.5f) * 90;
            }
            lines.push_back(pts);
        }
        const float alpha = i % 3 == 0 ? 0.5f : 1.0f;
        tree.Add(Strokes(lines, 0.3f + 8 * u(), i % 2 == 0, RandomColour(u, alpha)));
    }
    tree.Add(Strokes({{{5, 195}, {250, 190.5f}}}, 0.5f, false, Premul(0, 0, 0, 1)));  // a hairline
}

void Gradients(SR_LayerContainer& tree, SR_TextureManager&)
{
    using C = SR_ColourNonPreMul;
    tree.Add(Layer(Polygon({Rect(0, 0, 256, 60)}, Gradient(20, 230, {{0, C(0, 0, 255, 1)}, {1, C(255, 0, 0, 1)}}, false))));
    tree.Add(Layer(Polygon({Rect(0, 60, 256, 130)},
                           Gradient(10, 240,
                                    {{0, C(0, 255, 255, 1)}, {0.3f, C(0, 255, 0, 1)}, {0.7f, C(255, 255, 0, 1)},
                                     {1, C(128, 0, 128, 1)}},
                                    false))));
    tree.Add(Layer(Polygon({Rect(10, 130, 246, 198)}, Gradient(128, 70, {{0, C(255, 255, 255, 1)}, {1, C(77, 51, 26, 1)}},
                                                              true, 164))));
    Random u(7);
    tree.Add(Layer(Polygon({Star(u, 128, 100, 30, 90, 11)},
                           Gradient(40, 220, {{0, C(0, 0, 0, 0.2f)}, {1, C(0, 128, 0, 0.9f)}}, false))));
    tree.Add(Layer(Polygon({Star(u, 60, 60, 20, 50, 7)},
                           Gradient(60, 40, {{0, C(200, 50, 50, 0.7f)}, {1, C(20, 200, 250, 0.4f)}}, true, 60))));
}

// Images are kept for the frame's lifetime (shaders point at them); one list
// per thread, as frames are also drawn on two threads at once.
std::vector<std::shared_ptr<BM_PixelMap<BM_PixelBgra32>>>& Images()
{
    thread_local std::vector<std::shared_ptr<BM_PixelMap<BM_PixelBgra32>>> images;
    return images;
}

void Textures(SR_LayerContainer& tree, SR_TextureManager& cache)
{
    auto small = std::make_shared<BM_PixelMap<BM_PixelBgra32>>(12, 10);
    for (unsigned y = 0; y < 10; ++y)
        for (unsigned x = 0; x < 12; ++x)
            small->SetPixelAt(x, y, BM_PixelBgra32{static_cast<unsigned char>((x * 53 + y * 17) & 255),
                                                   static_cast<unsigned char>((x * y * 29) & 255),
                                                   static_cast<unsigned char>(x * 20),
                                                   static_cast<unsigned char>(y < 5 ? 255 : 100 + 15 * x)});
    auto large = std::make_shared<BM_PixelMap<BM_PixelBgra32>>(96, 80);
    for (unsigned y = 0; y < 80; ++y)
        for (unsigned x = 0; x < 96; ++x)
            large->SetPixelAt(x, y, BM_PixelBgra32{static_cast<unsigned char>(128 + 120 * std::sin(x * 0.2)),
                                                   static_cast<unsigned char>(y * 3),
                                                   static_cast<unsigned char>(128 + 120 * std::cos(y * 0.15)), 255});
    Images() = {small, large};
    struct Placement {
        BM_PixelMap<BM_PixelBgra32>* bitmap;
        float x, y, scale;
        bool smooth;
        uint32_t key;
    };
    const Placement placements[] = {{small.get(), 4, 4, 7.3f, true, 1},
                                    {small.get(), 140, 100, 5.0f, false, 2},
                                    {large.get(), 130, 8, 0.55f, true, 3},
                                    {large.get(), 10, 110, 1.0f, false, 4}};
    tree.Add(Fill(Rect(0, 0, 256, 200), Premul(0.3f, 0.3f, 0.35f, 1)));
    for (const Placement& p : placements) {
        const double w = p.bitmap->GetWidth() * p.scale, h = p.bitmap->GetHeight() * p.scale;
        const SR_Matrix screen(SR_Matrix::eTranslation, 0.5, 0.5, 0);
        const GR_Matrix2x3 tex(1.0 / w, 0, 0, -1.0 / h, -p.x / w, 1.0 + p.y / h);
        auto* sh = new SR_BitMapShader(tex, screen, SR_TextureKey(p.key, UT_Id(0)), p.bitmap, false, p.smooth, &cache);
        tree.Add(Layer(Polygon({Rect(p.x, p.y, static_cast<float>(p.x + w), static_cast<float>(p.y + h))}, sh)));
    }
    Random u(3);
    tree.Add(Fill(Star(u, 128, 100, 20, 60, 9), Premul(0.9f, 0.8f, 0.1f, 0.5f)));  // translucent over images
}

void Stencils(SR_LayerContainer& tree, SR_TextureManager&)
{
    Random u(31);
    tree.Add(Fill(Rect(0, 0, 256, 200), Premul(0.95f, 0.95f, 0.95f, 1)));
    auto* outer = new SR_StencilLayer;
    outer->Add(Fill(Star(u, 128, 100, 50, 95, 9), Premul(1, 0, 0, 1)));  // the shape's colour is not drawn
    outer->Add(Fill(Rect(0, 0, 40, 200), Premul(1, 0, 0, 1)));
    outer->EndStencil();
    for (int i = 0; i < 20; ++i)
        outer->Add(Fill(Star(u, u() * W, u() * H, 5, 60, 5 + i % 4), RandomColour(u, i % 3 == 0 ? 0.5f : 1.0f)));
    outer->Add(Strokes({{{0, 0}, {256, 200}}, {{0, 200}, {256, 0}}}, 4.0f, true, Premul(0.1f, 0.1f, 0.1f, 1)));
    auto* inner = new SR_StencilLayer;
    inner->Add(Fill(Rect(100.5f, 20.25f, 230.75f, 180.5f), Premul(0, 0, 1, 1)));
    inner->EndStencil();
    inner->Add(Fill(Rect(0, 0, 256, 200), Premul(0.2f, 0.4f, 0.9f, 0.6f)));
    outer->Add(inner);
    tree.Add(outer);
}

void Flatten(SR_LayerContainer& tree, SR_TextureManager&)
{
    Random u(41);
    tree.Add(Fill(Rect(0, 0, 256, 200), Premul(1, 1, 1, 1)));
    tree.Add(Fill(Star(u, 128, 100, 40, 90, 8), Premul(0.1f, 0.6f, 0.2f, 1)));  // behind the group
    auto* group = new SR_FlattenLayer;
    for (int i = 0; i < 12; ++i)
        group->Add(Fill(Star(u, 40 + u() * 176, 30 + u() * 140, 10, 55, 4 + i % 5), RandomColour(u, i % 2 ? 0.5f : 0.8f)));
    group->Add(Strokes({{{20, 20}, {230, 180}, {30, 170}}}, 5.0f, false, Premul(0.8f, 0.1f, 0.5f, 0.6f)));
    tree.Add(group);
    tree.Add(Fill(Rect(5.5f, 90.5f, 250.5f, 110.5f), Premul(0.2f, 0.2f, 0.9f, 0.4f)));  // in front of it
}

// Translucent drawing over a transparent background, written with its own alpha.
void KeepAlpha(SR_LayerContainer& tree, SR_TextureManager&)
{
    Random u(53);
    for (int i = 0; i < 25; ++i)
        tree.Add(Fill(Star(u, u() * W, u() * H, 5, 50, 3 + i % 6), RandomColour(u, i % 2 ? 0.45f : 1.0f)));
    tree.Add(Strokes({{{10, 10}, {240, 60}, {20, 190}}}, 3.0f, true, Premul(0, 0, 0, 0.7f)));
}

// Shapes at the limits of scan conversion: many spans in a row, pixel-aligned
// and half-pixel edges, self-crossing and reversed outlines, slivers thinner
// than a sub-row, degenerate and far-off outlines.
void Edges(SR_LayerContainer& tree, SR_TextureManager&)
{
    tree.Add(Fill(Rect(0, 0, 256, 200), Premul(0.98f, 0.97f, 0.9f, 1)));
    Outline comb;  // teeth up from a bar: 20 spans per row
    float right = 0;
    for (int t = 0; t < 20; ++t) {
        const float xl = 10 + 6.5f * static_cast<float>(t), xr = xl + 3.25f;
        comb.emplace_back(xl, 10.0f);
        comb.emplace_back(xr, 10.0f);
        if (t < 19) {
            comb.emplace_back(xr, 60.0f);
            comb.emplace_back(xl + 6.5f, 60.0f);
        }
        right = xr;
    }
    comb.emplace_back(right, 70.0f);
    comb.emplace_back(10.0f, 70.0f);
    tree.Add(Fill(comb, Premul(0.2f, 0.3f, 0.8f, 1)));
    Outline star;  // a pentagram: its middle is outside by the even-odd rule
    for (int i = 0; i < 5; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) * 2.0f / 5.0f - 1.5707963f;
        star.emplace_back(200 + 45 * std::cos(a), 50 + 45 * std::sin(a));
    }
    tree.Add(Fill(star, Premul(0.9f, 0.5f, 0.1f, 0.7f)));
    tree.Add(Fill(Rect(40, 100, 60, 120), Premul(0, 0.6f, 0, 1)));          // on pixel boundaries
    tree.Add(Fill(Rect(62.5f, 100.5f, 80.5f, 119.5f), Premul(0, 0.4f, 0, 1)));  // on half pixels
    // Counter-clockwise, entered as reversed.
    auto* reversed = new SR_Polygon(true, new SR_ConstantShader(Premul(0.6f, 0, 0.6f, 1)));
    for (const SR_Point& p : std::vector<SR_Point>{{90, 130}, {90.3f, 170.7f}, {140.6f, 170.2f}, {130.1f, 120.4f}})
        reversed->Add(p.x, p.y);
    reversed->CloseOutline();
    tree.Add(Layer(reversed));
    tree.Add(Fill({{0, 150.2f}, {256, 150.2f}, {256, 150.25f}, {0, 150.25f}}, Premul(0, 0, 0, 1)));  // thinner than a sub-row
    tree.Add(Fill({{100, 0}, {100.1f, 0}, {100.1f, 200}, {100, 200}}, Premul(0, 0, 0, 1)));           // thinner than a sub-column
    tree.Add(Fill({{150, 100}, {170, 120}, {190, 140}}, Premul(1, 0, 0, 1)));                          // no area
    tree.Add(Fill({{150, 150}, {150, 150}, {180, 160}, {180, 160}, {160, 190}}, Premul(0.1f, 0.7f, 0.7f, 1)));  // repeated points
    tree.Add(Fill({{-1e6f, -1e6f}, {1e6f, -0.9e6f}, {0.9e6f, 1e6f}, {-1e6f, 0.9e6f}}, Premul(0.3f, 0.3f, 1, 0.15f)));  // far off
    const float nan = std::nanf("");
    tree.Add(Fill({{20, 180}, {nan, 185}, {40, 195}, {10, 195}}, Premul(1, 0, 0, 1)));  // a broken vertex
    tree.Add(Fill({{230.5f, 150}, {270, 160}, {240, 210}, {220, 180}}, Premul(0.5f, 0.2f, 0.1f, 0.8f)));  // past the corner
}

struct Case {
    const char* name;
    Frame frame;
};

Frame Make(std::function<void(SR_LayerContainer&, SR_TextureManager&)> build)
{
    Frame f;
    f.build = std::move(build);
    return f;
}

std::vector<Case> Cases()
{
    std::vector<Case> c;
    c.push_back({"polygons", Make(Polygons)});
    c.push_back({"strokes", Make(WideStrokes)});
    c.push_back({"gradients", Make(Gradients)});
    c.push_back({"textures", Make(Textures)});
    c.push_back({"stencils", Make(Stencils)});
    c.push_back({"flatten", Make(Flatten)});
    Frame keep = Make(KeepAlpha);
    keep.background = VS_RGBA(0, 0, 0, 0);
    keep.options.keepAlpha = true;
    c.push_back({"keepalpha", keep});
    Frame aliased = Make(Polygons);
    aliased.options.edgeAntiAliasing = false;
    aliased.antiAliasing = false;
    c.push_back({"aliased", aliased});
    c.push_back({"edges", Make(Edges)});
    Frame deep = Make(Polygons);
    deep.target = Frame::kRgba64;
    c.push_back({"deep", deep});
    Frame rgb = Make(Stencils);
    rgb.target = Frame::kRgb24;
    c.push_back({"rgb", rgb});
    return c;
}

template <class P>
void RenderInto(BM_PixelMap<P>& target, const Frame& f, bool exact)
{
    SR_TextureManager cache;
    {
        SR_BitMapCanvasBitmap canvas;
        canvas.SetRenderTarget(target);
        canvas.SetBackground(f.background);
        canvas.BeginDraw(false, true, false);
        SR_LayerContainer tree;
        f.build(tree, cache);
        SR_ShadeFrame(canvas, tree, f.options, exact, f.antiAliasing);
        canvas.EndDraw(false);
    }
    Images().clear();
}

// The frame as a Qt image whose memory holds the target's bytes unchanged:
// blue, green, red, alpha bytes (32-bit); red, green, blue bytes (24-bit);
// red, green, blue, alpha 16-bit words (64-bit), unpremultiplied.
template <class P> QImage Copy(const BM_PixelMap<P>& target, QImage::Format format)
{
    QImage image(W, H, format);
    for (int y = 0; y < H; ++y)
        std::memcpy(image.scanLine(y), target.GetPixelAt(0u, static_cast<unsigned>(y)), W * sizeof(P));
    return image;
}

QImage Render(const Frame& f, bool exact)
{
    switch (f.target) {
    case Frame::kRgb24: {
        BM_PixelMap<BM_PixelRgb24> target(W, H);
        RenderInto(target, f, exact);
        return Copy(target, QImage::Format_RGB888);
    }
    case Frame::kRgba64: {
        BM_PixelMap<BM_PixelRgba64> target(W, H);
        RenderInto(target, f, exact);
        return Copy(target, QImage::Format_RGBA64);
    }
    case Frame::kBgra32:
        break;
    }
    BM_PixelMap<BM_PixelBgra32> target(W, H);
    RenderInto(target, f, exact);
    return Copy(target, QImage::Format_ARGB32);
}

std::string GoldenPath(const char* name, bool exact)
{
    return std::string(VZ_TEST_DATA) + "/golden/" + name + (exact ? "_exact" : "_screendoor") + ".png";
}

// The number of pixels that differ (of two images of one format), with the
// first one described in where.
int Differences(const QImage& a, const QImage& b, std::string& where)
{
    const int bytes = a.depth() / 8;
    int n = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uchar* p = a.constScanLine(y) + x * bytes;
            const uchar* q = b.constScanLine(y) + x * bytes;
            if (std::memcmp(p, q, static_cast<size_t>(bytes)) == 0)
                continue;
            if (n++ == 0)
                where = std::to_string(x) + "," + std::to_string(y) + ": " + QColor(a.pixel(x, y)).name().toStdString() +
                        " instead of " + QColor(b.pixel(x, y)).name().toStdString();
        }
    return n;
}

} // namespace

// Sets the rasteriser's thread count for one scope.
struct Threads {
    explicit Threads(int n) { SR_SetThreadCount(n); }
    ~Threads() { SR_SetThreadCount(0); }
};

// One thread or many, the frames are the same: bands of rows shaded side by
// side give the pixels of one thread going down the frame, screen-door
// thinning included.
TEST(SoftwareRasterGolden, FramesAreUnchanged)
{
    const bool write = std::getenv("VZ_WRITE_GOLDEN") != nullptr;
    if (write)
        QDir().mkpath(QString::fromStdString(std::string(VZ_TEST_DATA) + "/golden"));
    for (int threads : {1, 2, 8}) {
        Threads use(threads);
        for (const Case& c : Cases()) {
            for (bool exact : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (exact ? " exact, " : " screen door, ") + std::to_string(threads) +
                             " threads");
                const std::string path = GoldenPath(c.name, exact);
                const QImage ours = Render(c.frame, exact);
                if (write) {
                    if (threads == 1) {
                        ASSERT_TRUE(ours.save(QString::fromStdString(path), "PNG"));
                    }
                    continue;
                }
                QImage stored(QString::fromStdString(path));
                ASSERT_FALSE(stored.isNull()) << "missing " << path;
                stored = stored.convertToFormat(ours.format());
                ASSERT_EQ(stored.size(), ours.size());
                std::string where;
                EXPECT_EQ(Differences(ours, stored, where), 0) << "first at " << where;
            }
        }
    }
}

// Each call of the kept threads runs its work on as many threads at once as
// asked, also while another caller holds them (it then starts its own).
TEST(SoftwareRasterGolden, WorkerPoolRunsEachCallOnItsThreads)
{
    auto call = [](int threads, std::set<std::thread::id>& ids) {
        std::mutex m;
        std::atomic<int> arrived{0};
        PL_WorkerPool::Run(threads, [&] {
            {
                std::lock_guard<std::mutex> lock(m);
                ids.insert(std::this_thread::get_id());
            }
            // Every thread of the call waits for the others: they run at once.
            ++arrived;
            while (arrived.load() < threads)
                std::this_thread::yield();
        });
    };
    for (int threads : {1, 2, 5, 3}) {
        std::set<std::thread::id> ids;
        call(threads, ids);
        EXPECT_EQ(static_cast<int>(ids.size()), threads);
        EXPECT_EQ(ids.count(std::this_thread::get_id()), 1u);
    }
    for (int round = 0; round < 20; ++round) {
        std::set<std::thread::id> a, b;
        std::thread other([&] { call(4, b); });
        call(3, a);
        other.join();
        EXPECT_EQ(a.size(), 3u);
        EXPECT_EQ(b.size(), 4u);
    }
}

// A call whose own share of the work throws hands the error on only once
// its helpers have returned (they read what the call's frame holds), and
// the kept threads serve the next call, narrower or wider, as before.
TEST(SoftwareRasterGolden, WorkerPoolCallThatThrowsWaitsForItsHelpers)
{
    PL_WorkerPool::Run(8, [] {});
    for (int threads : {6, 3}) {
        std::atomic<int> started{0}, finished{0};
        const std::thread::id caller = std::this_thread::get_id();
        bool thrown = false;
        try {
            PL_WorkerPool::Run(threads, [&] {
                ++started;
                if (std::this_thread::get_id() == caller)
                    throw std::runtime_error("the caller's share failed");
                // Long enough that an early rethrow would come before this.
                while (started.load() < threads)
                    std::this_thread::yield();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++finished;
            });
        } catch (const std::runtime_error&) {
            thrown = true;
            EXPECT_EQ(finished.load(), threads - 1) << "the error came before the helpers returned";
        }
        EXPECT_TRUE(thrown);
        std::set<std::thread::id> ids;
        std::mutex m;
        PL_WorkerPool::Run(threads + 1, [&] {
            std::lock_guard<std::mutex> lock(m);
            ids.insert(std::this_thread::get_id());
        });
        EXPECT_EQ(static_cast<int>(ids.size()), threads + 1);
    }
}

// A layer that draws nothing but, as it is shaded, shades a small frame of
// its own on the same thread (as a layer drawing a cached picture might).
class NestedFrameLayer : public SR_Layer {
public:
    void Shade(SR_Sampling&) override
    {
        BM_PixelMap<BM_PixelBgra32> target(16, 8);
        SR_BitMapCanvasBitmap canvas;
        canvas.SetRenderTarget(target);
        canvas.BeginDraw(false, true, false);
        SR_LayerContainer tree;
        tree.Add(Fill(Rect(1.5f, 0.5f, 12.25f, 7.5f), Premul(0.2f, 0.4f, 0.6f, 0.5f)));
        SR_ShadeFrame(canvas, tree, SR_Options(), true, true);
    }
    void Shade(SR_MaskLine&, SR_Sampling*) const override {}
    void Prepare(SR_BitMapCanvas*, const SR_Options&) override {}
};

// The sampling row a thread keeps between frames is not taken by a frame
// shaded while it is in use: the outer frame keeps its pixels, on one thread
// and on several (the inner frames are then drawn side by side).
TEST(SoftwareRasterGolden, FramesShadedWithinAFrameLeaveItUnchanged)
{
    Frame f = Make([](SR_LayerContainer& tree, SR_TextureManager& cache) {
        Polygons(tree, cache);
        tree.Add(new NestedFrameLayer);  // in front: shaded first in every row
    });
    for (int threads : {1, 4}) {
        Threads use(threads);
        for (bool exact : {true, false}) {
            SCOPED_TRACE(std::string(exact ? "exact, " : "screen door, ") + std::to_string(threads) + " threads");
            const QImage ours = Render(f, exact);
            QImage stored(QString::fromStdString(GoldenPath("polygons", exact)));
            ASSERT_FALSE(stored.isNull());
            stored = stored.convertToFormat(ours.format());
            std::string where;
            EXPECT_EQ(Differences(ours, stored, where), 0) << "first at " << where;
        }
    }
}

// Two callers drawing frames into bitmaps at the same time (each frame on
// one thread, so that every row takes its bitmap's buffer through the
// process-wide memory cache) both get their frames, pixel for pixel.
TEST(SoftwareRasterGolden, FramesDrawnOnTwoThreadsAtOnceAreUnchanged)
{
    Threads use(1);
    const std::vector<Case> cases = Cases();
    std::vector<QImage> stored;
    for (const Case& c : cases)
        for (bool exact : {true, false}) {
            QImage image(QString::fromStdString(GoldenPath(c.name, exact)));
            ASSERT_FALSE(image.isNull());
            stored.push_back(image);
        }
    // Per caller: the frames that came out different, by name.
    std::vector<std::string> wrong[2];
    auto draw = [&](int caller) {
        for (int round = 0; round < 3; ++round)
            for (size_t i = 0; i < cases.size(); ++i)
                for (bool exact : {true, false}) {
                    // The callers go through the cases in opposite orders.
                    const size_t k = caller == 0 ? i : cases.size() - 1 - i;
                    const QImage ours = Render(cases[k].frame, exact);
                    const QImage golden = stored[2 * k + (exact ? 0 : 1)].convertToFormat(ours.format());
                    std::string where;
                    if (golden.size() != ours.size() || Differences(ours, golden, where) != 0)
                        wrong[caller].push_back(std::string(cases[k].name) + (exact ? " exact" : " screen door"));
                }
    };
    std::thread other(draw, 1);
    draw(0);
    other.join();
    for (int caller : {0, 1}) {
        std::string names;
        for (const std::string& n : wrong[caller])
            names += n + "; ";
        EXPECT_TRUE(wrong[caller].empty()) << "caller " << caller << ": " << names;
    }
}

// Four-byte targets in other channel orders get the same channel values as
// the stored frames, pixel for pixel.
template <class P> int OrderDifferences(const Frame& f, bool exact, const QImage& golden)
{
    BM_PixelMap<P> target(W, H);
    RenderInto(target, f, exact);
    int n = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const P* p = target.GetPixelAt(static_cast<unsigned>(x), static_cast<unsigned>(y));
            const uchar* q = golden.constScanLine(y) + 4 * x;  // blue, green, red, alpha
            n += p->b != q[0] || p->g != q[1] || p->r != q[2] || p->a != q[3];
        }
    return n;
}

TEST(SoftwareRasterGolden, OtherChannelOrdersMatchTheFrames)
{
    for (const Case& c : Cases()) {
        if (c.frame.target != Frame::kBgra32)
            continue;
        for (bool exact : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (exact ? " exact" : " screen door"));
            QImage golden(QString::fromStdString(GoldenPath(c.name, exact)));
            ASSERT_FALSE(golden.isNull());
            golden = golden.convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(OrderDifferences<BM_PixelRgba32>(c.frame, exact, golden), 0);
            EXPECT_EQ(OrderDifferences<BM_PixelArgb32>(c.frame, exact, golden), 0);
            EXPECT_EQ(OrderDifferences<BM_PixelGbar32>(c.frame, exact, golden), 0);
        }
    }
}

TEST(SoftwareRasterGolden, ThreadCountSetting)
{
    SR_SetThreadCount(3);
    EXPECT_EQ(SR_GetThreadCount(), 3);
    SR_SetThreadCount(-2);  // taken as the default
    EXPECT_GE(SR_GetThreadCount(), 1);
    SR_SetThreadCount(0);
    EXPECT_GE(SR_GetThreadCount(), 1);
}

// The frames are not trivial: each shows several colours, and the two
// transparency modes differ where something translucent is drawn.
TEST(SoftwareRasterGolden, FramesShowTheirDrawing)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const QImage exact = Render(c.frame, true).convertToFormat(QImage::Format_ARGB32);
        const QImage door = Render(c.frame, false).convertToFormat(QImage::Format_ARGB32);
        std::vector<QRgb> colours;
        for (int y = 0; y < H; y += 7)
            for (int x = 0; x < W; x += 5) {
                const QRgb p = reinterpret_cast<const QRgb*>(exact.constScanLine(y))[x];
                if (std::find(colours.begin(), colours.end(), p) == colours.end())
                    colours.push_back(p);
            }
        EXPECT_GT(colours.size(), 20u);
        std::string where;
        EXPECT_GT(Differences(exact, door, where), 100);
    }
}
