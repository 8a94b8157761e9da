#pragma once
// Gradient and texture fills of the path-drawing back end. Both paint inside a
// colour reference: the canvas has already clipped to the shape's path and
// placed the fill's unit space with the model matrix, so a shader only
// paints its unit space, and the clip bounds what shows.

#include "bitmap/UT_CacheablePtr.h"
#include "canvas/VS_Framework.h"
#include "canvas/VS_TextureShader.h"
#include "vector/bitmaps/GR_CacheableCGImageRef.h"

#include <QImage>

#include <memory>

class BM_Bitmap;
class QGradient;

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
