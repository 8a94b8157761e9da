#pragma once
// The transform tools of the scene views: one class, two tool numbers. Tool 2
// (static flag false) keys the motion of pegs at the current frame; tool 3
// (static flag true, the tool a project starts with) changes static values
// and also takes cameras and effect levels. Both select by click or rubber
// band, draw a box with handles around the selection and move, rotate,
// scale, skew and flip it about a movable pivot, and nudge it with the
// arrows. The tool never edits the document itself: every gesture previews
// through its interactive transform command and is recorded by it as one
// undo step at the release.
//
// Handle ids: 0 camera field of view (drawn by the camera), 1 pivot,
// 2 rotation, 3 vertical scale, 4 horizontal scale, 5 and 6 diagonal scale,
// 7 horizontal skew, 8 vertical skew.

#include "core/geometry/UT_Rect.h"
#include "core/geometry/VS_Matrix.h"
#include "core/platform/PL_Keyboard.h"
#include "scenetools/tools/SP_CanvasTool.h"
#include "vector/geometry/GR_Geometry.h"

#include <memory>

class AS_BaseLevelElement;
class AS_DopeSheetLevelObj;
class AS_PegLevelBase;
class CDRect;
class DC_InteractiveSelectCameraCommand;
class DC_InteractiveTransformCommand;

class SP_CanvasTransformTool : public SP_CanvasTool {
public:
    enum Handle : int {
        kNoHandle = -1,
        kCameraFOV = 0,
        kPivot = 1,
        kRotation = 2,
        kScaleVertical = 3,
        kScaleHorizontal = 4,
        kScaleDiagonalUp = 5,   // bottom-left and top-right corners
        kScaleDiagonalDown = 6, // top-left and bottom-right corners
        kSkewHorizontal = 7,
        kSkewVertical = 8,
    };
    // Cursor numbers of the cursor manager.
    enum Cursor : int {
        kArrowCursor = 1,
        kSelectCursor = 2,
        kDragCursor = 3,
        kRotateCursor = 5,
        kHorizontalResizeCursor = 7,
        kResize0Cursor = 51,
        kResize45Cursor = 54,
        kResize90Cursor = 57,
        kResizeMinus45Cursor = 60,
    };
    // A band becomes active once the pointer left the press by more than this.
    static constexpr double kBandThreshold = 3.0;
    // The camera's pivot lies this far in front of its stored distance.
    static constexpr double kCameraPivotDepth = 4000.0;
    // The smallest magnitude of a scale factor: a pointer over the pivot
    // squashes the selection flat but never to nothing.
    static constexpr double kMinimumScale = 0.0001;

    explicit SP_CanvasTransformTool(bool isStatic);
    ~SP_CanvasTransformTool() override;

