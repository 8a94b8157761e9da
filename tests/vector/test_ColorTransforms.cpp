#include "vector/graphics/GR_ColorTransform.h"
#include "document/colour/CM_Tint.h"
#include "vector/graphics/GR_PickableObj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

VS_RGBA Rgba(int r, int g, int b, int a)
{
    return VS_RGBA(static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b),
                   static_cast<unsigned char>(a));
}

::testing::AssertionResult Same(const VS_RGBA& got, const VS_RGBA& want)
{
    if (got == want)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.red) << "," << int(got.green) << "," << int(got.blue)
                                         << "," << int(got.alpha) << ") want (" << int(want.red) << ","
                                         << int(want.green) << "," << int(want.blue) << "," << int(want.alpha) << ")";
}

TEST(ColorTransform, IdentityAndTextureFlags)
{
    GR_GraphicNormalColorTransform normal;
    EXPECT_TRUE(normal.IsIdentityColorTransform());
    EXPECT_FALSE(normal.ShadeTextures());
    EXPECT_TRUE(normal.DrawTextures());
    EXPECT_EQ(normal.GetColorObj(CM_ColorId_t(5)), nullptr);
    normal.m_mul[1] = 0.5f;
    EXPECT_FALSE(normal.IsIdentityColorTransform());
    EXPECT_TRUE(normal.ShadeTextures());
    normal.m_mul[1] = 1.0f;
    normal.m_add[3] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(normal.IsIdentityColorTransform());

    // A member other than the normal transform is never the identity.
    GR_GraphicOpsWashColorTransform wash(0.0f);
    EXPECT_FALSE(wash.IsIdentityColorTransform());
    EXPECT_TRUE(wash.ShadeTextures());
    EXPECT_FALSE(GR_GraphicOpsColorWashColorTransform(0.5f, 0xFF, 1.0f).DrawTextures());
    EXPECT_FALSE(GR_GraphicOpsAplhaWashColorTransform(0.5f).DrawTextures());
    EXPECT_TRUE(GR_GraphicOpsHiliteColorTransform(0.5f).DrawTextures());
}

TEST(ColorTransform, ChannelStepClampsAndTruncates)
{
    struct Case {
        float mul, add;
        int in, out;
    } cases[] = {{1.5f, 0.0f, 200, 255}, {1.0f, -20.0f, 10, 0}, {1.0f, 0.9f, 127, 127},
                 {0.0f, 255.0f, 3, 255}, {0.5f, 0.0f, 255, 127}, {1.0f, 300.0f, 0, 255}};
    for (const Case& c : cases) {
        GR_GraphicNormalColorTransform t;
        t.m_mul[0] = c.mul;
        t.m_add[0] = c.add;
        EXPECT_EQ(t.ApplyColorTransform(Rgba(c.in, 0, 0, 255)).red, c.out) << c.in << " " << c.mul << " " << c.add;
    }
    GR_GraphicNormalColorTransform nan;
    nan.m_mul[2] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(nan.ApplyColorTransform(Rgba(1, 2, 3, 4)).blue, 0);
}

TEST(ColorTransform, OneColourCache)
{
    GR_GraphicNormalColorTransform t;
    t.m_mul[0] = 0.5f;
    VS_RGBA in = Rgba(100, 10, 20, 255);
    EXPECT_FALSE(t.IsCacheValid(in));
    EXPECT_TRUE(Same(t.ApplyColorTransform(in), Rgba(50, 10, 20, 255)));
    EXPECT_TRUE(t.IsCacheValid(in));
    // Changing the factors without clearing the flag answers the cached result;
    // clearing it recomputes.
    t.m_mul[0] = 1.0f;
    EXPECT_TRUE(Same(t.ApplyColorTransform(in), Rgba(50, 10, 20, 255)));
    t.m_cacheValid = false;
    EXPECT_TRUE(Same(t.ApplyColorTransform(in), Rgba(100, 10, 20, 255)));
    VS_RGBA other = Rgba(100, 10, 20, 254);
    EXPECT_FALSE(t.IsCacheValid(other));
}

