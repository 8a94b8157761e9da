#pragma once
// Tool 1, also the Command override: a click selects one peg, element,
// camera, peg ghost or motion-path point; a drag moves it in the plane of
// the view (x and y in the camera view, z and y in the side view, z and x
// in the top view), or with Alt in depth in the camera view, through a
// select drag command that records one undo step at the release. The
// camera's field-of-view handle changes the field of view. Arrow keys move
// the selection by 5 screen pixels (50 with Shift), one undo step a press.

#include "scenetools/tools/SP_CanvasTool.h"

#include "core/geometry/VS_Matrix.h"

class AS_BaseLevelElement;
class C3DPoint;
class DC_InteractiveSelectCommand;

class SP_CanvasSelectTool : public SP_CanvasTool {
public:
    // The field-of-view handle of the camera gizmo.
    static constexpr int kFOVHandle = 0;
    // World units of depth per pixel of vertical travel in an Alt-drag.
    static constexpr double kDepthPerPixel = 30.0;
    // The current camera is moved in a plane this far in front of it.
    static constexpr double kCameraPlaneDistance = 4000.0;

    SP_CanvasSelectTool();
    ~SP_CanvasSelectTool() override;

    int GetInteractiveCursor(SP_ToolContext& context, const UT_Point& point) override;
    int GetCursor(SP_ToolContext& context, SP_PickableObject* picked) override;

    void OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point,
                       float pressure) override;
    void OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points,
                     const float* pressures, unsigned count) override;
    void OnLButtonDblClk(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnRButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    bool OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool repeat) override;

    // The translation line of a Shift-drag in the top and side views (and
    // in the camera view without a current camera).
    void Draw(CGraphicOps& ops) override;

    void SetSelectedHandle(int handle) override;
    void SetSelectedCamera(AS_CameraLevelObj* camera) override;
    void SetSelectedPeg(AS_DopeSheetLevelObj* peg) override;
    void SetSelectedBaseLevelElement(AS_BaseLevelElement* element) override;
    void SetSelectedFramePoint(AS_DopeSheetLevelObj* peg, int frame) override;
    void SetSelectedSplinePoint(AS_DopeSheetLevelObj* peg, int point) override;
    void SetSelectedGhostSpline(AS_DopeSheetLevelObj* peg, AS_BaseLevelElement* element) override;

    int GetHandleHoverCursor(int handle) override;
    int GetCameraHoverCursor() override;
    int GetPegHoverCursor(bool onPivotPath) override;
    int GetDrawingHoverCursor(AS_BaseLevelElement* element) override;
    int GetLinkHoverCursor() override;
    int GetFramePointHoverCursor(int frame) override;
    int GetSplinePointHoverCursor(int point) override;
    // The vertical-resize cursor for a depth drag, else the drag cursor.
    virtual int GetStandardHoverCursor();

    bool InInteractiveMode() override;
    void SetEmptySelection() override;
    void ResetTool(SP_ToolContext& context) override;

    // ---- own operations ----
    // The drag command for the current level's kind, or null.
    DC_InteractiveSelectCommand* CreateSelectCommand(SP_ToolContext& context, bool alt);
    // Each records one undoable step moving the selection by (dx, dy, dz).
    bool ChangePegOffset(SP_ToolContext& context, double dy, double dx, double dz);
    bool ChangeElementOffset(SP_ToolContext& context, double dy, double dx, double dz);
    bool ChangeCameraOffset(SP_ToolContext& context, double dy, double dx, double dz);
    bool ChangeSplinePointOffset(SP_ToolContext& context, double dy, double dx, double dz);
    // The world offset of an arrow key in a view (1 camera, 2 side, 3 top):
    // false for other keys and views.
    static bool CalculateOffset(int viewType, PL_Keyboard::Key key, bool alt, double step, double& dy, double& dx,
                                double& dz);

    int GetSelectedHandle() const { return m_selectedHandle; }
    DC_InteractiveSelectCommand* GetSelectCommand() const { return m_selectCommand; }
    AS_BaseLevelElement* GetGhostElement() const { return m_ghostElement; }
    bool IsMoving() const { return m_moving; }
    const VS_Vector& GetPressWorldPoint() const { return m_pressWorldPoint; }
    const VS_Vector& GetCurrentWorldPoint() const { return m_currentWorldPoint; }
    // Whether the last Draw drew the translation line.
    bool DrewTranslationLine() const { return m_drewLine; }

private:
    void Redraw(SP_ToolContext& context);
    void freeCommand();
    // The new position of the dragged object for a pointer at p.
    C3DPoint NewPosition(SP_ToolContext& context, const C3DPoint& start, const UT_Point& p,
                         PL_Keyboard::Flags flags);
    void ChangeFieldOfView(SP_ToolContext& context, const UT_Point& p);

    int m_hoverViewType = 1;
    DC_InteractiveSelectCommand* m_selectCommand = nullptr;
    int m_selectedHandle = -1;
    AS_BaseLevelElement* m_ghostElement = nullptr;
    UT_Point m_lastPoint;
    PL_Keyboard::Flags m_lastFlags{0};
    UT_Point m_pressPoint;
    VS_Vector m_pressWorldPoint;
    VS_Vector m_currentWorldPoint;
    int m_interactiveCursor = 1;
    bool m_moving = false;
    // The view type of the last press or move, for Draw.
    int m_dragViewType = 1;
    bool m_drewLine = false;
};
