/*
 * Renders objects as index colours into a canvas and reads single pixels back as objects.
 * BeginDrawForPicking saves the canvas settings, puts m_picking in place as the ops' colour
 * transform and leaves the drawing to the caller; EndDraw undoes this and records the draw counter
 * that IsValid compares later. PickAt probes pixels through pickPixel, which resolves a colour
 * with the same m_picking that served the drawing. BeginPicking and EndPicking bind and release a
 * canvas for lookups without drawing.
 */
#include "render/GR_PickingCanvas.h"

#include "render/GR_PickRegion.h"

#include "canvas/VS_Canvas.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_PickableObj.h"

GR_PickingCanvas::GR_PickingCanvas() = default;

GR_PickingCanvas::~GR_PickingCanvas()
{
    // The region is global state of GR_PickRegion; left set, it would go on culling shapes drawn
    // on this canvas.
    if (m_drawing && m_canvas)
        GR_PickRegion::Clear(m_canvas);
    m_binding.Detach();
    m_picking.ClearPickingObjCol();
}

bool GR_PickingCanvas::BeginDrawForPicking(VS_Canvas* canvas, CGraphicOps& ops, const UT_Rect& region)
{
    // The plain overload resets m_hasRegion, so the region can be stored only after it has
    // succeeded.
    if (!BeginDrawForPicking(canvas, ops))
        return false;
    m_region = region;
    m_hasRegion = true;
    GR_PickRegion::Set(canvas, region);
    return true;
}

bool GR_PickingCanvas::BeginDrawForPicking(VS_Canvas* canvas, CGraphicOps& ops)
{
    if (!canvas)
        return false;
    m_hasRegion = false;
    m_canvas = canvas;
    m_ops = &ops;
    m_savedBackground = canvas->GetBackground();
    m_savedSmoothing = canvas->GetSmoothing();
    m_savedTransparency = canvas->GetTransparency();

    // Index colours must come back exact: no smoothing or blending.
    canvas->SetBackground(VS_RGBA(0, 0, 0, 255));
    canvas->SetSmoothing(false);
    canvas->SetTransparency(false);
    // The old stamp goes before drawing starts, so a refused BeginDraw leaves no picking image
    // that IsValid would accept.
    m_stamp = -1;

    if (!canvas->BeginDraw(true, true, false)) {
        canvas->SetBackground(m_savedBackground);
        canvas->SetSmoothing(m_savedSmoothing);
        canvas->SetTransparency(m_savedTransparency);
        m_canvas = nullptr;
        m_ops = nullptr;
        return false;
    }
    m_picking.ClearPickingObjCol();
    m_binding.Detach();
    m_binding.Attach(ops, canvas);
    m_previousTransform = ops.SetColorTransform(&m_picking);
    readWindow();
    m_drawing = true;
    return true;
}

void GR_PickingCanvas::EndDraw()
{
    if (!m_drawing || !m_canvas)
        return;
    m_drawing = false;
    m_ready = true;
    GR_PickRegion::Clear(m_canvas);
    m_stamp = m_canvas->GetDrawCounter();
    if (m_ops)
        m_ops->SetColorTransform(m_previousTransform);
    m_previousTransform = nullptr;
    m_canvas->EndDraw(false);
    m_canvas->SetBackground(m_savedBackground);
    m_canvas->SetSmoothing(m_savedSmoothing);
    m_canvas->SetTransparency(m_savedTransparency);
}

bool GR_PickingCanvas::IsValid(VS_Canvas* canvas) const
{
    // The stamp is a long long so that -1, meaning no image, differs from every unsigned counter
    // value.
    return canvas && m_stamp >= 0 && static_cast<long long>(canvas->GetDrawCounter()) == m_stamp;
}

bool GR_PickingCanvas::BeginPicking(VS_Canvas* canvas, CGraphicOps& ops)
{
    m_ready = true;
    m_canvas = canvas;
    m_ops = &ops;
    m_binding.Detach();
    m_binding.Attach(ops, canvas);
    readWindow();
    return true;
}

void GR_PickingCanvas::EndPicking()
{
    m_ready = false;
    m_canvas = nullptr;
    m_ops = nullptr;
    m_binding.Detach();
}

void GR_PickingCanvas::readWindow()
{
    int x = 0, y = 0;
    unsigned w = 0, h = 0;
    if (m_canvas)
        m_canvas->GetWindowPos(x, y, w, h);
    m_width = static_cast<int>(w);
    m_height = static_cast<int>(h);
}

GR_PickableObj* GR_PickingCanvas::pickPixel(int x, int y)
{
    // The whole image counts, its top row and left column included.
    if (!m_canvas || x < 0 || x >= m_width || y < 0 || y >= m_height)
        return nullptr;
    if (m_hasRegion && !m_region.PtInRect(UT_Point(x, y)))
        return nullptr;
    const VS_RGBA c = m_canvas->GetPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
    // Black is the background of the picking image, so it never stands for an object; alpha is not
    // looked at.
    if (c.red == 0 && c.green == 0 && c.blue == 0)
        return nullptr;
    return m_picking.At(c);
}

GR_PickableObj* GR_PickingCanvas::PickAt(int x, int y, int radius)
{
    if (GR_PickableObj* hit = pickPixel(x, y))
        return hit;
    for (int i = 1; i <= radius; ++i) {
        for (int col = x - i; col <= x + i; ++col) {
            if (GR_PickableObj* hit = pickPixel(col, y - i))
                return hit;
            if (GR_PickableObj* hit = pickPixel(col, y + i))
                return hit;
        }
        // The corners were probed with the rows above, so the sides leave them out: ring 2 has two
        // rows of 5 and two sides of 3, 16 pixels in all.
        for (int row = y - i + 1; row <= y + i - 1; ++row) {
            if (GR_PickableObj* hit = pickPixel(x - i, row))
                return hit;
            if (GR_PickableObj* hit = pickPixel(x + i, row))
                return hit;
        }
    }
    return nullptr;
}