TEST(ColorTransform, PackedAndVectorForms)
{
    GR_GraphicNormalColorTransform t;
    EXPECT_TRUE(Same(t.GetColor(0x0000FF), Rgba(255, 0, 0, 255)));
    EXPECT_TRUE(Same(t.GetColor(0x123456), Rgba(0x56, 0x34, 0x12, 255)));
    CM_ColorId_t id(9);
    EXPECT_TRUE(Same(t.ApplyColorTransform(id, Rgba(1, 2, 3, 4)), Rgba(1, 2, 3, 4)));

    std::vector<VS_RGBA> in = {Rgba(10, 20, 30, 40), Rgba(200, 100, 0, 255)};
    std::vector<VS_RGBA> out(2);
    t.ApplyColorTransform(in.cbegin(), in.cend(), out.begin());
    EXPECT_TRUE(Same(out[0], in[0]));
    EXPECT_TRUE(Same(out[1], in[1]));
    t.m_add[0] = 100.0f;
    t.ApplyColorTransform(in.cbegin(), in.cend(), out.begin());
    EXPECT_TRUE(Same(out[0], Rgba(110, 20, 30, 40)));
    EXPECT_TRUE(Same(out[1], Rgba(255, 100, 0, 255)));
}

TEST(ColorTransform, HsvRoundTrip)
{
    HSV hsv;
    RGBtoHSV(0x0000FF, hsv);
    EXPECT_FLOAT_EQ(hsv.h, 0.0f);
    EXPECT_FLOAT_EQ(hsv.s, 1.0f);
    EXPECT_FLOAT_EQ(hsv.v, 1.0f);
    RGBtoHSV(0x00FF00, hsv);
    EXPECT_FLOAT_EQ(hsv.h, 120.0f);
    RGBtoHSV(0xFF0000, hsv);
    EXPECT_FLOAT_EQ(hsv.h, 240.0f);
    RGBtoHSV(0x808080, hsv);
    EXPECT_FLOAT_EQ(hsv.h, 0.0f);
    EXPECT_FLOAT_EQ(hsv.s, 0.0f);
    for (unsigned long c : {0x000000ul, 0xFFFFFFul, 0x12AB7Ful, 0x0080FFul, 0xC81E64ul, 0x010203ul}) {
        RGBtoHSV(c, hsv);
        unsigned long back = 0;
        HSVtoRGB(hsv, back);
        EXPECT_EQ(back, c) << std::hex << c;
    }
}

TEST(ColorTransform, WashOfPureRedIsPalePink)
{
    GR_GraphicOpsWashColorTransform wash(0.85f);
    const VS_RGBA out = wash.ApplyColorTransform(Rgba(255, 0, 0, 255));
    HSV hsv;
    RGBtoHSV(out.red | (out.green << 8) | (out.blue << 16), hsv);
    EXPECT_EQ(out.red, 255);
    EXPECT_EQ(out.green, out.blue);
    EXPECT_EQ(out.green, 217);  // value 1, saturation 0.15
    EXPECT_EQ(out.alpha, 255);
    EXPECT_NEAR(hsv.s, 0.15f, 0.005f);
    // The channel step runs first: alpha of a half-transparent input is kept
    // after the step's own factors.
    GR_GraphicOpsWashColorTransform halfAlpha(0.0f);
    halfAlpha.m_mul[3] = 0.5f;
    EXPECT_EQ(halfAlpha.ApplyColorTransform(Rgba(10, 20, 30, 200)).alpha, 100);
}

TEST(ColorTransform, Highlight)
{
    GR_GraphicOpsHiliteColorTransform hi(0.5f);
    // A grey of value 0.9 keeps its saturation and drops to value 0.75; alpha 0 becomes 127.
    const VS_RGBA grey = hi.ApplyColorTransform(Rgba(230, 230, 230, 0));
    EXPECT_EQ(grey.red, grey.green);
    EXPECT_EQ(grey.green, grey.blue);
    EXPECT_NEAR(grey.red / 255.0, 230.0 / 255.0 - 0.15, 0.005);
    EXPECT_EQ(grey.alpha, 127);
    // A dark saturated colour moves half way to full saturation and value.
    const VS_RGBA dark = hi.ApplyColorTransform(Rgba(100, 50, 50, 255));
    HSV hsv;
    RGBtoHSV(dark.red | (dark.green << 8) | (dark.blue << 16), hsv);
    EXPECT_NEAR(hsv.v, 100.0 / 255 + (1 - 100.0 / 255) * 0.5, 0.005);
    EXPECT_NEAR(hsv.s, 0.5 + 0.5 * 0.5, 0.01);
    EXPECT_EQ(dark.alpha, 255);
    // The factor is clamped to 0..1.
    EXPECT_EQ(GR_GraphicOpsHiliteColorTransform(-1.0f).GetFactor(), 0.0f);
    EXPECT_EQ(GR_GraphicOpsHiliteColorTransform(2.0f).GetFactor(), 1.0f);
}

