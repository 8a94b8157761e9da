#pragma once
// What the shell asks of the editors and panels that live above it (canvas
// views and tools, scene-planning tools, exposure sheet, timeline, property
// panels and curve editor, template library, image acquisition). The
// libraries that provide them implement these interfaces and install their
// constructors in VZS_ComponentFactory; the shell never sees more than this.
//
// A component that is a window answers widget(); the shell wraps that widget
// into the workspace and deletes the component through its interface.

#include "app/shell/VZS_DocumentParts.h"
#include "core/base/UT_SharedPtr.h"
#include "core/strings/UT_String.h"

#include <QString>

class AS_CellIteratorObservable;
class CCanvas;
class VS_Canvas;
class CAnimationSetObj;
class CDopeSheetObj;
class CGraphicOps;
class GUT_CmdUI;
class MainApplication;
class OB_PenStyleUpdateData;
class QWidget;
class SPO_SettingsMgr;
class TUI_DocumentInterface;
class UT_Point;
class VL_View;

// The drawing view's static light table controller; only handed along.
class DS_StaticLightTableControl;

class CScrollDrawViewInterface;
class CSceneViewInterface;
class DT_OverlayWindow;
class TL_TimelineCommandHandlerInterface;
class VZSEditorEnvironmentInterface;

// ---------------------------------------------------------------- views

// The view a canvas widget shows.
class CCanvasViewInterface {
public:
    virtual ~CCanvasViewInterface() = default;
    // The view's render context; may be null.
    virtual CGraphicOps* GetGrOps() = 0;
    // Clears the overlay and repaints the canvas of the environment's host
    // window, when it is shown.
    virtual void InvalidateCanvas() = 0;
    virtual void SetEnvironment(VZSEditorEnvironmentInterface* environment) = 0;
    // What the tools draw and pick on (null until the view has them), the
    // view's transform and the window it shows in.
    virtual CCanvas* GetCanvas() { return nullptr; }
    virtual VS_Canvas* GetVisualPickingCanvas() { return nullptr; }
    virtual VL_View* GetViewParameters() { return nullptr; }
    virtual QWidget* GetWindowWidget() { return nullptr; }
    // The transparent overlay over the view's canvas widget that tools draw
    // rubber bands, lassos and the text caret into: made on demand (null
    // without a widget); a temporary one lives until the next button release.
    virtual DT_OverlayWindow* CreateOverlayWindow() { return nullptr; }
    virtual DT_OverlayWindow* GetOverlayWindow() { return nullptr; }
    virtual DT_OverlayWindow* CreateTemporaryOverlayWindow() { return nullptr; }
    virtual void ReleaseOverlayWindow() {}
};

// The drawing view's canvas view. The base is virtual: a view class adds
// this beside the canvas view controller, which implements the base.
class CDrawingViewInterface : public virtual CCanvasViewInterface {
public:
    virtual DS_StaticLightTableControl* GetStaticLightTableControl() = 0;
    // Writes "X = %d" and "Y = %d" into the status bar's two short messages.
    virtual void UpdateStatusBar(const UT_Point& point) = 0;
};

// The canvas view of the camera, top and side views, as the scene tools use
// it (the picked object is one of the scene tools' own).
class CScenePickableInterface;
class CSceneViewInterface : public virtual CCanvasViewInterface {
public:
    // Redraws the picking image when the view drew since; false when the
    // picking canvas cannot draw.
    virtual bool BuildPickingCanvas() = 0;
    // The scene object under the point, or null; wide also looks at the 24
    // pixels around it and takes a neighbour of higher picking priority.
    virtual CScenePickableInterface* PerformPicking(const UT_Point& point, bool wide) = 0;
    // While false the current drawing and the drawing tools are not drawn.
    virtual void SetDrawSelectionAndDecorationNow(bool on) = 0;
    // Keeps the view's position inside its scrolling range.
    virtual void ValidatePosition() = 0;
    virtual void Repaint() = 0;
};

// The canvas widget (OpenGL or raster) that holds a canvas view: the
// keyboard focus in one of these is a canvas with the focus.
class VZSCanvasImplementationInterface {
public:
    virtual ~VZSCanvasImplementationInterface() = default;
    virtual CCanvasViewInterface* GetCanvasView() const = 0;
};

// ---------------------------------------------------------------- tools

// Either tool manager of the twin pair (the pair itself: VZS_ToolManager).
// The base is virtual: a library's manager class adds its own base that
// implements this interface beside the drawing manager's interface.
class DT_ToolManagerInterface : public virtual VZS_ToolManager {
public:
    virtual void OnInteractivePlaybackStart() = 0;
    virtual void OnInteractivePlaybackStop() = 0;
};

