/*
 * Checks the vertices and colours that gradient shaders send to a recording canvas, and the
 * framework's factories. A FakeColour passes through the shader disguised as a CM_Color, and the
 * resolver casts it back to supply type and stops, so no real palette is needed. Type 1 gives a
 * linear strip and type 0 a set of concentric rings. The resolver and the framework instance are
 * global state: ResolverScope installs and clears the first, and the factory test saves and
 * restores the second.
 */
#include "TraceCanvas.h"

#include "canvas/VS_Framework.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// A palette colour as the tests see it: a type and a list of stops.
struct FakeColour {
    int type = 1;
    std::vector<VS_GradientStop> stops;
};

// Casts the pointer back without a check, so a colour that reaches this resolver must be a live
// FakeColour that went through AsColour.
class FakeResolver : public VS_GradientColorResolver {
public:
    int GetColorType(const CM_Color* c) const override { return Fake(c)->type; }
    VS_RGBA GetColor(CGraphicOps&, const CM_Color* c, double position) const override
    {
        // Does not interpolate: a position up to the first stop gives the first colour and
        // anything beyond gives the last, so 0.5 between stops at 0 and 1 gives the second. The
        // distinct grey for an empty list lets a test recognise the fallback.
        const auto& stops = Fake(c)->stops;
        if (stops.empty())
            return VS_RGBA(9, 9, 9, 255);
        return position <= stops.front().position ? stops.front().colour : stops.back().colour;
    }
    void GetStops(CGraphicOps&, const CM_Color* c, std::vector<VS_GradientStop>& out) const override
    {
        out = Fake(c)->stops;
    }

private:
    static const FakeColour* Fake(const CM_Color* c) { return reinterpret_cast<const FakeColour*>(c); }
};

// Keeps the resolver installed for one block. The destructor body runs before the member is
// destroyed, so the global pointer never outlives its target. It resets to null rather than to an
// earlier resolver, so scopes must not be nested.
class ResolverScope {
public:
    ResolverScope() { VS_GradientColorResolver::SetInstance(&resolver); }
    ~ResolverScope() { VS_GradientColorResolver::SetInstance(nullptr); }
    FakeResolver resolver;
};

CM_Color* AsColour(FakeColour& c)
{
    return reinterpret_cast<CM_Color*>(&c);
}

const VS_RGBA kA(10, 20, 30, 255);
const VS_RGBA kB(200, 100, 50, 255);
const VS_RGBA kC(1, 2, 3, 4);
} // namespace

