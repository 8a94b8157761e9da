#pragma once
// The rotate tool (tool 25): a drag turns the view about the centre of its
// window by the angle between the press and the pointer directions seen
// from there; the drag previews with the rotation gizmo drawn, the release
// turns the view.

#include "drawtools/viewtools/DT_CanvasTool.h"

#include "core/geometry/VS_RGBA.h"

class DT_CanvasRotateTool : public DT_CanvasTool {
public:
    explicit DT_CanvasRotateTool(DT_ToolContext* context);

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    void ResetTool() override { m_active = false; }
    void Draw(CGraphicOps& ops) override { DrawTool(ops); }
    // The gizmo: a compass-like ring turned with the view.
    void DrawTool(CGraphicOps& ops) override;
    int GetCursor(const UT_Point& point) override;

    // The turn (radians) from the press direction to the direction of point,
    // both seen from the centre; false when either direction is null.
    bool ComputeRotation(const UT_Point& point, float& angle) const;

    bool IsActive() const { return m_active; }
    const UT_Point& GetCentre() const { return m_centre; }
    // The gizmo's look: 0 the compass (made so), 1 two turning arrows.
    int GetGizmoMode() const { return m_gizmoMode; }
    void SetGizmoMode(int mode) { m_gizmoMode = mode; }
    // The gizmo's colour in its usual look (the view's mode 0).
    static VS_RGBA GizmoColour();
    // Degrees of view rotation for a turn of angle radians.
    static double Degrees(float angle);

private:
    bool m_active = false;
    UT_Point m_press;
    UT_Point m_centre;
    int m_gizmoMode = 0;
};
