#pragma once
// The scale tool of the scene views (tool 5). In the camera view it draws a
// box around the current element or peg with three scale handles (the far
// vertical edge, the far horizontal edge, the far corner) and the scaling
// pivot; a drag on a handle previews through a DC_InteractiveScalePegCommand,
// which records the undo step at the release. The arrow keys scale the
// current element or peg by steps of 1.3 (Shift or proportional scaling
// keep the two axes together). In the top, side and drawing views it draws
// nothing and shows the arrow.
//
// Handle ids travel in SP_PickableHandle objects with their on-screen angle
// (SP_ScaleGeometry::Handle).

#include "core/geometry/UT_Rect.h"
#include "core/geometry/VS_Matrix.h"
#include "core/platform/PL_Keyboard.h"
#include "scenetools/scale/SP_ScaleGeometry.h"
#include "scenetools/tools/SP_CanvasTool.h"

class AS_DopeSheetLevelObj;
class C3DFunction;
class CFunctionBase;
class DC_InteractiveScaleCommand;

class SP_CanvasScaleTool : public SP_CanvasTool {
public:
    static constexpr double kKeyStep = 1.3;
    // Colours of the furniture (red in the low byte).
    static constexpr unsigned long kMovablePivotColour = 150ul << 8;
    static constexpr unsigned long kFixedPivotColour = 192ul | (192ul << 8) | (192ul << 16);

    SP_CanvasScaleTool();
    ~SP_CanvasScaleTool() override;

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
    void Draw(CGraphicOps& ops) override;
    void SetSelectedHandle(int handle) override;
    bool InInteractiveMode() override;
    void ResetTool(SP_ToolContext& context) override;

    // The command a press makes for the cursor's current level (none for a
    // vector drawing whose parent peg uses the drawing's pivot).
    DC_InteractiveScaleCommand* CreateScaleCommand(SP_ToolContext& context);
    // The drag cursor and the command's handle for the drag under way.
    void SetScaleMode(CGraphicOps& ops);
    // The factors for a pointer at point (the level's coordinates), from the
    // current level, the selected handle, the start scales and the last
    // modifier flags.
    void SetScaleFactor(double& vertical, double& horizontal, VS_Vector& point);
    // A device point read at the depth of the level's origin, in the level's
    // coordinates (through its translation only when asked).
    void DeviceToModelCoordinate(CGraphicOps* ops, bool translationOnly, const UT_Point& point, VS_Vector& out);
    // A peg's 500-unit square at its scaling pivot, a drawing's box widened
    // to 500 units; any other level leaves box as it was.
    void SetExtendedBBox(CDRect& box, AS_DopeSheetLevelObj* level);
    // The handle points of a box around pivot (all with the pivot's z).
    void SetHdlElementCoordinate(CDRect& box, VS_Vector& pivot, VS_Vector& vertical, VS_Vector& horizontal,
                                 VS_Vector& corner);
    void DrawScaleFurnitures(CGraphicOps& ops);
    void DrawScaleFurnitures(CGraphicOps& ops, VS_Matrix& matrix, VS_Vector& pivot, bool pivotMovable, CDRect& box);
    // Arrow keys; false for other keys or with no current element or peg.
    bool ScaleElement(SP_ToolContext& context, PL_Keyboard::Key key);
    bool ScalePeg(SP_ToolContext& context, PL_Keyboard::Key key);
    // A copy of function whose key at frame is value (moved when it is a
    // key, added otherwise); the caller owns it.
    static CFunctionBase* ScalePeg(CFunctionBase* function, int frame, double value);
    static int GetCursorFromAngle(double degrees) { return SP_ScaleGeometry::GetCursorFromAngle(degrees); }

    // The pivot the box and the factors use: an element's scaling pivot, a
    // peg's pivot when it applies to scaling, else the origin.
    static VS_Vector ScalingPivot(AS_DopeSheetLevelObj* level, int frame);
    static bool IsPivotMovable(AS_DopeSheetLevelObj* level);
    // The cursor's current level becomes the tool's (as Draw and a press do).
    void RefreshCurrentLevel();

    AS_DopeSheetLevelObj* GetCurrentLevel() const { return m_currentLevel; }
    DC_InteractiveScaleCommand* GetCommand() const { return m_command; }
    int GetSelectedHandle() const { return m_selectedHandle; }
    double GetStartHorizontalScale() const { return m_startHorizontal; }
    double GetStartVerticalScale() const { return m_startVertical; }
    void SetStartScales(double horizontal, double vertical)
    {
        m_startHorizontal = horizontal;
        m_startVertical = vertical;
    }
    const PL_Keyboard::Flags& GetLastFlags() const { return m_lastFlags; }
    void SetLastFlags(PL_Keyboard::Flags flags) { m_lastFlags = flags; }

private:
    void freeCommand();
    void redraw(SP_ToolContext& context);
    void movePivot(SP_ToolContext& context, const UT_Point& point);
    // The level's matrix (or its translation) times the command's parent matrix.
    VS_Matrix levelMatrix(bool translationOnly);
    VS_Matrix parentMatrix();

    VS_Matrix m_parentMatrix = VS_Matrix::CreateIdentity();
    AS_DopeSheetLevelObj* m_currentLevel = nullptr; // not owned
    DC_InteractiveScaleCommand* m_command = nullptr;
    int m_selectedHandle = SP_ScaleGeometry::kNoHandle;
    double m_startHorizontal = 1.0;
    double m_startVertical = 1.0;
    float m_referencePivot[3] = {0, 0, 0};
    C3DFunction* m_pivotCopy = nullptr;
    UT_Point m_lastPoint;
    PL_Keyboard::Flags m_lastFlags{0};
    int m_interactiveCursor = 1;
};
