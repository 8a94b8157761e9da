#include "gui/docking/VZS_DockingLayer.h"

#include "gui/docking/VZS_DockingInterfaces.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>

namespace {

QPoint s_lastHoverPos(0, 0);
QPointer<QDockWidget> s_lastHoverDock;

// How far from the main window's edge a hover still finds a new area.
constexpr int kEdgeDropDistance = 80;
// Longer than the toolkit's docking animation.
constexpr int kSettleMs = 400;

const char* const kTabIdProperty = "vzsDockTabId";
unsigned int s_nextTabId = 1;

bool DockShown(QDockWidget* dock)
{
    // A tab behind another is hidden by the toolkit but stays shown for its
    // area; a closed dock is not.
    return dock->toggleViewAction()->isChecked();
}

} // namespace

VZS_DockingLayer::VZS_DockingLayer(QMainWindow* mainWindow) : QObject(mainWindow), m_mainWindow(mainWindow)
{
    setObjectName("VZS_DockingLayer");
    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(0);
    connect(&m_updateTimer, &QTimer::timeout, this, &VZS_DockingLayer::UpdateTabBars);
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(kSettleMs);
    connect(&m_settleTimer, &QTimer::timeout, this, &VZS_DockingLayer::OnUpdateLayoutFinished);
    mainWindow->installEventFilter(this);
}

VZS_DockingLayer* VZS_DockingLayer::Install(QMainWindow* mainWindow)
{
    if (!mainWindow)
        return nullptr;
    if (VZS_DockingLayer* layer = Find(mainWindow))
        return layer;
    auto* layer = new VZS_DockingLayer(mainWindow);
    layer->UpdateTabBars();
    return layer;
}

VZS_DockingLayer* VZS_DockingLayer::Find(const QWidget* mainWindow)
{
    return mainWindow ? mainWindow->findChild<VZS_DockingLayer*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

unsigned int VZS_DockingLayer::TabId(QDockWidget* dock)
{
    if (!dock)
        return 0;
    QVariant id = dock->property(kTabIdProperty);
    if (!id.isValid()) {
        // A serial number, so that ids never follow addresses.
        id = s_nextTabId++;
        dock->setProperty(kTabIdProperty, id);
    }
    return id.toUInt();
}

QPoint VZS_DockingLayer::LastHoverPosition() { return s_lastHoverPos; }

void VZS_DockingLayer::DragHoverLayout(QDockWidget* dock, VZS_DockingLayer* layer, const QPoint& globalPos,
                                       bool repeat)
{
    if (!repeat) {
        s_lastHoverPos = globalPos;
        s_lastHoverDock = dock;
    }
    auto* ex = dynamic_cast<VZS_DockWidgetEx*>(dock);
    if (ex)
        ex->OnDragOver();
    if (!layer && dock)
        layer = Find(dock->parentWidget());
    QDockWidget* hovered = s_lastHoverDock ? s_lastHoverDock.data() : dock;
    if (!layer || !hovered)
        return;
    // The toolkit's own drag opens the gap wherever the dock's allowed areas
    // let it; here only whether a place exists is decided.
    if (!layer->HasDropPlace(hovered, s_lastHoverPos)) {
        if (ex)
            ex->PreventDockWidgetDrop(true);
        return;
    }
    if (repeat && hovered->isFloating() && (QApplication::mouseButtons() & Qt::LeftButton)) {
        // The pointer rests: a move to where it is lets the toolkit's drag
        // hover there again, now that dropping is allowed, and open the place.
        QMouseEvent move(QEvent::MouseMove, hovered->mapFromGlobal(s_lastHoverPos), s_lastHoverPos,
                         Qt::NoButton, QApplication::mouseButtons(), QApplication::keyboardModifiers());
        QApplication::sendEvent(hovered, &move);
    }
}

bool VZS_DockingLayer::HasDropPlace(QDockWidget* dock, const QPoint& globalPos) const
{
    if (!dock || !m_mainWindow->isVisible())
        return false;
    const QRect frame(m_mainWindow->mapToGlobal(QPoint(0, 0)), m_mainWindow->size());
    if (!frame.contains(globalPos))
        return false;
    // Over a docked dock: its area (as a tab or beside it).
    for (QDockWidget* other : m_mainWindow->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other == dock || other->isFloating() || !other->isVisible())
            continue;
        const QRect r(other->mapToGlobal(QPoint(0, 0)), other->size());
        if (r.contains(globalPos))
            return dock->isAreaAllowed(m_mainWindow->dockWidgetArea(other));
    }
    // Near an edge: the area of that edge.
    const QPoint p = globalPos - frame.topLeft();
    const int dl = p.x(), dr = frame.width() - p.x(), dt = p.y(), db = frame.height() - p.y();
    const int nearest = std::min({dl, dr, dt, db});
    if (nearest > kEdgeDropDistance)
        return false;
    Qt::DockWidgetArea area = nearest == dl   ? Qt::LeftDockWidgetArea
                              : nearest == dr ? Qt::RightDockWidgetArea
                              : nearest == dt ? Qt::TopDockWidgetArea
                                              : Qt::BottomDockWidgetArea;
    return dock->isAreaAllowed(area);
}

