#pragma once
// The tool manager of the camera, top and side views: the scene twin of the
// drawing tool manager (exactly one of the two is current, and the views
// hand their input to the current one). It owns the ten scene tools and
// the one tool context they share, decides which tool receives input (the
// selected tool, or a temporary override chosen by Space, Control and
// Command), turns the views' tool messages into tool calls behind a drag
// threshold, keeps the tools up to date when the model, the cell cursor or
// the selection changes, repaints the scene views, and is the action target
// "ScenePlanningToolManager". One manager exists per open project.

#include "core/geometry/UT_Rect.h"
#include "core/platform/PL_Keyboard.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "motion/SPO_Settings.h"
#include "views/scene/CSceneToolManagerInterface.h"
#include "views/tools/DT_ToolManager.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class AS_CameraLevelObj;
class AS_PegLevelBase;
class C3DFunctionPoint;
class C3DPoint;
class CPasteSpecialDlgIntr;
class SP_CopyPaste;
class UT_ComplexCommand;
struct SP_SplinePointClipboardInfo;
struct SP_SplinePointPasteSpec;
class CAnimationSetObj;
class CScenePickableInterface;
class SP_CanvasTool;
class SP_PickableObject;
class SP_ToolContext;
class TL_TimelineCommHandlerQTIntr;

