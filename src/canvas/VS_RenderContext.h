#pragma once
// The renderer part of a render context as the canvas layer sees it: the
// canvas the current frame is drawn on. The render context itself
// (CGraphicOps) belongs to the vector library; it makes its renderer part
// through the installed GraphicOpsAbstrFactory. The canvas layer installs an
// interim factory whose parts are VS_RendPart objects at load; the render
// library replaces it with its own, whose parts (CGraphicOpsRend, adding the
// renderer adaptor and the view) derive from VS_RendPart, so canvas code
// reaches the visual canvas of either kind.

#include "core/geometry/VS_Matrix.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"

class VS_Canvas;
class VS_CanvasObjBuilder;

class VS_RendPart : public CGraphicOpsInteractIntrf {
public:
    explicit VS_RendPart(CGraphicOps* ops = nullptr) { SetGraphicOps(ops); }
    VS_RendPart(const VS_RendPart&) = default;
    VS_RendPart& operator=(const VS_RendPart&) = default;

    VS_Canvas* GetVisualCanvas() const { return m_canvas; }
    VS_CanvasObjBuilder* GetVisualBuilder() const;
    // Makes canvas the visual canvas and returns the previous one; a non-null
    // canvas gets the context's view x projection as its projection and the
    // model matrix as its model.
    virtual VS_Canvas* SetVisualCanvas(VS_Canvas* canvas);

    void SetModelMatrix(const VS_Matrix& m) override;
    VS_Matrix GetModelMatrix() const override { return m_model; }
    // Receives the context's view already folded into the projection.
    void SetProjectionMatrix(const VS_Matrix& m) override;
    VS_Matrix GetProjectionMatrix() const override { return m_projection; }
    void SetViewMatrix(const VS_Matrix& m) override { m_view = m; }
    VS_Matrix GetViewMatrix() const override { return m_view; }
    VS_Matrix GetGrabberMatrix() override { return VS_Matrix::CreateIdentity(); }

    // The canvas part of a context, or null when its part is of another kind.
    static VS_RendPart* Of(const CGraphicOps& ops);
    // The visual canvas of a context, or null.
    static VS_Canvas* VisualCanvas(const CGraphicOps& ops);

protected:
    VS_Canvas* m_canvas = nullptr;

private:
    VS_Matrix m_model = VS_Matrix::CreateIdentity();
    VS_Matrix m_projection = VS_Matrix::CreateIdentity();
    VS_Matrix m_view = VS_Matrix::CreateIdentity();
};

// Makes VS_RendPart parts; installed when the canvas library loads unless
// another factory is already in place.
class VS_RendFactory : public GraphicOpsAbstrFactory {
public:
    CGraphicOpsInteractIntrf* CreateGraphicOpsRend(CGraphicOps* ops) override;
    CGraphicOpsInteractIntrf* CopyGraphicOpsRend(CGraphicOps* ops, CGraphicOpsInteractIntrf* other) override;
    void CopyGraphicOpsRendValues(CGraphicOpsInteractIntrf* dst, const CGraphicOpsInteractIntrf* src) override;
    void DeleteGraphicOpsRend(CGraphicOpsInteractIntrf* part) override;
};

namespace VU_RendUtils {
// The world vector that covers (dx, dy) screen pixels at the point at:
// DeviceToWorld(WorldToDevice(at) + (dx, dy, 0)) - at.
void ScreenSizeToWorld(CGraphicOps& ops, const VS_Vector& at, int dx, int dy, VS_Vector& out);
} // namespace VU_RendUtils
