// Tints of a palette style and the colour conversions, checked against
// QColor's own conversions as an independent reference.
#include "ColourTestSupport.h"

#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Tint.h"

#include <QColor>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Red is in the lowest byte and blue in the third, the reverse of QRgb: Packed(255, 42, 0) is
// 0x002AFF. Arguments must lie in 0 to 255, as a larger one would spill into the next channel.
unsigned long Packed(int r, int g, int b)
{
    return static_cast<unsigned long>(r) | (static_cast<unsigned long>(g) << 8) | (static_cast<unsigned long>(b) << 16);
}

// A spread of colours: corners, greys, and a coarse lattice.
std::vector<QColor> Sample()
{
    std::vector<QColor> v;
    // Both 51 and 17 divide 255, so the lattice reaches the extremes of each channel. It gives 6 *
    // 6 * 16 = 576 colours, to which the greys and two near-edge colours are added.
    for (int r = 0; r < 256; r += 51)
        for (int g = 0; g < 256; g += 51)
            for (int b = 0; b < 256; b += 17)
                v.emplace_back(r, g, b);
    for (int k : {1, 7, 128, 200, 254})
        v.emplace_back(k, k, k);
    v.emplace_back(12, 200, 201);
    v.emplace_back(255, 254, 0);
    return v;
}

// Hues lie on a circle, so 359.99 and 0.01 are 0.02 apart and not 359.98. Both arguments must be
// within 0 to 360.
double HueDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 360.0 - d);
}

} // namespace

TEST(Tint, BlendChannels)
{
    struct Case {
        int tint, source, percentage, expected;
    };
    // The row 10, 20, 150 expects 15: the tint's share is 10 * 150 / 100 = 15, and the source's
    // negative share of -10 counts as 0 instead of lowering the sum to 5. The rows with a billion
    // percent would overflow a 32-bit product and must still give 255.
    const Case cases[] = {{200, 100, 50, 150}, {255, 255, 60, 255}, {10, 20, 150, 15}, {77, 33, 100, 77},
                          {77, 33, 0, 33},     {255, 255, 200, 255}, {3, 250, -10, 255}, {200, 0, 1000000000, 255}, {0, 200, -1000000000, 255}};
    for (const Case& k : cases)
        EXPECT_EQ(Blend(k.tint, k.source, k.percentage), k.expected) << k.tint << " " << k.source << " " << k.percentage;
}

TEST(Tint, ConversionEdgeCases)
{
    HSV hsv;
    // The extra top byte must not influence the result; only the three colour bytes count.
    RGBtoHSV(Packed(255, 0, 0) | 0xAB000000ul, hsv);
    EXPECT_EQ(hsv.h, 0.0f);
    EXPECT_EQ(hsv.s, 1.0f);
    EXPECT_EQ(hsv.v, 1.0f);
    RGBtoHSV(Packed(0, 0, 255), hsv);
    EXPECT_EQ(hsv.h, 240.0f);
    RGBtoHSV(Packed(128, 128, 128), hsv);
    EXPECT_EQ(hsv.h, 0.0f);
    EXPECT_EQ(hsv.s, 0.0f);
    EXPECT_NEAR(hsv.v, 0.50196, 1e-5);
    unsigned long rgb = 0xFFFFFFFF;
    HSVtoRGB(HSV{0, 1, 1}, rgb);
    EXPECT_EQ(rgb, Packed(255, 0, 0));
    HSVtoRGB(HSV{360, 1, 1}, rgb); // 360 converts like 0
    EXPECT_EQ(rgb, Packed(255, 0, 0));
    HSVtoRGB(HSV{-10, 1, 1}, rgb); // truncates to sector 0
    EXPECT_EQ(rgb, Packed(255, 0, 0));
    // -70 / 60 truncates to -1, which is no sector, so the result is black. The same holds for
    // 420, which gives 7, and for huge or NaN hues, whose conversion to int is undefined in C++
    // and so cannot be relied on.
    HSVtoRGB(HSV{-70, 1, 1}, rgb);
    EXPECT_EQ(rgb, 0ul);
    HSVtoRGB(HSV{420, 1, 1}, rgb);
    EXPECT_EQ(rgb, 0ul);
    HSVtoRGB(HSV{3e30f, 1, 1}, rgb);
    EXPECT_EQ(rgb, 0ul);
    HSVtoRGB(HSV{std::nanf(""), 1, 1}, rgb);
    EXPECT_EQ(rgb, 0ul);

    unsigned long first = 0, second = 0;
    ExtractTwoGrayIntensity(Packed(255, 255, 255), first, second);
    EXPECT_EQ(first, Packed(0, 0, 0));
    EXPECT_EQ(second, Packed(102, 102, 102));
    // Here the first grey is the complement, 255 - 170 = 85, and the second lies 102 above it, at
    // 187. For 128 the complement would be 127, almost the same value, and the expected pair is
    // black and white instead.
    ExtractTwoGrayIntensity(Packed(170, 170, 170), first, second);
    EXPECT_EQ(first, Packed(85, 85, 85));
    EXPECT_EQ(second, Packed(187, 187, 187));
    ExtractTwoGrayIntensity(Packed(128, 0, 0), first, second); // v = 0.50196
    EXPECT_EQ(first, Packed(0, 0, 0));
    EXPECT_EQ(second, Packed(255, 255, 255));

    unsigned long blended = 0;
    // Alpha 128 leaves the background 127 / 255 of its weight, so 255 becomes 127. The next two
    // calls cover the ends: 255 yields the overlay alone and 0 the background alone, with any top
    // byte dropped.
    BlendColor(Packed(255, 255, 255), CM_Rgba(0, 0, 0, 128), blended);
    EXPECT_EQ(blended, Packed(127, 127, 127));
    BlendColor(Packed(10, 20, 30) | 0xFF000000ul, CM_Rgba(200, 100, 50, 255), blended);
    EXPECT_EQ(blended, Packed(200, 100, 50));
    BlendColor(Packed(10, 20, 30), CM_Rgba(200, 100, 50, 0), blended);
    EXPECT_EQ(blended, Packed(10, 20, 30));
}

