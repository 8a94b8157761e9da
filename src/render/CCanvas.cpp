/*
 * Draws an ordered list of owned objects on one back-end canvas. The calls that produce a frame
 * point the render context at the canvas, open a batch with BeginDraw, draw in list order and
 * close with EndDraw, which is reached only if the batch opened. Where the back end keeps its
 * front frame, an extra object can be drawn alone over it; otherwise the whole list is drawn again
 * beneath it.
 */
#include "render/CCanvas.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "vector/graphics/CGraphicOps.h"

namespace {

// Returns the context's earlier canvas, to be handed to restore(). Null can mean that there was
// none or that the context has no VS_RendPart, in which case nothing was changed.
VS_Canvas* pointAt(CGraphicOps& ops, VS_Canvas* canvas)
{
    auto* part = dynamic_cast<VS_RendPart*>(ops.RendPart());
    return part ? part->SetVisualCanvas(canvas) : nullptr;
}

// A null previous is passed on as well, so a context that had no canvas ends without one again.
void restore(CGraphicOps& ops, VS_Canvas* previous)
{
    if (auto* part = dynamic_cast<VS_RendPart*>(ops.RendPart()))
        part->SetVisualCanvas(previous);
}

} // namespace

CCanvasObj::~CCanvasObj() = default;

GR_ComplexCanvasObj::~GR_ComplexCanvasObj() { Clear(); }

void GR_ComplexCanvasObj::Append(CCanvasObj* object) { m_objects.push_back(object); }

void GR_ComplexCanvasObj::Clear()
{
    for (CCanvasObj* o : m_objects)
        delete o;
    m_objects.clear();
}

void GR_ComplexCanvasObj::Draw(CGraphicOps& ops)
{
    for (CCanvasObj* o : m_objects)
        if (o)
            o->Draw(ops);
}

// Only the objects are deleted; m_canvas belongs to someone else.
CCanvas::~CCanvas()
{
    for (CCanvasObj* o : m_objects)
        delete o;
}

void CCanvas::SetWindow(const PL_Window& window, VS_Canvas* canvas)
{
    m_window = window;
    m_canvas = canvas;
}

void CCanvas::SetViewport(unsigned x, unsigned y, unsigned width, unsigned height)
{
    if (m_canvas)
        m_canvas->SetWindowPos(static_cast<int>(x), static_cast<int>(y), width, height);
}

void CCanvas::AddCanvasObj(CCanvasObj* object) { m_objects.push_back(object); }

void CCanvas::DrawAllCanvasObj(CGraphicOps& ops, unsigned from)
{
    // A start index at or past the end draws nothing.
    for (size_t i = from; i < m_objects.size(); ++i)
        if (m_objects[i])
            m_objects[i]->Draw(ops);
}

bool CCanvas::DrawFrom(CGraphicOps& ops, unsigned from)
{
    if (!m_canvas)
        return false;
    pointAt(ops, m_canvas);
    // Only a full redraw clears; a partial one paints over what is there.
    if (!m_canvas->BeginDraw(true, from == 0, false))
        return false;
    DrawAllCanvasObj(ops, from);
    m_canvas->EndDraw(true);
    return true;
}

bool CCanvas::Draw(CGraphicOps& ops, CCanvasObj& object)
{
    if (!m_canvas)
        return false;
    pointAt(ops, m_canvas);
    if (!m_canvas->BeginDraw(true, true, false))
        return false;
    // The extra object comes after the list, so it lies on top. It is not added to the list and
    // stays the caller's.
    DrawAllCanvasObj(ops, 0);
    object.Draw(ops);
    m_canvas->EndDraw(true);
    return true;
}

bool CCanvas::RedrawAtPaint()
{
    if (!m_canvas || !m_canvas->IsWindowCanvas() || !m_window.GetQWidget())
        return false;
    Invalidate();
    return true;
}

bool CCanvas::savesFront() const { return m_canvas && m_canvas->IsOverlaySaved(); }

// DrawObject skips both the clear and the list when this holds, and DrawOverlay also requires
// savesFront().
bool CCanvas::fastPath() const { return m_canvas && m_canvas->IsWindowCanvas() && m_canvas->IsBackEqFront(); }

bool CCanvas::BeginOverlay()
{
    if (savesFront()) {
        m_overlayActive = true;
        m_canvas->CopyOverlay();
    }
    return true;
}

bool CCanvas::EndOverlay()
{
    // A canvas that keeps no front frame has nothing to pair up, so the answer is true whatever
    // came before. Otherwise the flag is used up: a second call in a row returns false.
    if (!savesFront())
        return true;
    const bool was = m_overlayActive;
    m_overlayActive = false;
    return was;
}

bool CCanvas::DrawOverlay(CGraphicOps& sceneOps, CGraphicOps& overlayOps, CCanvasObj& object, bool skipObject)
{
    if (!m_canvas)
        return false;
    if (savesFront() && fastPath()) {
        VS_Canvas* previous = pointAt(overlayOps, m_canvas);
        // The front frame is put back before the batch opens without a clear, so the band of the
        // previous move is gone and the rest of the picture stays.
        if (!m_canvas->RestoreOverlay() || !m_canvas->BeginDraw(true, false, false)) {
            restore(overlayOps, previous);
            return false;
        }
        object.Draw(overlayOps);
        m_canvas->EndDraw(true);
        restore(overlayOps, previous);
        return true;
    }
    VS_Canvas* previousScene = pointAt(sceneOps, m_canvas);
    // One context may serve as both arguments; it is then switched and restored once. Two
    // different contexts are restored in reverse order.
    VS_Canvas* previousOverlay = &overlayOps != &sceneOps ? pointAt(overlayOps, m_canvas) : nullptr;
    bool ok = m_canvas->BeginDraw(true, true, false);
    if (ok) {
        DrawAllCanvasObj(sceneOps, 0);
        if (!skipObject)
            object.Draw(overlayOps);
        m_canvas->EndDraw(true);
    }
    if (&overlayOps != &sceneOps)
        restore(overlayOps, previousOverlay);
    restore(sceneOps, previousScene);
    return ok;
}

bool CCanvas::DrawObject(CGraphicOps& ops, CCanvasObj& object, bool skipObject)
{
    if (!m_canvas)
        return false;
    VS_Canvas* previous = pointAt(ops, m_canvas);
    const bool fast = fastPath();
    // The fast path adds to the present picture and must not clear it; the other path clears
    // because it draws the whole list again.
    bool ok = m_canvas->BeginDraw(true, !fast, false);
    if (ok) {
        if (fast) {
            object.Draw(ops);
        } else {
            DrawAllCanvasObj(ops, 0);
            if (!skipObject)
                object.Draw(ops);
        }
        m_canvas->EndDraw(true);
    }
    restore(ops, previous);
    return ok;
}
