#pragma once
// The grabber (tool 1): a drag pans the view; during the drag the panned view
// is only previewed, the release moves the view offset by the drag.

#include "drawtools/viewtools/DT_CanvasTool.h"

class DT_CanvasMoveTool : public DT_CanvasTool {
public:
    explicit DT_CanvasMoveTool(DT_ToolContext* context);

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    void ResetTool() override { m_active = false; }
    void Draw(CGraphicOps&) override {}
    void DrawTool(CGraphicOps&) override {}
    int GetCursor(const UT_Point& point) override;

    bool IsActive() const { return m_active; }
    // How many previews the drag drew (tests).
    unsigned GetPreviewCount() const { return m_previews; }

private:
    // The offset change, in unzoomed normalised device units, that carries
    // the press point to point.
    GR_Vector2d panDelta(const CGraphicOps& ops, const UT_Point& point) const;

    bool m_active = false;
    UT_Point m_press;
    unsigned m_previews = 0;
};
