#pragma once
// The window one editing view lives in: the canvas widget (OpenGL or raster)
// with a scroll bar and a strip of buttons below it and another pair at its
// right, in a 2-by-2 grid, and its own toolbar when the application asks for
// one. It shows one editor environment at a time and wires the widget, the
// bars and the buttons to that environment's canvas view; the application
// moves environments between these windows.
//
// It also takes drops: library items, exposure-sheet cells and files from
// other programs become new elements of the scene or go into the current
// drawing (write mode 4), each drop one undo step. The drop glue and the
// adapters come from the sheet library through DT_SheetCommandFactory.

#include "app/editors/VZS_EditorInterfaces.h"
#include "core/strings/UT_String.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_CompositionOrder.h"
#include "views/canvas/CCanvasView.h"
#include "views/tools/DT_SheetCommandFactory.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <vector>

class AS_SPCompositionOrder;
class CAnimationSetObj;
class DT_DrawingToolManager;
class GR_Point2d;
class GR_Vector2d;
class GUT_CmdUI;
class QAbstractButton;
class QGridLayout;
class QScrollBar;
class QWheelEvent;
class UI_CarbonToolBar;
class VS_Canvas;
class VZSCanvasImplementation;
class VZSEditorEnvironment;

class CScrollDrawView : public QMainWindow,
                        public CCanvasListener,
                        public DT_DropTarget,
                        public CScrollDrawViewInterface {
    Q_OBJECT
public:
    CScrollDrawView(QWidget* parent, const char* name);
    ~CScrollDrawView() override;

    // The canvas widget class of every window made from now on: OpenGL when
    // true, raster otherwise.
    static bool s_useOpenGL;

    // ---- the environment shown ----
    void SetEditorEnvironment(VZSEditorEnvironmentInterface* environment) override;
    VZSEditorEnvironmentInterface* GetEditorEnvironment() const override { return m_environment; }
    QWidget* widget() override { return this; }

    // ---- the canvas ----
    VS_Canvas* GetVisualCanvas() const { return m_visualCanvas; }
    VS_Canvas* GetVisualPickingCanvas() const { return m_pickingCanvas; }
    QWidget* GetWidget() const;
    VZSCanvasImplementation* GetCanvasImplementation() const { return m_canvas; }
    // Schedules a repaint of the canvas widget.
    void Update();
    void giveFocus2ChildWidget();

    // ---- scroll bars: an image of the view's scrolling state ----
    void UpdateScrollBars();
    void OnZoomChanged() override;
    QScrollBar* HorizontalScrollBar() const { return m_hScroll; }
    QScrollBar* VerticalScrollBar() const { return m_vScroll; }

    // ---- the toolbar (only when the application asks for one) ----
    void BuildCarbonToolBar();
    UI_CarbonToolBar* GetToolBar() const { return m_toolBar; }

    // ---- drops ----
    DD_DropMode DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    DD_DropMode DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    void DragLeave() override;
    bool DropObject(const DD_DropMode& mode, DD_DragObject& payload) override;
    void DrawPreview(bool show);
    // The payload types a drop may carry, in the order they were declared.
    const std::vector<const DD_DragObjectType*>& AcceptedTypes() const { return m_accepted; }
    const DD_DragMessage& LastDragMessage() const { return m_dragMessage; }
    int DragColumns() const { return m_columns; }
    // Whether an outside-file drop waits for its deferred import.
    bool HasPendingDrop() const { return !m_pendingFiles.empty(); }
    // Re-attaches the drop glue (the sheet library installed its maker late).
    void ConnectDropGlue();

public slots:
    void OnShowHideToolbar() override;
    void OnUpdateShowHideToolbar(GUT_CmdUI* cmd) override;
    void OnCustomizeToolbar() override;
    void OnUpdateCustomizeToolbar(GUT_CmdUI* cmd) override;
    void OnHScroll(int value);
    void OnVScroll(int value);
    void OnResetCanvasTransform();
    void OnResetCanvasCenter();
    void OnResetCanvasRotation();
    void OnResetCanvasZoom();
    void OnSceneSwitchviews();
    void switchToDrawing();
    void switchToCamera();
    void switchToSide();
    void switchToTop();
    // The deferred import of an outside-file drop.
    void DropExtFile();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    CCanvasView* canvasView() const;
    DT_DrawingToolManager* drawingToolManager() const;
    void forwardToView(const char* slot);
    void checkViewButtons();
    void clearPending();
    void buildButtonStrips(QGridLayout* grid);
    // The drag position in world units and the offset that puts the
    // preview's centre there; false without a render context.
    bool dropPosition(GR_Vector2d& offset, GR_Point2d& world) const;

    VZSEditorEnvironmentInterface* m_environment = nullptr;
    VZSCanvasImplementation* m_canvas = nullptr;
    VS_Canvas* m_visualCanvas = nullptr;
    VS_Canvas* m_pickingCanvas = nullptr;
    QScrollBar* m_hScroll = nullptr;
    QScrollBar* m_vScroll = nullptr;
    QAbstractButton* m_drawingButton = nullptr;
    QAbstractButton* m_cameraButton = nullptr;
    QAbstractButton* m_sideButton = nullptr;
    QAbstractButton* m_topButton = nullptr;
    UI_CarbonToolBar* m_toolBar = nullptr;
    DD_DragMessage m_dragMessage;
    // How many columns the dragged cells span (1 for other payloads).
    int m_columns = 1;
    std::vector<UT_String> m_pendingFiles;
    CAnimationSetObj* m_pendingProject = nullptr;
    DD_DropMode m_pendingMode;
    AS_COVisIdx m_pendingColumn{AS_COVisIdx::AllGroup, -1};
    int m_pendingFrame = 0;
    AS_SPCompositionOrder* m_pendingOrder = nullptr;
    bool m_pendingOwnsMark = false;

    std::vector<const DD_DragObjectType*> m_accepted;
    std::unique_ptr<DT_DropConnection> m_dropConnection;
    DT_SheetCommandFactory* m_dropConnectionFactory = nullptr;
};
