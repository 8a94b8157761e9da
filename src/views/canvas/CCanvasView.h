#pragma once
// The controller behind one editing view. It is no widget: it is installed
// as event filter (and delegate) of a canvas widget and turns the widget's
// mouse, tablet and key events into the tool messages of its tool manager;
// it paints the view when the widget asks and carries the view commands
// (zoom, rotate, centre, reset) and the forwarded edit commands.
//
// Pressure samples of a tablet stroke are gathered, never delivered one
// event at a time: the press carries the first, and one posted synthetic
// move (never more than one outstanding) flushes the rest as one batch.

#include "app/editors/VZS_EditorInterfaces.h"
#include "core/geometry/VS_RGBA.h"
#include "core/geometry/UT_Rect.h"
#include "document/colour/CM_PaletteListObserver.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "vector/geometry/GR_Geometry.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CCanvas;
class CGraphicOps;
class CGridControl;
class DT_OverlayWindow;
class CAnimationSetObj;
class DT_ToolManager;
class PL_Window;
class QContextMenuEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QResizeEvent;
class QTabletEvent;
class UT_Dialog;
class VS_Canvas;
class CAutoLightTableControl;
class COnionSkinControl;

// Told of every view change (zoom, position, size); the host window is one.
class CCanvasListener {
public:
    virtual ~CCanvasListener() = default;
    virtual void OnZoomChanged() = 0;
};

// The paste-special dialogs the edit command builds. The libraries that own
// them install a maker; without one, paste special does nothing.
struct VZ_PasteSpecialMakers {
    // The spline-point dialog, when the clipboard holds spline points.
    std::function<UT_Dialog*(QWidget* parent)> splinePoint;
    // The timeline's dialog in its paste configuration (2) otherwise.
    std::function<UT_Dialog*(QWidget* parent, int configuration)> timeline;
    static VZ_PasteSpecialMakers& Instance();
};

