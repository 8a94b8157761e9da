#pragma once
// Finds the object under the pointer in the current drawing (or, in page
// mode, the current page element) by drawing it once more in index colours
// on the view's picking canvas. Order of calls: Begin, Draw, End, any
// number of PickAt, Terminate; Flush when the picture changed.

#include "core/geometry/UT_Rect.h"
#include "vector/graphics/CGraphicOps.h"

#include <memory>

class CCanvasObj;
class DT_ToolContext;
class GR_ManipulableObj;
class GR_PickingCanvas;
class VS_Canvas;

class DT_Picking {
public:
    // How far from the pointer PickAt looks, in device pixels.
    static constexpr int kPickRadius = 5;

    explicit DT_Picking(CGraphicOps::PickMode mode);
    DT_Picking(const DT_Picking&) = delete;
    DT_Picking& operator=(const DT_Picking&) = delete;
    virtual ~DT_Picking();

    // False when the context has no picking canvas or it refuses to draw.
    bool Begin(DT_ToolContext& context);
    // The same for a pass that only PickAt within region (device pixels,
    // edges included) will read: shapes that cannot reach it are skipped.
    bool Begin(DT_ToolContext& context, const UT_Rect& region);
    void Draw(DT_ToolContext& context) const;
    // Draws one more object (a tool's overlay) into the same picking pass.
    void Draw(CCanvasObj& object) const;
    void End();
    // The object drawn within kPickRadius pixels of point, when it is one a
    // tool can work on; else null. Owned by the picking canvas.
    GR_ManipulableObj* PickAt(const UT_Point& point) const;
    void Terminate(DT_ToolContext& context);
    void Flush();

    CGraphicOps::PickMode GetPickMode() const { return m_mode; }
    bool HasPickingCanvas() const { return m_picking != nullptr; }

private:
    bool begin(DT_ToolContext& context, const UT_Rect* region);

    std::unique_ptr<GR_PickingCanvas> m_picking;
    CGraphicOps m_ops;
    CGraphicOps::PickMode m_mode;
    VS_Canvas* m_canvas = nullptr;
};

// What the picking pass draws for a context: the current page element in
// page mode, else the current cell's drawing; nothing when there is none.
void DT_DrawForPicking(DT_ToolContext& context, CGraphicOps& ops);
