#pragma once
// An editing view's overlay canvas: the ordered list of what the view paints
// besides the document (grids, light tables, onion skin, the current drawing,
// the tools' overlays), drawn on one back-end canvas. Tools redraw from an
// index, or draw one extra object (a rubber band) on top of the saved front
// frame where the back end keeps one.

#include "core/platform/PL_DeviceContext.h"

#include <vector>

class CGraphicOps;
class VS_Canvas;

class CCanvasObj {
public:
    virtual ~CCanvasObj();
    virtual void Draw(CGraphicOps& ops) = 0;
};

// Several objects drawn as one (owned).
class GR_ComplexCanvasObj : public CCanvasObj {
public:
    GR_ComplexCanvasObj() = default;
    GR_ComplexCanvasObj(const GR_ComplexCanvasObj&) = delete;
    GR_ComplexCanvasObj& operator=(const GR_ComplexCanvasObj&) = delete;
    ~GR_ComplexCanvasObj() override;
    void Append(CCanvasObj* object);
    void Clear();
    void Draw(CGraphicOps& ops) override;
    size_t Count() const { return m_objects.size(); }

private:
    std::vector<CCanvasObj*> m_objects;
};

class CCanvas {
public:
    CCanvas() = default;
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;
    ~CCanvas();

    void SetWindow(const PL_Window& window, VS_Canvas* canvas);
    const PL_Window& GetWindow() const { return m_window; }
    VS_Canvas* GetCanvas() const { return m_canvas; }
    void Invalidate() { m_window.Invalidate(); }
    void InvalidateBuffers() {}
    void SetViewport(unsigned x, unsigned y, unsigned width, unsigned height);

    // Takes ownership; null entries are kept and skipped when drawing.
    void AddCanvasObj(CCanvasObj* object);
    size_t Count() const { return m_objects.size(); }
    // The object at a position of the list (null past its end).
    CCanvasObj* GetCanvasObj(size_t index) const { return index < m_objects.size() ? m_objects[index] : nullptr; }
    unsigned GetOverlayStart() const { return m_overlayStart; }
    void SetOverlayStart(unsigned index) { m_overlayStart = index; }

    // Each returns false when the canvas refuses to begin drawing or to
    // restore its front frame. Draw and DrawFrom leave the canvas set on the
    // render context; DrawOverlay and DrawObject put the previous one back.
    bool Draw(CGraphicOps& ops) { return DrawFrom(ops, 0); }
    bool DrawFrom(CGraphicOps& ops, unsigned from);
    bool Draw(CGraphicOps& ops, CCanvasObj& object);
    void DrawAllCanvasObj(CGraphicOps& ops, unsigned from);
    // The band over the restored front frame where the back end keeps one;
    // otherwise the list (with sceneOps) and, unless skipObject, the band.
    bool DrawOverlay(CGraphicOps& sceneOps, CGraphicOps& overlayOps, CCanvasObj& object, bool skipObject);
    bool DrawObject(CGraphicOps& ops, CCanvasObj& object, bool skipObject);
    // A window's canvas asks its window for a paint, which draws the whole
    // list once: true. Any other canvas draws only when told to: false, and
    // nothing is done.
    bool RedrawAtPaint();

    // Bracket an interactive gesture; EndOverlay is false when no overlay
    // was begun on a canvas that keeps its front frame.
    bool BeginOverlay();
    bool EndOverlay();
    bool IsOverlayActive() const { return m_overlayActive; }

private:
    bool savesFront() const;
    bool fastPath() const;

    std::vector<CCanvasObj*> m_objects;
    PL_Window m_window;
    VS_Canvas* m_canvas = nullptr;
    bool m_overlayActive = false;
    unsigned m_overlayStart = 0;
};