TEST(Tint, HsvAndHlsAgreeWithQColor)
{
    for (const QColor& q : Sample()) {
        SCOPED_TRACE(q.name().toStdString());
        const unsigned long packed = Packed(q.red(), q.green(), q.blue());
        HSV hsv;
        RGBtoHSV(packed, hsv);
        float qh = 0, qs = 0, qv = 0;
        q.getHsvF(&qh, &qs, &qv);
        EXPECT_NEAR(hsv.v, qv, 1e-4);
        EXPECT_NEAR(hsv.s, qs, 1e-4);
        // QColor reports a hue of -1 for greys, which have none, so hue is compared only for real
        // colours. QColor gives hue as a fraction of the circle, hence the factor of 360.
        if (qh >= 0 && qs > 0) {
            EXPECT_LE(HueDistance(hsv.h, qh * 360.0), 0.02);
        }

        // Back to RGB: within one step of QColor's rounding.
        unsigned long back = 0;
        HSVtoRGB(hsv, back);
        const QColor ref = QColor::fromHsvF(qh < 0 ? 0 : qh, qs, qv).toRgb();
        EXPECT_LE(std::abs(int(back & 0xFF) - ref.red()), 1);
        EXPECT_LE(std::abs(int((back >> 8) & 0xFF) - ref.green()), 1);
        EXPECT_LE(std::abs(int((back >> 16) & 0xFF) - ref.blue()), 1);
        // And the round trip keeps the colour to within truncation.
        EXPECT_LE(std::abs(int(back & 0xFF) - q.red()), 1);
        EXPECT_LE(std::abs(int((back >> 16) & 0xFF) - q.blue()), 1);

        HLS hls;
        RGBtoHLS(packed, hls);
        float lh = 0, ls = 0, ll = 0;
        // getHslF fills hue, saturation and lightness in that order, unlike the order in the name
        // HLS, so the variables must be passed as they are here.
        q.getHslF(&lh, &ls, &ll);
        EXPECT_NEAR(hls.l, ll, 1e-4);
        EXPECT_NEAR(hls.s, ls, 1e-4);
        if (lh >= 0 && ls > 0) {
            EXPECT_LE(HueDistance(hls.h, lh * 360.0), 0.02);
        }
    }
}

