#pragma once
// Text layers are drawn as the vector outlines of their glyphs.
//
// GR_TextLayerDrawer draws a text layer three ways: Draw (on screen, display
// lists cached per text layer and per discretisation scale), DrawImage
// (through the drawing decorators, for the software renderer) and
// DrawSelection (white glyphs on black boxes, for the text tool). A cached
// list is rebuilt after the layer reports a change and recoloured in place
// after a palette edit; a destroyed text layer's entry is dropped.

#include "core/base/UT_SharedPtr.h"
#include "render/GR_TextLayerDrawerIntrf.h"
#include "render/GR_LayerRenderer.h"
#include "render/GR_LayerRendererAdapters.h"

#include <map>

class CGraphicOps;
class GR_TextLayer;
class VS_Shader;


// The layer renderer that builds and recolours glyph display lists; its two
// adapters carry the context's colour transform into the list's drawing.
class GR_TextLayerRenderer : public GR_LayerRenderer {
public:
    ~GR_TextLayerRenderer() override;

    class TextColorTransform : public ColorTransform {
    public:
        using ColorTransform::ColorTransform;
    };
    class TextColorTransformWithColorId : public ColorTransformWithColorId {
    public:
        using ColorTransformWithColorId::ColorTransformWithColorId;
    };

    // Made on first use, alive until exit.
    static GR_TextLayerRenderer& Instance();
};

class GR_TextLayerDrawer : public GR_TextLayerDrawerIntrf {
public:
    using ScaleMap = std::map<float, SmPtr<VS_Shader>>;

    GR_TextLayerDrawer();
    GR_TextLayerDrawer(const GR_TextLayerDrawer&) = delete;
    GR_TextLayerDrawer& operator=(const GR_TextLayerDrawer&) = delete;
    ~GR_TextLayerDrawer() override;

    // The drawer, made on first use and alive until exit.
    static GR_TextLayerDrawer* GetInstance();

    void Draw(const GR_TextLayer* layer, CGraphicOps& ops) override;
    void DrawImage(GR_TextLayer* layer, CGraphicOps& ops);
    void DrawSelection(GR_TextLayer* layer, CGraphicOps& ops);

    // The cached display lists of a layer (null when it has no entry).
    const ScaleMap* CachedLists(const GR_TextLayer* layer) const;
    size_t CachedLayerCount() const { return m_cache.size(); }
    // Drops a layer's entry (the layer is being destroyed).
    void Forget(const GR_TextLayer* layer);

private:
    std::map<const GR_TextLayer*, SmPtr<ScaleMap>> m_cache;
};
