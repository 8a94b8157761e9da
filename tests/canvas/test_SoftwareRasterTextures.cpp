#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_Texture.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_RLECompressedGray8Bitmap.h"

#include <gtest/gtest.h>

namespace {

const SR_TextureKey kKey(7, UT_Id(0));

BM_PixelMap<BM_PixelBgra32>* Gradient(unsigned w, unsigned h)
{
    auto* b = new BM_PixelMap<BM_PixelBgra32>(w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            b->SetPixelAt(x, y, BM_PixelBgra32{static_cast<unsigned char>(y * 255 / (h - 1)), 0,
                                              static_cast<unsigned char>(x * 255 / (w - 1)), 255});
    return b;
}

} // namespace

TEST(SoftwareRasterTextures, BilinearNeighbours)
{
    SR_BilinearPoints p = GetBilinearPoints(0, 0.5f, 4, 4, false);
    EXPECT_EQ(p.x0, 0);
    EXPECT_EQ(p.x1, 0);
    EXPECT_FLOAT_EQ(p.wx, 0.5f);
    p = GetBilinearPoints(0, 0.5f, 4, 4, true);
    EXPECT_EQ(p.x0, 3);
    EXPECT_EQ(p.x1, 0);
    p = GetBilinearPoints(1, 1, 4, 4, false);
    EXPECT_EQ(p.x0, 3);
    EXPECT_EQ(p.x1, 3);
    EXPECT_EQ(p.y1, 3);
    p = GetBilinearPoints(1, 1, 4, 4, true);
    EXPECT_EQ(p.x1, 0);
    EXPECT_FLOAT_EQ(BiLinear(0, 10, 20, 30, 1, 1), 0);
    EXPECT_FLOAT_EQ(BiLinear(0, 10, 20, 30, 0, 0), 30);
    EXPECT_FLOAT_EQ(BiLinear(0, 10, 20, 30, 0.5f, 0.5f), 15);
}

TEST(SoftwareRasterTextures, FactoryReuseAndFilteredSizes)
{
    std::unique_ptr<BM_PixelMap<BM_PixelBgra32>> bmp(Gradient(100, 100));
    SR_TextureManager cache;
    SR_Texture* small = SR_Texture::CreateFiltered(kKey, bmp.get(), 0.02f, 0.02f, false, &cache);
    auto* f = dynamic_cast<SR_TextureFiltered*>(small);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetTargetWidth(), 50u);
    EXPECT_EQ(f->GetTargetHeight(), 50u);
    EXPECT_EQ(cache.GetCount(), 2u);  // the unfiltered source and the resized one
    SR_Texture* big = SR_Texture::CreateFiltered(kKey, bmp.get(), 0.005f, 0.005f, false, &cache);
    EXPECT_NE(dynamic_cast<SR_TextureInterpolated*>(big), nullptr);
    EXPECT_EQ(cache.GetCount(), 3u);
    // The same requests in a later frame reuse the same textures.
    EXPECT_EQ(SR_Texture::CreateFiltered(kKey, bmp.get(), 0.02f, 0.02f, false, &cache), small);
    EXPECT_EQ(SR_Texture::CreateFiltered(kKey, bmp.get(), 0.005f, 0.005f, false, &cache), big);
    SR_Texture* plain = SR_Texture::CreateUnfiltered(kKey, bmp.get(), false, &cache);
    EXPECT_EQ(plain, f->GetSourceTexture());  // the first unfiltered of the key
    EXPECT_EQ(cache.GetCount(), 3u);
    EXPECT_EQ(small->GetRefCount(), 2);
    // A resized copy samples the reduced image.
    SR_ColourNonPreMul c;
    small->Lock();
    small->Sample(0.5f, 0.0f, c);
    small->Unlock();
    EXPECT_NEAR(c.red, 127.5f, 3.0f);
    EXPECT_NEAR(c.blue, 0.0f, 3.0f);
    EXPECT_EQ(cache.GetUsedMemory(), 50 * 50 * 4);
    // After the frame: unreferenced textures without copies go, those with copies stay.
    small->Release();
    small->Release();
    big->Release();
    big->Release();
    cache.ClearUnused();
    EXPECT_EQ(cache.GetCount(), 2u);
    plain->Release();
    cache.Purge();
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(cache.GetUsedMemory(), 0);
}