QTabBar* VZS_DockingLayer::TakeTabBar()
{
    QTabBar* bar = nullptr;
    while (!bar && !m_spareTabBars.isEmpty())
        bar = m_spareTabBars.takeLast().data();
    if (!bar) {
        if (auto* ex = dynamic_cast<VZS_MainWindowEx*>(m_mainWindow))
            bar = ex->CreateTabBar(m_mainWindow);
        if (!bar)
            bar = new QTabBar(m_mainWindow);
        bar->setDrawBase(true);
        bar->setElideMode(Qt::ElideRight);
        bar->setDocumentMode(m_mainWindow->documentMode());
        bar->setExpanding(false);
        connect(bar, &QTabBar::currentChanged, this, [this, b = QPointer<QTabBar>(bar)](int index) {
            if (!b || index < 0)
                return;
            const unsigned int id = b->tabData(index).toUInt();
            for (QDockWidget* d : m_mainWindow->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (TabId(d) == id)
                    d->raise();
        });
        Watch(bar);
    }
    m_usedTabBars.insert(bar);
    return bar;
}

void VZS_DockingLayer::ReturnTabBar(QTabBar* bar)
{
    if (!bar || !m_usedTabBars.remove(bar))
        return;
    bar->hide();
    m_spareTabBars.append(bar);
}

QList<QTabBar*> VZS_DockingLayer::AreaTabBars() const
{
    QList<QTabBar*> bars;
    for (QTabBar* bar : m_mainWindow->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (!m_usedTabBars.contains(bar) && !m_spareTabBars.contains(bar))
            bars.append(bar);
    return bars;
}

QTabBar* VZS_DockingLayer::AreaTabBarOf(QDockWidget* dock) const
{
    const quintptr key = reinterpret_cast<quintptr>(dock);
    QTabBar* byTitle = nullptr;
    for (QTabBar* bar : AreaTabBars()) {
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabData(i).value<quintptr>() == key)
                return bar;
            if (!byTitle && bar->isVisible() && bar->tabText(i) == dock->windowTitle())
                byTitle = bar;
        }
    }
    return byTitle;
}

void VZS_DockingLayer::Watch(QWidget* widget)
{
    if (!widget || m_watched.contains(widget))
        return;
    m_watched.insert(widget);
    // Exactly one connection per widget.
    disconnect(widget, &QObject::destroyed, this, &VZS_DockingLayer::OnAnimatedWidgetDestroyed);
    connect(widget, &QObject::destroyed, this, &VZS_DockingLayer::OnAnimatedWidgetDestroyed);
}

void VZS_DockingLayer::WatchDock(QDockWidget* dock)
{
    if (!dock || m_watched.contains(dock))
        return;
    Watch(dock);
    TabId(dock);
    dock->installEventFilter(this);
    connect(dock, &QDockWidget::topLevelChanged, this, [this, dock](bool floating) {
        if (floating && m_dragDock == dock && !m_dragStarted && (QApplication::mouseButtons() & Qt::LeftButton)) {
            m_dragStarted = true;
            if (auto* ex = dynamic_cast<VZS_DockWidgetEx*>(dock))
                ex->StartDragHoverMonitoring();
        }
        ScheduleUpdate();
    });
    connect(dock, &QDockWidget::visibilityChanged, this, &VZS_DockingLayer::ScheduleUpdate);
    connect(dock, &QDockWidget::dockLocationChanged, this, &VZS_DockingLayer::ScheduleUpdate);
    connect(dock, &QDockWidget::featuresChanged, this, &VZS_DockingLayer::ScheduleUpdate);
    connect(dock, &QWidget::windowTitleChanged, this, &VZS_DockingLayer::ScheduleUpdate);
}

void VZS_DockingLayer::ScheduleUpdate()
{
    m_updateTimer.start();
    m_settleTimer.start();
}

void VZS_DockingLayer::EndDrag()
{
    QPointer<QDockWidget> dock = m_dragDock;
    m_dragDock = nullptr;
    m_dragStarted = false;
    if (auto* ex = dynamic_cast<VZS_DockWidgetEx*>(dock.data()))
        ex->StopDragHoverMonitoring();
    ScheduleUpdate();
}

