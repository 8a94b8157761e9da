#pragma once
// The Qt implementation of a toolkit window and the widget it creates. The
// widget turns Qt events into calls of the abstract window: positions in
// widget pixels, flags from the event's buttons and modifiers, the capture
// control of a left press passed back until the operation ends. It is also
// the window's drop receiver.
//
// Teardown: the implementation and its widget each clear the other's link
// when destroyed; a widget without an implementation (or whose abstract
// window is gone) ignores every event.

#include "document/payloads/DD_DropMode.h"
#include "sheetcommands/toolkit/DD_DropReceiver.h"
#include "timeline/toolkit/TL_BasicWindow.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QMenu;
class TL_DDDragObject;
class TL_DDDragObjectTypes;
class TL_QTWindowWidget;
class UI_Accelerators;

class TL_BasicWindowQT : public TL_BasicWindowImplementation {
public:
    TL_BasicWindowQT();
    ~TL_BasicWindowQT() override;

    // Makes the widget under parent (the splitter calls it once per window).
    void CreateQTWindow(QWidget* parent, int index);
    TL_QTWindowWidget* GetQTWindow() const { return m_widget.data(); }
    // Before creation: the widget starts hidden.
    void SetStartHidden(bool hidden) { m_startHidden = hidden; }
    bool IsStartHidden() const { return m_startHidden; }

    void* GetNativeWindow() override;
    int GetWidth() const override;
    int GetHeight() const override;
    void SetRectangleMask(const UT_Rect& mask) override { m_mask = mask; }
    UT_Rect GetRectangleMask() const override { return m_mask; }
    void StartTimer() override;
    void StopTimer() override;
    using TL_BasicWindowImplementation::CreateBitmapImplementation;
    TL_BitmapImplementation* CreateBitmapImplementation(TL_BitmapImplementation::Predefined id) override;
    TL_VisualControlImplementation* CreateScrollBarImplementation() override;
    TL_VisualControlImplementation* CreateButtonImplementation() override;
    void Invalidate(const UT_Rect& rect) override;
    void Update() override;
    void ChangeCursor(Cursor cursor) override;
    TL_VisualControl* GetCaptureControl() override;
    void StartMouseCapture() override {}
    void StartDrag(TL_DragObject* drag) override;
    void SetDragObjectTypes(TL_DragObjectTypes& types) override;
    void SetDragSupport(unsigned long actions) override;
    TL_DragObject* GetDragObject() override;
    DD_DropMode& GetDropMode() override;
    void AddDragExcludeWindow(TL_BasicWindow* window) override;
    bool ShowIntegerInputDialog(const UT_String& title, const UT_String& label, int min, int max,
                                int& value) override;
    void ShowToolTip(const UT_String* text) override;
    void ShowContextualMenu(int x, int y) override;

    // A chosen plain menu entry.
    void OnMenuCommand(int id);
    // Builds popup from menu; sub-menus join the open popups. Raises
    // std::runtime_error for an action id no action has.
    void CreateQTMenu(const class TL_Menu& menu, QMenu* popup);
    // The native controls in creation order (not owned).
    const std::vector<TL_VisualControlImplementation*>& GetNativeControls() const { return m_controls; }
    // A native control going away.
    void ForgetNativeControl(TL_VisualControlImplementation* control);

    // The action table menus look ids up in; null: the application's.
    static void SetAccelerators(UI_Accelerators* accelerators) { s_accelerators = accelerators; }
    // The table set above, else the application's (null without either).
    static UI_Accelerators* GetAcceleratorTable();

private:
    friend class TL_QTWindowWidget;
    QPointer<TL_QTWindowWidget> m_widget;
    std::vector<TL_VisualControlImplementation*> m_controls;
    std::vector<TL_BasicWindow*> m_pendingExcludes;
    std::unique_ptr<TL_DDDragObjectTypes> m_pendingTypes;
    UT_Rect m_mask;
    std::vector<QMenu*> m_popups;
    bool m_startHidden = false;
    static UI_Accelerators* s_accelerators;
};

class TL_QTWindowWidget : public QWidget, public DD_DropReceiver {
    Q_OBJECT
public:
    TL_QTWindowWidget(QWidget* parent, TL_BasicWindowQT* implementation);
    ~TL_QTWindowWidget() override;

    TL_BasicWindowQT* GetImplementation() const { return m_implementation; }
    void ClearImplementation() { m_implementation = nullptr; }
    // The abstract window served, or null once either side is gone.
    TL_BasicWindow* GetBasicWindow() const;

    UT_Rect GetPendingDirtyRect() const { return m_dirty; }
    TL_VisualControl* GetCaptureControl() const { return m_capture; }
    int GetTimerInterval() const { return m_timerInterval; }
    bool IsTimerRunning() const { return m_timerId != 0; }
    unsigned long GetDragSupport() const { return m_dragSupport; }

    DD_DropMode DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    DD_DropMode DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    void DragLeave() override;
    bool DropObject(const DD_DropMode& mode, DD_DragObject& object) override;

public slots:
    void menuCommand(int id);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TL_BasicWindowQT;
    bool isRefused() const;
    DD_DropMode offeredMode() const;
    void setDragObject(TL_DragObject* drag);
    void startRepeatTimer(int interval);
    void clearToolTip() { setToolTip(QString()); }

    TL_BasicWindowQT* m_implementation;
    UT_Rect m_dirty;
    TL_VisualControl* m_capture = nullptr;
    int m_x = 0;
    int m_y = 0;
    TL_DragObject* m_dragObject = nullptr;
    unsigned long m_dragSupport = 0;
    PL_Keyboard::Flags m_flags{0};
    DD_DropMode m_dropMode;
    std::vector<TL_BasicWindow*> m_excludes;
    bool m_droppedHere = false;
    int m_timerId = 0;
    int m_timerInterval = 0;
};
