#pragma once
// The drop-shadow tool of the scene views (tool 10), which the manager puts
// in place of the static transform tool while an effect element is
// selected. In the camera view it shows where the current effect level's
// drop shadow falls: a 500-unit square drawn through the shadow's own frame
// (two axes and an origin), with a move handle on the origin, a handle on
// each far edge and one on the far corner. Dragging them moves, skews and
// stretches the shadow through a DC_InteractiveShadowCommand, which records
// "Change Drop Shadow" at the release. Keys are swallowed.
//
// Handle ids: SP_ShadowGeometry::Handle (0 second axis, 1 first axis,
// 2 move, 3 corner).

#include "core/geometry/UT_Rect.h"
#include "core/geometry/VS_Matrix.h"
#include "core/platform/PL_Keyboard.h"
#include "scenetools/shadow/SP_ShadowGeometry.h"
#include "scenetools/tools/SP_CanvasTool.h"
#include "vector/geometry/GR_Geometry.h"

class AS_DopeSheetLevelObj;
class DC_InteractiveShadowCommand;
class FX_DropShadow;

class SP_CanvasShadowTool : public SP_CanvasTool {
public:
    // Device sizes: the move handle's diameter, half the side of the others.
    static constexpr double kMoveHandleDiameter = 10.0;
    static constexpr double kHandleHalfSide = 5.0;

    SP_CanvasShadowTool();
    ~SP_CanvasShadowTool() override;

    int GetInteractiveCursor(SP_ToolContext& context, const UT_Point& point) override;
    int GetCursor(SP_ToolContext& context, SP_PickableObject* picked) override;
    void OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point,
                       float pressure) override;
    void OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points,
                     const float* pressures, unsigned count) override;
    void OnLButtonDblClk(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnRButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    // Swallows every key.
    bool OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool repeat) override;
    void Draw(CGraphicOps& ops) override;
    void SetSelectedHandle(int handle) override;
    // Selects the effect level, puts the cell cursor on it at the current
    // frame and notifies; a press on it then moves the shadow.
    void SetSelectedEffectLevel(AS_EffectLevel* effect) override;
    bool InInteractiveMode() override;
    void ResetTool(SP_ToolContext& context) override;

    // A command for the current level when it is an effect level.
    DC_InteractiveShadowCommand* CreateShadowCommand(SP_ToolContext& context);
    void SetTransformMode(CGraphicOps& ops);
    // The new placement for a pointer at point (parent space); false when
    // the change is refused (the values are then left as they were).
    bool SetTransformFactor(GR_Vector2d& first, GR_Vector2d& second, GR_Point2d& origin, const VS_Vector& point);
    // Shift: the move in 15-degree steps, the corner along the box diagonal,
    // the edges along the nearer axis.
    void ConstraintPosition(VS_Vector& point);
    void DeviceToModelCoordinate(CGraphicOps* ops, bool unused, const UT_Point& point, VS_Vector& out);
    void ModelToWorldCoordinate(CGraphicOps* ops, const VS_Vector& in, VS_Vector& out);
    void SetExtendedBBox(CDRect& box, AS_DopeSheetLevelObj* level);
    // Second-axis, first-axis, near-corner and far-corner handle points.
    void SetHdlElementCoordinate(CDRect& box, VS_Vector& pivot, VS_Vector& second, VS_Vector& first, VS_Vector& nearCorner,
                                 VS_Vector& farCorner);
    void DrawShadowFurnitures(CGraphicOps& ops);
    void DrawShadowFurnitures(CGraphicOps& ops, VS_Matrix& matrix, VS_Vector& pivot, bool unused, CDRect& box);

    // The drop shadow of a level, or null.
    static FX_DropShadow* ShadowOf(AS_DopeSheetLevelObj* level);

    DC_InteractiveShadowCommand* GetCommand() const { return m_command; }
    int GetSelectedHandle() const { return m_selectedHandle; }
    const VS_Vector& GetGrabOffset() const { return m_grabOffset; }
    const VS_Vector& GetPressPoint() const { return m_pressPoint; }
    bool IsPicked() const { return m_picked; }

private:
    void freeCommand();
    void redraw(SP_ToolContext& context);
    VS_Matrix parentMatrix();

    VS_Matrix m_parentMatrix = VS_Matrix::CreateIdentity();
    AS_DopeSheetLevelObj* m_currentLevel = nullptr; // not owned
    DC_InteractiveShadowCommand* m_command = nullptr;
    int m_selectedHandle = SP_ShadowGeometry::kNoHandle;
    VS_Vector m_pressPoint;
    double m_startAxes[4] = {0, 0, 0, 0};
    VS_Vector m_currentWorld;
    VS_Vector m_pressWorld;
    VS_Vector m_grabOffset;
    UT_Point m_lastPoint;
    PL_Keyboard::Flags m_lastFlags{0};
    int m_interactiveCursor = 1;
    bool m_picked = false;
};
