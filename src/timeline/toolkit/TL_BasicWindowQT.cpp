/*
 * Runs the timeline's windows on Qt. TL_BasicWindowQT carries out what a window asks for, while
 * TL_QTWindowWidget turns Qt events and drag callbacks into calls on that window, wrapped so that
 * an exception ends in a message. The implementation exists before its widget: controls, accepted
 * drag types and excluded windows are collected first and applied by CreateQTWindow. Either side
 * can go first, so the implementation holds the widget through a guarded pointer and clears the
 * widget's pointer back when it is destroyed. Pointer position, capture control and current drag
 * object live in the widget and are shared by the mouse, timer and drag paths.
 */
#include "timeline/toolkit/TL_BasicWindowQT.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragSource.h"
#include "document/project/CAnimationSetObj.h"
#include "app/shell/MainApplication.h"
#include "gui/commands/GUT_Action.h"
#include "gui/dialogs/GUT_MessageHandler.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/skins/UI_SkinColours.h"
#include "sheetcommands/toolkit/DD_QtDragSource.h"
#include "timeline/toolkit/TL_BitmapQT.h"
#include "timeline/toolkit/TL_Buttons.h"
#include "timeline/toolkit/TL_DragObject.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"
#include "timeline/toolkit/TL_Menu.h"
#include "timeline/toolkit/TL_ScrollBar.h"

#include <QCoreApplication>
#include <QIntValidator>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <stdexcept>

// When set, this table takes precedence over the application's own in GetAcceleratorTable.
UI_Accelerators* TL_BasicWindowQT::s_accelerators = nullptr;

namespace {

// Buttons and modifiers share one integer because their Qt bits do not overlap: left button (0x1)
// with Ctrl (0x04000000) gives 0x04000001.
PL_Keyboard::Flags eventFlags(const QMouseEvent& event)
{
    return PL_Keyboard::Flags(static_cast<int>(event.buttons()) | static_cast<int>(event.modifiers()));
}

// Handlers of the views may raise; nothing crosses the event loop.
template <typename F>
void guarded(F&& call)
{
    // After a failure the caller carries on as if the call had returned, so a result assigned
    // inside the lambda needs a start value outside it, like the null capture in mousePressEvent.
    try {
        call();
    } catch (const std::exception& e) {
        UT_ErrorMessage(UT_String(e.what()));
    } catch (...) {
        UT_ErrorMessage(UT_String("The timeline could not complete the operation."));
    }
}

void setArrowCursor(QWidget* widget, RM_CursorManagerInterface::Cursor cursor)
{
    if (RM_CursorManagerInterface::m_instance)
        RM_CursorManagerInterface::m_instance->ChangeCursor(cursor, widget);
}

} // namespace

// ---- TL_BasicWindowQT ----

TL_BasicWindowQT::TL_BasicWindowQT() = default;

// Cuts the links in both directions. The widget and the controls are not deleted here, they only
// lose their pointer to this object; the popups still on record are deleted.
TL_BasicWindowQT::~TL_BasicWindowQT()
{
    // The widget belongs to its Qt parent and may outlive us: it must not
    // reach back into a deleted implementation.
    if (m_widget) {
        m_widget->ClearImplementation();
        if (m_widget->m_timerId != 0) {
            m_widget->killTimer(m_widget->m_timerId);
            m_widget->m_timerId = 0;
            m_widget->m_timerInterval = 0;
        }
    }
    for (QMenu* popup : m_popups)
        delete popup;
    for (TL_VisualControlImplementation* control : m_controls) {
        if (auto* bar = dynamic_cast<TL_ScrollBarQT*>(control))
            bar->SetWindowImplementation(nullptr);
        else if (auto* button = dynamic_cast<TL_ButtonQT*>(control))
            button->SetWindowImplementation(nullptr);
    }
}