TEST(ColorTransform, ColourWashAlphaWashConstant)
{
    GR_GraphicOpsColorWashColorTransform wash(0.0f, 0x00C864 /* red 100, green 200, blue 0 */, 0.5f);
    for (VS_RGBA in : {Rgba(255, 0, 0, 255), Rgba(0, 0, 255, 255), Rgba(7, 7, 7, 255)})
        EXPECT_TRUE(Same(wash.ApplyColorTransform(in), Rgba(100, 200, 0, 127)));
    EXPECT_EQ(wash.ApplyColorTransform(Rgba(1, 2, 3, 100)).alpha, 50);
    // A wash colour of value 0.95 is drawn with value 0.9.
    GR_GraphicOpsColorWashColorTransform bright(0.0f, 0x0000F2 /* red 242 */, 1.0f);
    const VS_RGBA b = bright.ApplyColorTransform(Rgba(0, 0, 0, 255));
    EXPECT_EQ(b.red, static_cast<int>(0.9f * 255.99609375f));
    EXPECT_EQ(b.green, 0);
    EXPECT_EQ(b.alpha, 255);

    GR_GraphicOpsAplhaWashColorTransform alpha(0.3f);
    EXPECT_TRUE(Same(alpha.ApplyColorTransform(Rgba(10, 20, 30, 200)), Rgba(10, 20, 30, 60)));

    GR_GraphicOpsConstantColorTransform constant(Rgba(1, 2, 3, 4));
    constant.m_mul[0] = 0.0f;
    EXPECT_TRUE(Same(constant.ApplyColorTransform(Rgba(200, 200, 200, 200)), Rgba(1, 2, 3, 4)));
    EXPECT_TRUE(Same(constant.GetColor(0xFFFFFF), Rgba(1, 2, 3, 4)));
}

struct Counted : GR_PickableObj {
    explicit Counted(int* deaths) : m_deaths(deaths) {}
    ~Counted() override { ++*m_deaths; }
    int* m_deaths;
};

