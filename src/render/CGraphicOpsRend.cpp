/*
 * Ties a render context to its visual canvas and renderer adaptor, and provides the factory that
 * makes such parts. Setting a canvas attaches it to the adaptor and sends it the owner's matrices
 * in one step; later matrix setters go on to that canvas, while the getters read from the owner.
 * The factory registers itself through a static object, and a scope guard swaps a canvas in and
 * puts the earlier one back.
 */
#include "render/CGraphicOpsRend.h"

#include "canvas/VS_Canvas.h"
#include "render/GR_ImageRenderer.h"
#include "render/GR_LayerRenderer.h"
#include "render/GR_RendererAdaptor.h"
#include "render/VL_View.h"
#include "vector/graphics/CGraphicOps.h"

CGraphicOpsRend::CGraphicOpsRend(CGraphicOps* owner) : VS_RendPart(owner), m_adaptor(DefaultRenderer()) {}

CGraphicOpsRend::CGraphicOpsRend(CGraphicOps* owner, VS_RendPart* other) : CGraphicOpsRend(owner)
{
    if (!other)
        return;
    // A plain assignment instead of SetVisualCanvas, so copying a part neither calls Attach on the
    // adaptor nor sends matrices to the canvas. The default adaptor set by the delegated
    // constructor stays unless other is a CGraphicOpsRend.
    m_canvas = other->GetVisualCanvas();
    if (auto* full = dynamic_cast<CGraphicOpsRend*>(other)) {
        m_adaptor = full->m_adaptor;
        m_view = full->m_view;
        m_frameRender = full->m_frameRender;
    }
}

CGraphicOpsRend& CGraphicOpsRend::operator=(const CGraphicOpsRend& other)
{
    if (this == &other)
        return *this;
    m_graphicOps = other.m_graphicOps;
    m_adaptor = other.m_adaptor;
    m_view = other.m_view;
    m_canvas = other.m_canvas;
    m_frameRender = other.m_frameRender;
    return *this;
}

CGraphicOpsRend::~CGraphicOpsRend() = default;

// Parts share this adaptor by default, so the Attach made by one part's SetVisualCanvas reaches
// the object that other contexts draw through too.
GR_RendererAdaptor* CGraphicOpsRend::DefaultRenderer()
{
    // Never destroyed: render contexts may outlive static destruction order.
    static GR_LayerRenderer* layers = new GR_LayerRenderer();
    static GR_ImageRenderer* images = new GR_ImageRenderer();
    static GR_RendererAdaptor* adaptor = new GR_RendererAdaptorObj<GR_LayerRenderer, GR_ImageRenderer>(layers, images);
    return adaptor;
}

VS_Canvas* CGraphicOpsRend::SetVisualCanvas(VS_Canvas* canvas)
{
    VS_Canvas* previous = m_canvas;
    m_canvas = canvas;
    if (m_adaptor)
        m_adaptor->Attach(canvas);
    if (canvas && m_graphicOps) {
        // Brings the owner's conversion matrices up to date.
        GR_Point2d ignored;
        // Called for its side effect; the converted point is thrown away. It has to precede the
        // matrix reads below, which could otherwise hand the canvas outdated values.
        m_graphicOps->ModelToDevice(GR_Point2d(0, 0), ignored);
        canvas->SetProjectionMatrix(m_graphicOps->GetViewMatrix() * m_graphicOps->GetProjectionMatrix());
        canvas->SetModelMatrix(m_graphicOps->GetModelMatrix());
    }
    return previous;
}

VL_ViewType::ViewType CGraphicOpsRend::CurrentViewType() const
{
    return m_view ? m_view->GetViewType() : VL_ViewType::NoView;
}

void CGraphicOpsRend::SetModelMatrix(const VS_Matrix& m)
{
    if (m_canvas)
        m_canvas->SetModelMatrix(m);
}

void CGraphicOpsRend::SetProjectionMatrix(const VS_Matrix& m)
{
    if (m_canvas)
        m_canvas->SetProjectionMatrix(m);
}

void CGraphicOpsRend::SetViewMatrix(const VS_Matrix& m)
{
    // The canvas takes view and projection as one matrix, so this ends in the same call as
    // SetProjectionMatrix. Passing the view alone would lose the projection.
    if (m_canvas)
        m_canvas->SetProjectionMatrix(m);
}

