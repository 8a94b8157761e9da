// Scenes of polygons, strokes, gradients and images drawn by the software
// rasteriser and by cairo, compared pixel by pixel (PSNR).

#include "canvas/software/SR_BitMapCanvas.h"
#include "canvas/software/SR_Layer.h"
#include "canvas/software/SR_PolyLine.h"
#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_Shader.h"
#include "canvas/software/SR_Texture.h"

#include "bitmap/BM_PixelMap.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

namespace {

// Both renderers draw on a surface of this size, and the scenes below place their shapes in its
// pixels.
constexpr int W = 160, H = 120;

// Colour is not premultiplied by alpha here; each renderer's closure converts it to the form that
// renderer takes.
struct Rgba {
    double r, g, b, a;  // 0..1
};

using Outline = std::vector<std::pair<float, float>>;

// One scene, drawn back to front by both renderers.
struct Scene {
    struct Fill {
        Outline outline;
        Rgba colour;
    };
    struct Stroke {
        Outline points;
        // Cairo takes the full width, so its closure doubles this value.
        float halfWidth;
        bool round;
        Rgba colour;
    };
    struct Gradient {
        float x0, y0, x1, y1;                      // the rectangle filled
        float gx0, gx1;                            // linear along x from gx0 to gx1, or radial
        bool radial;                               // centre (gx0, y0 + (y1 - y0) / 2), radius gx1
        std::vector<std::pair<float, Rgba>> stops;
    };
    struct Image {
        float x, y, scale;
        std::shared_ptr<BM_PixelMap<BM_PixelBgra32>> bitmap;
        bool smooth;
    };
    // Each Add appends one closure to both lists, so equal indices are the same shape and the
    // order is the painting order. The closures hold the shape by value, which lets callers pass
    // temporaries.
    std::vector<std::function<void(SR_LayerContainer&, SR_TextureManager&)>> ours;
    std::vector<std::function<void(cairo_t*)>> theirs;