// Builds the widget and replays what was set before it existed. The collected types stay in
// m_pendingTypes, whereas the excluded windows move to the widget.
void TL_BasicWindowQT::CreateQTWindow(QWidget* parent, int)
{
    auto* widget = new TL_QTWindowWidget(parent, this);
    m_widget = widget;
    widget->setObjectName(QStringLiteral("Window"));
    widget->m_excludes = std::move(m_pendingExcludes);
    m_pendingExcludes.clear();
    if (m_pendingTypes) {
        for (int i = 0; i < m_pendingTypes->GetNumberOfObjectTypes(); ++i)
            widget->AddSupportedObject(m_pendingTypes->GetDragObjectType(i));
    }
    widget->ConnectTo(DD_QtComponent(widget));
    // The index is the control's place in m_controls, counted over all kinds together: a bar, a
    // button and a bar get 0, 1 and 2.
    int index = 0;
    for (TL_VisualControlImplementation* control : m_controls) {
        const std::string type = control->GetType();
        if (type == "ScrollBar") {
            if (auto* bar = dynamic_cast<TL_ScrollBarQT*>(control))
                bar->CreateQTVisualControl(widget, index);
        } else if (type == "Button") {
            if (auto* button = dynamic_cast<TL_ButtonQT*>(control))
                button->CreateQTVisualControl(widget, index);
        }
        ++index;
    }
    if (m_startHidden)
        widget->hide();
}

void* TL_BasicWindowQT::GetNativeWindow()
{
    // The pointer becomes void* from TL_QTWindowWidget*, so a caller must cast it back to that
    // type before converting to a base class.
    return m_widget.data();
}

int TL_BasicWindowQT::GetWidth() const
{
    // The size is zero until the widget exists, and again once Qt has destroyed it.
    return m_widget ? m_widget->width() : 0;
}

int TL_BasicWindowQT::GetHeight() const
{
    return m_widget ? m_widget->height() : 0;
}

void TL_BasicWindowQT::StartTimer()
{
    // A second start while the timer runs changes nothing, so the repetition keeps the pace it has
    // reached. The first tick comes after 400 ms and timerEvent shortens the later waits.
    if (!m_widget || m_widget->m_timerId != 0)
        return;
    m_widget->startRepeatTimer(400);
}

void TL_BasicWindowQT::StopTimer()
{
    if (!m_widget)
        return;
    // Inside a tick no timer runs, yet a stop there must end the repetition:
    // the cleared interval tells the tick not to continue.
    if (m_widget->m_timerId != 0)
        m_widget->killTimer(m_widget->m_timerId);
    m_widget->m_timerId = 0;
    m_widget->m_timerInterval = 0;
}

TL_BitmapImplementation* TL_BasicWindowQT::CreateBitmapImplementation(TL_BitmapImplementation::Predefined id)
{
    return new TL_BitmapQT(id);
}

TL_VisualControlImplementation* TL_BasicWindowQT::CreateScrollBarImplementation()
{
    // The control is only recorded here; its Qt widget is made in CreateQTWindow. m_controls does
    // not own it, so it has to be taken out through ForgetNativeControl before it is deleted.
    auto* bar = new TL_ScrollBarQT;
    bar->SetWindowImplementation(this);
    m_controls.push_back(bar);
    return bar;
}

TL_VisualControlImplementation* TL_BasicWindowQT::CreateButtonImplementation()
{
    auto* button = new TL_ButtonQT;
    button->SetWindowImplementation(this);
    m_controls.push_back(button);
    return button;
}

void TL_BasicWindowQT::ForgetNativeControl(TL_VisualControlImplementation* control)
{
    // Removes the pointer wherever it occurs; a control that is not on record leaves the list as
    // it was.
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
}

void TL_BasicWindowQT::Invalidate(const UT_Rect& rect)
{
    if (!m_widget)
        return;
    UT_Rect& dirty = m_widget->m_dirty;
    // A rectangle without width or height counts as nothing pending and is replaced. Otherwise
    // m_dirty grows to enclose both: (10, 10, 20, 20) and (50, 5, 60, 15) give (10, 5, 60, 20). Qt
    // is told of the new rectangle alone, and paintEvent falls back on m_dirty when Qt reports an
    // empty region.
    if (dirty.Left() == dirty.Right() || dirty.Top() == dirty.Bottom())
        dirty = rect;
    else
        dirty = UT_Rect(std::min(dirty.Left(), rect.Left()), std::min(dirty.Top(), rect.Top()),
                        std::max(dirty.Right(), rect.Right()), std::max(dirty.Bottom(), rect.Bottom()));
    m_widget->update(rect.Left(), rect.Top(), rect.Right() - rect.Left(), rect.Bottom() - rect.Top());
}

