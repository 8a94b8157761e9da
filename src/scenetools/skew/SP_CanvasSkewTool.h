#pragma once
// Tool 6: skews the selected elements and pegs in the camera view. A
// 500-unit square around the current level's rotation pivot carries two
// skew handles (the middles of its top and bottom edges); dragging one
// turns and stretches the vertical axis about the pivot so that the handle
// follows the pointer. The skew is previewed and recorded as keys of the
// pegs' skew functions by a dynamic transform command the tool holds for
// its whole life; the pivot is drawn and moved through a rotate command
// kept for the current level. Keys are swallowed and do nothing.

#include "scenetools/tools/SP_CanvasTool.h"

#include "core/geometry/VS_Matrix.h"

class AS_PegLevelBase;
class CDRect;
class DC_InteractiveDynamicTransformCommand;
class DC_InteractiveRotateCommand;

class SP_CanvasSkewTool : public SP_CanvasTool {
public:
    // The handle ids the tool draws: the pivot belongs to the rotate command.
    static constexpr int kPivotHandle = 1;
    static constexpr int kSkewHandle = 7;
    // Half the side of the square around the pivot, in level units.
    static constexpr double kHalfBox = 250.0;
    static constexpr double kHandleSize = 8.0;

    SP_CanvasSkewTool();
    ~SP_CanvasSkewTool() override;

    void OnEnterTool() override;
    void OnExitTool() override;
    void OnEnterOverride() override;
    void OnExitOverride() override;
    void Refresh(SP_ToolContext& context, bool overridden) override;

    int GetInteractiveCursor(SP_ToolContext& context, const UT_Point& point) override;
    int GetCursor(SP_ToolContext& context, SP_PickableObject* picked) override;

    void OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point,
                       float pressure) override;
    void OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points,
                     const float* pressures, unsigned count) override;
    void OnLButtonDblClk(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnRButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    // Every key is taken and ignored: nothing else hears it while the tool is current.
    bool OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool repeat) override;
    bool OnKeyUp(SP_ToolContext& context, PL_Keyboard::Key key) override;

    void Draw(CGraphicOps& ops) override;
    void SetSelectedHandle(int handle) override;

    int GetPegHoverCursor(bool onPivotPath) override;
    int GetDrawingHoverCursor(AS_BaseLevelElement* element) override;
    int GetLinkHoverCursor() override;
    int GetFramePointHoverCursor(int frame) override;
    int GetSplinePointHoverCursor(int point) override;

    bool InInteractiveMode() override;
    void ResetTool(SP_ToolContext& context) override;

    // ---- own operations ----
    // The pivot command for a one-level selection, refreshed for the
    // current level; null for any other selection.
    DC_InteractiveRotateCommand* RotateCommand();
    DC_InteractiveRotateCommand* CreateRotateCommand();
    // The peg part of the cell cursor's current level (pegs and elements).
    AS_PegLevelBase* GetReferenceLevel() const;
    VS_Vector GetWorldBasePivot() const;
    VS_Vector GetWorldPivot();
    VS_Vector GetDevicePivot(SP_ToolContext& context);
    // The square centred on the level's rotation pivot.
    void SetExtendedBBox(CDRect& box, AS_PegLevelBase* level) const;
    void DrawWidgets(CGraphicOps& ops);
    void DrawSkewHandles(CGraphicOps& ops, CDRect& box);
    void DrawHandle(CGraphicOps& ops, VS_Vector& point, int id, double angle);
    // The world-space skew that takes the pressed handle under worldPoint.
    void SkewingHandle(VS_Matrix& matrix, VS_Vector& worldPoint, SP_ToolContext& context);
    // The same for a pivot, a pressed handle and a pointer, all in world
    // space: the vertical axis through the pivot turned towards the pointer
    // and stretched by its distance over the handle's. A handle on the
    // pivot's height has nothing to stretch: the identity.
    static void SkewAbout(const VS_Vector& pivot, const VS_Vector& press, const VS_Vector& pointer,
                          VS_Matrix& matrix);
    void CalculateCurrentTransform(VS_Matrix& matrix, VS_Vector& worldPoint, bool& flipX, bool& flipY,
                                   SP_ToolContext& context);
    // Drawing-kind elements; pegs with children and no selected parent.
    bool IsValidForSelection(AS_DopeSheetLevelObj* level, bool extend);
    bool ValidateExistingSelection();

    int GetSelectedHandle() const { return m_selectedHandle; }
    DC_InteractiveDynamicTransformCommand* GetTransformCommand() const { return m_transformCommand; }
    DC_InteractiveRotateCommand* GetPivotCommand() const { return m_pivotCommand; }
    const VS_Matrix& GetSkewMatrix() const { return m_skewMatrix; }
    const VS_Vector& GetPressWorldPoint() const { return m_pressWorldPoint; }
    // Whether the last Draw showed the box and handles.
    bool DrewWidgets() const { return m_drewWidgets; }

private:
    // A pointer position in world space at the device pivot's depth.
    VS_Vector ToWorld(SP_ToolContext& context, const UT_Point& point);
    void Redraw(SP_ToolContext& context);
    void freePivotCommand();

    DC_InteractiveDynamicTransformCommand* m_transformCommand = nullptr;
    DC_InteractiveRotateCommand* m_pivotCommand = nullptr;
    int m_selectedHandle = -1;
    VS_Vector m_pressPivot;
    VS_Matrix m_skewMatrix = VS_Matrix::CreateIdentity();
    UT_Point m_pressPoint;
    UT_Point m_lastPoint;
    PL_Keyboard::Flags m_lastFlags{0};
    VS_Vector m_pressWorldPoint;
    bool m_overridden = false;
    int m_frame = 0;
    bool m_drewWidgets = false;
};