VS_Matrix CGraphicOpsRend::GetModelMatrix() const
{
    return m_graphicOps ? m_graphicOps->GetModelMatrix() : VS_Matrix::CreateIdentity();
}

VS_Matrix CGraphicOpsRend::GetProjectionMatrix() const
{
    return m_graphicOps ? m_graphicOps->GetProjectionMatrix() : VS_Matrix::CreateIdentity();
}

VS_Matrix CGraphicOpsRend::GetViewMatrix() const
{
    return m_graphicOps ? m_graphicOps->GetViewMatrix() : VS_Matrix::CreateIdentity();
}

VS_Matrix CGraphicOpsRend::GetGrabberMatrix()
{
    // Conversions may run before any view is set up: nothing is grabbed then.
    return m_view ? m_view->GetGrabberMatrix() : VS_Matrix::CreateIdentity();
}

CGraphicOpsRend* CGraphicOpsRend::Of(const CGraphicOps& ops)
{
    return dynamic_cast<CGraphicOpsRend*>(ops.RendPart());
}

// ---- factory -------------------------------------------------------------------

GraphicOpsRendFactory::GraphicOpsRendFactory() { GraphicOpsAbstrFactory::m_instance = this; }

GraphicOpsRendFactory::~GraphicOpsRendFactory()
{
    // The test keeps a factory that was installed later in place when this one is destroyed.
    if (GraphicOpsAbstrFactory::m_instance == this)
        GraphicOpsAbstrFactory::m_instance = nullptr;
}

CGraphicOpsInteractIntrf* GraphicOpsRendFactory::CreateGraphicOpsRend(CGraphicOps* ops)
{
    return new CGraphicOpsRend(ops);
}

CGraphicOpsInteractIntrf* GraphicOpsRendFactory::CopyGraphicOpsRend(CGraphicOps* ops, CGraphicOpsInteractIntrf* other)
{
    // The cast gives null for a null part or one that is no VS_RendPart; the new part then starts
    // with the default adaptor and no canvas.
    return new CGraphicOpsRend(ops, dynamic_cast<VS_RendPart*>(other));
}

void GraphicOpsRendFactory::CopyGraphicOpsRendValues(CGraphicOpsInteractIntrf* dst, const CGraphicOpsInteractIntrf* src)
{
    if (!dst || !src || dst == src)
        return;
    auto* to = dynamic_cast<CGraphicOpsRend*>(dst);
    auto* from = dynamic_cast<const CGraphicOpsRend*>(src);
    if (to && from) {
        *to = *from;
        return;
    }
    // A part made before this factory was installed keeps only a canvas.
    auto* toCanvas = dynamic_cast<VS_RendPart*>(dst);
    auto* fromCanvas = dynamic_cast<const VS_RendPart*>(src);
    if (toCanvas && fromCanvas)
        toCanvas->SetVisualCanvas(fromCanvas->GetVisualCanvas());
    // The owner is carried over last, whether or not a canvas could be copied.
    dst->SetGraphicOps(src->GetGraphicOps());
}

void GraphicOpsRendFactory::DeleteGraphicOpsRend(CGraphicOpsInteractIntrf* part) { delete part; }

namespace {
// Its constructor does the registration during static initialisation, so no code needs to name
// this object.
GraphicOpsRendFactory g_factory;
}

// ---- scope guard -----------------------------------------------------------------

void GR_GraphicOpsCanvas::Attach(CGraphicOps& ops, VS_Canvas* canvas)
{
    // Binding again would overwrite m_previous and lose the canvas that Detach() must put back.
    if (m_canvas)
        return;
    m_ops = &ops;
    m_canvas = canvas;
    auto* part = dynamic_cast<VS_RendPart*>(ops.RendPart());
    m_previous = part ? part->SetVisualCanvas(canvas) : nullptr;
}

void GR_GraphicOpsCanvas::Detach()
{
    // Tests the context, not the canvas, so a guard that bound a null canvas is undone too.
    // Clearing the members afterwards makes a second Detach(), such as the destructor's after an
    // explicit one, do nothing. The context must outlive the guard, and nested guards must end in
    // reverse order.
    if (m_ops) {
        if (auto* part = dynamic_cast<VS_RendPart*>(m_ops->RendPart()))
            part->SetVisualCanvas(m_previous);
    }
    m_ops = nullptr;
    m_canvas = nullptr;
    m_previous = nullptr;
}