void TL_BasicWindowQT::Update()
{
    // Schedules a repaint of the whole widget for the event loop rather than painting at once, and
    // leaves m_dirty alone.
    if (m_widget)
        m_widget->update();
}

void TL_BasicWindowQT::ChangeCursor(Cursor cursor)
{
    // The shape lasts until the pointer next moves, because mouseMoveEvent puts the arrow back
    // before it calls the window.
    if (m_widget && cursor == kLeftRightCursor)
        setArrowCursor(m_widget, RM_CursorManagerInterface::kTimelineLeftRight);
}

TL_VisualControl* TL_BasicWindowQT::GetCaptureControl()
{
    return m_widget ? m_widget->m_capture : nullptr;
}

void TL_BasicWindowQT::SetDragObjectTypes(TL_DragObjectTypes& types)
{
    // Our own copy; the widget declares each type, in order, as accepted.
    const auto* dd = dynamic_cast<const TL_DDDragObjectTypes*>(&types);
    // A list of another class is replaced by an empty one, so m_pendingTypes is never null after
    // this call.
    m_pendingTypes = dd ? std::make_unique<TL_DDDragObjectTypes>(*dd) : std::make_unique<TL_DDDragObjectTypes>();
    if (m_widget) {
        for (int i = 0; i < m_pendingTypes->GetNumberOfObjectTypes(); ++i)
            m_widget->AddSupportedObject(m_pendingTypes->GetDragObjectType(i));
    }
}

void TL_BasicWindowQT::SetDragSupport(unsigned long actions)
{
    // The bits are held by the widget alone, so this has to be called after CreateQTWindow.
    if (m_widget)
        m_widget->m_dragSupport = actions;
}

TL_DragObject* TL_BasicWindowQT::GetDragObject()
{
    return m_widget ? m_widget->m_dragObject : nullptr;
}

DD_DropMode& TL_BasicWindowQT::GetDropMode()
{
    // Callers get a reference they can write to. Without a widget they share this static object,
    // which is reset on each such call so that earlier changes do not linger.
    static DD_DropMode none;
    if (!m_widget) {
        none = DD_DropMode();
        return none;
    }
    return m_widget->m_dropMode;
}

void TL_BasicWindowQT::AddDragExcludeWindow(TL_BasicWindow* window)
{
    // Collected here until CreateQTWindow hands the list to the widget, whose isRefused reads it.
    m_pendingExcludes.push_back(window);
}

bool TL_BasicWindowQT::ShowIntegerInputDialog(const UT_String& title, const UT_String& label, int min, int max,
                                              int& value)
{
    // Without a widget the answer is false and value stays untouched.
    if (!m_widget)
        return false;
    auto* validator = new QIntValidator(min, max, m_widget);
    return GUT_ModalDialogs::AskForOneNumber(m_widget, title, label, value, validator);
}

void TL_BasicWindowQT::ShowToolTip(const UT_String* text)
{
    if (!m_widget)
        return;
    m_widget->setToolTip(text ? text->ToQString() : QString());
}

