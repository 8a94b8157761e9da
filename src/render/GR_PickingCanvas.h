#pragma once
// Finds the object under a pixel by colour coding: the caller draws once more
// between BeginDrawForPicking and EndDraw, with a pick mode set, while every
// pickable object is painted in its own index colour on black without
// smoothing or blending; PickAt then turns a pixel back into its object.
// The picking image stays valid until the canvas draws again (IsValid).

#include "core/geometry/VS_RGBA.h"
#include "render/CGraphicOpsRend.h"
#include "vector/graphics/GR_ColorTransform.h"

class CGraphicOps;
class GR_PickableObj;
class VS_Canvas;

class GR_PickingCanvas {
public:
    GR_PickingCanvas();
    GR_PickingCanvas(const GR_PickingCanvas&) = delete;
    GR_PickingCanvas& operator=(const GR_PickingCanvas&) = delete;
    virtual ~GR_PickingCanvas();

    // False (settings untouched) when the canvas refuses to begin drawing.
    bool BeginDrawForPicking(VS_Canvas* canvas, CGraphicOps& ops);
    void EndDraw();
    // The canvas has not drawn again since the picking image was made.
    bool IsValid(VS_Canvas* canvas) const;
    // Ties the picking image to another canvas's drawing (a view that picks
    // on a canvas of its own keeps the stamp of the canvas it shows).
    void SetDrawingStamp(unsigned stamp) { m_stamp = static_cast<long long>(stamp); }

    bool BeginPicking(VS_Canvas* canvas, CGraphicOps& ops);
    // The object at (x, y), else the first found on square rings of growing
    // size up to radius (top row, bottom row, then the side columns); owned
    // by the picking canvas.
    GR_PickableObj* PickAt(int x, int y, int radius);
    void EndPicking();

    GR_PickingColorTransform& GetPickingTransform() { return m_picking; }
    bool IsDrawing() const { return m_drawing; }
    bool IsReady() const { return m_ready; }

private:
    GR_PickableObj* pickPixel(int x, int y);
    void readWindow();

    GR_PickingColorTransform m_picking;
    GR_GraphicOpsColorTransform* m_previousTransform = nullptr;
    VS_Canvas* m_canvas = nullptr;
    CGraphicOps* m_ops = nullptr;
    GR_GraphicOpsCanvas m_binding;
    VS_RGBA m_savedBackground{0, 0, 0, 255};
    bool m_savedSmoothing = false;
    bool m_savedTransparency = false;
    int m_height = 0;
    int m_width = 0;
    long long m_stamp = -1;
    bool m_ready = false;
    bool m_drawing = false;
};
