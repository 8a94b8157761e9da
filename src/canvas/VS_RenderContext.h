#pragma once
// The render context as the canvas layer sees it. The scene renderers own the
// full context; shaders and display lists only need to reach the canvas the
// current frame is drawn on, the context's colour transform, its flatten flag
// and draw mode, and a way to turn a screen distance into a world distance.
// The renderers derive their context from these classes.

#include "core/VS_Matrix.h"

class VS_Canvas;
class VS_CanvasObjBuilder;

// Four factors and four additive terms (in 0..255 units) applied to colours.
class GR_GraphicOpsColorTransform {
public:
    virtual ~GR_GraphicOpsColorTransform() = default;
    // A transform of a special kind (drop shadows and the like) answers false.
    virtual bool IsNormalColorTransform() const { return true; }
    bool IsIdentityColorTransform() const;

    float mulRed = 1.0f, mulGreen = 1.0f, mulBlue = 1.0f, mulAlpha = 1.0f;
    float addRed = 0.0f, addGreen = 0.0f, addBlue = 0.0f, addAlpha = 0.0f;
};

// The renderer part of a render context: which canvas the frame goes to.
class CGraphicOpsRend {
public:
    virtual ~CGraphicOpsRend() = default;

    VS_Canvas* GetVisualCanvas() const { return m_canvas; }
    VS_CanvasObjBuilder* GetVisualBuilder() const;
    // Makes canvas the visual canvas; a non-null canvas gets the context's
    // view x projection as its projection and the model matrix as its model.
    virtual void SetVisualCanvas(VS_Canvas* canvas);

    VS_Matrix viewMatrix = VS_Matrix::CreateIdentity();
    VS_Matrix projectionMatrix = VS_Matrix::CreateIdentity();
    VS_Matrix modelMatrix = VS_Matrix::CreateIdentity();

private:
    VS_Canvas* m_canvas = nullptr;
};

class CGraphicOps {
public:
    virtual ~CGraphicOps() = default;

    CGraphicOpsRend& RendPart() { return m_rend; }
    const CGraphicOpsRend& RendPart() const { return m_rend; }

    const GR_GraphicOpsColorTransform& GetColorTransform() const { return m_colorTransform; }
    GR_GraphicOpsColorTransform& ColorTransform() { return m_colorTransform; }

    // Set while a flattened group is drawn (front shape first).
    bool GetFlatten() const { return m_flatten; }
    void SetFlatten(bool on) { m_flatten = on; }

    // 4 asks texture fills to shade their region instead of painting images.
    unsigned GetDrawMode() const { return m_drawMode; }
    void SetDrawMode(unsigned mode) { m_drawMode = mode; }

    // Device pixels (x right, y down, origin top left) of a world point under
    // the visual canvas's model and projection, and back. Without a canvas
    // both return the point unchanged.
    virtual VS_Vector WorldToDevice(const VS_Vector& world) const;
    virtual VS_Vector DeviceToWorld(const VS_Vector& device) const;
    // The world vector that covers (dx, dy) screen pixels at the point at.
    void ScreenSizeToWorld(const VS_Vector& at, int dx, int dy, VS_Vector& out) const;

private:
    CGraphicOpsRend m_rend;
    GR_GraphicOpsColorTransform m_colorTransform;
    bool m_flatten = false;
    unsigned m_drawMode = 0;
};