void TL_BasicWindowQT::StartDrag(TL_DragObject* drag)
{
    // Takes ownership at once, so the drag object is freed on the early returns too. A null drag
    // fails the cast below and ends there.
    std::unique_ptr<TL_DragObject> owned(drag);
    TL_QTWindowWidget* widget = m_widget.data();
    auto* payload = dynamic_cast<TL_DDDragObject*>(drag);
    if (!widget || !payload || !payload->GetNativeDragObject())
        return;
    widget->clearToolTip();
    DD_DragSource source;
    source.SetNativeDragSource(new DD_QtDragSource(source, widget));
    DD_DropMode offered;
    offered.SetCopy(true);
    offered.SetMove(true);
    offered.SetLink(false);
    // The undo mark opens before the drag and closes after OnExternalDrop, so what the target adds
    // and what the source then removes fall under one mark. A payload without an animation set
    // runs without a mark.
    UT_UndoRedoManager* undo = payload->GetAnimationSet() ? payload->GetAnimationSet()->GetUndoRedoManager() : nullptr;
    if (undo)
        undo->OpenUndoMark();
    const DD_DragObjectDescriptor* descriptor = payload->GetNativeDragObject()->GetDragObjectDescriptor();
    // Gives the window something to return from GetDragObject while its own drag runs. It is
    // cleared at the end, while the payload is still alive.
    widget->setDragObject(descriptor ? new TL_DDDragObject(*descriptor) : nullptr);
    widget->m_droppedHere = false;
    DD_DropMode taken;
    // DoDragAndDrop returns only when the drag has ended, and handlers that run meanwhile may
    // destroy the widget; later steps that need it test this pointer.
    QPointer<TL_QTWindowWidget> alive(widget);
    guarded([&] { taken = source.DoDragAndDrop(offered, *payload->GetNativeDragObject()); });
    // Turns the result into the toolkit's bit set: a plain move gives 1, copy together with link
    // gives 6, nothing taken gives 0.
    unsigned long actions = 0;
    if (taken.IsMove())
        actions |= 1;
    if (taken.IsCopy())
        actions |= 2;
    if (taken.IsLink())
        actions |= 4;
    // DropObject sets m_droppedHere when the drop lands in this same widget. That drop was already
    // handled as a release, so only a drag that ended elsewhere is reported, including one that
    // nobody took.
    if (alive && !alive->m_droppedHere) {
        if (TL_BasicWindow* window = alive->GetBasicWindow())
            guarded([&] { window->OnExternalDrop(actions); });
    }
    if (undo) {
        // Only one name can label the mark: copy wins over move, and move over link. A drag that
        // took nothing cancels the mark.
        if (taken.IsCopy())
            undo->CloseUndoMark(UT_String(QCoreApplication::translate("TL_BasicWindowQT", "Copy")));
        else if (taken.IsMove())
            undo->CloseUndoMark(UT_String(QCoreApplication::translate("TL_BasicWindowQT", "Move")));
        else if (taken.IsLink())
            undo->CloseUndoMark(UT_String(QCoreApplication::translate("TL_BasicWindowQT", "Link")));
        else
            undo->CancelUndoMark();
    }
    if (alive) {
        alive->setDragObject(nullptr);
        alive->m_capture = nullptr;
    }
}

UI_Accelerators* TL_BasicWindowQT::GetAcceleratorTable()
{
    // The result may be null, and then a menu item that names an action makes CreateQTMenu throw.
    if (s_accelerators)
        return s_accelerators;
    if (MainApplication* app = MainApplication::Instance())
        return app->GetAccelerators();
    return nullptr;
}

// Fills popup from the toolkit's menu and calls itself for submenus. Entries come in two kinds:
// those with an action id reuse the registered action, the others are built from text and send
// their command id back through the widget.
void TL_BasicWindowQT::CreateQTMenu(const TL_Menu& menu, QMenu* popup)
{
    UI_Accelerators* accelerators = GetAcceleratorTable();
    for (int i = 0; i < menu.GetNumberOfItems(); ++i) {
        const TL_MenuItem* item = menu.GetItem(i);
        if (const auto* simple = dynamic_cast<const TL_SimpleMenuItem*>(item)) {
            QAction* entry = nullptr;
            if (!simple->m_actionId.empty()) {
                GUT_Action* action = accelerators ? accelerators->GetAction(simple->m_actionId.ToQString()) : nullptr;
                if (!action)
                    throw std::runtime_error(std::string("Menu element with undefined action \"") +
                                             simple->m_actionId.ToQString().toStdString() + "\"");
                action->addTo(popup);
                // The action adds itself to the popup, so its entry is read back as the last one
                // there.
                entry = popup->actions().isEmpty() ? nullptr : popup->actions().constLast();
            } else {
                const QString text =
                    simple->m_text.empty() ? QStringLiteral("***Missing text***") : simple->m_text.ToQString();
                entry = popup->addAction(text);
                entry->setData(simple->m_commandId);
                const int id = simple->m_commandId;
                // The widget is captured as a guarded pointer and the id by value, so the
                // connection relies on neither the menu item nor a living widget.
                QPointer<TL_QTWindowWidget> widget = m_widget;
                QObject::connect(entry, &QAction::triggered, popup, [widget, id] {
                    if (widget)
                        widget->menuCommand(id);
                });
            }
            if (entry) {
                // QAction ignores setChecked on an entry that is not checkable, so a checked item
                // is made checkable first. An action that already was checkable stays so.
                entry->setCheckable(simple->m_checked || entry->isCheckable());
                entry->setChecked(simple->m_checked);
                entry->setEnabled(!simple->IsDisabled());
            }
        } else if (dynamic_cast<const TL_MenuSeparator*>(item)) {
            popup->addSeparator();
        } else if (const auto* sub = dynamic_cast<const TL_Menu*>(item)) {
            auto* subPopup = new QMenu;
            // Recorded before the recursive call, which may throw: addMenu does not take ownership
            // and this popup has no parent, so the list is what gets it deleted.
            m_popups.push_back(subPopup);
            CreateQTMenu(*sub, subPopup);
            subPopup->setTitle(sub->GetItemName().ToQString());
            QAction* entry = popup->addMenu(subPopup);
            entry->setEnabled(!sub->IsDisabled());
        }
    }
}

