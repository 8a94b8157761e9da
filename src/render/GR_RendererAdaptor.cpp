/*
 * Forwards stencil and flatten calls to the attached canvas. The pointer is tested anew on each
 * call, so the canvas must stay attached from a Begin to its matching End, or the End is skipped.
 */
#include "render/GR_RendererAdaptor.h"

#include "canvas/VS_Canvas.h"

GR_RendererAdaptor::~GR_RendererAdaptor() = default;

void GR_RendererAdaptor::BeginStencil(bool maskOnly)
{
    if (m_canvas)
        m_canvas->BeginStencil(maskOnly, nullptr, VS_Vector(0, 0, 0), VS_Vector(0, 0, 0));
}

void GR_RendererAdaptor::EndStencil()
{
    if (m_canvas)
        m_canvas->EndStencil();
}

void GR_RendererAdaptor::ClearStencil()
{
    if (m_canvas)
        m_canvas->ClearStencil();
}

void GR_RendererAdaptor::BeginFlatten(CGraphicOps& ops, bool option)
{
    if (m_canvas)
        m_canvas->BeginFlatten(ops, option);
}

void GR_RendererAdaptor::EndFlatten(CGraphicOps& ops, bool option, const VS_RGBA& colour)
{
    if (m_canvas)
        m_canvas->EndFlatten(ops, option, colour);
}