TEST(Tint, OffsetColours)
{
    struct Case {
        int mode;
        float blending;
        float offsets[3];
        int alphaOffset;
        CM_Rgba in, out;
    };
    // The mode decides which set of offsets is filled: whole channel steps for mode 0, and
    // floating-point hue, saturation and value for the others.
    auto param = [](const Case& k) {
        CM_TintOffsetParam p;
        p.m_mode = k.mode;
        p.m_blending = k.blending;
        p.m_alphaOffset = k.alphaOffset;
        for (int i = 0; i < 3; ++i) {
            if (k.mode == 0)
                p.m_offsets.rgb[i] = static_cast<int>(k.offsets[i]);
            else
                p.m_offsets.hsv[i] = k.offsets[i];
        }
        return p;
    };
    // Offsets are scaled by the blending factor before they are added: 100 * 0.5 lifts red from
    // 200 to 250, and from 230 to 280, which is cut to 255. Alpha is shifted by its own offset and
    // clamped too, so 100 - 300 gives 0.
    const Case cases[] = {
        {0, 0.5f, {100, 0, 0}, 0, CM_Rgba(200, 7, 9, 255), CM_Rgba(250, 7, 9, 255)},
        {0, 0.5f, {100, 0, 0}, 0, CM_Rgba(230, 7, 9, 255), CM_Rgba(255, 7, 9, 255)},
        {0, 1.0f, {-50, -50, 10}, -300, CM_Rgba(20, 60, 250, 100), CM_Rgba(0, 10, 255, 0)},
        // Hue 10 shifted by -30: 340 (red 255, blue two thirds of the way).
        {1, 1.0f, {-30, 0, 0}, 0, CM_Rgba(255, 42, 0, 255), CM_Rgba(255, 0, 85, 255)},
        // Saturation and value clamp at 0 and 1.
        {1, 1.0f, {0, -2, 5}, 20, CM_Rgba(100, 50, 25, 200), CM_Rgba(255, 255, 255, 220)},
        // 361 degrees wraps to 0.
        {1, 1.0f, {361, 0, 0}, 0, CM_Rgba(255, 0, 0, 255), CM_Rgba(255, 0, 0, 255)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.in.r) * 1000 + k.mode);
        CM_TintOffsetFunc f(param(k), false);
        // GetRgbaColor changes its argument in place, so it works on a copy and the table row
        // stays intact.
        CM_Rgba c = k.in;
        f.GetRgbaColor(c);
        EXPECT_EQ(c, k.out) << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a);
    }
    // The hue step itself, against the reference.
    HSV h;
    RGBtoHSV(Packed(255, 42, 0), h);
    // The exact hue is 60 * 42 / 255 = 9.88. Shifted by -30 it is 339.88, which puts blue at 85.5,
    // cut to the 85 expected in the table.
    EXPECT_EQ(static_cast<int>(h.h), 9);
}

TEST(Tint, PaletteTintSkipsCorrectionsWhichFollow)
{
    CM_PaletteList list;
    list.AddNewScene(0);
    CM_Palette* p = list.CreateNewPalette(UT_String("P"), UT_String("Day"));
    const CM_StyleId s = p->GetCurrentStyleId();
    auto* g = new CM_Color(s, UT_String("g"), CM_Color::LinearGradient, 0, false);
    g->AddColorMarker(s, CM_GradientData(0.2, CM_Rgba(100, 0, 0, 200)));
    g->AddColorMarker(s, CM_GradientData(0.8, CM_Rgba(0, 100, 0, 255)));
    p->AddColor(g);
    // Refers to the gradient by its colour id and halves its alpha, so its colour is derived and
    // it has none of its own to tint.
    auto* half = new CM_CorrectedColor(1, 1, 1, 0.5, s, &list, g->GetColorId());
    p->AddColor(half);

    // The source: the same palette as it was (same ids and styles).
    MemStore m;
    // Stored before any tint is applied, so the palette read back keeps the original colours for
    // both Tint calls below.
    m.store->StoreObject(p);
    CPersistentStore& r = m.Reader();
    r.SetColorContext(&list, 0);
    std::unique_ptr<CM_Palette> source(r.LoadDynamicAs<CM_Palette>());
    ASSERT_NE(source, nullptr);

    // Marker ids are noted beforehand because tinting may change only the colours, not the ids or
    // positions of the markers.
    std::vector<int> markersBefore;
    for (auto it = g->Begin(s), end = g->End(s); it != end; ++it)
        markersBefore.push_back((*it).m_markerId);
    p->Tint(*source, CM_TintBlendFunc(CM_Rgba(0, 0, 255, 10), 100, false));
    std::vector<CM_GradientData> after;
    for (auto it = const_cast<const CM_Color*>(g)->Begin(s), end = const_cast<const CM_Color*>(g)->End(s); it != end; ++it)
        after.push_back(*it);
    ASSERT_EQ(after.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(after[k].m_color, CM_Rgba(0, 0, 255, 10));
        EXPECT_EQ(after[k].m_markerId, markersBefore[k]);
    }
    EXPECT_EQ(after[0].m_position, 0.2);
    EXPECT_EQ(after[1].m_position, 0.8);
    EXPECT_EQ(half->GetAlphaFactor(), 0.5);
    // The gradient's new alpha of 10 times the factor 0.5 gives 5. The corrected colour follows
    // the tinted gradient through its reference while its own factor stays as it was.
    EXPECT_EQ(half->GetColor(s), CM_Rgba(0, 0, 255, 5));

    // Offsets recompute from the source, not from the tinted colour.
    CM_TintOffsetParam param;
    param.m_mode = 0;
    param.m_blending = 1.0f;
    param.m_offsets.rgb[0] = 10;
    p->Tint(*source, CM_TintOffsetFunc(param, false));
    // The source's red of 100 plus 10 gives 110 with alpha 200. Starting from the tinted colour
    // would have given red 10, blue 255 and alpha 10.
    EXPECT_EQ(g->GetColor(s), CM_Rgba(110, 0, 0, 200));
    // Position 1.0 lies beyond the last marker at 0.8, so that marker's colour applies, with red
    // raised from 0 to 10.
    EXPECT_EQ(g->GetColor(s, 1.0), CM_Rgba(10, 100, 0, 255));
}
