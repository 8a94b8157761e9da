#pragma once
// Gradient and texture fills of the path-drawing back end. Both paint inside a
// colour reference: the canvas has already clipped to the shape's path and
// placed the fill's unit space with the model matrix, so a shader only
// paints its unit space, and the clip bounds what shows.

#include "bitmap/UT_CacheablePtr.h"
#include "canvas/VS_Framework.h"
#include "canvas/VS_TextureShader.h"

#include <QImage>

#include <memory>

class BM_Bitmap;
class QGradient;

// The painter image of a bitmap, kept in the cache manager's third list:
// swapping it out only drops the image (nothing is written), and the next
// reference makes it again from the bitmap.
class GR_CacheableCGImageRef : public UT_CacheableObj {
public:
    static constexpr int kDefaultCacheType = 3;

    // The bitmap is not owned and must outlive the object.
    GR_CacheableCGImageRef(const BM_Bitmap* bitmap, double factor);
    ~GR_CacheableCGImageRef() override = default;

    unsigned FreeMemoryToFile(UT_String& path) override;
    unsigned WriteFile(UT_String&) override { return 0; }
    unsigned WriteUsingSingleFile(DB_File*) override { return 0; }
    unsigned Size() const override { return m_size; }
    void FreeMemory() override { m_image = QImage(); }
    void Load(const UT_String& path, unsigned value) override;
    void LoadUsingSingleFile(DB_File*) override { Make(); }
    bool NeedsRestore() const override { return m_image.isNull() && m_bitmap; }
    void RemovedFromCache(const UT_String&) const override {}

    // Premultiplied ARGB; null when the bitmap has no pixels.
    const QImage& GetImage() const { return m_image; }

private:
    void Make();

    const BM_Bitmap* m_bitmap;
    double m_factor;
    QImage m_image;
    unsigned m_size = 0;
};

class VS_GradientShaderCG : public VS_GradientShader {
public:
    explicit VS_GradientShaderCG(CM_Color* colour);
    ~VS_GradientShaderCG() override;

    // Paints the gradient over the whole clip, padded beyond its ends.
    void Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool cull, const VS_Vector& min, const VS_Vector& max,
              unsigned char passMask) override;

    // The colour at a gradient position through the record filled while the
    // shader draws: the palette colour of the record's style, tinted by the
    // record's transform; channels 0 to 1.
    static void ColorGradientEvaluate(void* record, const float* in, float* out);

    // The cached gradient (null before the first draw) and whether it is linear.
    const QGradient* GetShading() const { return m_shading.get(); }
    bool IsLinear() const { return m_linear; }
    // Rebuilds of the cached gradient so far.
    int ShadingBuilds() const { return m_builds; }

    struct EvaluationRecord {
        CM_Color* colour = nullptr;
        CGraphicOps* ops = nullptr;
        VS_ColorTransform* transform = nullptr;
    };
    const EvaluationRecord& GetRecord() const { return m_record; }

private:
    std::unique_ptr<QGradient> m_shading;
    bool m_linear = false;
    int m_builds = 0;
    EvaluationRecord m_record;
};

class VS_TextureShaderCG : public VS_TextureShader {
public:
    explicit VS_TextureShaderCG(BM_VZTBitmap* payload);
    ~VS_TextureShaderCG() override;

    // One copy of the bitmap per unit cell meeting min..max (one at the
    // origin cell when tiling is off), then the transform's shade.
    void Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool cull, const VS_Vector& min, const VS_Vector& max,
              unsigned char passMask) override;
    // Sets the flag and deletes the image object.
    void SetDirty(bool flag) override;
    // Makes the image object of the payload's full image unless one is held.
    void LoadTexture(VS_Canvas* canvas) override;
    void FLushTexture() { SetDirty(true); }

    GR_CacheableCGImageRef* GetImageObject() const { return m_image.Raw(); }

private:
    UT_CacheablePtr<GR_CacheableCGImageRef> m_image{nullptr, 0, true, false};
};