TEST(GradientShader, LinearStripColumns)
{
    ResolverScope scope;
    FakeColour colour{1, {{0.0, kA}, {1.0, kB}}};
    VS_GradientShader shader(AsColour(colour));
    TraceCanvas canvas;
    TraceOps ops(&canvas);

    shader.Draw(ops, nullptr, false, VS_Vector(0.2f, -1, 0), VS_Vector(0.8f, 2, 0), 1);
    // The strip has one column per stop, each a bottom and a top vertex. Stop positions are x
    // coordinates, so the columns stand at 0 and 1 although the box only spans 0.2 to 0.8; y comes
    // from the box.
    ASSERT_EQ(canvas.drawn.size(), 1u);
    const auto& strip = canvas.drawn[0];
    EXPECT_EQ(strip.kind, 30u);
    ASSERT_EQ(strip.vertices.size(), 4u) << "no extension inside 0..1";
    EXPECT_EQ(strip.vertices[0], VS_Vector(0, -1, 0));
    EXPECT_EQ(strip.vertices[1], VS_Vector(0, 2, 0));
    EXPECT_EQ(strip.vertices[3], VS_Vector(1, 2, 0));
    EXPECT_EQ(strip.colours, (std::vector<VS_RGBA>{kA, kA, kB, kB}));
    EXPECT_EQ(canvas.calls.front(), "SetSmoothShading 1");
    EXPECT_EQ(canvas.calls.back(), "SetSmoothShading 0");

    // The strip reference points into canvas.drawn and must not be read after this clear.
    canvas.drawn.clear();
    shader.Draw(ops, nullptr, false, VS_Vector(-0.5f, 0, 0), VS_Vector(1.5f, 1, 0), 1);
    const auto& wide = canvas.drawn[0];
    // The box reaches past both stops, which adds a column at each side: -0.5, 0, 1 and 1.5, two
    // vertices each, make 8. The added columns repeat the colour of the nearest stop.
    ASSERT_EQ(wide.vertices.size(), 8u);
    EXPECT_EQ(wide.vertices[0], VS_Vector(-0.5f, 0, 0));
    EXPECT_EQ(wide.vertices[7], VS_Vector(1.5f, 1, 0));
    EXPECT_EQ(wide.colours.front(), kA);
    EXPECT_EQ(wide.colours.back(), kB);

    // Without stops only the extensions, in the colour at position 0.
    FakeColour bare{1, {}};
    VS_GradientShader bareShader(AsColour(bare));
    canvas.drawn.clear();
    bareShader.Draw(ops, nullptr, false, VS_Vector(-1, 0, 0), VS_Vector(1, 1, 0), 1);
    ASSERT_EQ(canvas.drawn[0].vertices.size(), 4u);
    EXPECT_EQ(canvas.drawn[0].colours.front(), VS_RGBA(9, 9, 9, 255));

    VS_Vector lo, hi;
    // The region is the box widened in x to take in 0..1, matching what Draw covers. A box from -2
    // to 3 already contains that range and comes back unchanged.
    EXPECT_TRUE(shader.GetStencilRegion(VS_Vector(0.2f, -1, 0), VS_Vector(0.8f, 2, 0), lo, hi));
    EXPECT_EQ(lo, VS_Vector(0, -1, 0));
    EXPECT_EQ(hi, VS_Vector(1, 2, 0));
    EXPECT_TRUE(shader.GetStencilRegion(VS_Vector(-2, -1, 0), VS_Vector(3, 2, 0), lo, hi));
    EXPECT_EQ(lo, VS_Vector(-2, -1, 0));
    EXPECT_EQ(hi, VS_Vector(3, 2, 0));
    EXPECT_EQ(shader.UsedMemory(), 100u);
}

TEST(GradientShader, RingAndDiscVertexLists)
{
    TraceCanvas canvas;
    VS_GradientShader::DrawCircle(canvas, 0, 2, kA, kB);
    ASSERT_EQ(canvas.drawn.size(), 1u);
    const auto& disc = canvas.drawn[0];
    EXPECT_EQ(disc.kind, 28u);
    // One triangle per step, as two rim points followed by the centre. The inner colour therefore
    // sits at index 2 and the outer at index 0.
    ASSERT_EQ(disc.vertices.size(), 255u * 3);
    EXPECT_EQ(disc.vertices[0], VS_Vector(2, 0, 0));
    EXPECT_EQ(disc.vertices[2], VS_Vector(0, 0, 0));
    EXPECT_EQ(disc.colours[0], kB);
    EXPECT_EQ(disc.colours[2], kA);
    for (const VS_Vector& v : disc.vertices) {
        if (v != VS_Vector(0, 0, 0)) {
            EXPECT_NEAR(v.Magnitude(), 2.0f, 1e-5f);
        }
    }
    // Step 63 skips pi/2: from a = 63 to a = 65.
    EXPECT_NEAR(disc.vertices[63 * 3 + 1].x, -2 * std::cos(63 * M_PI / 128), 1e-5);
    EXPECT_NEAR(disc.vertices[63 * 3 + 1].y, 2 * std::sin(63 * M_PI / 128), 1e-5);
    // The step from the second run to the third has zero length (a = 128 twice).
    EXPECT_EQ(disc.vertices[127 * 3], disc.vertices[127 * 3 + 1]);

    canvas.drawn.clear();
    VS_GradientShader::DrawCircle(canvas, 1, 3, kA, kB);
    const auto& ring = canvas.drawn[0];
    // Two triangles per step, in the order inner, outer, two further points, outer, inner. There
    // are 256 steps against the disc's 255.
    ASSERT_EQ(ring.vertices.size(), 256u * 6);
    EXPECT_EQ(ring.vertices[0], VS_Vector(1, 0, 0));
    EXPECT_EQ(ring.vertices[1], VS_Vector(3, 0, 0));
    EXPECT_EQ(ring.colours[0], kA);
    EXPECT_EQ(ring.colours[1], kB);
    EXPECT_EQ(ring.colours[4], kB);
    EXPECT_EQ(ring.colours[5], kA);
    // The closing step ends on (inner, 0) and (outer, 0).
    EXPECT_EQ(ring.vertices[ring.vertices.size() - 1], VS_Vector(1, 0, 0));
    EXPECT_EQ(ring.vertices[ring.vertices.size() - 2], VS_Vector(3, 0, 0));
    // The last step already starts within rounding of angle 0. It only bridges the gap to the
    // exact starting points, so the ring closes on identical coordinates.
    EXPECT_NEAR(ring.vertices[ring.vertices.size() - 6].x, 1.0f, 1e-6f);
}