    // ---- SP_CanvasTool ----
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
    bool OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool repeat) override;
    bool OnKeyUp(SP_ToolContext& context, PL_Keyboard::Key key) override;
    void Draw(CGraphicOps& ops) override;
    void SetSelectedHandle(int handle) override;
    void SetSelectedCamera(AS_CameraLevelObj* camera) override;
    void SetSelectedPeg(AS_DopeSheetLevelObj* peg) override;
    void SetSelectedBaseLevelElement(AS_BaseLevelElement* element) override;
    void SetSelectedEffectLevel(AS_EffectLevel* effect) override;
    void SetSelectedFramePoint(AS_DopeSheetLevelObj* peg, int frame) override;
    int GetCameraHoverCursor() override;
    int GetPegHoverCursor(bool onPivotPath) override;
    int GetDrawingHoverCursor(AS_BaseLevelElement* element) override;
    int GetLinkHoverCursor() override;
    int GetFramePointHoverCursor(int frame) override;
    int GetSplinePointHoverCursor(int point) override;
    int GetEffectHoverCursor() override;
    bool InInteractiveMode() override;
    void SetEmptySelection() override;
    // Ends a gesture under way as a release at the last point.
    void ResetTool(SP_ToolContext& context) override;

    // ---- own operations ----
    // Mirrors the selection about the pivot as one undo step (no press needed).
    void FlipSelection(SP_ToolContext& context, bool horizontal, bool vertical);
    // Adds what the band between two device points touches (by the art, not
    // the box) to the selection.
    void RubberBandSelection(SP_ToolContext& context, const UT_Point& a, const UT_Point& b);
    void SetSelectedLevel(AS_DopeSheetLevelObj* level);
    bool IsValidForSelection(AS_DopeSheetLevelObj* level, bool extend);
    // Refuses a peg related to a selected one (ancestor, descendant, clone).
    bool ValidateForPeg(AS_PegLevelBase* peg);
    // One family, no effect level, every level valid on its own.
    bool ValidateExistingSelection();
    bool CanPerformThisTransformation(int handle);
    AS_DopeSheetLevelObj* GetReferenceLevel();
    void InitPivotPoint(bool reset);
    VS_Vector GetWorldBasePivot();
    VS_Vector GetWorldPivot();
    VS_Vector GetDevicePivot(SP_ToolContext& context);
    void SetWorldPivot(VS_Vector world);
    // The drag matrix for the current pointer c in the world, from the press.
    void CalculateCurrentTransform(VS_Matrix& matrix, VS_Vector& point, bool& flipX, bool& flipY);
    void Translation(VS_Matrix& matrix, const VS_Vector& from, const VS_Vector& to);
    void RotationHandle(VS_Matrix& matrix, const VS_Vector& pivot, const VS_Vector& from, const VS_Vector& to);
    void ScalingHandle(VS_Matrix& matrix, const VS_Vector& pivot, const VS_Vector& from, const VS_Vector& to,
                       bool& flipX, bool& flipY);
    void SkewingHandle(VS_Matrix& matrix, const VS_Vector& pivot, const VS_Vector& from, const VS_Vector& to);
    // The nudge offset of an arrow in a view (outputs y, x, z in that order).
    static void CalculateOffset(int viewType, PL_Keyboard::Key key, bool alt, double step, double& dy, double& dx,
                                double& dz);
    void CalcBoundingBox();
    void AddToBoundingBox(AS_BaseLevelElement* element, bool first);

    // ---- drawing ----
    void DrawWidgets(CGraphicOps& ops, bool altMode);
    void DrawScaleHandles(CGraphicOps& ops, CDRect& rect);
    void DrawSkewHandles(CGraphicOps& ops, CDRect& rect, bool visible);
    void DrawSideSkewHandle(CGraphicOps& ops, CDRect& rect, int id);
    void DrawRotationHandle(CGraphicOps& ops, CDRect& rect);
    void DrawHandle(CGraphicOps& ops, VS_Vector& point, int id, double angle, double size);
    void DrawPivotPoint(CGraphicOps& ops, VS_Vector& pivot);
    // The handle box in world units: left = smallest x, top = largest y.
    CDRect GetBoxRect() const;
    // Where the rotation zones outside the corners are centred, in the world.
    void GetRotationZoneCentres(CGraphicOps& ops, const CDRect& rect, VS_Vector centres[4]);

    // ---- state, for the views and tests ----
    bool IsStatic() const { return m_static; }
    int GetSelectedHandle() const { return m_selectedHandle; }
    DC_InteractiveTransformCommand* GetCommand() const { return m_command.get(); }
    // The field-of-view drag of a camera under way, or null.
    DC_InteractiveSelectCameraCommand* GetCameraCommand() const { return m_cameraCommand.get(); }
    const VS_Vector& GetBasePivot() const { return m_basePivot; }
    const VS_Vector& GetPivotOffset() const { return m_pivotOffset; }
    void SetPivotOffset(const VS_Vector& offset) { m_pivotOffset = offset; }
    const VS_Vector& GetDragPivot() const { return m_dragPivot; }
    const GR_Box2d& GetSelectionBox() const { return m_selectionBox; }
    double GetBoxDepth() const { return m_boxDepth; }
    const VS_Matrix& GetDragMatrix() const { return m_dragMatrix; }
    double GetDragAngle() const { return m_dragAngle; }
    bool IsBandPending() const { return m_bandPending; }
    bool IsBandActive() const { return m_bandActive; }
    bool AreWidgetsShown() const { return m_widgetsShown; }
    bool IsNudgeActive() const { return m_nudgeActive; }
    bool IsTranslating() const { return m_translating; }
    bool IsGrab() const { return m_grab; }
    bool IsExtend() const { return m_extend; }
    void SetExtend(bool extend) { m_extend = extend; }
    bool HasSelectionChanged() const { return m_selectionChanged; }
    const VS_Vector& GetPressWorldPoint() const { return m_pressWorld; }
    const VS_Vector& GetCurrentWorldPoint() const { return m_currentWorld; }
    // Sets the press and current points in the world (what a press and a
    // move would set) so that the arithmetic can be driven directly.
    void SetGesturePoints(const VS_Vector& pressWorld, const VS_Vector& currentWorld)
    {
        m_pressWorld = pressWorld;
        m_currentWorld = currentWorld;
    }
    // Shift as the last pointer event carried it (the arithmetic's constraint).
    bool IsShiftHeld() const { return m_shiftHeld; }
    void SetShiftHeld(bool held) { m_shiftHeld = held; }

private:
    void redraw(SP_ToolContext& context);
    void endGesture(SP_ToolContext& context);
    // The field of view that puts the camera's handle under the pointer.
    void dragFieldOfView(SP_ToolContext& context, const UT_Point& point);
    bool inCameraView(SP_ToolContext& context) const;
    int currentLevelIndex() const;
    bool pickingPass(CGraphicOps& ops) const;
    // Lifts a device point to the world at the pivot's device depth,
    // constrained when a Shift move is under way.
    VS_Vector liftToWorld(SP_ToolContext& context, const UT_Point& point, bool constrain);

    std::unique_ptr<DC_InteractiveTransformCommand> m_command;
    std::unique_ptr<DC_InteractiveSelectCameraCommand> m_cameraCommand;
    int m_selectedHandle = kNoHandle;
    VS_Vector m_basePivot{0, 0, 0};
    VS_Vector m_pivotOffset{0, 0, 0};
    VS_Vector m_dragPivot{0, 0, 0};
    GR_Box2d m_selectionBox;
    double m_boxDepth = 0.0;
    VS_Matrix m_dragMatrix = VS_Matrix::CreateIdentity();
    double m_dragAngle = 0.0;
    bool m_override = false;
    AS_DopeSheetLevelObj* m_rememberedLevel = nullptr; // not owned
    int m_rememberedLevelIndex = -1;
    int m_rememberedFrame = -1;
    UT_Point m_pressPoint;
    UT_Point m_lastPoint;
    PL_Keyboard::Flags m_lastFlags{0};
    VS_Vector m_pressWorld{0, 0, 0};
    VS_Vector m_pressDevice{0, 0, 0};
    VS_Vector m_currentWorld{0, 0, 0};
    bool m_selectionChanged = false;
    bool m_grab = false;
    bool m_extend = false;
    bool m_applying = false;
    bool m_bandPending = false;
    bool m_bandActive = false;
    bool m_widgetsShown = true;
    bool m_altAtPress = false;
    bool m_nudgeActive = false;
    bool m_static = false;
    bool m_translating = false;
    bool m_shiftHeld = false;
};