bool VZS_DockingLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mainWindow) {
        switch (event->type()) {
        case QEvent::ChildAdded:
            // A new widget at the address of a destroyed one is not that one.
            m_destroyedRecord.erase(reinterpret_cast<quintptr>(static_cast<QChildEvent*>(event)->child()));
            ScheduleUpdate();
            break;
        case QEvent::ChildRemoved:
        case QEvent::ChildPolished:
        case QEvent::LayoutRequest:
        case QEvent::Resize:
        case QEvent::Show:
            ScheduleUpdate();
            break;
        default:
            break;
        }
        return false;
    }
    auto* dock = qobject_cast<QDockWidget*>(watched);
    if (!dock)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        const bool onTitle = !dock->widget() || !dock->widget()->geometry().contains(me->position().toPoint());
        if (me->button() == Qt::LeftButton && onTitle && dock->parentWidget() == m_mainWindow && !m_dragDock) {
            m_dragDock = dock;
            m_dragStarted = false;
            if (auto* ex = dynamic_cast<VZS_DockWidgetEx*>(dock))
                ex->StopDragHoverMonitoring();
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragDock == dock && dock->isFloating()) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (!m_dragStarted && (me->buttons() & Qt::LeftButton)) {
                // A dock that was already floating starts its drag at once.
                m_dragStarted = true;
                if (auto* ex = dynamic_cast<VZS_DockWidgetEx*>(dock))
                    ex->StartDragHoverMonitoring();
            }
            if (m_dragStarted)
                DragHoverLayout(dock, this, me->globalPosition().toPoint(), false);
        }
        break;
    case QEvent::Move:
        // The window system may move the floating dock itself: each move of
        // the window is a hover step at the pointer.
        if (m_dragDock == dock && m_dragStarted && dock->isFloating() && dock->isVisible())
            DragHoverLayout(dock, this, QCursor::pos(), false);
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragDock == dock)
            // After the toolkit has plugged, reverted or left the dock floating.
            QTimer::singleShot(0, this, &VZS_DockingLayer::EndDrag);
        break;
    case QEvent::Hide:
    case QEvent::Close:
        // Floating hides the dock for a moment; only a dock that stays
        // hidden (closed) ends its drag.
        if (m_dragDock == dock)
            QTimer::singleShot(0, this, [this, d = QPointer<QDockWidget>(dock)] {
                if (m_dragDock == d && (!d || d->isHidden()))
                    EndDrag();
            });
        break;
    default:
        break;
    }
    return false;
}

void VZS_DockingLayer::UpdateTabBars()
{
    for (QObject* child : m_mainWindow->children()) {
        if (auto* dock = qobject_cast<QDockWidget*>(child))
            WatchDock(dock);
        else if (auto* tool = qobject_cast<QToolBar*>(child))
            Watch(tool);
        else if (auto* bar = qobject_cast<QTabBar*>(child))
            Watch(bar);
    }
    Watch(m_mainWindow->centralWidget());

    const QList<QDockWidget*> docks =
        m_mainWindow->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QSet<QDockWidget*> done;
    for (QDockWidget* dock : docks) {
        if (done.contains(dock) || dock->isFloating() || !DockShown(dock) ||
            InDestroyedRecord(dock))
            continue;
        QTabBar* bar = AreaTabBarOf(dock);
        QList<QDockWidget*> walk;
        if (bar) {
            // The area's docks in tab order.
            for (int i = 0; i < bar->count(); ++i) {
                const quintptr key = bar->tabData(i).value<quintptr>();
                for (QDockWidget* d : docks)
                    if ((reinterpret_cast<quintptr>(d) == key ||
                         (key == 0 && bar->tabText(i) == d->windowTitle())) &&
                        !d->isFloating() && DockShown(d) && !walk.contains(d))
                        walk.append(d);
            }
        }
        if (!walk.contains(dock))
            walk.prepend(dock);
        for (QDockWidget* d : walk)
            done.insert(d);

        const bool tabbed = walk.size() > 1 && bar;
        if (!tabbed) {
            for (QDockWidget* d : walk)
                if (auto* ex = dynamic_cast<VZS_DockWidgetEx*>(d)) {
                    ex->Disconnect();
                    ex->EnsureTitleVisible(true);
                }
            continue;
        }
        // Tabs keep their preferred widths instead of stretching.
        bar->setExpanding(false);
        bar->setDrawBase(true);
        for (QDockWidget* d : walk)
            if (auto* ex = dynamic_cast<VZS_DockWidgetEx*>(d)) {
                ex->Disconnect();
                ex->SetTabId(TabId(d));
                ex->ConnectTo(bar);
            }
        const bool barVisible = walk.size() > 1;
        for (QDockWidget* d : walk)
            if (auto* ex = dynamic_cast<VZS_DockWidgetEx*>(d))
                ex->EnsureTitleVisible(!barVisible);
    }
}

void VZS_DockingLayer::OnAnimatedWidgetDestroyed(QObject* object)
{
    if (!m_watched.remove(object))
        return;
    m_destroyedRecord.insert(reinterpret_cast<quintptr>(object));
    // The toolkit's animator holds its widgets weakly and drops a destroyed
    // one itself; the layout only has to stop waiting for it.
    ScheduleUpdate();
}

void VZS_DockingLayer::OnUpdateLayoutFinished() { m_destroyedRecord.clear(); }

bool VZS_DockingLayer::InDestroyedRecord(const QObject* object) const
{
    return m_destroyedRecord.count(reinterpret_cast<quintptr>(object)) > 0;
}