void TL_BasicWindowQT::ShowContextualMenu(int x, int y)
{
    TL_BasicWindow* window = GetBasicWindow();
    if (!m_widget || !window)
        return;
    TL_Menu menu;
    window->FillMenu(menu, x, y);
    const QPoint global = m_widget->mapToGlobal(QPoint(x, y));
    auto* popup = new QMenu(m_widget);
    m_popups.push_back(popup);
    bool built = true;
    // An unknown action abandons the whole menu instead of showing part of it. The popups made so
    // far are still deleted below.
    try {
        CreateQTMenu(menu, popup);
    } catch (const std::exception& e) {
        built = false;
        UT_ErrorMessage(UT_String(e.what()));
    }
    QPointer<TL_QTWindowWidget> alive = m_widget;
    if (built) {
        popup->exec(global);
        // Called whether or not an entry was chosen, but not when building failed, since no menu
        // was shown then.
        if (alive && GetBasicWindow())
            GetBasicWindow()->CloseMenu();
    }
    std::vector<QMenu*> popups;
    // The list is emptied before the deletes, so m_popups never holds a popup that is already
    // gone.
    popups.swap(m_popups);
    for (QMenu* p : popups)
        delete p;
}

void TL_BasicWindowQT::OnMenuCommand(int id)
{
    if (TL_BasicWindow* window = GetBasicWindow())
        window->ExecuteMenuCommand(id);
}

// ---- TL_QTWindowWidget ----

TL_QTWindowWidget::TL_QTWindowWidget(QWidget* parent, TL_BasicWindowQT* implementation)
    : QWidget(parent), m_implementation(implementation)
{
    // Without tracking Qt sends moves only while a button is down, and the window would get no
    // OnMouseMove while the pointer hovers.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Its own light grey bevels, or the skin's button colour under a skin that names colours.
    const QColor base = UI_SkinColour(QPalette::Button, QColor(229, 229, 229));
    QPalette pal = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // The factors are percentages: lighter(100) leaves the base colour as it is and
        // darker(200) halves its brightness.
        pal.setColor(group, QPalette::Light, base.lighter(200));
        pal.setColor(group, QPalette::Midlight, base.lighter(150));
        pal.setColor(group, QPalette::Button, base.lighter(100));
        pal.setColor(group, QPalette::Mid, base.darker(150));
        pal.setColor(group, QPalette::Dark, base.darker(200));
        pal.setColor(group, QPalette::Shadow, base.darker(300));
    }
    setPalette(pal);
}

TL_QTWindowWidget::~TL_QTWindowWidget()
{
    delete m_dragObject;
    m_dragObject = nullptr;
}

TL_BasicWindow* TL_QTWindowWidget::GetBasicWindow() const
{
    // Null once the implementation has been cleared or its window destroyed; the event and drag
    // handlers test for this before they call the window.
    return m_implementation ? m_implementation->GetBasicWindow() : nullptr;
}