TEST(Picking, NestedObjectsAndLookup)
{
    int deaths = 0;
    GR_PickingColorTransform pick;
    EXPECT_TRUE(Same(pick.GetCurrentColor(), Rgba(0, 0, 0, 255)));
    auto* a = new Counted(&deaths);
    auto* b = new Counted(&deaths);
    GR_PickingColorTransform::Context ca = pick.BeginPickableObj(a);
    EXPECT_TRUE(Same(pick.GetCurrentColor(), Rgba(1, 0, 0, 255)));
    GR_PickingColorTransform::Context cb = pick.BeginPickableObj(b);
    EXPECT_TRUE(Same(pick.GetCurrentColor(), Rgba(2, 0, 0, 255)));
    std::vector<VS_RGBA> out = {Rgba(9, 9, 9, 9)};
    pick.ApplyColorTransform(std::vector<VS_RGBA>(3, Rgba(50, 60, 70, 80)), out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(Same(out[2], Rgba(2, 0, 0, 255)));
    pick.EndPickableObj(cb);
    EXPECT_TRUE(Same(pick.GetCurrentColor(), Rgba(1, 0, 0, 255)));
    pick.EndPickableObj(ca);
    EXPECT_TRUE(Same(pick.GetCurrentColor(), Rgba(0, 0, 0, 255)));

    EXPECT_EQ(pick.At(Rgba(2, 0, 0, 0)), b);
    EXPECT_EQ(pick.At(Rgba(1, 0, 0, 255)), a);
    EXPECT_EQ(pick.At(Rgba(0, 0, 0, 255)), nullptr);
    EXPECT_EQ(pick.At(Rgba(3, 0, 0, 255)), nullptr);
    // Packed colours are not overridden: they keep their own value.
    EXPECT_TRUE(Same(pick.GetColor(0x0000FF), Rgba(255, 0, 0, 255)));

    pick.ClearPickingObjCol();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(pick.GetObjectCount(), 0u);
    EXPECT_EQ(pick.At(Rgba(1, 0, 0, 255)), nullptr);
}

TEST(Picking, IndexColoursSpanThreeBytes)
{
    GR_PickingColorTransform pick;
    GR_PickableObj* last = nullptr;
    for (int i = 0; i < 256; ++i) {
        last = new GR_TextLayerData(nullptr);
        pick.BeginPickableObj(last);
    }
    EXPECT_TRUE(Same(pick.GetCurrentColor(), Rgba(0, 1, 0, 255)));
    EXPECT_EQ(pick.At(Rgba(0, 1, 0, 255)), last);
    EXPECT_NE(dynamic_cast<GR_ManipulableObj*>(pick.At(Rgba(5, 0, 0, 255))), nullptr);
    EXPECT_TRUE(Same(GR_PickingColorTransform::IndexColor(65536 + 2), Rgba(2, 0, 1, 255)));
    EXPECT_EQ(GR_PickingColorTransform::IndexOf(Rgba(2, 0, 1, 7)), 65538ul);
    // The destructor deletes what is left (the sanitizer build sees a leak otherwise).
}

} // namespace

namespace {

TEST(ColorTransform, FactorsOutOfRangeNeverWrap)
{
    // A wash past 1 would make the saturation negative: the colour stays white.
    GR_GraphicOpsWashColorTransform strong(3.0f);
    EXPECT_EQ(strong.ApplyColorTransform(VS_RGBA(200, 10, 10, 255)), VS_RGBA(255, 255, 255, 255));
    GR_GraphicOpsColorWashColorTransform negative(-2.0f, 0x0000FF, 1.0f);
    const VS_RGBA n = negative.ApplyColorTransform(VS_RGBA(1, 1, 1, 255));
    EXPECT_EQ(n.green, 0);
    EXPECT_EQ(n.blue, 0);
}

} // namespace

namespace {

TEST(ColorTransform, MemberResultsFollowTheChannelCache)
{
    const VS_RGBA c(200, 100, 50, 255);
    GR_GraphicOpsHiliteColorTransform hi(0.5f);
    const VS_RGBA first = hi.ApplyColorTransform(c);
    EXPECT_EQ(hi.ApplyColorTransform(c), first);
    hi.m_mul[0] = 0.0f;
    EXPECT_EQ(hi.ApplyColorTransform(c), first);  // factors changed without clearing the flag
    hi.m_cacheValid = false;
    const VS_RGBA second = hi.ApplyColorTransform(c);
    EXPECT_NE(second, first);
    // Another colour in between, then the first again: recomputed, same answer.
    hi.ApplyColorTransform(VS_RGBA(1, 2, 3, 4));
    EXPECT_EQ(hi.ApplyColorTransform(c), second);

    GR_GraphicOpsColorWashColorTransform wash(0.2f, 0x3080C0, 0.5f);
    const VS_RGBA w1 = wash.ApplyColorTransform(c);
    EXPECT_EQ(wash.ApplyColorTransform(c), w1);
    wash.m_mul[3] = 0.5f;
    wash.m_cacheValid = false;
    EXPECT_EQ(wash.ApplyColorTransform(c).alpha, 63);  // 255 × 0.5 → 127, × 0.5 → 63
    GR_GraphicOpsWashColorTransform pale(0.5f);
    const VS_RGBA p1 = pale.ApplyColorTransform(c);
    pale.m_add[3] = -255.0f;
    pale.m_cacheValid = false;
    EXPECT_EQ(pale.ApplyColorTransform(c).alpha, 0);
    EXPECT_EQ(pale.ApplyColorTransform(c).red, p1.red);
}

} // namespace
