#include "canvas/VS_RenderContext.h"

#include "canvas/VS_Canvas.h"

VS_CanvasObjBuilder* CGraphicOpsRend::GetVisualBuilder() const { return m_canvas; }

void CGraphicOpsRend::SetVisualCanvas(VS_Canvas* canvas)
{
    m_canvas = canvas;
    if (canvas) {
        canvas->SetProjectionMatrix(m_projection);
        canvas->SetModelMatrix(m_model);
    }
}

void CGraphicOpsRend::SetModelMatrix(const VS_Matrix& m)
{
    m_model = m;
    if (m_canvas)
        m_canvas->SetModelMatrix(m);
}

void CGraphicOpsRend::SetProjectionMatrix(const VS_Matrix& m)
{
    m_projection = m;
    if (m_canvas)
        m_canvas->SetProjectionMatrix(m);
}

CGraphicOpsRend* CGraphicOpsRend::Of(const CGraphicOps& ops)
{
    return dynamic_cast<CGraphicOpsRend*>(ops.RendPart());
}

VS_Canvas* CGraphicOpsRend::VisualCanvas(const CGraphicOps& ops)
{
    CGraphicOpsRend* part = Of(ops);
    return part ? part->GetVisualCanvas() : nullptr;
}

CGraphicOpsInteractIntrf* VS_RendFactory::CreateGraphicOpsRend(CGraphicOps* ops) { return new CGraphicOpsRend(ops); }

CGraphicOpsInteractIntrf* VS_RendFactory::CopyGraphicOpsRend(CGraphicOps* ops, CGraphicOpsInteractIntrf* other)
{
    CGraphicOpsRend* part = new CGraphicOpsRend(ops);
    CopyGraphicOpsRendValues(part, other);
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
    auto* to = dynamic_cast<CGraphicOpsRend*>(dst);
    auto* from = dynamic_cast<const CGraphicOpsRend*>(src);
    if (to && from)
        to->SetVisualCanvas(from->GetVisualCanvas());
}

void VS_RendFactory::DeleteGraphicOpsRend(CGraphicOpsInteractIntrf* part) { delete part; }

namespace {
// Installed at load so that every render context made afterwards can carry a
// visual canvas; the scene renderers replace it with their own.
struct InstallRendFactory {
    InstallRendFactory()
    {
        static VS_RendFactory factory;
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
    ops.DeviceToWorld(device + VS_Vector(static_cast<float>(dx), static_cast<float>(dy), 0), world);
    out = world - at;
}