class DT_DrawingToolManagerInterface : public virtual DT_ToolManagerInterface {
public:
    // 0 until a drawing tool was chosen.
    virtual int GetDrawingToolID() const = 0;
    virtual bool isGrabbingKeyBoard() const = 0;
    // True while a drawing tool holds a gesture.
    virtual bool ToolInUse() const = 0;
    virtual void OnCycleZoom() = 0;
    virtual void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) = 0;
    virtual void OnUpdateZoomTool(GUT_CmdUI* cmd) = 0;
    virtual void OnUpdateGrabberTool(GUT_CmdUI* cmd) = 0;
    virtual void OnZoomTool() = 0;
    virtual void OnGrabberTool() = 0;
    virtual void SetDrawingView(CCanvasViewInterface* view) = 0;
    virtual CCanvasViewInterface* GetDrawingView() const = 0;
};

class SP_ScenePlanningToolManagerInterface : public virtual DT_ToolManagerInterface {
public:
    virtual int GetCurrentToolID() const = 0;
    virtual void OnSceneZoomTool() = 0;
    virtual void OnSceneGrabberTool() = 0;
    virtual void OnUpdateSceneZoomTool(GUT_CmdUI* cmd) = 0;
    virtual void OnUpdateSceneGrabberTool(GUT_CmdUI* cmd) = 0;
    // The three views the scene tools work in; null allowed.
    virtual void SetCameraView(CSceneViewInterface* view) = 0;
    virtual void SetTopView(CSceneViewInterface* view) = 0;
    virtual void SetSideView(CSceneViewInterface* view) = 0;
    virtual void SetTimelineCommandHandler(TL_TimelineCommandHandlerInterface* handler) = 0;
    // The settings whose playback range the timeline title shows.
    virtual SPO_SettingsMgr* GetSettingsMgr() const = 0;
    // The rotate tool (4) chosen from a menu or tool bar; its item's update.
    virtual void OnRotateTool() {}
    virtual void OnUpdateRotateTool(GUT_CmdUI*) {}
    // The select (1) and skew (6) tools, likewise.
    virtual void OnSceneSelectTool() {}
    virtual void OnUpdateSceneSelectTool(GUT_CmdUI*) {}
    virtual void OnSkewTool() {}
    virtual void OnUpdateSkewTool(GUT_CmdUI*) {}
};

// The document set-up's owning handles on the twins; the environments keep
// copies.
using DrawingToolsHandle = VZS_ToolManagerPtr;
using SceneToolsHandle = VZS_ToolManagerPtr;

// ---------------------------------------------------------------- environments

// One editor: its name, the tool managers it talks to, its view transform
// and canvas view (both owned: deleting the environment deletes them and
// releases the handles) and the canvas window that shows it, if any.
class VZSEditorEnvironmentInterface : public VZS_EditorEnvironment {
public:
    virtual DT_DrawingToolManagerInterface* GetDrawingToolManager() const = 0;
    // Null for the drawing environment.
    virtual SP_ScenePlanningToolManagerInterface* GetScenePlanningToolManager() const = 0;
    virtual VL_View* GetView() const = 0;
    virtual CCanvasViewInterface* GetCanvasView() const = 0;
    virtual CScrollDrawViewInterface* GetHost() const = 0;
    virtual void SetHost(CScrollDrawViewInterface* host) = 0;
};

// A canvas window: scroll bars, view buttons, its own toolbar when the
// application asks for one. Its widget is the component itself.
class CScrollDrawViewInterface {
public:
    virtual ~CScrollDrawViewInterface() = default;
    virtual QWidget* widget() = 0;
    virtual VZSEditorEnvironmentInterface* GetEditorEnvironment() const = 0;
    // Installs the environment's canvas view, becomes its host, gives the
    // drawing tools the canvas view, takes the environment's name as title
    // and has the application update the main window's title.
    virtual void SetEditorEnvironment(VZSEditorEnvironmentInterface* environment) = 0;
    virtual void OnShowHideToolbar() = 0;
    virtual void OnCustomizeToolbar() = 0;
    virtual void OnUpdateShowHideToolbar(GUT_CmdUI* cmd) = 0;
    virtual void OnUpdateCustomizeToolbar(GUT_CmdUI* cmd) = 0;
};

// Real-time playback in the views, one per document; a QObject (child of
// the application, named "InteractivePlaybackControl").
class CInteractivePlaybackControlInterface {
public:
    virtual ~CInteractivePlaybackControlInterface() = default;
    virtual void OnPlayStop() = 0;
    virtual void OnUpdatePlayStop(GUT_CmdUI* cmd) = 0;
    virtual bool InPlayback() const = 0;
    // Frames shown per second, 0 until measured.
    virtual float MeasuredFrameRate() const = 0;
};