class CCanvasView : public QObject,
                    public AS_CellIteratorObserverInterface,
                    public CM_ColorEditorObserverInterface,
                    public AS_DopeSheetObserverInterface,
                    public virtual CCanvasViewInterface {
    Q_OBJECT
public:
    CCanvasView(CAnimationSetObj* document, bool useSceneBackground, const char* objectName);
    ~CCanvasView() override;

    // ---- set-up by the host window and the application ----
    void SetEnvironment(VZSEditorEnvironmentInterface* environment) override;
    VZSEditorEnvironmentInterface* GetEnvironment() const { return m_environment; }
    // The canvas widget this view paints and filters (null detaches); the
    // visual canvas the frame is drawn on (may be null).
    void SetCanvasWidget(QWidget* widget);
    void SetVisualCanvas(VS_Canvas* canvas) { m_visualCanvas = canvas; }
    void SetVisualPickingCanvas(VS_Canvas* canvas) { m_pickingCanvas = canvas; }
    virtual void OnInitialUpdate();
    virtual void OnDisconnect();
    void AddListener(CCanvasListener* listener);
    void RemoveListener(CCanvasListener* listener);
    void NotifyListenersOfZoomChanged();

    // ---- what tools and managers ask ----
    CCanvas* GetCanvas() override { return m_canvas; }
    CGraphicOps* GetGrOps() override;
    VL_View* GetViewParameters() override;
    VS_Canvas* GetVisualPickingCanvas() override { return m_pickingCanvas; }
    VS_Canvas* GetVisualCanvas() const { return m_visualCanvas; }
    QWidget* GetWindowWidget() override { return m_widget; }
    QWidget* GetWidget() const { return m_widget; }
    PL_Window GetWindow() const;
    // The onion skin and the automatic light table (owned; null unless the
    // subclass made them).
    COnionSkinControl* GetOnionSkinControl() const { return m_onionSkinControl; }
    CAutoLightTableControl* GetAutoLightTableControl() const { return m_autoLightTableControl; }

    // ---- scroll geometry, in the view's integer units (the host window's
    // scroll bars); the base view has an empty world ----
    virtual void GetWorldHorizontalMinMaxRange(int& min, int& max) const;
    virtual void GetWorldVerticalMinMaxRange(int& min, int& max) const;
    virtual void GetCanvasDimension(int& width, int& height) const;
    virtual void GetCanvasPosition(int& x, int& y) const;
    virtual void SetCanvasPosition(int x, int y);
    virtual void SetVerticalCanvasPosition(int y);
    virtual void SetHorizontalCanvasPosition(int x);
    virtual int GetHorizontalUnitIncrement() const;
    virtual int GetVerticalUnitIncrement() const;
    void InvalidateCanvas() override;
    virtual DT_ToolManager* GetToolManager() = 0;
    virtual double GetTargetAspectRatio() const { return 1.0; }
    bool HasPainted() const { return m_painted; }

    // ---- overlay window (owned; made on the canvas widget) ----
    DT_OverlayWindow* CreateOverlayWindow() override;
    DT_OverlayWindow* CreateTemporaryOverlayWindow() override;
    DT_OverlayWindow* GetOverlayWindow() override;
    void ReleaseOverlayWindow() override;

    // ---- field grid (owned; null until a subclass calls InitGridControl) ----
    CGridControl* GetGridControl() const { return m_gridControl; }

    // ---- painting (called by the canvas widget) ----
    virtual void HandlePaintEvent();
    virtual void OnDraw();
    virtual void Draw(CGraphicOps& ops) = 0;
    void SetWindowScale();
    void UpdateCanvasBackgroundColor();
    // The colour UpdateCanvasBackgroundColor gives the visual canvas.
    VS_RGBA CanvasBackgroundColor() const;
    // A camera view showing the scene's colour under a skin that names
    // colours: the scene's colour fills only the camera frame (true, with
    // that colour), the skin's surround the rest.
    bool CameraPaperColour(VS_RGBA& colour) const;
    // A selection tool's gesture released outside the view over another
    // widget that takes drops.
    bool ReleasedOnAnotherDropTarget(const QMouseEvent& event) const;

    // ---- observers ----
    void OnUpdateColorEditor(const CM_ColorUpdateData& data) override;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The space bar as the canvas views' key filter saw it last, shared by all.
    static bool isSpacePressed;

public slots:
    // Grid commands, forwarded to the grid control; without one they do
    // nothing and their update slots disable the command.
    void OnShowHideGrid();
    void OnUpdateShowHideGrid(GUT_CmdUI* cmd);
    void OnShowHideGridMenu();
    void OnUpdateShowHideGridMenu(GUT_CmdUI* cmd);
    void OnNormalGrid();
    void OnUpdateNormalGrid(GUT_CmdUI* cmd);
    void On12FieldGrid();
    void OnUpdate12FieldGrid(GUT_CmdUI* cmd);
    void On16FieldGrid();
    void OnUpdate16FieldGrid(GUT_CmdUI* cmd);
    void OnOverlayGrid();
    void OnUpdateOverlayGrid(GUT_CmdUI* cmd);
    void OnOverlayGridMenu();
    void OnUpdateOverlayGridMenu(GUT_CmdUI* cmd);
    void OnTVSafety();
    void OnUpdateTVSafety(GUT_CmdUI* cmd);
    void OnRatioField();
    void OnUpdateRatioField(GUT_CmdUI* cmd);

    void cut();
    void updateCut(GUT_CmdUI* cmd);
    void copy();
    void updateCopy(GUT_CmdUI* cmd);
    void paste();
    void updatePaste(GUT_CmdUI* cmd);
    void OnEditPasteSpecial();
    void OnUpdateEditPasteSpecial(GUT_CmdUI* cmd);
    void OnClear();
    void OnUpdateClear(GUT_CmdUI* cmd);
    void selectAll();
    void updateSelectAll(GUT_CmdUI* cmd);
    void deselect();
    void updateDeselect(GUT_CmdUI* cmd);

    virtual void OnResetCanvasZoom();
    virtual void OnCanvasZoomIn();
    virtual void OnCanvasZoomOut();
    virtual void OnCanvasRotateClockwise();
    virtual void OnCanvasRotateCounterClockwise();
    virtual void OnResetCanvasRotation();
    virtual void OnResetCanvasCenter();
    virtual void OnResetCanvasTransform();
    virtual void OnCenterOnMouse();
    virtual void OnSceneSwitchviews();

protected:
    void InitOnionSkinControl();
    void InitAutoLightTableControl();
    // The render context without the palette attachment of GetGrOps.
    CGraphicOps& RenderContext() const { return *m_grOps; }
    // A canvas of the given extent shaped like the window: the longer side
    // of the window gets the extent.
    void CanvasDimensionFor(float extent, int& width, int& height) const;
    // v rotated by degrees (counter-clockwise for positive angles).
    static GR_Point2d Rotated(const GR_Point2d& v, double degrees);
    // A press went to the tool manager and its release has not come yet.
    bool IsButtonDown() const { return m_buttonDown; }

    virtual void mousePressEvent(QMouseEvent* event);
    virtual void mouseReleaseEvent(QMouseEvent* event);
    virtual void mouseDoubleClickEvent(QMouseEvent* event);
    virtual void mouseMoveEvent(QMouseEvent* event);
    virtual void contextMenuEvent(QContextMenuEvent* event);
    virtual void tabletEvent(QTabletEvent* event);
    virtual void keyPressEvent(QKeyEvent* event);
    virtual void keyReleaseEvent(QKeyEvent* event);
    virtual void focusInEvent(QFocusEvent* event);
    virtual void enterEvent(QEvent* event);
    virtual void leaveEvent(QEvent* event);
    virtual void resizeEvent(QResizeEvent* event);

    CAnimationSetObj* document() const { return m_document; }
    // Makes the grid control with the world size (5000).
    void InitGridControl();

private:
    bool send(int kind, int flags, const UT_Point* points, float* pressures, int count);
    void updateCursor(const UT_Point& point);
    bool viewCommandsLocked() const;
    void finishViewCommand();
    void clearPending();
    // The end of a gesture after its release: the temporary overlay goes, the
    // view takes the focus.
    void afterRelease();

    CCanvas* m_canvas = nullptr;
    CGraphicOps* m_grOps = nullptr;
    COnionSkinControl* m_onionSkinControl = nullptr;
    CAutoLightTableControl* m_autoLightTableControl = nullptr;
    CAnimationSetObj* m_document = nullptr;
    bool m_buttonDown = false;
    // A release that arrived while the tools still handled its press (an
    // event loop run inside the press: a message, a progress window) ends
    // the gesture once the press is done, so that the press after it is not
    // taken for a second press of the same gesture.
    bool m_inPress = false;
    std::unique_ptr<QMouseEvent> m_releaseDuringPress;
    bool m_tabletPending = false;
    bool m_syntheticMovePosted = false;
    std::vector<UT_Point> m_pendingPoints;
    std::vector<float> m_pendingPressures;
    UT_Point m_currentPoint;
    UT_Point m_lastPress;
    bool m_useSceneBackground = true;
    bool m_painted = false;
    VZSEditorEnvironmentInterface* m_environment = nullptr;
    std::vector<CCanvasListener*> m_listeners;
    QPointer<QWidget> m_widget;
    VS_Canvas* m_visualCanvas = nullptr;
    VS_Canvas* m_pickingCanvas = nullptr;
    // A child of the canvas widget: it dies with the widget.
    QPointer<DT_OverlayWindow> m_overlayWindow;
    bool m_temporaryOverlay = false;
    bool m_persistentOverlay = false;
    CGridControl* m_gridControl = nullptr;
};