void TL_QTWindowWidget::setDragObject(TL_DragObject* drag)
{
    // The widget owns its drag object. Setting the same pointer again must not delete the object
    // that is being kept.
    if (drag == m_dragObject)
        return;
    delete m_dragObject;
    m_dragObject = drag;
}

void TL_QTWindowWidget::startRepeatTimer(int interval)
{
    m_timerInterval = interval;
    m_timerId = startTimer(interval, Qt::PreciseTimer);
}

void TL_QTWindowWidget::menuCommand(int id)
{
    if (m_implementation)
        guarded([&] { m_implementation->OnMenuCommand(id); });
}

void TL_QTWindowWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId || m_timerId == 0) {
        QWidget::timerEvent(event);
        return;
    }
    // The timer is used as a single shot: it stops before the handler runs and restarts
    // afterwards, so a slow handler delays the next tick. With m_timerId at zero, StartTimer also
    // works inside the tick and begins again at 400 ms.
    killTimer(m_timerId);
    m_timerId = 0;
    TL_BasicWindow* window = GetBasicWindow();
    if (!window)
        return;
    m_flags = PL_Keyboard::Flags(true);
    const int before = m_timerInterval;
    QPointer<TL_QTWindowWidget> alive(this);
    guarded([&] { window->OnMouseTimer(m_x, m_y, m_flags, m_capture); });
    if (!alive || m_timerId != 0 || m_timerInterval == 0)
        return; // restarted or stopped inside the tick
    // Each wait is shorter than the last, so holding the mouse speeds up the repetition: 400, 200,
    // 175, 150, 125, 100, 75, 65 and so on down to 15, then 14, 13, 12, 11, 10. At 10 the step
    // gives 9 and the clamp brings it back to 10.
    int next = before;
    if (next > 299)
        next -= 200;
    else if (next > 99)
        next -= 25;
    else if (next > 24)
        next -= 10;
    else if (next > 9)
        next -= 1;
    startRepeatTimer(std::clamp(next, 10, 400));
}

void TL_QTWindowWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    TL_BasicWindow* window = GetBasicWindow();
    if (!window)
        return;
    setFocus(Qt::OtherFocusReason);
    clearToolTip();
    // While a left-button operation holds the capture, other buttons are kept from the window. The
    // base handler has marked the event as ignored, so Qt offers it to the parent; that is also
    // why accept comes after the base call.
    if (event->button() != Qt::LeftButton && m_capture)
        return;
    event->accept();
    const QPoint at = event->position().toPoint();
    m_x = at.x();
    m_y = at.y();
    m_flags = eventFlags(*event);
    if (event->button() == Qt::LeftButton) {
        // Stays null if the handler raises, so a failed press leaves no capture behind.
        TL_VisualControl* capture = nullptr;
        guarded([&] { capture = window->OnLeftButtonDown(m_x, m_y, m_flags); });
        m_capture = capture;
        setFocus(Qt::OtherFocusReason);
    } else if (event->button() == Qt::RightButton) {
        guarded([&] { window->OnRightButtonDown(m_x, m_y, m_flags); });
    }
}

void TL_QTWindowWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    TL_BasicWindow* window = GetBasicWindow();
    if (!window)
        return;
    clearToolTip();
    if (event->button() != Qt::LeftButton && m_capture)
        return;
    event->accept();
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        // A release left of the window counts as column 0, so x = -15 becomes 0; y is passed on
        // unchanged and may lie outside.
        m_x = std::max(0, at.x());
        m_y = at.y();
        m_flags = eventFlags(*event);
        // The release handler may destroy this widget, so m_capture is cleared only if it is still
        // there.
        QPointer<TL_QTWindowWidget> alive(this);
        guarded([&] { window->OnLeftButtonUp(m_x, m_y, m_flags, m_capture); });
        if (alive)
            m_capture = nullptr;
    } else if (event->button() == Qt::RightButton) {
        QPointer<TL_QTWindowWidget> alive(this);
        // The menu opens at the last recorded position, not at one read from this release.
        if (m_implementation)
            m_implementation->ShowContextualMenu(m_x, m_y);
        if (alive)
            setFocus(Qt::OtherFocusReason);
    }
}