    void Add(const Fill& f)
    {
        ours.push_back([f](SR_LayerContainer& tree, SR_TextureManager&) {
            auto* p = new SR_Polygon(false, new SR_ConstantShader(Premul(f.colour)));
            for (auto [x, y] : f.outline)
                p->Add(x, y);
            p->CloseOutline();
            auto* l = new SR_DrawingLayer;
            l->GetPolygonContainer().Add(p);
            tree.Add(l);
        });
        theirs.push_back([f](cairo_t* cr) {
            Path(cr, f.outline, true);
            cairo_set_source_rgba(cr, f.colour.r, f.colour.g, f.colour.b, f.colour.a);
            cairo_fill(cr);
        });
    }
    void Add(const Stroke& s)
    {
        ours.push_back([s](SR_LayerContainer& tree, SR_TextureManager&) {
            auto* l = new SR_DrawingLayer;
            SR_PolyLineContainer& g = l->GetPolyLineContainer(1);
            // The colour belongs to the container of lines, while the width and the rounding
            // belong to the line itself.
            g.SetColour(Premul(s.colour));
            auto* line = new SR_PolyLine(s.halfWidth, nullptr, s.round);
            for (auto [x, y] : s.points)
                line->Add(SR_Point(x, y));
            g.Add(line);
            tree.Add(l);
        });
        theirs.push_back([s](cairo_t* cr) {
            Path(cr, s.points, false);
            cairo_set_line_width(cr, 2.0 * s.halfWidth);
            cairo_set_line_cap(cr, s.round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
            cairo_set_line_join(cr, s.round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
            // Cairo bevels a mitred join once its length exceeds the limit times the line width.
            // The default of 10 would cut corners sharper than about 11 degrees; 1000 keeps the
            // points down to about 0.1 degree.
            cairo_set_miter_limit(cr, 1000.0);
            cairo_set_source_rgba(cr, s.colour.r, s.colour.g, s.colour.b, s.colour.a);
            cairo_stroke(cr);
        });
    }
    void Add(const Gradient& g)
    {
        ours.push_back([g](SR_LayerContainer& tree, SR_TextureManager&) {
            std::vector<SR_GradientShader::ColourPos> stops;
            for (auto& [pos, c] : g.stops) {
                SR_GradientShader::ColourPos s;
                // Channels go in as blue, green, red on a 0 to 255 scale, with alpha left at 0 to
                // 1 and not multiplied in. Opaque red {1, 0, 0, 1} becomes (0, 0, 255, 1).
                s.colour = SR_ColourNonPreMul(float(c.b * 255), float(c.g * 255), float(c.r * 255), float(c.a));
                s.position = pos;
                stops.push_back(s);
            }
            // The fill's space: u = 0 at gx0, 1 at gx1 (linear); radial: distance over the radius.
            const double cy = g.y0 + (g.y1 - g.y0) / 2;
            // Raster positions are pixel corners; cairo samples pixel centres.
            const SR_Matrix screen(SR_Matrix::eTranslation, 0.5, 0.5, 0);
            // For a linear fill from 20 to 140, x = 80 gives 80/120 - 20/120 = 0.5. For the radial
            // one centred on (80, 100) with radius 60, the point (140, 100) gives (1, 0), at
            // distance 1. A linear gradient needs gx0 and gx1 to differ, and a radial one needs a
            // radius other than zero.
            GR_Matrix2x3 tex = g.radial ? GR_Matrix2x3(1.0 / g.gx1, 0, 0, 1.0 / g.gx1, -g.gx0 / g.gx1, -cy / g.gx1)
                                        : GR_Matrix2x3(1.0 / (g.gx1 - g.gx0), 0, 0, 1, -g.gx0 / (g.gx1 - g.gx0), 0);
            // Two stops take the dual shader and three or more the general one; the gradient scene
            // has both kinds.
            SR_Shader* sh = stops.size() < 3
                                ? static_cast<SR_Shader*>(new SR_GradientShaderDual(tex, screen, stops, g.radial))
                                : new SR_GradientShaderMultiple(tex, screen, stops, g.radial);
            auto* p = new SR_Polygon(false, sh);
            p->Add(g.x0, g.y0);
            p->Add(g.x1, g.y0);
            p->Add(g.x1, g.y1);
            p->Add(g.x0, g.y1);
            p->CloseOutline();
            auto* l = new SR_DrawingLayer;
            l->GetPolygonContainer().Add(p);
            tree.Add(l);
        });
        theirs.push_back([g](cairo_t* cr) {
            const double cy = g.y0 + (g.y1 - g.y0) / 2;
            // The inner circle has radius 0 at the same centre, so the stop at 0 sits at the
            // centre and the stop at 1 on the circle of radius gx1.
            cairo_pattern_t* pat = g.radial ? cairo_pattern_create_radial(g.gx0, cy, 0, g.gx0, cy, g.gx1)
                                            : cairo_pattern_create_linear(g.gx0, 0, g.gx1, 0);
            for (auto& [pos, c] : g.stops)
                cairo_pattern_add_color_stop_rgba(pat, pos, c.r, c.g, c.b, c.a);
            // Padding continues the end colours past the stops. A fill over x from 0 to 160 with
            // stops at 20 and 140 has a flat band of 20 pixels at each end.
            cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
            cairo_rectangle(cr, g.x0, g.y0, g.x1 - g.x0, g.y1 - g.y0);
            cairo_set_source(cr, pat);
            cairo_fill(cr);
            cairo_pattern_destroy(pat);
        });
    }
    void Add(const Image& im)
    {
        ours.push_back([im](SR_LayerContainer& tree, SR_TextureManager& cache) {
            const double w = im.bitmap->GetWidth() * im.scale, h = im.bitmap->GetHeight() * im.scale;
            // Fill space: the unit square with v growing upwards; sampled at pixel centres.
            const SR_Matrix screen(SR_Matrix::eTranslation, 0.5, 0.5, 0);
            // u is (x - im.x) / w and v is 1 - (y - im.y) / h, so the top edge has v = 1 and the
            // bottom edge v = 0. With the image at (4, 4) and 72 by 60 pixels in size, the point
            // (40, 34) maps to (0.5, 0.5).
            const GR_Matrix2x3 tex(1.0 / w, 0, 0, -1.0 / h, -im.x / w, 1.0 + im.y / h);
            // One scene may draw the same bitmap both smooth and nearest through one cache, so the
            // two uses get different keys. The shader takes a plain pointer; the shared pointer
            // held by the closure keeps the bitmap alive as long as the scene.
            auto* sh = new SR_BitMapShader(tex, screen, SR_TextureKey(im.smooth ? 1 : 2, UT_Id(0)), im.bitmap.get(), false, im.smooth,
                                           &cache);
            auto* p = new SR_Polygon(false, sh);
            p->Add(im.x, im.y);
            p->Add(float(im.x + w), im.y);
            p->Add(float(im.x + w), float(im.y + h));
            p->Add(im.x, float(im.y + h));
            p->CloseOutline();
            auto* l = new SR_DrawingLayer;
            l->GetPolygonContainer().Add(p);
            tree.Add(l);
        });
        theirs.push_back([im](cairo_t* cr) {
            const int w = int(im.bitmap->GetWidth()), h = int(im.bitmap->GetHeight());
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            unsigned char* d = cairo_image_surface_get_data(s);
            // Rows are stepped by cairo's stride, which may be larger than four bytes times the
            // width.
            const int stride = cairo_image_surface_get_stride(s);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Cairo's ARGB32 holds premultiplied colour in a native 32-bit word with alpha
                    // on top. The division rounds down: 200 at alpha 128 becomes 25600 / 255 =
                    // 100.
                    const BM_PixelBgra32* p = im.bitmap->GetPixelAt(unsigned(x), unsigned(y));
                    uint32_t* q = reinterpret_cast<uint32_t*>(d + y * stride) + x;
                    *q = (uint32_t(p->a) << 24) | (uint32_t(p->r * p->a / 255) << 16) |
                         (uint32_t(p->g * p->a / 255) << 8) | uint32_t(p->b * p->a / 255);
                }
            // Cairo has to be told that the pixels were written directly, or it may go on using
            // what it had cached for the surface.
            cairo_surface_mark_dirty(s);
            // The clip and the scale apply to this image alone; without the matching restore they
            // would affect every later shape in the scene.
            cairo_save(cr);
            cairo_rectangle(cr, im.x, im.y, w * im.scale, h * im.scale);
            cairo_clip(cr);
            cairo_translate(cr, im.x, im.y);
            cairo_scale(cr, im.scale, im.scale);
            cairo_set_source_surface(cr, s, 0, 0);
            // Below full size the good filter averages source pixels, where bilinear would only
            // interpolate between neighbours. Magnified smooth images use bilinear.
            cairo_pattern_set_filter(cairo_get_source(cr), !im.smooth ? CAIRO_FILTER_NEAREST : im.scale < 1 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(s);
        });
    }

    static SR_Colour Premul(const Rgba& c)
    {
        // The order is blue, green, red, alpha. Rgba{0.1, 0.4, 0.9, 0.5} becomes (114.75, 51,
        // 12.75, 0.5).
        return SR_Colour(float(c.b * 255 * c.a), float(c.g * 255 * c.a), float(c.r * 255 * c.a), float(c.a));
    }
    static void Path(cairo_t* cr, const Outline& o, bool close)
    {
        cairo_new_path(cr);
        // The first point starts the path and the rest extend it, so an empty outline draws
        // nothing. Strokes leave the path open, which is what gives them end caps.
        for (size_t i = 0; i < o.size(); ++i)
            (i ? cairo_line_to : cairo_move_to)(cr, o[i].first, o[i].second);
        if (close)
            cairo_close_path(cr);
    }
};

// The scene in both renderers over an opaque white background; returns the PSNR
// of ours against cairo's in dB over the colour channels.
double Compare(const Scene& scene, bool exact, const char* name)
{
    BM_PixelMap<BM_PixelBgra32> ours(W, H);
    // Declared outside the block, the cache outlives the layer tree, whose image shaders are given
    // its address.
    SR_TextureManager cache;
    {
        SR_BitMapCanvasBitmap canvas;
        canvas.SetRenderTarget(ours);
        canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
        canvas.BeginDraw(false, true, false);
        SR_LayerContainer tree;
        // The closures build new layers on each call, so one scene can be compared several times.
        for (auto& f : scene.ours)
            f(tree, cache);
        SR_ShadeFrame(canvas, tree, SR_Options(), exact, true);
        canvas.EndDraw(false);
    }
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_t* cr = cairo_create(surf);
    // Grey antialiasing gives all three channels the same coverage; subpixel antialiasing would
    // colour the edges and spoil a comparison by channel.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (auto& f : scene.theirs)
        f(cr);
    // Pending drawing must be finished before the surface's memory is read.
    cairo_surface_flush(surf);
    const unsigned char* d = cairo_image_surface_get_data(surf);
    const int stride = cairo_image_surface_get_stride(surf);
    double se = 0;
    int worst = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const BM_PixelBgra32* p = ours.GetPixelAt(unsigned(x), unsigned(y));
            // Cairo's surface was first painted opaque white, so its alpha stays full and its
            // premultiplied channels can be compared directly with ours.
            const uint32_t q = reinterpret_cast<const uint32_t*>(d + y * stride)[x];
            const int diff[3] = {int(p->r) - int((q >> 16) & 255), int(p->g) - int((q >> 8) & 255),
                                 int(p->b) - int(q & 255)};
            // With VZ_DUMP_DIFF set in the environment, pixels whose red or blue differs by more
            // than 40 are listed, to locate a mismatch.
            if (getenv("VZ_DUMP_DIFF") && (std::abs(diff[0]) > 40 || std::abs(diff[2]) > 40))
                std::printf("    %d,%d: %d %d %d\n", x, y, diff[0], diff[1], diff[2]);
            for (int k : diff) {
                se += double(k) * k;
                worst = std::max(worst, std::abs(k));
            }
            EXPECT_EQ(p->a, 255);
        }
    cairo_destroy(cr);
    cairo_surface_destroy(surf);
    const double mse = se / (W * H * 3.0);
    // Identical images would divide by zero, so 99 stands for a perfect match. A mean squared
    // error of 1 gives about 48.1 dB, and the 42 dB asked of the polygons allows about 4.1.
    const double psnr = mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
    std::printf("  %s (%s): PSNR %.1f dB, largest channel difference %d\n", name, exact ? "exact" : "screen door",
                psnr, worst);
    return psnr;
}

Outline Star(std::mt19937& rng, float cx, float cy, float r0, float r1, int n)
{
    std::uniform_real_distribution<float> u(0, 1);
    Outline o;
    for (int i = 0; i < n; ++i) {
        // The jitter is below 0.3 of a step, so successive angles are at least 0.7 of a step apart
        // and the outline goes round the centre once, without turning back.
        const float a = float(2 * M_PI * (i + 0.3f * u(rng)) / n);
        const float r = r0 + (r1 - r0) * u(rng);
        o.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return o;
}

// Both renderers get the same polygon of n points, so how closely it follows a true ellipse does
// not affect the comparison.
Outline Ellipse(float cx, float cy, float rx, float ry, int n)
{
    Outline o;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        o.emplace_back(float(cx + rx * std::cos(a)), float(cy + ry * std::sin(a)));
    }
    return o;
}

} // namespace

TEST(SoftwareRasterCairo, OpaqueAndTranslucentPolygons)
{
    // The fixed seed makes every run draw the same shapes, which the PSNR limit relies on.
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> u(0, 1);
    Scene s;
    for (int i = 0; i < 14; ++i) {
        // Every third shape, beginning with the first, is half transparent: five of the fourteen.
        // The corner count runs from 3 to 10 and starts again after eight shapes.
        const Rgba c{u(rng), u(rng), u(rng), i % 3 == 0 ? 0.5 : 1.0};
        s.Add(Scene::Fill{Star(rng, 15 + u(rng) * 130, 15 + u(rng) * 90, 8, 40, 3 + i % 8), c});
    }
    s.Add(Scene::Fill{Ellipse(80.3f, 60.7f, 50.2f, 21.9f, 96), Rgba{0.1, 0.4, 0.9, 0.5}});
    EXPECT_GT(Compare(s, true, "polygons"), 42.0);
}

TEST(SoftwareRasterCairo, Strokes)
{
    Scene s;
    s.Add(Scene::Stroke{{{10, 10}, {60, 30}, {20, 70}, {90, 100}}, 3.0f, false, Rgba{0.8, 0.1, 0.1, 1}});
    s.Add(Scene::Stroke{{{100.5f, 10.25f}, {150, 20}, {140, 60}}, 1.5f, false, Rgba{0.1, 0.5, 0.1, 1}});
    s.Add(Scene::Stroke{{{5, 110}, {155, 112.5f}}, 0.5f, false, Rgba{0, 0, 0, 1}});
    s.Add(Scene::Stroke{{{20, 40}, {140, 90}}, 6.0f, false, Rgba{0.2, 0.2, 0.9, 1}});
    // This is the only round stroke, so it alone covers round caps and joins; the others have butt
    // ends and mitred corners.
    s.Add(Scene::Stroke{{{110, 70}, {150, 100}, {100, 115}}, 8.0f, true, Rgba{0.9, 0.6, 0.1, 1}});
    EXPECT_GT(Compare(s, true, "strokes"), 36.0);
}

TEST(SoftwareRasterCairo, Gradients)
{
    Scene s;
    s.Add(Scene::Gradient{0, 0, 160, 40, 20, 140, false, {{0.0f, {1, 0, 0, 1}}, {1.0f, {0, 0, 1, 1}}}});
    s.Add(Scene::Gradient{0, 40, 160, 80, 10, 150, false,
                          {{0.0f, {1, 1, 0, 1}}, {0.3f, {0, 1, 0, 1}}, {0.7f, {0, 1, 1, 1}}, {1.0f, {0.5, 0, 0.5, 1}}}});
    // The rectangle reaches 70 pixels either side of the centre but the radius is 60, so padding
    // beyond the last stop is covered too.
    s.Add(Scene::Gradient{10, 80, 150, 120, 80, 60, true, {{0.0f, {1, 1, 1, 1}}, {1.0f, {0.1, 0.2, 0.3, 1}}}});
    // Drawn last, across the three opaque gradients, this one varies in alpha as well as colour
    // and so tests blending over them.
    s.Add(Scene::Gradient{40, 10, 120, 110, 40, 120, false, {{0.0f, {0, 0, 0, 0.2}}, {1.0f, {0, 0.5, 0, 0.9}}}});
    EXPECT_GT(Compare(s, true, "gradients"), 46.0);
}

TEST(SoftwareRasterCairo, Images)
{
    auto bmp = std::make_shared<BM_PixelMap<BM_PixelBgra32>>(12, 10);
    // The products are cut to a byte, which makes neighbouring texels jump sharply and shows up
    // sampling that is slightly off. Alpha is full, so cairo's premultiplied copy loses nothing.
    for (unsigned y = 0; y < 10; ++y)
        for (unsigned x = 0; x < 12; ++x)
            bmp->SetPixelAt(x, y, BM_PixelBgra32{static_cast<unsigned char>((x * 53 + y * 17) & 255),
                                                 static_cast<unsigned char>((x * y * 29) & 255),
                                                 static_cast<unsigned char>(x * 20), 255});
    Scene s;
    s.Add(Scene::Image{4, 4, 6.0f, bmp, true});    // magnified: bilinear from the source
    // This copy covers x from 84 to 132 and y from 64 to 104, clear of the first one, which ends
    // at x = 76 and y = 64.
    s.Add(Scene::Image{84, 64, 4.0f, bmp, false});  // nearest texel
    EXPECT_GT(Compare(s, true, "images"), 50.0);
}

TEST(SoftwareRasterCairo, MinifiedImage)
{
    // A smooth image drawn at half size: resized once to its displayed size, then
    // interpolated; cairo averages with its good filter.
    auto bmp = std::make_shared<BM_PixelMap<BM_PixelBgra32>>(96, 80);
    // The waves stay between 8 and 248 and y * 3 reaches 237 at most, so no channel wraps. The
    // pattern changes slowly, one wave in about 31 pixels across, so two different averaging
    // methods should still agree closely.
    for (unsigned y = 0; y < 80; ++y)
        for (unsigned x = 0; x < 96; ++x)
            bmp->SetPixelAt(x, y, BM_PixelBgra32{static_cast<unsigned char>(128 + 120 * std::sin(x * 0.2)),
                                                 static_cast<unsigned char>(y * 3),
                                                 static_cast<unsigned char>(128 + 120 * std::cos(y * 0.15)), 255});
    Scene s;
    s.Add(Scene::Image{20, 20, 0.5f, bmp, true});
    EXPECT_GT(Compare(s, true, "minified image"), 48.0);
}

TEST(SoftwareRasterCairo, ScreenDoorApproachesExactTransparency)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(0, 1);
    Scene s;
    for (int i = 0; i < 10; ++i)
        s.Add(Scene::Fill{Star(rng, 20 + u(rng) * 120, 20 + u(rng) * 80, 15, 45, 5), Rgba{u(rng), u(rng), u(rng), 0.5}});
    // Thinning keeps about half the samples: a noisier but unbiased match.
    EXPECT_GT(Compare(s, false, "translucent polygons"), 33.0);
    // The same scene with exact transparency has no sampling noise, so the limit is 11 dB higher
    // than for the screen door.
    EXPECT_GT(Compare(s, true, "translucent polygons"), 44.0);
}
