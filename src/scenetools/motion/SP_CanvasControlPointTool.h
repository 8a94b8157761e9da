#pragma once
// Tool 7: edits the motion path of the current peg (or element) in the
// camera, top and side views. An Alt-click on the path adds a key at the
// rounded frame, a Shift-click a control point at the exact fractional
// frame; Delete removes the selected point (never the first or the last);
// dragging a child element or camera of the peg moves the path point at the
// current frame; ordinary presses on points go to an embedded select tool.
// It pastes copied motion points and keeps the point selection across a
// grabber or zoom override.

#include "scenetools/tools/SP_CanvasTool.h"

#include "document/elements/AS_LevelIds.h"
#include "motion/C3DFunction.h"

#include <vector>

class DC_InteractiveSelectSplinePointByChildCommand;
class SP_CanvasSelectTool;
class VL_View;

class SP_CanvasControlPointTool : public SP_CanvasTool {
public:
    // A candidate hit on the path: path coordinates and the frame on the
    // path counted from the peg's start.
    struct stSelection_t {
        C3DPoint point;
        double frame = 0;
    };
    // Depth units per transformed pixel of vertical travel in an Alt-drag.
    static constexpr double kDepthPerPixel = 30.0;

    SP_CanvasControlPointTool();
    ~SP_CanvasControlPointTool() override;

    void OnExitTool() override;
    void OnEnterOverride() override;
    void OnExitOverride() override;

    int GetInteractiveCursor(SP_ToolContext& context, const UT_Point& point) override;
    int GetCursor(SP_ToolContext& context, SP_PickableObject* picked) override;

    void OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point,
                       float pressure) override;
    void OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points,
                     const float* pressures, unsigned count) override;
    void OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override {}
    void OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override {}
    bool OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool repeat) override;

    void Draw(CGraphicOps& ops) override;

    void SetSelectedHandle(int handle) override;
    void SetSelectedCamera(AS_CameraLevelObj* camera) override;
    void SetSelectedPeg(AS_DopeSheetLevelObj* peg) override;
    void SetSelectedBaseLevelElement(AS_BaseLevelElement* element) override;
    void SetSelectedFramePoint(AS_DopeSheetLevelObj* peg, int frame) override;
    void SetSelectedSplinePoint(AS_DopeSheetLevelObj* peg, int point) override;

    int GetHandleHoverCursor(int handle) override;
    int GetCameraHoverCursor() override;
    int GetPegHoverCursor(bool onPivotPath) override;
    int GetDrawingHoverCursor(AS_BaseLevelElement* element) override;
    int GetFramePointHoverCursor(int frame) override;
    int GetSplinePointHoverCursor(int point) override;

    bool GetDrawMotionPoints() override { return true; }
    bool InInteractiveMode() override;
    void SetEmptySelection() override;
    void ResetTool(SP_ToolContext& context) override;

    void GetPasteSpecs(SP_SplinePointPasteSpec& spec) override;
    bool CanPerformPastePoint() override;
    bool PerformPastePoint(SP_ToolContext& context, const SP_SplinePointClipboardInfo& info, bool special,
                           SP_SplinePointPasteSpec& spec) override;

    // ---- own operations ----
    // Removes the selected point (not the first or last), under "Cu&t
    // Point" when cutting; the point that followed becomes selected.
    // Whether a point was removed.
    bool DeleteControlPoint(SP_ToolContext& context, bool cut);
    // Adds a key (or a control point) at the scene frame; the new point's
    // index, -1 when nothing was added.
    int AddControlPoint(SP_ToolContext& context, C3DPoint& point, double frame, bool key);
    // The path under the device point: FindPoints then ChoosePoint.
    bool FindInDiscretizedCurve(const UT_Point& point, C3DPoint& hit, double& frame);
    void FindPoints(const UT_Point& point, std::vector<stSelection_t>& candidates);
    bool ChoosePoint(std::vector<stSelection_t>& candidates, stSelection_t& chosen);
    void CameraParameters(VS_Vector& eye, VS_Vector& direction);
    void SetMatrices(SP_ToolContext& context);

    AS_DopeSheetLevelObj* GetCurrentLevel() const { return m_currentLevel; }
    AS_DopeSheetLevelObj* GetChild() const { return m_child; }
    SP_CanvasSelectTool* GetSelectTool() const { return m_selectTool; }
    DC_InteractiveSelectSplinePointByChildCommand* GetChildCommand() const { return m_childCommand; }
    const VS_Matrix& GetObjectMatrix() const { return m_objectMatrix; }
    const VS_Matrix& GetDeviceMatrix() const { return m_deviceMatrix; }
    bool IsDragging() const { return m_dragging; }

private:
    // Hands a call to the select tool with the delegation mode at 4.
    template <class F>
    auto delegate(SP_ToolContext& context, F&& call);
    void freeChildCommand();
    void redraw(SP_ToolContext& context);
    // The new path point of a child drag, in path space.
    C3DPoint childDragPoint(SP_ToolContext& context, const UT_Point& p, PL_Keyboard::Flags flags);
    C3DPoint childOffsetsFor(const C3DPoint& pathPoint);

    int m_viewType = 1;
    VL_View* m_view = nullptr;
    int m_contextViewType = 1;
    CGraphicOps* m_ops = nullptr;
    AS_DopeSheetLevelObj* m_currentLevel = nullptr;
    VS_Matrix m_objectMatrix;
    VS_Matrix m_deviceMatrix;
    SP_CanvasSelectTool* m_selectTool = nullptr;
    AS_DopeSheetLevelObj* m_child = nullptr;
    bool m_emptyClick = false;
    DC_InteractiveSelectSplinePointByChildCommand* m_childCommand = nullptr;
    int m_selectedHandle = -1;
    UT_Point m_pressPoint;
    int m_interactiveCursor = 50;
    UT_Point m_lastPoint;
    PL_Keyboard::Flags m_lastFlags{0};
    VS_Vector m_pressWorldPoint;
    VS_Vector m_currentWorldPoint;
    bool m_dragging = false;
    bool m_override = false;
    DopeSheetLevelId m_rememberedLevel;
    int m_rememberedPoint = -1;
};