TEST(SoftwareRasterTextures, BudgetIsExceededRatherThanRefused)
{
    std::unique_ptr<BM_PixelMap<BM_PixelBgra32>> a(Gradient(64, 64)), b(Gradient(64, 64));
    SR_TextureManager cache;
    cache.AdjustMemory(1000);
    EXPECT_EQ(cache.GetBudget(), 1000);
    SR_Texture* ta = SR_Texture::CreateFiltered(SR_TextureKey(1, UT_Id(0)), a.get(), 0.03125f, 0.03125f, false, &cache);
    SR_ColourNonPreMul c;
    ta->Sample(0.5f, 0.5f, c);  // a 32 x 32 copy: 4096 bytes over a budget of 1000
    EXPECT_EQ(cache.GetUsedMemory(), 4096);
    SR_Texture* tb = SR_Texture::CreateFiltered(SR_TextureKey(2, UT_Id(0)), b.get(), 0.03125f, 0.03125f, false, &cache);
    tb->Lock();
    tb->Sample(0.5f, 0.5f, c);  // frees the unlocked copy of a first, then proceeds
    EXPECT_EQ(cache.GetUsedMemory(), 4096);
    EXPECT_EQ(ta->UsedMemory(), 0);
    EXPECT_EQ(tb->UsedMemory(), 4096);
    // A locked texture keeps its memory under a new budget.
    cache.AdjustMemory(0);
    EXPECT_EQ(tb->UsedMemory(), 4096);
    tb->Unlock();
    cache.AdjustMemory(0);
    EXPECT_EQ(cache.GetUsedMemory(), 0);
    // Budgets beyond 32 bits are held as they are.
    cache.AdjustMemory(int64_t(40) * 1024 * 1024 * 1024);
    EXPECT_EQ(cache.GetBudget(), int64_t(40) * 1024 * 1024 * 1024);
    EXPECT_TRUE(cache.ReserveMemory(uint64_t(6) * 1024 * 1024 * 1024));
    ta->Release();
    tb->Release();
}

TEST(SoftwareRasterTextures, SamplersByPixelType)
{
    // The bitmaps outlive the cache, whose textures refer to them.
    BM_PixelMap<BM_PixelArgb16> argb(1, 1);
    BM_PixelMap<BM_PixelGray8> grey(2, 1);
    BM_PixelMap<BM_PixelGray8> plainGrey(2, 2);
    BM_PixelMap<BM_PixelRgb24> rgb(2, 2);
    BM_PixelMap<BM_PixelHsv24> hsv(1, 1);
    SR_TextureManager cache;
    SR_ColourNonPreMul c;
    argb.SetPixelAt(0, 0, BM_PixelArgb16{0xFFFF});
    SR_Texture* t = SR_Texture::CreateUnfiltered(SR_TextureKey(1, UT_Id(0)), &argb, false, &cache);
    t->Sample(0, 0, c);
    EXPECT_EQ(c, SR_ColourNonPreMul(248, 248, 248, 1));
    EXPECT_TRUE(t->MayContainsAlpha());
    t->Release();

    grey.SetPixelAt(0, 0, BM_PixelGray8{100});
    grey.SetPixelAt(1, 0, BM_PixelGray8{50});
    grey.AppendAnnotation(BM_MinimumGreyAnnotation(50).Record());
    grey.AppendAnnotation(BM_MaximumGreyAnnotation(100).Record());
    SR_Texture* g = SR_Texture::CreateUnfiltered(SR_TextureKey(2, UT_Id(0)), &grey, false, &cache);
    EXPECT_FALSE(g->MayContainsAlpha());
    g->Sample(0.0f, 0.0f, c);
    EXPECT_FLOAT_EQ(c.red, 255);
    g->Sample(1.0f, 1.0f, c);  // the last column of the last row
    EXPECT_LE(c.green, 3.0f);   // the stretch table rounds to the nearest step
    EXPECT_GT(g->UsedMemory(), 0);  // an owned stretched copy
    g->Release();

    for (unsigned i = 0; i < 4; ++i)
        plainGrey.SetPixelAt(i % 2, i / 2, BM_PixelGray8{static_cast<unsigned char>(40 * i)});
    BM_RLECompressedGray8Bitmap rle(plainGrey);
    SR_Texture* r = SR_Texture::CreateUnfiltered(SR_TextureKey(3, UT_Id(0)), &rle, false, &cache);
    r->Sample(0.9f, 0.9f, c);
    EXPECT_FLOAT_EQ(c.blue, 120);
    r->Release();

    rgb.SetPixelAt(1, 0, BM_PixelRgb24{10, 20, 30});
    SR_Texture* n = SR_Texture::CreateUnfiltered(SR_TextureKey(4, UT_Id(0)), &rgb, false, &cache);
    n->Sample(0.75f, 0.25f, c);
    EXPECT_EQ(c, SR_ColourNonPreMul(30, 20, 10, 1));
    EXPECT_TRUE(n->MayContainsAlpha());  // 24-bit sources count
    n->Release();

    SR_Texture* none = SR_Texture::CreateUnfiltered(SR_TextureKey(5, UT_Id(0)), &hsv, false, &cache);
    none->Sample(0.5f, 0.5f, c);
    EXPECT_EQ(c, SR_ColourNonPreMul(0, 0, 0, 1));  // no sampler: opaque black
    none->Release();
}