// The soften-edges dialog.
class DT_SoftenEdgeDlgInterface {
public:
    virtual ~DT_SoftenEdgeDlgInterface() = default;
    virtual void SetNum(int steps) = 0;
    virtual void SetWidth(int width) = 0;
    virtual int GetNum() const = 0;
    virtual int GetWidth() const = 0;
    // 1 when accepted.
    virtual int Exec() = 0;
};

// ---------------------------------------------------------------- timeline

class TL_WebVorlLayerListInterface {
public:
    virtual ~TL_WebVorlLayerListInterface() = default;
    virtual void NextLevel() = 0;
    virtual void PreviousLevel() = 0;
    // Whether NextLevel (next) or PreviousLevel would select another element.
    virtual bool CanStepLevel(bool next) const = 0;
};

class TL_TimelineInterface {
public:
    virtual ~TL_TimelineInterface() = default;
    virtual TL_WebVorlLayerListInterface* GetLayerList() = 0;
    virtual void OnPlayForward() = 0;
    virtual void OnStopPlayback() = 0;
    // All null disconnects.
    virtual void ConnectToDataSet(CAnimationSetObj* project, AS_CellIteratorObservable* iterator,
                                  SPO_SettingsMgr* settings) = 0;
    virtual void OnSceneModeSwitch() = 0;
    virtual void SetSPToolManager(SP_ScenePlanningToolManagerInterface* tools) = 0;
};

class TL_TimelineCommandHandlerInterface {
public:
    virtual ~TL_TimelineCommandHandlerInterface() = default;
    virtual void SetTimeline(TL_TimelineInterface* timeline) = 0;
    // Null detaches.
    virtual void SetDopeSheet(CDopeSheetObj* scene) = 0;
};

// The window hosting the timeline.
class TL_DockWindowInterface {
public:
    virtual ~TL_DockWindowInterface() = default;
    virtual void SetReference(TL_TimelineInterface* timeline) = 0;
    // Builds the toolkit widgets.
    virtual void Create() = 0;
    // The implementation's native window, which the workspace wraps.
    virtual QWidget* GetNativeWindow() = 0;
};

// ---------------------------------------------------------------- panels

// The exposure sheet; its widget is the component itself (the document's
// tear-down deletes that widget).
class CDopeSheetViewInterface {
public:
    virtual ~CDopeSheetViewInterface() = default;
    virtual QWidget* widget() = 0;
    virtual void NextLevel() = 0;
    virtual void PreviousLevel() = 0;
    virtual void SetLightTableCtrl(DS_StaticLightTableControl* control) = 0;
};

class CFunctionEditor2Interface {
public:
    virtual ~CFunctionEditor2Interface() = default;
    virtual void AddObservers() = 0;
    virtual void RemoveObservers() = 0;
    virtual void OnCurveChanged(int functionType) = 0;
};

class SUI_FunctionEditorWndInterface {
public:
    virtual ~SUI_FunctionEditorWndInterface() = default;
    virtual QWidget* widget() = 0;
    virtual CFunctionEditor2Interface* editor() = 0;
};

class SQ_SceneListDlgInterface {
public:
    virtual ~SQ_SceneListDlgInterface() = default;
    virtual QWidget* widget() = 0;
    virtual void FinishCreate() = 0;
    // Null detaches.
    virtual void SetAnimationSet(CAnimationSetObj* project) = 0;
};

class CPropertyTabsWindowInterface {
public:
    virtual ~CPropertyTabsWindowInterface() = default;
    virtual QWidget* widget() = 0;
    // Null detaches.
    virtual void SetWorkingDoc(TUI_DocumentInterface* document) = 0;
};

// The template library browser.
class TB_FrameInterface {
public:
    virtual ~TB_FrameInterface() = default;
    virtual QWidget* widget() = 0;
    // Null detaches.
    virtual void ConnectToAnimationSet(CAnimationSetObj* project) = 0;
    // Opens the product's own catalog as a locked global library once.
    virtual void ReloadVZSTemplates() = 0;
    virtual void setCaption(const QString& caption) = 0;
};

// The capture window.
class IA_ImageAcquisitionDialogInterface {
public:
    virtual ~IA_ImageAcquisitionDialogInterface() = default;
    virtual QWidget* widget() = 0;
    // Runs the capture modally; true when accepted.
    virtual bool ShowDialog(bool fromMenu) = 0;
};