void TL_QTWindowWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // QWidget's own handler would treat the double click as another press. It is not called, so
    // OnLeftButtonDown does not run for the second click.
    TL_BasicWindow* window = GetBasicWindow();
    if (!window)
        return;
    setFocus(Qt::OtherFocusReason);
    clearToolTip();
    if (event->button() != Qt::LeftButton)
        return;
    event->accept();
    const QPoint at = event->position().toPoint();
    m_x = at.x();
    m_y = at.y();
    m_flags = eventFlags(*event);
    guarded([&] { window->OnLeftDoubleClick(m_x, m_y, m_flags); });
}

void TL_QTWindowWidget::mouseMoveEvent(QMouseEvent* event)
{
    TL_BasicWindow* window = GetBasicWindow();
    if (!window)
        return;
    if (!(event->buttons() & Qt::LeftButton) && m_capture)
        m_capture = nullptr; // the release was lost
    m_flags = eventFlags(*event);
    const QPoint at = event->position().toPoint();
    // An event at an unchanged position is dropped, but only after the lost-release test and the
    // flags above have been brought up to date.
    if (at.x() == m_x && at.y() == m_y)
        return;
    event->accept();
    m_x = at.x();
    m_y = at.y();
    // Tool tip and cursor are reset before the call, so the window sets them again for each
    // position where it wants them.
    clearToolTip();
    setArrowCursor(this, RM_CursorManagerInterface::kArrow);
    guarded([&] { window->OnMouseMove(m_x, m_y, m_flags, m_capture); });
}

void TL_QTWindowWidget::wheelEvent(QWheelEvent* event)
{
    TL_BasicWindow* window = GetBasicWindow();
    if (!window) {
        event->ignore();
        return;
    }
    const QPoint angle = event->angleDelta();
    const bool horizontal = angle.y() == 0 && angle.x() != 0;
    const int delta = horizontal ? angle.x() : angle.y();
    // Ctrl alone sends the wheel to the window. Any other combination, Ctrl with Shift included,
    // scrolls a bar instead.
    if (event->modifiers() == Qt::ControlModifier) {
        event->accept();
        const QPoint at = event->position().toPoint();
        const PL_Keyboard::Flags flags(static_cast<int>(event->buttons()) | static_cast<int>(event->modifiers()));
        guarded([&] { window->OnMouseWheel(at.x(), at.y(), delta, horizontal ? 1 : 2, flags); });
        return;
    }
    if (m_implementation) {
        for (TL_VisualControlImplementation* control : m_implementation->GetNativeControls()) {
            auto* bar = dynamic_cast<TL_ScrollBarQT*>(control);
            if (!bar || !bar->GetQScrollBar())
                continue;
            // Orientation 0 is horizontal. The first bar that has a widget and matches the wheel's
            // direction moves one step: a delta of -120 gives +1. If none matches, the event is
            // left to the parent.
            if ((bar->GetOrientation() == 0) != horizontal)
                continue;
            event->accept();
            bar->scrollWidget(delta < 0 ? 1 : -1, false);
            return;
        }
    }
    event->ignore();
}

void TL_QTWindowWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    TL_BasicWindow* window = GetBasicWindow();
    if (!window)
        return;
    const QRect bound = event->region().boundingRect();
    // QRect's right and bottom are the last pixels inside, so a region 100 pixels wide starting at
    // 0 gives a right edge of 99.
    UT_Rect area(bound.left(), bound.top(), bound.right(), bound.bottom());
    if (bound.right() < bound.left() || bound.bottom() < bound.top()) {
        area = m_dirty;
        if (area.Left() == area.Right() && area.Top() == area.Bottom())
            return;
    }
    QPainter painter(this);
    TL_GraphicToolbox toolbox(&painter, this);
    guarded([&] { window->OnPaint(&toolbox, area); });
    m_dirty = UT_Rect(0, 0, 0, 0);
}

void TL_QTWindowWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    TL_BasicWindow* window = GetBasicWindow();
    if (!window || !m_implementation)
        return;
    // Uses last-pixel edges like paintEvent: 300 by 200 becomes (0, 0, 299, 199). The mask is
    // reset before OnSizeChanged, so a mask set by that handler is kept.
    const UT_Rect whole(0, 0, width() - 1, height() - 1);
    m_implementation->SetRectangleMask(whole);
    guarded([&] { window->OnSizeChanged(); });
    m_dirty = whole;
}