TEST(GradientShader, CircularStops)
{
    ResolverScope scope;
    TraceCanvas canvas;
    TraceOps ops(&canvas);
    // The corner distance is sqrt(9 + 16) = 5, the radius out to which the rings must reach.
    const VS_Vector min(-3, -4, 0), max(3, 4, 0); // R = 5
    struct Case {
        std::vector<VS_GradientStop> stops;
        // Inner radius, outer radius and colours of each triangle list drawn.
        std::vector<std::tuple<float, float, VS_RGBA, VS_RGBA>> rings;
    } cases[] = {
        {{}, {}},
        {{{7.0, kA}, {8.0, kB}}, {{0.0f, 5.0f, kA, kA}}},             // first stop beyond R
        {{{0.0, kA}, {2.0, kB}}, {{0.0f, 2.0f, kA, kB}, {2.0f, 5.0f, kB, kB}}}, // no centre disc
        {{{1.0, kA}, {2.0, kB}, {9.0, kC}},
         {{0.0f, 1.0f, kA, kA}, {1.0f, 2.0f, kA, kB}, {2.0f, 5.0f, kB, kC}}},
    };
    for (const Case& c : cases) {
        FakeColour colour{0, c.stops};
        VS_GradientShader shader(AsColour(colour));
        canvas.drawn.clear();
        shader.Draw(ops, nullptr, false, min, max, 1);
        ASSERT_EQ(canvas.drawn.size(), c.rings.size());
        for (std::size_t i = 0; i < c.rings.size(); ++i) {
            const auto& [inner, outer, ci, co] = c.rings[i];
            const auto& d = canvas.drawn[i];
            // A ring with inner radius 0 is sent as a disc, which has another vertex count and
            // holds the inner colour at index 2 instead of 0.
            if (inner == 0) {
                ASSERT_EQ(d.vertices.size(), 255u * 3);
                EXPECT_EQ(d.vertices[2], VS_Vector(0, 0, 0));
                EXPECT_EQ(d.colours[2], ci);
                EXPECT_EQ(d.colours[0], co);
                EXPECT_NEAR(d.vertices[0].x, outer, 1e-5f);
            } else {
                ASSERT_EQ(d.vertices.size(), 256u * 6);
                EXPECT_NEAR(d.vertices[0].x, inner, 1e-5f);
                EXPECT_NEAR(d.vertices[1].x, outer, 1e-5f);
                EXPECT_EQ(d.colours[0], ci);
                EXPECT_EQ(d.colours[1], co);
            }
        }
    }

    FakeColour colour{0, {{0.5, kA}}};
    VS_GradientShader shader(AsColour(colour));
    VS_Vector lo, hi;
    EXPECT_TRUE(shader.GetStencilRegion(min, max, lo, hi));
    // The square around the whole circle, which is larger than the box of 3 by 4 that was passed
    // in.
    EXPECT_EQ(lo, VS_Vector(-5, -5, 0));
    EXPECT_EQ(hi, VS_Vector(5, 5, 0));
}

