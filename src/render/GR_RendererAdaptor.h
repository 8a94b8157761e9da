#pragma once
// Renderer adaptors: the strategy through which the drawing decorators hand
// vector layers, bitmap payloads and text layers to a canvas. The screen
// adaptor (GR_RendererAdaptorObj over the layer and image renderers) draws on
// the attached canvas at once, so it needs no image framing; stencil and
// flatten are carried out by the canvas itself.
//
// Calling order: StartNewImage, draws, FinishImage; BeginStencil, the region,
// EndStencil, the clipped drawing, ClearStencil; BeginFlatten, the group,
// EndFlatten.

#include "core/geometry/VS_RGBA.h"
#include "render/GR_TextLayerDrawerIntrf.h"

class BM_VZTBitmap;
class CGraphicOps;
class GR_Layer;
class GR_TextLayer;
class VS_Canvas;

class GR_RendererAdaptor {
public:
    virtual ~GR_RendererAdaptor();
    virtual void StartNewImage() {}
    virtual void FinishImage() {}
    virtual void DrawVector(CGraphicOps& ops, const GR_Layer* layer) = 0;
    virtual void DrawImage(CGraphicOps& ops, BM_VZTBitmap* bitmap) = 0;
    virtual void DrawImageBoundingBox(CGraphicOps& ops, BM_VZTBitmap* bitmap, VS_RGBA colour) = 0;
    virtual void DrawText(CGraphicOps& ops, const GR_TextLayer* layer) = 0;
    // Stencil and flatten go to the attached canvas (nothing without one).
    virtual void BeginStencil(bool maskOnly);
    virtual void EndStencil();
    virtual void ClearStencil();
    virtual void BeginFlatten(CGraphicOps& ops, bool option);
    virtual void EndFlatten(CGraphicOps& ops, bool option, const VS_RGBA& colour);

    // Not owned; null detaches.
    void Attach(VS_Canvas* canvas) { m_canvas = canvas; }
    VS_Canvas* GetCanvas() const { return m_canvas; }

protected:
    VS_Canvas* m_canvas = nullptr;
};

// The screen adaptor over a layer renderer and an image renderer (neither owned).
template <class LayerRenderer, class ImageRenderer>
class GR_RendererAdaptorObj : public GR_RendererAdaptor {
public:
    GR_RendererAdaptorObj(LayerRenderer* layers, ImageRenderer* images) : m_layers(layers), m_images(images) {}
    ~GR_RendererAdaptorObj() override = default;

    void DrawVector(CGraphicOps& ops, const GR_Layer* layer) override { m_layers->Draw(ops, layer); }
    void DrawImage(CGraphicOps& ops, BM_VZTBitmap* bitmap) override { m_images->Draw(ops, bitmap); }
    void DrawImageBoundingBox(CGraphicOps& ops, BM_VZTBitmap* bitmap, VS_RGBA colour) override
    {
        m_images->DrawBoundingDox(ops, bitmap, colour);
    }
    // Text goes to the text layer drawer, never to the layer renderer.
    void DrawText(CGraphicOps& ops, const GR_TextLayer* layer) override
    {
        if (GR_TextLayerDrawerIntrf* drawer = GR_TextLayerDrawerIntrf::Installed())
            drawer->Draw(layer, ops);
    }

    LayerRenderer* GetLayerRenderer() const { return m_layers; }
    ImageRenderer* GetImageRenderer() const { return m_images; }

private:
    LayerRenderer* m_layers;
    ImageRenderer* m_images;
};