class SP_ScenePlanningToolManager : public DT_ToolManager,
                                    public virtual CSceneToolManagerInterface,
                                    public AS_CellIteratorObserverInterface,
                                    public AS_DopeSheetObserverInterface,
                                    public SPO_SettingsObserverInterface {
    Q_OBJECT
public:
    enum ToolEnum : int {
        kNoTool = 0,
        kSelect = 1,
        kTransform = 2,
        kStaticTransform = 3,
        kRotate = 4,
        kScale = 5,
        kSkew = 6,
        kMotionPoints = 7,
        kGrabber = 8,
        kZoom = 9,
        kDropShadow = 10,
    };

    // Tool numbers a cycle command steps through, with the one it last
    // stood on (0: none).
    class SP_ToolGroup {
    public:
        explicit SP_ToolGroup(std::vector<int> tools) : m_tools(std::move(tools)) {}
        int GetToolAt(unsigned i) const { return m_tools[i % m_tools.size()]; }
        // The first index holding the tool, or -1.
        int GetToolIndex(int tool) const;
        unsigned Size() const { return static_cast<unsigned>(m_tools.size()); }
        int GetRememberedTool() const { return m_remembered; }
        void SetRememberedTool(int tool) { m_remembered = tool; }

    private:
        std::vector<int> m_tools;
        int m_remembered = 0;
    };

    // The squared distance in pixels a press must be left by before moves
    // reach the tool (more than 3 pixels).
    static constexpr float _m_movementThreshold = 9.0f;

    // Makes the scene canvas adapter of a view; installed by the scene
    // overlay when its library loads. Without one, views draw no scene.
    using AdapterMaker = std::function<CSceneCanvasAdapterInterface*(
        SP_ScenePlanningToolManager* manager, DT_DrawingToolManager* drawingTools, SPO_SettingsMgr* settings,
        VL_View* view, COnionSkinControl* onionSkin)>;
    static AdapterMaker s_makeSceneCanvasAdapter;
    // The scene tools' pickable behind what a view picked (null when it is
    // none); installed by the scene picking when its library loads. Without
    // one, cursors are chosen as over empty space.
    using PickableOf = std::function<SP_PickableObject*(CScenePickableInterface* picked)>;
    static PickableOf s_scenePickableOf;

    SP_ScenePlanningToolManager(CAnimationSetObj* project, SPO_SettingsMgr* settings);
    ~SP_ScenePlanningToolManager() override;

    // ---- views ----
    void SetCameraView(CSceneViewInterface* view) override { m_cameraView = view; }
    void SetTopView(CSceneViewInterface* view) override { m_topView = view; }
    void SetSideView(CSceneViewInterface* view) override { m_sideView = view; }
    CSceneViewInterface* GetCameraView() const override { return m_cameraView; }
    CSceneViewInterface* GetTopView() const { return m_topView; }
    CSceneViewInterface* GetSideView() const { return m_sideView; }
    // Nothing when the view is current already; otherwise the tool context
    // takes the view's parameters, kind, render context and canvas.
    void SetCurrentView(CSceneViewInterface* view) override;
    CSceneViewInterface* GetCurrentView() const override { return m_currentView; }
    CSceneCanvasAdapterInterface* CreateSceneCanvasAdapter(DT_DrawingToolManager* drawingTools,
                                                           SPO_SettingsMgr* settings, VL_View* view,
                                                           COnionSkinControl* onionSkin) override;
    // The canvas view with the keyboard focus when it is a scene view.
    CSceneViewInterface* GetViewWithFocus() const;
    // False while the drawing view has the focus.
    bool SceneToolShouldBeEnabled() const;
    // The canvases of the top, side and camera views, in this order.
    void InvalidateAllViews();
    // Every scene view looks through the camera (nothing for null).
    void SetCurrentCamera(AS_CameraLevelObj* camera);

    // ---- tools ----
    SP_CanvasTool* GetCurrentTool() const { return m_currentTool; }
    SP_CanvasTool* GetSelectedTool() const { return m_selectedTool; }
    // The tool registered under a number, or null.
    SP_CanvasTool* GetTool(int number) const;
    int GetCurrentToolID() const override { return m_currentToolNumber; }
    bool IsOverrideActive() const { return m_overrideActive; }
    bool IsDragging() const { return m_dragging; }
    bool IsInteractivePlayback() const { return m_interactivePlayback; }
    SP_ToolContext& GetToolContext() const { return *m_toolData.context; }
    CAnimationSetObj* GetAnimationSet() const { return m_project; }
    SPO_SettingsMgr* GetSettingsMgr() const override { return m_settings; }
    TL_TimelineCommHandlerQTIntr* GetTimelineCommandHandler() const { return m_timelineHandler; }
    const std::vector<SP_ToolGroup>& GetToolGroups() const { return m_toolGroups; }

    // Always true; an inactive or unknown number leaves no current tool.
    bool SelectTool(ToolEnum tool);
    // Whether the current tool changed.
    bool OverrideTool();
    void CycleThroughToolGroupAndSelect(SP_ToolGroup& group);
    bool ToolShouldBeActive(ToolEnum tool) const;
    // Which peg functions timeline key edits touch: one for the rotate,
    // scale, skew and motion-point tools, all four otherwise.
    void HintApplyOnFunction(bool& motion, bool& scale, bool& rotation, bool& skew) const;
    // Picks at the point in the current view: the object found makes the
    // tool select it, else the tool empties the selection; the tool then
    // notifies in both cases. Defined with the scene picking.
    void PerformPicking(SP_ToolContext& context, SP_CanvasTool* tool, const UT_Point& point, bool hover);
    // Kind 2 (selection changed) to every cell-cursor observer but this one.
    void NotifyForNewSelection();
    void SetTimelineCommandHandler(TL_TimelineCommandHandlerInterface* handler) override;

    // ---- clipboard (defined with the clipboard) ----
    // The element clipboard of the scene views.
    SP_CopyPaste& GetCopyPaste() const { return *m_copyPaste; }
    // A motion point is selected on a level with a peg part.
    bool IsMotionPointSelected() const;
    // Puts the selected motion point on the clipboard; false without one.
    bool CopyMotionPoint();
    // The selected tool pastes the clipboard's motion point onto the
    // selected one, with the dialog's choices (Exec must give 1) or the
    // tool's own. A damaged item is refused with a message and changes
    // nothing. Whether the tool pasted.
    bool PerformPastePoint(CPasteSpecialDlgIntr* dialog);
    // The paste operations of the motion-point tool (SP_SplinePointPaste).
    bool PastePointMotion(UT_ComplexCommand* command, const C3DPoint& position, SP_SplinePointPasteSpec& spec,
                          AS_PegLevelBase* peg, C3DFunctionPoint* point);
    bool PastePointMotionProperties(UT_ComplexCommand* command, const SP_SplinePointClipboardInfo& info,
                                    SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg, C3DFunctionPoint* point);
    bool PastePointPivot(UT_ComplexCommand* command, const C3DPoint& pivot, SP_SplinePointPasteSpec& spec,
                         AS_PegLevelBase* peg, C3DFunctionPoint* point);
    bool PastePointRotation(UT_ComplexCommand* command, float angle, SP_SplinePointPasteSpec& spec,
                            AS_PegLevelBase* peg, C3DFunctionPoint* point);
    bool PastePointScale(UT_ComplexCommand* command, float horizontal, float vertical, SP_SplinePointPasteSpec& spec,
                         AS_PegLevelBase* peg, C3DFunctionPoint* point);

    // ---- DT_ToolManager ----
    bool OnKeyUp(PL_Keyboard::Key key) override;
    bool OnKeyDown(PL_Keyboard::Key key, bool repeat, const UT_String& text) override;
    bool HandleToolMessage(DrawingViewToolMessage kind, PL_Keyboard::Flags flags, const UT_Point* points,
                           float* pressures, int count, const PL_Window& window) override;
    void ResetCurrentTool() override;
    void SetCurrentCursor(const UT_Point& point) override;
    void OnInteractivePlaybackStart() override { m_interactivePlayback = true; }
    void OnInteractivePlaybackStop() override { m_interactivePlayback = false; }

    // ---- observers ----
    void OnUpdateSPSettings(const SPO_SettingsUpdateData& data) override;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;

    // VZS_ToolManager, through both bases.
    void SetTwinToolManager(VZS_ToolManager* twin) override { DT_ToolManager::SetTwinToolManager(twin); }
    void SetCurrentToolManager(bool current) override { DT_ToolManager::SetCurrentToolManager(current); }
    bool IsCurrentToolManager() const override { return DT_ToolManager::IsCurrentToolManager(); }

public slots:
    // Tool commands: this manager becomes the current twin and selects the
    // tool; the update slots enable and check the menu items.
    void OnSceneSelectTool() override;
    void OnUpdateSceneSelectTool(GUT_CmdUI* cmd) override;
    void OnTransformTool();
    void OnUpdateTransformTool(GUT_CmdUI* cmd);
    void OnStaticTransformTool();
    void OnUpdateStaticTransformTool(GUT_CmdUI* cmd);
    void OnRotateTool() override;
    void OnUpdateRotateTool(GUT_CmdUI* cmd) override;
    void OnScaleTool();
    void OnUpdateScaleTool(GUT_CmdUI* cmd);
    void OnSkewTool() override;
    void OnUpdateSkewTool(GUT_CmdUI* cmd) override;
    void OnMotionTool();
    void OnUpdateMotionTool(GUT_CmdUI* cmd);
    void OnSceneZoomTool() override;
    void OnUpdateSceneZoomTool(GUT_CmdUI* cmd) override;
    void OnSceneGrabberTool() override;
    void OnUpdateSceneGrabberTool(GUT_CmdUI* cmd) override;
    // Rotate, then skew, then rotate again; from any other tool, rotate.
    void OnCycleRotate();

    // Select all and deselect reach the timeline's cells.
    void selectAll() override;
    void updateSelectAll(GUT_CmdUI* cmd) override;
    void deselect() override;
    void updateDeselect(GUT_CmdUI* cmd) override;

    // Edit commands: a selected motion point goes through the motion-point
    // clipboard, anything else through the element clipboard; paste follows
    // what the clipboard holds.
    void copy() override;
    void updateCopy(GUT_CmdUI* cmd) override;
    void cut() override;
    void updateCut(GUT_CmdUI* cmd) override;
    void paste() override;
    void updatePaste(GUT_CmdUI* cmd) override;
    void OnEditPasteSpecial(UT_Dialog* dialog) override;
    void OnUpdateEditPasteSpecial(GUT_CmdUI* cmd) override;
    // Pastes elements with the mode last chosen in Paste Special; nothing
    // before one was chosen.
    void OnEditPasteSpecialAgain();
    void OnUpdateEditPasteSpecialAgain(GUT_CmdUI* cmd);

    // Display toggles: each flips one scene setting and repaints the views
    // (peg-only mode excepted). The plain items are toolbar buttons with a
    // check mark; the "Menu" twins show only "Show"/"Hide" in menus.
    void OnShowAllPegs();
    void OnUpdateShowAllPegs(GUT_CmdUI* cmd);
    void OnShowPivotPath();
    void OnUpdateShowPivotPath(GUT_CmdUI* cmd);
    void OnShowPegGhosts();
    void OnUpdateShowPegGhosts(GUT_CmdUI* cmd);
    void OnShowElementsArms();
    void OnUpdateShowElementsArms(GUT_CmdUI* cmd);
    void OnShowPivotPathMenu();
    void OnUpdateShowPivotPathMenu(GUT_CmdUI* cmd);
    void OnShowPegGhostsMenu();
    void OnUpdateShowPegGhostsMenu(GUT_CmdUI* cmd);
    void OnShowElementsArmsMenu();
    void OnUpdateShowElementsArmsMenu(GUT_CmdUI* cmd);
    void OnShowFrames();
    void OnUpdateShowFrames(GUT_CmdUI* cmd);
    void OnDisableAllEffects();
    void OnUpdateDisableAllEffects(GUT_CmdUI* cmd);
    void OnPegOnlyMode();
    void OnUpdatePegOnlyMode(GUT_CmdUI* cmd);

    // Selects the scene's current camera when it is not the default one.
    void OnSelectCurrentCamera();
    void OnUpdateSelectCurrentCamera(GUT_CmdUI* cmd);

    // Delete: a motion point through the motion-point tool, cells through
    // the timeline; whole elements are not deleted here.
    void OnClear() override;
    void OnUpdateClear(GUT_CmdUI* cmd) override;
    void OnDeleteSplinePoint();
    void OnUpdateDeleteSplinePoint(GUT_CmdUI* cmd);

    // Steps through the points of the current element's motion path.
    void OnUpdatePreviousSplinePoint(GUT_CmdUI* cmd);
    void OnPreviousSplinePoint();
    void OnUpdateNextSplinePoint(GUT_CmdUI* cmd);
    void OnNextSplinePoint();

    // Mirrors an element, the transform tool's selection or the current peg
    // (a key of the negated scale at the current frame).
    void OnElementFlipVertical();
    void OnUpdateElementFlipVertical(GUT_CmdUI* cmd);
    void OnElementFlipHorizontal();
    void OnUpdateElementFlipHorizontal(GUT_CmdUI* cmd);

    // Keys the current peg's functions that the current tool edits, holding
    // the value before the frame (left), after it (right) or both.
    void OnAddLeftKeyframe();
    void OnUpdateAddLeftKeyframe(GUT_CmdUI* cmd);
    void OnAddRightKeyframe();
    void OnUpdateAddRightKeyframe(GUT_CmdUI* cmd);
    void OnAddBothKeyframe();
    void OnUpdateAddBothKeyframe(GUT_CmdUI* cmd);

public:
    // A selected motion point goes through the motion-point tool, a range
    // of cells through the timeline handler; whole elements stay.
    void PerformDelete(bool cut);
    // A motion point other than its path's first and last is selected.
    bool IsDeletePossible() const;
    // Selects the motion point step places on (see the navigation slots).
    void NavigateSplinePoints(int step);

private:
    struct SP_ToolTypeData {
        std::unique_ptr<SP_ToolContext> context;
        std::map<int, std::unique_ptr<SP_CanvasTool>> tools;
    };

    void SetupToolGroups();
    void InitPredefinedTools();
    // The tool commands' common steps.
    void selectFromCommand(ToolEnum tool);
    void updateToolItem(GUT_CmdUI* cmd, ToolEnum tool) const;
    void refreshTools();
    // The display toggles' common steps.
    void toggleSetting(bool (SPO_SettingsMgr::*get)() const, void (SPO_SettingsMgr::*set)(bool), bool repaint);
    void updateShowHide(GUT_CmdUI* cmd, bool on, const char* name, const char* whenOn, const char* whenOff) const;
    // The flips' peg step: a key of the negated scale at the current frame.
    void flipPeg(bool vertical);
    bool flipWithTransformTool(bool horizontal, bool vertical);
    void updateFlip(GUT_CmdUI* cmd) const;
    void addKeyframe(bool before, bool after);
    // The frame a key goes to (a selected motion point's own when the tool
    // keys the path); false when there is none.
    bool keyframeFrame(bool motion, int& frame) const;
    // Whether addKeyframe(before, after) would key anything.
    bool keyframePossible(bool before, bool after) const;
    // A tool raised during a call: its drag is abandoned and the user told.
    void toolFailed(const std::exception& error);
    // The application lost its focus: a held key no longer counts.
    void applicationStateChanged(Qt::ApplicationState state);

    SP_ToolTypeData m_toolData;
    SP_CanvasTool* m_currentTool = nullptr;
    SP_CanvasTool* m_selectedTool = nullptr;
    bool m_overrideActive = false;
    int m_currentToolNumber = kNoTool;
    CAnimationSetObj* m_project = nullptr;
    CSceneViewInterface* m_currentView = nullptr;
    CSceneViewInterface* m_topView = nullptr;
    CSceneViewInterface* m_sideView = nullptr;
    CSceneViewInterface* m_cameraView = nullptr;
    SPO_SettingsMgr* m_settings = nullptr;
    TL_TimelineCommHandlerQTIntr* m_timelineHandler = nullptr;
    UT_Point m_pressPoint;
    bool m_dragging = false;
    bool m_interactivePlayback = false;
    std::vector<SP_ToolGroup> m_toolGroups;
    std::unique_ptr<SP_CopyPaste> m_copyPaste;
};
