#pragma once
// Texture fills: a palette colour that is a shared texture is painted by a
// texture shader, a display list showing one copy of the colour's bitmap
// payload, repeated over the region to fill (one copy per unit cell). A
// payload drawn by the image renderer carries a hook that drops the payload's
// cached textures when its image changes. The registration object below is
// what the colour model calls to create and remove gradient and texture
// shaders through the current canvas framework.

#include "bitmap/BM_VZTBitmap.h"
#include "bitmap/UT_CacheablePtr.h"
#include "canvas/VS_Shader.h"
#include "core/base/VS_CanvasObjRegisterIntrf.h"

#include <memory>


// What the texture shader needs of a bitmap payload: its display image (the
// reduced tiled copy when that copy is usable, else the full image). The
// canvas library installs one at load that asks the payload itself
// (GetBitmap(true)); tests may put their own in its place.
class VS_TexturePayloadAccess {
public:
    virtual ~VS_TexturePayloadAccess() = default;
    // Null when the payload has no image.
    virtual const BM_Bitmap* GetDisplayBitmap(BM_VZTBitmap* payload) = 0;

    static VS_TexturePayloadAccess* GetInstance() { return s_instance; }
    // Not owned; null removes it.
    static void SetInstance(VS_TexturePayloadAccess* access) { s_instance = access; }

private:
    static inline VS_TexturePayloadAccess* s_instance = nullptr;
};

class VS_TextureShader : public VS_Shader {
public:
    // Regions are tiled over at most this many cells along each axis.
    static constexpr int kMaxCellsPerAxis = 1024;

    // The shader does not own its payload, unless it is given it (OwnPayload).
    explicit VS_TextureShader(BM_VZTBitmap* payload);
    ~VS_TextureShader() override;

    // Fills every unit cell that meets min..max with one copy of the bitmap
    // (one copy centred on (0.5, 0.5) when tiling is off), then shades the
    // region with the transform's colour when it asks for it.
    void Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool cull, const VS_Vector& min, const VS_Vector& max,
              unsigned char passMask) override;
    // The whole cells that meet min..max.
    bool GetStencilRegion(const VS_Vector& min, const VS_Vector& max, VS_Vector& outMin,
                          VS_Vector& outMax) const override;
    unsigned UsedMemory() const override { return 100; }
    // Sets the flag and frees the texture.
    void SetDirty(bool dirty) override;
    // A texture's colours do not come from the palette.
    void SetColorDirty(bool) override {}
    // Marks the shader dirty and frees the texture; the next draw rebuilds it.
    void FlushTexture() override;
    // Records the display list of one copy of the bitmap on canvas, unless a
    // clean one is held.
    void LoadTexture(VS_Canvas* canvas) override;

    void SetTile(bool tile) { m_tile = tile; }
    bool GetTile() const { return m_tile; }
    BM_VZTBitmap* GetPayload() const { return m_payload; }
    // The shader keeps payload, the one it was made with, until it dies.
    void OwnPayload(std::unique_ptr<BM_VZTBitmap> payload);
    // The display list of one copy, null when none is held (not restored).
    VS_Shader* GetTexture() const { return m_texture.Raw(); }

    // The cells [x0, x1) x [y0, y1) that meet min..max, after a 0.0001
    // enlargement.
    static void Cells(const VS_Vector& min, const VS_Vector& max, int& x0, int& y0, int& x1, int& y1);

private:
    // Destroyed after the derived shaders' images of it.
    std::unique_ptr<BM_VZTBitmap> m_ownedPayload;
    BM_VZTBitmap* m_payload;
    bool m_tile = true;
    UT_CacheablePtr<VS_Shader> m_texture{nullptr, 0, true, false};
};

// Installed by the image renderer on each bitmap payload it draws; the
// payload's textures are kept in the display-list cache under its id.
class VS_VZTBitmapHook : public BM_VZTBitmapHook {
public:
    VS_VZTBitmapHook();
    // Removes every cache entry of the id.
    ~VS_VZTBitmapHook() override;
    VS_VZTBitmapHook(const VS_VZTBitmapHook&) = delete;
    VS_VZTBitmapHook& operator=(const VS_VZTBitmapHook&) = delete;

    // The payload's image changed: its cached textures become dirty.
    void NotifyChange() override;
    const VS_CanvasObjId& GetCanvasObjId() const { return m_id; }

private:
    VS_CanvasObjId m_id;
};

// The colour model's way to the display-list cache; one instance is created
// at static initialisation and installed as VS_CanvasObjRegisterIntrf::_instance.
class CM_ColorCanvasObjRegisterImplementation : public VS_CanvasObjRegisterIntrf {
public:
    CM_ColorCanvasObjRegisterImplementation();
    ~CM_ColorCanvasObjRegisterImplementation() override;

    // A gradient shader of the colour from the current framework, cached at scale 0.
    void AddGradientCanvasObj(VS_CanvasObjId id, CM_Color* colour) override;
    // A texture shader of a payload made from the image, from the current
    // framework, cached at scale 0 (replacing the id's shader, its tiling kept).
    void AddTextureCanvasObj(VS_CanvasObjId id, const QImage& image) override;
    void DestroyAllCanvasObj(VS_CanvasObjId id) override;
    // The cached texture shader of id, when there is one, takes the tiling.
    void SetTile(VS_CanvasObjId id, bool tile) override;
};