TEST(GradientShader, TransformAndNoResolver)
{
    FakeColour colour{1, {{0.0, kA}, {1.0, kB}}};
    VS_GradientShader shader(AsColour(colour));
    TraceCanvas canvas;
    TraceOps ops(&canvas);
    // Relies on no resolver being installed at this point. The same shader draws once the scope
    // below exists, so the resolver is looked up at drawing time and not on construction.
    shader.Draw(ops, nullptr, false, VS_Vector(0, 0, 0), VS_Vector(1, 1, 0), 1);
    EXPECT_TRUE(canvas.drawn.empty()) << "no resolver: nothing drawn";

    ResolverScope scope;
    // Copies green into all three channels, so kA becomes 20 and kB 100. The range overload does
    // nothing, so the expected greys can only come from the single-colour overload.
    struct Grey : VS_ColorTransform {
        bool ShadeTexture() const override { return false; }
        void ApplyColorTransform(const_iterator, const_iterator, iterator) override {}
        VS_RGBA ApplyColorTransform(const VS_RGBA& c) override { return VS_RGBA(c.green, c.green, c.green, c.alpha); }
        bool NeedReference() override { return false; }
        void SetReference(unsigned) override {}
        int GetColorId() override { return 0; }
    } grey;
    shader.Draw(ops, &grey, false, VS_Vector(0, 0, 0), VS_Vector(1, 1, 0), 1);
    ASSERT_EQ(canvas.drawn.size(), 1u);
    EXPECT_EQ(canvas.drawn[0].colours[0], VS_RGBA(20, 20, 20, 255));
    EXPECT_EQ(canvas.drawn[0].colours[3], VS_RGBA(100, 100, 100, 255));
}

TEST(CanvasFramework, FactoriesAndRegistration)
{
    EXPECT_FALSE(VS_Framework::CreateAGGFramework());
    // The factories replace this global instance; it is kept here to be put back at the end.
    VS_Framework* before = VS_Framework::m_pInst;
    EXPECT_TRUE(VS_Framework::CreateCoreGraphicsFramework()) << "the painter back end registers itself";
    struct Fake : VS_Framework {
        VS_Canvas* CreateCanvas() override { return nullptr; }
        VS_Canvas* CreateBitmapCanvas() override { return nullptr; }
        void DestroyCanvas(VS_Canvas* c) override { delete c; }
        unsigned MaximumTileSize() override { return 256; }
    };
    // Static storage lets the maker name the object without a capture, and keeps it alive while
    // the registry or m_pInst may still refer to it.
    static Fake fake;
    VS_Framework::RegisterFrameworkMaker(VS_Framework::OpenGL, [] { return &fake; });
    EXPECT_TRUE(VS_Framework::CreateOpenGLFramework());
    EXPECT_EQ(VS_Framework::m_pInst, &fake);
    // Fake does not override this, so the base class supplies the canvas. It is handed back
    // through DestroyCanvas, which deletes it.
    VS_Canvas* picking = fake.CreatePickingCanvas(4, 3);
    unsigned w = 0, h = 0;
    picking->GetDimension(w, h);
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 3u);
    EXPECT_FALSE(picking->GetSwap());
    fake.DestroyCanvas(picking);
    FakeColour colour;
    std::unique_ptr<VS_Shader> gradient(fake.CreateGradientShader(AsColour(colour)));
    ASSERT_TRUE(dynamic_cast<VS_GradientShader*>(gradient.get()));
    // Registering the same kind again replaces the earlier maker. A maker that returns null makes
    // the factory report failure.
    VS_Framework::RegisterFrameworkMaker(VS_Framework::OpenGL, [] { return static_cast<VS_Framework*>(nullptr); });
    EXPECT_FALSE(VS_Framework::CreateOpenGLFramework()) << "entry points not bound";
    VS_Framework::m_pInst = before;
}
