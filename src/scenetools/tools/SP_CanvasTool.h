#pragma once
// The base of the scene canvas tools the scene tool manager owns (select,
// transform, static transform, rotate, scale, skew, motion points, grabber,
// zoom, drop shadow). It fixes every call a tool answers: input, drawing,
// cursors, the selection of each kind of picked object, motion-point paste;
// and it gives the defaults a tool keeps unless it overrides them. It also
// carries the line constraints of Shift-drags and the drawing of a
// constrained move that several tools share.
//
// Cursor numbers are those of RM_CursorManagerInterface (1 the arrow).

#include "core/geometry/UT_Rect.h"
#include "core/geometry/VS_Matrix.h"
#include "core/platform/PL_Keyboard.h"

class AS_BaseLevelElement;
class AS_CameraLevelObj;
class AS_DopeSheetLevelObj;
class AS_EffectLevel;
class CGraphicOps;
class SPO_SettingsMgr;
class SP_PickableObject;
class SP_ToolContext;
struct SP_SplinePointClipboardInfo;
struct SP_SplinePointPasteSpec;

class SP_CanvasTool {
public:
    SP_CanvasTool();
    virtual ~SP_CanvasTool();
    SP_CanvasTool(const SP_CanvasTool&) = delete;
    SP_CanvasTool& operator=(const SP_CanvasTool&) = delete;

    // ---- life in the manager ----
    virtual void OnEnterTool();
    virtual void OnExitTool();
    // On the selected tool when a temporary override replaces it, and when
    // the override ends.
    virtual void OnEnterOverride();
    virtual void OnExitOverride();
    // Model, cursor and selection changes; overridden is true for the tool
    // an override is replacing.
    virtual void Refresh(SP_ToolContext& context, bool overridden);

    // ---- cursors ----
    // The cursor while a drag is in progress (the arrow here).
    virtual int GetInteractiveCursor(SP_ToolContext& context, const UT_Point& point);
    // The cursor over a picked object (or none); here the interactive cursor
    // at the pointer's position in the current view's window.
    virtual int GetCursor(SP_ToolContext& context, SP_PickableObject* picked);

    // ---- input ----
    virtual void OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point,
                               float pressure) = 0;
    virtual void OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) = 0;
    virtual void OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points,
                             const float* pressures, unsigned count) = 0;
    virtual void OnLButtonDblClk(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) = 0;
    virtual void OnRButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) = 0;
    // Whether the key was used.
    virtual bool OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool repeat) = 0;
    virtual bool OnKeyUp(SP_ToolContext& context, PL_Keyboard::Key key);

    // ---- drawing ----
    virtual void Draw(CGraphicOps& ops);
    virtual void SetSettingsMgr(SPO_SettingsMgr* settings);

    // ---- what a picked object makes the tool select ----
    virtual void SetSelectedHandle(int handle);
    virtual void SetSelectedCamera(AS_CameraLevelObj* camera);
    // Selects the level in the global cell iterator and notifies.
    virtual void SetSelectedPeg(AS_DopeSheetLevelObj* peg);
    // In peg-only mode the element's nearest peg parent (or nothing);
    // otherwise the element itself.
    virtual void SetSelectedBaseLevelElement(AS_BaseLevelElement* element);
    virtual void SetSelectedEffectLevel(AS_EffectLevel* effect);
    // Both select the peg itself here.
    virtual void SetSelectedFramePoint(AS_DopeSheetLevelObj* peg, int frame);
    virtual void SetSelectedSplinePoint(AS_DopeSheetLevelObj* peg, int point);
    virtual void SetSelectedGhostSpline(AS_DopeSheetLevelObj* peg, AS_BaseLevelElement* element);

    // ---- hover cursors by kind of picked object (the arrow here) ----
    virtual int GetHandleHoverCursor(int handle);
    virtual int GetCameraHoverCursor();
    virtual int GetPegHoverCursor(bool onPivotPath);
    virtual int GetDrawingHoverCursor(AS_BaseLevelElement* element);
    virtual int GetLinkHoverCursor();
    virtual int GetFramePointHoverCursor(int frame);
    virtual int GetSplinePointHoverCursor(int point);
    virtual int GetEffectHoverCursor();

    // Whether the overlay shows motion-path points while this tool is current.
    virtual bool GetDrawMotionPoints();
    // Every observer of the global cell iterator, the manager included,
    // hears kind 2 (selection changed) with value -1.
    virtual void NotifyForNewSelection();
    // True while a drag is in progress: the manager then keeps the tool
    // current and asks it for its interactive cursor.
    virtual bool InInteractiveMode() = 0;
    // Empties the global cell iterator's selection and notifies.
    virtual void SetEmptySelection();
    // Abandons any drag in progress.
    virtual void ResetTool(SP_ToolContext& context) = 0;

    // ---- motion-point paste ----
    // The values a plain paste applies (none here).
    virtual void GetPasteSpecs(SP_SplinePointPasteSpec& spec);
    virtual bool CanPerformPastePoint();
    virtual bool PerformPastePoint(SP_ToolContext& context, const SP_SplinePointClipboardInfo& info, bool special,
                                   SP_SplinePointPasteSpec& spec);

    // ---- shared helpers ----
    // A line from `from` to `to` (red 64, green 128, blue 255) with a
    // 6-pixel dot at each end (the same blue, then white).
    void DrawTranslationLine(CGraphicOps& ops, VS_Vector& from, VS_Vector& to);
    // The end point of a drag from `from` to `to` constrained in x and y:
    // turned to the nearest multiple of 15 degrees; to the nearer of two
    // axes (and their opposites); to one axis or its opposite. The length of
    // the drag and the z of `from` are kept.
    VS_Vector ConstraintLineAt15degrees(const VS_Vector& from, const VS_Vector& to) const;
    VS_Vector ConstraintLineOnAxes(const VS_Vector& firstAxis, const VS_Vector& secondAxis, const VS_Vector& from,
                                   const VS_Vector& to) const;
    VS_Vector ConstraintLineOnAxis(const VS_Vector& axis, const VS_Vector& from, const VS_Vector& to) const;

    SPO_SettingsMgr* GetSettingsMgr() const { return m_settings; }
    // The z of the current camera's position, written by the scene overlay
    // before it asks the tool to draw: handles behind it are left out.
    float GetCurrentCameraDepth() const { return m_currentCameraDepth; }
    void SetCurrentCameraDepth(float depth) { m_currentCameraDepth = depth; }

    // The world offset an arrow key nudges by in a view (1 camera, 2 side,
    // 3 top; Alt in the camera view moves in depth); false for other keys
    // and views, with every output 0.
    static bool ArrowKeyOffset(int viewType, PL_Keyboard::Key key, bool alt, double step, double& dy, double& dx,
                               double& dz);

protected:
    SPO_SettingsMgr* m_settings = nullptr;
    float m_currentCameraDepth = 0.0f;
};
