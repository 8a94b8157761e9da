#pragma once
// The zoom tool (tool 24): a click zooms in one step about the clicked point
// (out with Alt), a drag zooms onto the dragged rectangle. A drag counts only
// once the pointer has left the 9-pixel square around the press and ends
// more than 3 pixels away from it; anything less is a click.

#include "drawtools/viewtools/DT_CanvasTool.h"

#include "core/geometry/UT_Rect.h"

#include <memory>

class DT_RectRecorder;

class DT_CanvasZoomTool : public DT_CanvasTool {
public:
    explicit DT_CanvasZoomTool(DT_ToolContext* context);
    ~DT_CanvasZoomTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    void OnLButtonDblClk(PL_Keyboard::Flags flags, const UT_Point& point) override;
    // The recorder survives a reset; the next press or release deletes it.
    void ResetTool() override { m_active = false; }
    void Draw(CGraphicOps& ops) override { DrawTool(ops); }
    void DrawTool(CGraphicOps&) override {}
    int GetCursor(const UT_Point& point) override;

    // The rectangle from the press point to point, corners ordered.
    UT_Rect GetWindowProportionalRect(const UT_Point& point) const;

    bool IsActive() const { return m_active; }
    bool HasMoved() const { return m_moved; }
    bool HasRecorder() const { return m_recorder != nullptr; }

    // Half the side of the square the pointer must leave for a drag, and the
    // distance a release must keep from the press to zoom onto a rectangle.
    static constexpr int kDragSquare = 9;
    static constexpr int kClickSlop = 3;

private:
    std::unique_ptr<DT_RectRecorder> m_recorder;
    bool m_active = false;
    UT_Point m_press;
    bool m_moved = false;
};
