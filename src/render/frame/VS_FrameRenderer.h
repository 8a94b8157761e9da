#pragma once
// Pictures of the document outside the editing views (thumbnails, previews,
// exported frames). A frame renderer renders one frame of one scene, or the
// levels under a cell iterator, onto a canvas it sizes itself: in camera mode
// through the scene compositor and renderer, in drawing mode one drawing per
// level with the level draw visitor. Each render is one complete image: the
// canvas is begun and ended and the adaptor frames the image.
//
// VS_RenderUtil renders a single drawing framed on its bounds, or a media
// object's scene (or its only drawing) through a set-up frame renderer.

#include "core/geometry/VS_RGBA.h"

#include <utility>

class AS_CellIterator;
class AS_DopeSheetDrawingObj;
class AS_MediaObj;
class AS_SPCompositionOrder;
class CDopeSheetObj;
class CGraphicOps;
class GR_DrawingObj;
class GR_RendererAdaptor;
class VL_View;
class VS_Canvas;

class VS_FrameRenderer {
public:
    VS_FrameRenderer() = default;
    ~VS_FrameRenderer();
    VS_FrameRenderer(const VS_FrameRenderer&) = delete;
    VS_FrameRenderer& operator=(const VS_FrameRenderer&) = delete;

    // Sizes the canvas (width x height at depth) and the render context. The
    // first call makes the render context with the adaptor (the shared screen
    // adaptor when null) and fixes the mode; later calls keep both. A null view
    // gives a view of the renderer's own: a camera view of base zoom 1 in
    // camera mode, a drawing view of the world's field size in drawing mode.
    void Setup(bool cameraMode, unsigned width, unsigned height, VS_Canvas* canvas, VL_View* view,
               GR_RendererAdaptor* adaptor, int depth);
    // The canvas's width and height; (0, 0) without a canvas.
    std::pair<unsigned, unsigned> GetCanvasSize() const;
    // The scene to render (not owned); null releases it. The canvas background
    // becomes the scene's colour made transparent; in camera mode a copy of its
    // composition order with every level considered is rendered from.
    void SetRenderScene(const CDopeSheetObj* scene);
    // One frame of the render scene. Without a scene the frame is empty: begun,
    // cleared to the background and ended.
    void Render(int frame);
    // The iterator's levels (drawing mode) or its frame (camera mode).
    void Render(const AS_CellIterator& it);

    CGraphicOps* GetGraphicOps() const { return m_ops; }
    VL_View* GetView() const { return m_view; }
    bool OwnsView() const { return m_ownsView; }
    VS_Canvas* GetCanvas() const { return m_canvas; }
    const CDopeSheetObj* GetRenderScene() const { return m_scene; }
    AS_SPCompositionOrder* GetCompositionOrder() const { return m_order; }

private:
    // Begins the canvas, frames an empty image and ends it.
    void RenderEmpty();
    GR_RendererAdaptor* Adaptor() const;

    VL_View* m_view = nullptr;
    bool m_ownsView = false;
    CGraphicOps* m_ops = nullptr;
    VS_Canvas* m_canvas = nullptr;
    const CDopeSheetObj* m_scene = nullptr;
    AS_SPCompositionOrder* m_order = nullptr;
};

class VS_RenderUtil {
public:
    // The drawing framed on its world bounds (enlarged by 100 on each side
    // with enlarge), coloured by the scene's palettes, over the background.
    // The camera flag has no effect on the framing.
    static void RenderDrawing(GR_DrawingObj* drawing, CDopeSheetObj* scene, VS_Canvas* canvas,
                              const VS_RGBA& background, GR_RendererAdaptor* adaptor, bool camera, bool enlarge);
    static void RenderDrawing(AS_DopeSheetDrawingObj* drawing, CDopeSheetObj* scene, VS_Canvas* canvas,
                              const VS_RGBA& background, GR_RendererAdaptor* adaptor, bool camera, bool enlarge);
    // A frame of the media's scene through its default camera sized to the
    // renderer's canvas; the scene's camera and its size are restored. False
    // when the media gives no scene.
    static bool RenderMedia(VS_FrameRenderer& renderer, AS_MediaObj* media, unsigned frame);
    // A media whose scene has exactly one level, a drawing level, as that
    // drawing; anything else as a scene. True when something was rendered.
    static bool RenderMediaAsSceneOrDrawing(VS_Canvas* canvas, const VS_RGBA& background,
                                            GR_RendererAdaptor* adaptor, VS_FrameRenderer& renderer,
                                            AS_MediaObj* media, unsigned frame, bool camera, bool enlarge);
};
