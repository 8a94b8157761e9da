#pragma once
// Shaders: anything drawn into a region through the canvas interface and kept
// in the display-list cache (display lists, gradient fills, texture fills);
// the colour transform through which renderers change colours on the way to
// the canvas; the recolouring entries of display lists.

#include "bitmap/UT_CacheableObj.h"
#include "canvas/VS_ArrayType.h"
#include "core/strings/UT_String.h"
#include "core/geometry/VS_Matrix.h"
#include "core/geometry/VS_RGBA.h"

class CGraphicOps;
class VS_Canvas;

class VS_ColorTransform {
public:
    using const_iterator = VS_ArrayType<VS_RGBA>::const_iterator;
    using iterator = VS_ArrayType<VS_RGBA>::iterator;

    virtual ~VS_ColorTransform() = default;
    // Texture fills are shaded with the transform's colour after drawing.
    virtual bool ShadeTexture() const = 0;
    virtual void ApplyColorTransform(const_iterator begin, const_iterator end, iterator out) = 0;
    virtual VS_RGBA ApplyColorTransform(const VS_RGBA& colour) = 0;
    // The transform depends on the object being drawn (SetReference).
    virtual bool NeedReference() = 0;
    // The flat-object id now drawn; 0 outside any.
    virtual void SetReference(unsigned id) = 0;
    virtual int GetColorId() = 0;
};

// A shader never writes itself to disk: freed by the cache manager it only
// becomes dirty, and its owner rebuilds it on its next use. Shaders held
// through a cacheable pointer live in the cache manager's list of type 2.
class VS_Shader : public UT_CacheableObj {
public:
    static constexpr int kDefaultCacheType = 2;

    VS_Shader() = default;
    ~VS_Shader() override = default;

    // Cacheable-object operations.
    unsigned FreeMemoryToFile(UT_String& path) override;
    unsigned WriteFile(UT_String& path) override;
    unsigned WriteUsingSingleFile(DB_File* file) override;
    unsigned Size() const override { return UsedMemory(); }
    void FreeMemory() override;
    void Load(const UT_String& path, unsigned value) override;
    void LoadUsingSingleFile(DB_File* file) override;
    bool NeedsRestore() const override { return m_dirty; }
    void RemovedFromCache(const UT_String& path) const override;

    // Paints the shader into min..max of the current model space on the
    // render context's canvas.
    virtual void Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool cull, const VS_Vector& min,
                      const VS_Vector& max, unsigned char passMask) = 0;
    // The rectangle a colour reference's stencil marks; false when none.
    virtual bool GetStencilRegion(const VS_Vector& min, const VS_Vector& max, VS_Vector& outMin,
                                  VS_Vector& outMax) const;
    virtual unsigned UsedMemory() const = 0;
    virtual void SetDirty(bool dirty) { m_dirty = dirty; }
    virtual void SetColorDirty(bool dirty) { m_colorDirty = dirty; }
    virtual void FlushTexture() {}
    virtual void LoadTexture(VS_Canvas*) {}

    bool IsDirty() const { return m_dirty; }
    bool IsColorDirty() const { return m_colorDirty; }

private:
    bool m_dirty = false;
    bool m_colorDirty = false;
};

// One recolouring entry: flat objects whose id equals key take colour; colour
// references inside them take colourObjId.
struct VS_ColorRef {
    VS_ColorRef() = default;
    explicit VS_ColorRef(unsigned k) : key(k) {}
    bool operator<(const VS_ColorRef& o) const { return key < o.key; }

    unsigned key = 0;
    VS_RGBA colour;
    VS_CanvasObjId colourObjId;
};