TEST(SoftwareRasterTextures, BitmapShaderTilingAndFlip)
{
    // A 1 x 4 bitmap whose rows are 0, 1, 2, 3 (times 60 in red).
    BM_PixelMap<BM_PixelBgra32> col(1, 4);
    for (unsigned y = 0; y < 4; ++y)
        col.SetPixelAt(0u, y, BM_PixelBgra32{0, 0, static_cast<unsigned char>(60 * y), 255});
    SR_TextureManager cache;
    {
        // Screen point (u, v) is fill point (u, v).
        const SR_BitMapShader tiled(GR_Matrix2x3(), SR_Matrix(), kKey, &col, true, false, &cache);
        const SR_BitMapShader clipped(GR_Matrix2x3(), SR_Matrix(), SR_TextureKey(9, UT_Id(0)), &col, false, false,
                                      &cache);
        EXPECT_TRUE(tiled.MayProduceAlpha());
        SR_Colour c;
        clipped.Shade(GR_Point2d(0.5, 0.25), c);  // v 0.25 reads 0.75 of the way down: row 3
        EXPECT_FLOAT_EQ(c.red, 180);
        clipped.Shade(GR_Point2d(1.25, 0.25), c);
        EXPECT_EQ(c, SR_Colour());
        tiled.Shade(GR_Point2d(1.25, 0.25), c);
        EXPECT_FLOAT_EQ(c.red, 180);
        tiled.Shade(GR_Point2d(0.5, 1.9), c);  // v 0.9: row 0
        EXPECT_FLOAT_EQ(c.red, 0);
        // Pixel steps: a 4x magnification of the fill gives du = dv = 0.25.
        const SR_BitMapShader scaled(GR_Matrix2x3(0.25, 0, 0, 0.25, 0, 0), SR_Matrix(), SR_TextureKey(10, UT_Id(0)),
                                     &col, false, true, &cache);
        EXPECT_FLOAT_EQ(scaled.GetDu(), 0.25f);
        EXPECT_FLOAT_EQ(scaled.GetDv(), 0.25f);
        // Colour transforms apply on the translucent path.
        SR_BitMapShader faded(GR_Matrix2x3(), SR_Matrix(), SR_TextureKey(11, UT_Id(0)), &col, false, false, &cache);
        faded.SetMultiplicativeColourTransform(1, 1, 1, 0.5f);
        faded.Shade(GR_Point2d(0.5, 0.25), c);
        EXPECT_FLOAT_EQ(c.alpha, 0.5f);
        EXPECT_FLOAT_EQ(c.red, 90);
    }
    cache.ClearUnused();
    EXPECT_EQ(cache.GetCount(), 0u);
}
