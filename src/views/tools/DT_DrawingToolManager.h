#pragma once
// The drawing half of the twin tool managers: one tool object per tool id
// and level kind (made from DT_ToolTable), the tool that receives input (the
// selected one, or a temporary override held by keys or the pen's eraser
// end), the five cycle groups, the selection, the tool settings with their
// menu toggles, and the cursor.

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingKey.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "vector/graphics/CPenStyle.h"
#include "vector/pages/GR_PageElementStyle.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "views/fonts/FUI_FontProperties.h"
#include "views/overlay/DT_Cursor.h"
#include "views/tools/CDrawTool.h"
#include "views/tools/DT_ToolManager.h"
#include "render/CCanvas.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class AS_DopeSheetDrawingObj;
class CAnimationSetObj;
class CCanvasObj;
class CGraphicOps;
class DT_DrawingUndoRedo;
class DT_ShowStroke;
class GR_PageElementObj;
class GR_PageObj;
class GR_StrokeData;
class GR_VectorDrawingObj;
class UT_Command;
class UT_Node;
class CPersistentObjBase;
class CPersistentStore;
class DT_OverlayWindow;
class DT_Selection;
class DT_DrawingSelection;
class DT_ToolContext;
class DT_ToolsSettings;
class DT_VectorToolContext;
class GR_Matrix2x3;

class QTimer;
class VL_View;

// The text tool as the manager sees it: whether it is typing (overrides
// and shortcuts stay off then) and its own key handling.
class DT_TextToolInterface {
public:
    virtual ~DT_TextToolInterface() = default;
    virtual bool IsTyping() const = 0;
    virtual bool HandleTextKey(PL_Keyboard::Key key, bool repeat, const UT_String& text) = 0;
};

// The capture of drawing edits into one undo step, installed by the undo
// capture of the drawing tools; without one, edits are not captured.
class DT_DrawingUndoCapture {
public:
    virtual ~DT_DrawingUndoCapture() = default;
    virtual void BeginUndo(const UT_String& label, GR_DrawingAccess& access) = 0;
    virtual void EndUndo() = 0;
};

// An ordered group of tool ids cycled by one command, with the last used.
class DT_ToolGroup {
public:
    explicit DT_ToolGroup(std::vector<int> tools) : m_tools(std::move(tools)) {}
    int GetToolAt(unsigned i) const { return m_tools[i % m_tools.size()]; }
    int GetToolIndex(int id) const;
    unsigned Size() const { return static_cast<unsigned>(m_tools.size()); }
    int GetLastUsed() const { return m_lastUsed; }
    void SetLastUsed(int id) { m_lastUsed = id; }

private:
    std::vector<int> m_tools;
    int m_lastUsed = 0;
};