bool TL_QTWindowWidget::isRefused() const
{
    for (TL_BasicWindow* other : m_excludes) {
        // A capture in an excluded window means the drag may have begun there, so it is turned
        // away here. GetCaptureControl uses the implementation unchecked, hence the test before
        // it.
        if (other && other->GetImplementation() && other->GetCaptureControl())
            return true;
    }
    return false;
}

DD_DropMode TL_QTWindowWidget::offeredMode() const
{
    DD_DropMode mode;
    // Bits of 3, for instance, offer move and copy but no link.
    mode.SetMove((m_dragSupport & 1) != 0);
    mode.SetCopy((m_dragSupport & 2) != 0);
    mode.SetLink((m_dragSupport & 4) != 0);
    return mode;
}

namespace {
DD_DropMode refusedMode()
{
    DD_DropMode mode;
    mode.SetCopy(false);
    mode.SetMove(false);
    mode.SetLink(false);
    return mode;
}
} // namespace

DD_DropMode TL_QTWindowWidget::DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor)
{
    TL_BasicWindow* window = GetBasicWindow();
    if (!window || isRefused())
        return refusedMode();
    // Set before the window is told, so that GetDragObject already answers in the handler. The
    // drag then acts as a mouse operation: entering continues it, moving over is a move, leaving
    // pauses it and dropping is the left release.
    setDragObject(new TL_DDDragObject(descriptor));
    m_x = message.m_x;
    m_y = message.m_y;
    m_flags = PL_Keyboard::Flags(true);
    guarded([&] { window->OnContinueMouseOperation(m_x, m_y, m_flags, m_capture); });
    return offeredMode();
}

DD_DropMode TL_QTWindowWidget::DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor&)
{
    TL_BasicWindow* window = GetBasicWindow();
    if (!window || isRefused())
        return refusedMode();
    m_x = message.m_x;
    m_y = message.m_y;
    m_flags = PL_Keyboard::Flags(true);
    guarded([&] { window->OnMouseMove(m_x, m_y, m_flags, m_capture); });
    return offeredMode();
}

void TL_QTWindowWidget::DragLeave()
{
    TL_BasicWindow* window = GetBasicWindow();
    // The window is told while the drag object still exists; afterwards it is dropped even if the
    // drag was refused.
    if (window && !isRefused())
        guarded([&] { window->OnPauseMouseOperation(m_capture); });
    setDragObject(nullptr);
}

bool TL_QTWindowWidget::DropObject(const DD_DropMode& mode, DD_DragObject& object)
{
    TL_BasicWindow* window = GetBasicWindow();
    if (!window)
        return false;
    // Bytes from another program are read through the store's checked
    // reading first: a damaged payload is refused here, not in a view.
    // The descriptor-only object of the drag points into the payload being
    // dropped: it goes whatever the outcome.
    setDragObject(nullptr);
    UT_String error;
    if (!object.TryGetDragDataObject(&error))
        return false;
    try {
        // The parts move into a payload of our own, which the drop object owns;
        // the data object first: it may come from the native data on this call.
        object.GetDragDataObject();
        const int version = object.GetDataVersion();
        // Released in a statement of its own because the order in which constructor arguments are
        // evaluated is not fixed, and the data has to come out first.
        CPersistentObjBase* data = object.ReleaseDragDataObject();
        auto* payload = new DD_DragObject(data, object.ReleaseDragObjectDescriptor(), object.ReleaseDragBmpList(), version);
        setDragObject(new TL_DDDragObject(*payload, *this));
    } catch (...) {
        setDragObject(nullptr);
        return false;
    }
    // Set just before the release call, so that GetDropMode and GetDragObject describe this drop
    // inside OnLeftButtonUp. The position is the one last recorded by DragEnter or DragOver.
    m_dropMode = mode;
    guarded([&] { window->OnLeftButtonUp(m_x, m_y, m_flags, m_capture); });
    setDragObject(nullptr);
    // Read by StartDrag when the drag began in this widget, so that its own drop is not also
    // reported through OnExternalDrop.
    m_droppedHere = true;
    return true;
}
