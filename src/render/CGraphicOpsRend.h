#pragma once
// The renderer part of every render context once the render library is
// loaded: the renderer adaptor that decorators draw through, the view last
// set up on the context, the visual canvas (kept by the canvas-level base)
// and the frame-render flag. The part keeps no matrices of its own: it
// answers the owner's and hands the ones it receives on to the visual canvas.
//
// GraphicOpsRendFactory makes these parts; one static instance installs itself
// when the library loads, replacing the canvas's interim factory.

#include "canvas/VS_RenderContext.h"
#include "render/VL_ViewType.h"

class GR_RendererAdaptor;
class VL_View;

class CGraphicOpsRend : public VS_RendPart {
public:
    // Adaptor: the shared screen adaptor; no view, canvas or flag.
    explicit CGraphicOpsRend(CGraphicOps* owner);
    // Adaptor, view, canvas and flag of other (null: as the first constructor;
    // a canvas-only part made before the library loaded gives its canvas).
    CGraphicOpsRend(CGraphicOps* owner, VS_RendPart* other);
    CGraphicOpsRend(const CGraphicOpsRend&) = delete;
    // Copies all five members, the owner included; the render context points
    // the owner back at itself afterwards.
    CGraphicOpsRend& operator=(const CGraphicOpsRend& other);
    ~CGraphicOpsRend() override;

    // The process-wide screen adaptor over one layer renderer and one image
    // renderer, made on first call and kept until exit.
    static GR_RendererAdaptor* DefaultRenderer();

    // Returns the previous canvas. Attaches the new one (null included) to
    // the adaptor; a non-null canvas receives the owner's view x projection
    // and model matrix.
    VS_Canvas* SetVisualCanvas(VS_Canvas* canvas) override;
    // 0 without a view.
    VL_ViewType::ViewType CurrentViewType() const;

    // Forwarded to the visual canvas when there is one; the projection and
    // view setters both receive the combined view x projection.
    void SetModelMatrix(const VS_Matrix& m) override;
    void SetProjectionMatrix(const VS_Matrix& m) override;
    void SetViewMatrix(const VS_Matrix& m) override;
    // The owner's stored matrices (identity without an owner).
    VS_Matrix GetModelMatrix() const override;
    VS_Matrix GetProjectionMatrix() const override;
    VS_Matrix GetViewMatrix() const override;
    // The view's grabber matrix; the identity without a view.
    VS_Matrix GetGrabberMatrix() override;

    // The part of a context, or null when the context's part is of another kind.
    static CGraphicOpsRend* Of(const CGraphicOps& ops);

    GR_RendererAdaptor* m_adaptor = nullptr; // not owned
    VL_View* m_view = nullptr;               // not owned
    // Set by the frame renderer on its own contexts: no page background.
    bool m_frameRender = false;
};

class GraphicOpsRendFactory : public GraphicOpsAbstrFactory {
public:
    // Installs itself as the factory.
    GraphicOpsRendFactory();
    // Uninstalls itself.
    ~GraphicOpsRendFactory() override;
    GraphicOpsRendFactory(const GraphicOpsRendFactory&) = delete;
    GraphicOpsRendFactory& operator=(const GraphicOpsRendFactory&) = delete;

    CGraphicOpsInteractIntrf* CreateGraphicOpsRend(CGraphicOps* ops) override;
    CGraphicOpsInteractIntrf* CopyGraphicOpsRend(CGraphicOps* ops, CGraphicOpsInteractIntrf* other) override;
    // *dst = *src when both are CGraphicOpsRend; otherwise the canvas-level
    // values (a part made before the library loaded).
    void CopyGraphicOpsRendValues(CGraphicOpsInteractIntrf* dst, const CGraphicOpsInteractIntrf* src) override;
    void DeleteGraphicOpsRend(CGraphicOpsInteractIntrf* part) override;
};

// Makes a canvas the visual canvas of a render context for a scope and puts
// the previous one back at the end. Guards nest.
class GR_GraphicOpsCanvas {
public:
    GR_GraphicOpsCanvas() = default;
    GR_GraphicOpsCanvas(CGraphicOps& ops, VS_Canvas* canvas) { Attach(ops, canvas); }
    ~GR_GraphicOpsCanvas() { Detach(); }
    GR_GraphicOpsCanvas(const GR_GraphicOpsCanvas&) = delete;
    GR_GraphicOpsCanvas& operator=(const GR_GraphicOpsCanvas&) = delete;

    // Ignored while a canvas is bound.
    void Attach(CGraphicOps& ops, VS_Canvas* canvas);
    // Restores the previous visual canvas; nothing when unbound.
    void Detach();

private:
    CGraphicOps* m_ops = nullptr;
    VS_Canvas* m_canvas = nullptr;
    VS_Canvas* m_previous = nullptr;
};
