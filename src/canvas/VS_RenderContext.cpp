/*
 * Ties a render context to the canvas it draws on. The part stores the matrices and passes model
 * and projection on to its canvas, at once or when one is attached later. The factory creates,
 * copies and deletes such parts, and a static object installs it at load.
 */
#include "canvas/VS_RenderContext.h"

#include "canvas/VS_Canvas.h"

// Defined here because the conversion to the builder base needs the full VS_Canvas class, which
// the header only declares.
VS_CanvasObjBuilder* VS_RendPart::GetVisualBuilder() const { return m_canvas; }

VS_Canvas* VS_RendPart::SetVisualCanvas(VS_Canvas* canvas)
{
    VS_Canvas* previous = m_canvas;
    m_canvas = canvas;
    if (canvas) {
        canvas->SetProjectionMatrix(m_projection);
        canvas->SetModelMatrix(m_model);
    }
    return previous;
}

void VS_RendPart::SetModelMatrix(const VS_Matrix& m)
{
    m_model = m;
    if (m_canvas)
        m_canvas->SetModelMatrix(m);
}

void VS_RendPart::SetProjectionMatrix(const VS_Matrix& m)
{
    m_projection = m;
    if (m_canvas)
        m_canvas->SetProjectionMatrix(m);
}

VS_RendPart* VS_RendPart::Of(const CGraphicOps& ops)
{
    return dynamic_cast<VS_RendPart*>(ops.RendPart());
}

VS_Canvas* VS_RendPart::VisualCanvas(const CGraphicOps& ops)
{
    VS_RendPart* part = Of(ops);
    return part ? part->GetVisualCanvas() : nullptr;
}

CGraphicOpsInteractIntrf* VS_RendFactory::CreateGraphicOpsRend(CGraphicOps* ops) { return new VS_RendPart(ops); }

CGraphicOpsInteractIntrf* VS_RendFactory::CopyGraphicOpsRend(CGraphicOps* ops, CGraphicOpsInteractIntrf* other)
{
    VS_RendPart* part = new VS_RendPart(ops);
    CopyGraphicOpsRendValues(part, other);
    // The copy above also took over the source's context, so the new part is pointed back at its
    // own afterwards.
    part->SetGraphicOps(ops);
    return part;
}

void VS_RendFactory::CopyGraphicOpsRendValues(CGraphicOpsInteractIntrf* dst, const CGraphicOpsInteractIntrf* src)
{
    if (!dst || !src)
        return;
    dst->SetModelMatrix(src->GetModelMatrix());
    dst->SetProjectionMatrix(src->GetProjectionMatrix());
    dst->SetViewMatrix(src->GetViewMatrix());
    dst->SetGraphicOps(src->GetGraphicOps());
    auto* to = dynamic_cast<VS_RendPart*>(dst);
    auto* from = dynamic_cast<const VS_RendPart*>(src);
    // Both parts now share one canvas, which receives the matrices copied above once more.
    if (to && from)
        to->SetVisualCanvas(from->GetVisualCanvas());
}

void VS_RendFactory::DeleteGraphicOpsRend(CGraphicOpsInteractIntrf* part) { delete part; }

namespace {
// Installed at load so that every render context made afterwards can carry a
// visual canvas; the render library replaces it with its own.
struct InstallRendFactory {
    InstallRendFactory()
    {
        static VS_RendFactory factory;
        // A factory that is already in place stays, whichever was loaded first.
        if (!GraphicOpsAbstrFactory::m_instance)
            GraphicOpsAbstrFactory::m_instance = &factory;
    }
} g_installRendFactory;
} // namespace

void VU_RendUtils::ScreenSizeToWorld(CGraphicOps& ops, const VS_Vector& at, int dx, int dy, VS_Vector& out)
{
    VS_Vector device;
    ops.WorldToDevice(at, device);
    VS_Vector world;
    // Adding 0 in z keeps the depth of the point, so under perspective the same pixel offset gives
    // a longer vector farther away.
    ops.DeviceToWorld(device + VS_Vector(static_cast<float>(dx), static_cast<float>(dy), 0), world);
    out = world - at;
}