class DT_DrawingToolManager : public DT_ToolManager,
                              public DT_DrawingToolManagerInterface,
                              public AS_CellIteratorObserverInterface,
                              public GR_PenStyleObserverInterface,
                              public GR_ElementStyleObserverInterface,
                              public AS_DopeSheetObserverInterface,
                              public FUI_FontPropObserverInterface {
    Q_OBJECT
public:
    enum ToolEnum : int {
        kNoTool = 0,
        kGrabber = 1,
        kCloseGap = 2,
        kContourEditor = 3,
        kEditTexture = 4,
        kEllipse = 5,
        kEraser = 6,
        kBrush = 7,
        kLine = 8,
        kPaint = 9,
        kPaintUnpainted = 10,
        kPencil = 11,
        kPerspective = 12,
        kDropper = 13,
        kPenDropper = 14,
        kPolyline = 15,
        kRectangle = 16,
        kBrushSelection = 17,
        kRepositionAll = 18,
        kSelect = 19,
        kStroke = 20,
        kUnpaint = 21,
        kCutter = 22,
        kScissor = 23,
        kZoom = 24,
        kCanvasRotate = 25,
        kText = 26,
    };
    // Element kinds by tool type: 1 vector or page, 2 bitmap, 3 sound,
    // 4 media link, 0 anything else (no tools).
    static int ToolTypeOfLevelKind(int levelKind);

    explicit DT_DrawingToolManager(CAnimationSetObj* project);
    ~DT_DrawingToolManager() override;

    // ---- tools ----
    void SelectTool(ToolEnum id);
    int GetDrawingToolID() const override { return m_currentId; }
    CDrawTool* GetDrawingTool() const { return m_currentTool; }
    // The tool object of a type under an id, or null.
    CDrawTool* GetTool(int toolType, int id) const;
    int GetToolType() const;
    DT_ToolContext* GetCurrentToolContext() const;
    DT_ToolContext* GetToolContext(int toolType) const;
    DT_ToolsSettings* GrabToolSettings() const { return m_settings.get(); }
    bool GetShowStroke() const;
    bool ToolShouldBeEnabled(ToolEnum id) const;
    bool DrawToolCanBeChecked() const;
    const std::vector<DT_ToolGroup>& GetToolGroups() const { return m_groups; }

    // ---- view ----
    void SetDrawingView(CCanvasViewInterface* view) override;
    CCanvasViewInterface* GetDrawingView() const override { return m_view; }
    VL_View* GetViewParameters() const;
    void AttachContextsToView();
    void InvalidateView() const;

    // ---- overrides ----
    bool OverrideTool();
    void ResetOverridedToolIfNeeded();
    bool IsInOverrideMode() const { return m_overrideMode; }
    void ChangeToolContext();
    bool ToolInUse() const override { return m_toolInUse; }
    bool IsEraserNear() const { return m_eraserNear; }
    bool IsOneShotDropperArmed() const { return m_oneShotDropper; }
    bool IsTextToolTyping() const;
    bool IsInteractivePlayback() const { return m_playback; }

    // ---- groups ----
    void CycleThroughToolGroupAndSelect(DT_ToolGroup& group);

    // ---- selection ----
    // The delete tool's DeleteSelection under the label, on a drawing that
    // is not locked.
    void DeleteSelection(const UT_String& label);
    // Whether the clipboard holds the selection tool's format or the
    // studio's own vector format.
    bool IsClipboardDataAvailable() const;
    // The clipboard formats the manager reads besides the tools' own.
    static UT_String StudioVectorFormat();
    static UT_String TextFormat();
    CDrawTool* GetToolForFeature(CDrawTool::Feature feature) const;
    CDrawTool* GetCurrentSelectionTool() const { return GetToolForFeature(CDrawTool::kOwnsSelection); }
    DT_Selection& GetSelection() const { return *m_selection; }
    void InitSelection();
    void ClearSelection(bool backup);
    void RestoreSelection();
    void FlushSelection();
    bool IsSelectionEmpty();

    // ---- keyboard ----
    void grabKeyboard() { m_keyboardGrabbed = true; }
    void releaseKeyboard() { m_keyboardGrabbed = false; }
    bool isGrabbingKeyBoard() const override;

    // ---- the current drawing ----
    // The drawing of the current cell (null: an empty cell) and its key.
    void SetCurrentDrawing(AS_DopeSheetDrawingObj* drawing, const AS_DrawingKey& key = AS_DrawingKey());
    AS_DopeSheetDrawingObj* GetDopeSheetDrawingObj() const { return m_currentDrawing; }
    AS_DrawingKey GetCurrentDrawingId() const;
    // The last point of the last message (the point the cursor is drawn at).
    const UT_Point& GetLastPoint() const { return m_lastPoint; }
    CPersistentObjBase* GetDrawingObj() const;
    // The drawing a tool is about to change; existed tells whether it was
    // there already.
    virtual CPersistentObjBase* LoadDrawingObj(bool* existed);
    bool IsLocked() const;
    // The drawing-undo capture (not owned), or null.
    void SetUndoCapture(DT_DrawingUndoCapture* capture) { m_undoCapture = capture; }
    DT_DrawingUndoCapture* GetUndoRedo() const { return m_undoCapture; }
    CAnimationSetObj* GetProject() const { return m_project; }
    DT_CursorManager& GetCursorManager() { return m_cursorManager; }
    // Removes the current drawing again: undoable as "Create Drawing" on the
    // undo manager (or its open mark), else at once.
    void UnloadDrawingObj(bool undoable) const;
    bool CheckForLockedDrawing(bool) const { return IsLocked(); }
    // The manager's own capture, bound to the access the next capture
    // listens on.
    DT_DrawingUndoRedo& GetUndoRedo(GR_DrawingAccess& access);
    // The current tool's selection: the manager's selection, then whether
    // the current tool exists, its id and its own record.
    void StoreSelection(CPersistentStore& store);
    bool RestoreSelection(CPersistentStore& store);
    // Every change through the vector context's access, before it happens.
    void DrawingIsAboutToBeChanged(const GR_VectorDrawingObj& drawing, const UT_Node& node,
                                   const GR_DrawingAccess::GR_Listener::Event& event);

    // ---- drawing the view ----
    void Draw(CGraphicOps& ops);
    bool DrawCurrentDrawing(CGraphicOps& ops);
    void DrawDrawingOverlay(CGraphicOps& ops);
    bool CurrentDrawingDrawnInWashMode() const { return GetShowStroke(); }
    bool OverrideWashOnCurrentDrawing() const { return false; }
    // The show-strokes drawer (null until the overlay is first painted).
    DT_ShowStroke* GetShowStrokeDrawer() const { return m_showStroke.get(); }
    void DropShowStroke();
    void OnPaletteStyleChange();
    void OnColorChange(const UT_Id& color);

    // The template-library drag preview, written by the library control and
    // the host window; the manager only draws it.
    struct DragPreview {
        std::unique_ptr<CCanvasObj> selection;  // the dragged strokes
        float offset[3] = {0, 0, 0};            // world offset of the preview
        float point[3] = {0, 0, 0};             // world position of the pointer
        bool shown = false;
        const void* object = nullptr;           // the library's dragged object
        bool onPageElements = false;            // drawn only over a page element
        bool dropOption = false;                // the library list's drop option
        // The dragged drawing's parts, selected (the library list's parse).
        std::shared_ptr<DT_DrawingSelection> drawingSelection;
    };
    DragPreview& GetDragPreview() { return m_preview; }

    // ---- page elements ----
    // The page element under a device point (tolerance 30 model units when
    // wide, else 1); with select it becomes the page's current element.
    GR_PageElementObj* PickCurrentPageElement(const UT_Point& point, bool wide, bool select);
    // The frame contours of the element under the point, for gap closing.
    std::vector<GR_StrokeData> GetAutoCloseRegionStrokes(const UT_Point& point);
    void createPageElement(int type, const UT_String& label);
    // Makes the page-element creation command (installed by the editing tools).
    using PageElementCommandMaker = std::function<UT_Command*(AS_DopeSheetId scene, const UT_Id& style,
                                                              GR_PageObj* page, GR_VectorDrawingObj* drawing,
                                                              DT_DrawingToolManager* manager)>;
    static PageElementCommandMaker s_makeCreatePageElementCommand;

    // ---- DT_ToolManager ----
    bool OnKeyUp(PL_Keyboard::Key key) override;
    bool OnKeyDown(PL_Keyboard::Key key, bool repeat, const UT_String& text) override;
    bool HandleToolMessage(DrawingViewToolMessage kind, PL_Keyboard::Flags flags, const UT_Point* points,
                           float* pressures, int count, const PL_Window& window) override;
    void HandlerProximity(ProximityMessage message, PointerTypeMessage pointer) override;
    void ResetCurrentTool() override;
    void SetCurrentCursor(const UT_Point& point) override;
    void OnInteractivePlaybackStart() override;
    void OnInteractivePlaybackStop() override;
    using DT_ToolManager::OnCursorLeave;
    using DT_ToolManager::OnCursorMove;
    virtual void OnCursorMove(const UT_Point& point, DT_OverlayWindow& window);
    virtual void OnCursorLeave(DT_OverlayWindow& window);

    // ---- observers ----
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override;
    void OnUpdateElementStyleEditor(const OB_ElementStyleUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateFontProperties(const OB_FontPropUpdateData& data) override;

    // VZS_ToolManager, through both bases.
    void SetTwinToolManager(VZS_ToolManager* twin) override { DT_ToolManager::SetTwinToolManager(twin); }
    void SetCurrentToolManager(bool current) override { DT_ToolManager::SetCurrentToolManager(current); }
    bool IsCurrentToolManager() const override { return DT_ToolManager::IsCurrentToolManager(); }

public slots:
    void OnGrabberTool() override;
    void OnUpdateGrabberTool(GUT_CmdUI* cmd) override;
    void OnCloseGapTool();
    void OnUpdateCloseGapTool(GUT_CmdUI* cmd);
    void OnContourEditorTool();
    void OnUpdateContourEditorTool(GUT_CmdUI* cmd);
    void OnEditTextureTool();
    void OnUpdateEditTextureTool(GUT_CmdUI* cmd);
    void OnEllipseTool();
    void OnUpdateEllipseTool(GUT_CmdUI* cmd);
    void OnEraserTool();
    void OnUpdateEraserTool(GUT_CmdUI* cmd);
    void OnBrushTool();
    void OnUpdateBrushTool(GUT_CmdUI* cmd);
    void OnLineTool();
    void OnUpdateLineTool(GUT_CmdUI* cmd);
    void OnPaintTool();
    void OnUpdatePaintTool(GUT_CmdUI* cmd);
    void OnPaintUnpaintedTool();
    void OnUpdatePaintUnpaintedTool(GUT_CmdUI* cmd);
    void OnPencilTool();
    void OnUpdatePencilTool(GUT_CmdUI* cmd);
    void OnPerspectiveTool();
    void OnUpdatePerspectiveTool(GUT_CmdUI* cmd);
    void OnDropperTool();
    void OnUpdateDropperTool(GUT_CmdUI* cmd);
    void OnPenDropperTool();
    void OnUpdatePenDropperTool(GUT_CmdUI* cmd);
    void OnPolylineTool();
    void OnUpdatePolylineTool(GUT_CmdUI* cmd);
    void OnRectangleTool();
    void OnUpdateRectangleTool(GUT_CmdUI* cmd);
    void OnRepositionAllTool();
    void OnUpdateRepositionAllTool(GUT_CmdUI* cmd);
    void OnSelectTool();
    void OnUpdateSelectTool(GUT_CmdUI* cmd);
    void OnStrokeTool();
    void OnUpdateStrokeTool(GUT_CmdUI* cmd);
    void OnUnpaintTool();
    void OnUpdateUnpaintTool(GUT_CmdUI* cmd);
    void OnCutterTool();
    void OnUpdateCutterTool(GUT_CmdUI* cmd);
    void OnScissorTool();
    void OnUpdateScissorTool(GUT_CmdUI* cmd);
    void OnZoomTool() override;
    void OnUpdateZoomTool(GUT_CmdUI* cmd) override;
    void OnCanvasRotateTool();
    void OnUpdateCanvasRotateTool(GUT_CmdUI* cmd);
    void OnTextTool();
    void OnUpdateTextTool(GUT_CmdUI* cmd);

    void OnCycleSelect();
    void OnCycleBrush();
    void OnCyclePaint();
    void OnCycleEraser();
    void OnCycleZoom() override;

    void OnOneShotDropperTool();
    void OnUpdateOneShotDropperTool(GUT_CmdUI* cmd);
    void OnEndOverrideEraser();

    // Tool settings.
    void OnCommandSnapContour();
    void OnUpdateCommandSnapContour(GUT_CmdUI* cmd);
    void OnMergeToTopLayer();
    void OnUpdateMergeToTopLayer(GUT_CmdUI* cmd);
    void OnDrawBehindLayer();
    void OnUpdateDrawBehindLayer(GUT_CmdUI* cmd);
    void OnTransformPanelAndContent();
    void OnUpdateTransformPanelAndContent(GUT_CmdUI* cmd);
    void OnAutoAlignmentSnap();
    void OnUpdateAutoAlignmentSnap(GUT_CmdUI* cmd);
    void OnAutoSpacingSnapping();
    void OnUpdateAutoSpacingSnapping(GUT_CmdUI* cmd);
    void OnAutoSpacingSnappingMenu();
    void OnUpdateAutoSpacingSnappingMenu(GUT_CmdUI* cmd);
    void OnScapingAutoSnapZero();
    void OnUpdateScapingAutoSnapZero(GUT_CmdUI* cmd);
    void OnScapingAutoSnapSmall();
    void OnUpdateScapingAutoSnapSmall(GUT_CmdUI* cmd);
    void OnScapingAutoSnapMedium();
    void OnUpdateScapingAutoSnapMedium(GUT_CmdUI* cmd);
    void OnScapingAutoSnapLarge();
    void OnUpdateScapingAutoSnapLarge(GUT_CmdUI* cmd);
    void OnAutoGapDisabled();
    void OnUpdateAutoGapDisabled(GUT_CmdUI* cmd);
    void OnAutoGapSmall();
    void OnUpdateAutoGapSmall(GUT_CmdUI* cmd);
    void OnAutoGapMedium();
    void OnUpdateAutoGapMedium(GUT_CmdUI* cmd);
    void OnAutoGapLarge();
    void OnUpdateAutoGapLarge(GUT_CmdUI* cmd);
    void OnCommandShowHideStroke();
    void OnUpdateCommandShowHideStroke(GUT_CmdUI* cmd);
    void OnApplyTabletPressure();
    void OnUpdateApplyTabletPressure(GUT_CmdUI* cmd);

    void OnCreatePanel();
    void OnUpdateCreatePanel(GUT_CmdUI* cmd);
    void OnCreateBubble();
    void OnUpdateCreateBubble(GUT_CmdUI* cmd);

    // The Edit menu (DT_DrawingToolManagerEdit.cpp): the selection tool
    // (the tool for feature 8) writes its selection into a stream that goes
    // to the system clipboard and reads one back; the text tool goes through
    // the text access.
    void cut() override;
    void updateCut(GUT_CmdUI* cmd) override;
    void copy() override;
    void updateCopy(GUT_CmdUI* cmd) override;
    void paste() override;
    void updatePaste(GUT_CmdUI* cmd) override;
    void OnClear() override;
    void OnUpdateClear(GUT_CmdUI* cmd) override;
    void selectAll() override;
    void updateSelectAll(GUT_CmdUI* cmd) override;
    void deselect() override;
    void updateDeselect(GUT_CmdUI* cmd) override;
    void OnCommandSmoothSelection();
    void OnUpdateCommandSmoothSelection(GUT_CmdUI* cmd);

    // The Drawing menu's commands on the selection (DT_DrawingToolManagerCommands.cpp):
    // flips and quarter turns about the selection's centre, stacking order,
    // merging layers, grouping; each one undo step.
    void OnFlipHorizontal();
    void OnUpdateFlipHorizontal(GUT_CmdUI* cmd);
    void OnFlipVertical();
    void OnUpdateFlipVertical(GUT_CmdUI* cmd);
    void OnRotate90CounterClockwise();
    void OnUpdateRotate90CounterClockwise(GUT_CmdUI* cmd);
    void OnRotate180();
    void OnUpdateRotate180(GUT_CmdUI* cmd);
    void OnRotate90Clockwise();
    void OnUpdateRotate90Clockwise(GUT_CmdUI* cmd);
    void OnSendToFront();
    void OnUpdateSendToFront(GUT_CmdUI* cmd);
    void OnSendToBack();
    void OnUpdateSendToBack(GUT_CmdUI* cmd);
    void OnSendUpOneLayer();
    void OnUpdateSendUpOneLayer(GUT_CmdUI* cmd);
    void OnSendDownOneLayer();
    void OnUpdateSendDownOneLayer(GUT_CmdUI* cmd);
    void OnMergeXLayersTo1();
    void OnUpdateMergeXLayersTo1(GUT_CmdUI* cmd);
    void OnMergeXLayersToN();
    void OnUpdateMergeXLayersToN(GUT_CmdUI* cmd);
    void OnGroupSelection();
    void OnUpdateGroupSelection(GUT_CmdUI* cmd);
    void OnUnGroupSelection();
    void OnUpdateUnGroupSelection(GUT_CmdUI* cmd);
    // Enabled while the selection can be transformed: something selected,
    // the drawing not locked, a selection tool with the transformation feature.
    void OnUpdateTransformSelectionCmd(GUT_CmdUI* cmd);

    // The drawing commands that convert art (DT_DrawingToolManagerConvert.cpp).
    void OnBreakTextApart();
    void OnUpdateBreakTextApart(GUT_CmdUI* cmd);
    void OnCommandExtractCenterline();
    void OnUpdateCommandExtractCenterline(GUT_CmdUI* cmd);
    void OnCommandSoftenEdges();
    void OnUpdateCommandSoftenEdges(GUT_CmdUI* cmd);
    void OnCommandPencilToBrush();
    void OnUpdateCommandPencilToBrush(GUT_CmdUI* cmd);

protected:
    // Lets dispatch mark a gesture (tests too).
    void SetToolInUse(bool on) { m_toolInUse = on; }

private:
    struct ToolTypeData {
        std::unique_ptr<DT_ToolContext> context;
        std::map<int, std::unique_ptr<CDrawTool>> tools;
    };

    void SetupToolGroups();
    void InitPredefinedTools();
    void selectFromSlot(ToolEnum id);
    void updateToolItem(GUT_CmdUI* cmd, ToolEnum id) const;
    bool isVectorType() const { return GetToolType() == 1; }
    // The current context when it is a vector context, else null.
    DT_VectorToolContext* currentVectorContext() const;
    bool selectionTransformable();
    // Copies the selection tool's selection to the clipboard; false when
    // there was nothing to copy or the clipboard refused it.
    bool copySelection();
    // Reads the clipboard's entry of the format into the selection tool;
    // version 0 keeps the store's default file version.
    bool pasteFormat(CDrawTool& tool, const UT_String& format, int version);
    // Applies the base matrix about the selection's centre as one step.
    void transformSelection(const GR_Matrix2x3& base, const UT_String& label);
    void setSpacing(int spacing);
    void updateSpacing(GUT_CmdUI* cmd, int spacing) const;
    void setGap(int gap);
    void updateGap(GUT_CmdUI* cmd, int gap) const;
    DT_TextToolInterface* textTool() const;
    void attachChangeListener();
    void detachChangeListener();
    void refreshCurrentDrawing();
    void setCursorFromTool(const UT_Point& point);
    void runKeyPressValidator();
    GR_PageObj* currentPage() const;
    void stretchLastExposure(AS_CellIterator& it);
    void updatePageMode();

    std::unique_ptr<ToolTypeData> m_types[5];
    std::unique_ptr<DT_ToolsSettings> m_settings;
    CAnimationSetObj* m_project;
    int m_currentId = 0;
    CDrawTool* m_currentTool = nullptr;
    AS_DopeSheetDrawingObj* m_currentDrawing = nullptr;
    AS_DrawingKey m_currentKey;
    CCanvasViewInterface* m_view = nullptr;
    bool m_toolInUse = false;
    bool m_playback = false;
    std::vector<DT_ToolGroup> m_groups;
    DT_CursorManager m_cursorManager;
    std::unique_ptr<DT_Selection> m_selection;
    DT_DrawingUndoCapture* m_undoCapture = nullptr;
    bool m_overrideMode = false;
    bool m_eraserNear = false;
    bool m_keyboardGrabbed = false;
    bool m_oneShotDropper = false;
    QTimer* m_eraserTimer = nullptr;
    UT_Point m_lastPoint;
    std::unique_ptr<DT_ShowStroke> m_showStroke;
    DragPreview m_preview;
    std::unique_ptr<DT_DrawingUndoRedo> m_undoRedo;
    std::unique_ptr<GR_DrawingAccess::GR_Listener> m_changeListener;
};
