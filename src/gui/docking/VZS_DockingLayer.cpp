#include "gui/docking/VZS_DockingLayer.h"

#include "gui/docking/GUT_MainWindowTabBar.h"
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

// Position and dock of the last real hover step. A repeated step has no new position and works
// from these; the dock pointer clears itself if the dock is destroyed.
QPoint s_lastHoverPos(0, 0);
QPointer<QDockWidget> s_lastHoverDock;

// How far from the main window's edge a hover still finds a new area.
constexpr int kEdgeDropDistance = 80;
// Longer than the toolkit's docking animation.
constexpr int kSettleMs = 400;

const char* const kTabIdProperty = "vzsDockTabId";
// Starts at 1, which leaves 0 free to mean no dock.
unsigned int s_nextTabId = 1;

bool DockShown(QDockWidget* dock)
{
    // A tab behind another is hidden by the toolkit but stays shown for its
    // area; a closed dock is not.
    return dock->toggleViewAction()->isChecked();
}

} // namespace

// The main window is the parent and so destroys the layer with itself. Nothing is synchronised
// here; Install runs the first pass after construction.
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

// Can be called repeatedly: a window that already has a layer gets the same one back, so its
// events are not filtered twice. A null window yields null.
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
    // Direct children only, so that a main window nested inside this one does not lend its layer.
    return mainWindow ? mainWindow->findChild<VZS_DockingLayer*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The id is stored on the dock as a property at the first request and stays the same for the
// dock's life, however often it is tabbed, floated or renamed.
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

// One hover step of a drag. With repeat false the position and dock are recorded; with repeat true
// globalPos is ignored and the recorded ones are judged again. The dock hears OnDragOver first,
// and only then are its drops closed if no place exists, so the refusal has the last word.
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
    if (repeat && hovered->isFloating() && layer->IsDragging()) {
        // The pointer rests: a move to where it is lets the toolkit's drag
        // hover there again, now that dropping is allowed, and open the place.
        QMouseEvent move(QEvent::MouseMove, hovered->mapFromGlobal(s_lastHoverPos), s_lastHoverPos,
                         Qt::NoButton, Qt::LeftButton, QApplication::keyboardModifiers());
        // The event passes through this layer's own filter and comes back as a step with repeat
        // false. Such a step sends no event, so the recursion ends there.
        QApplication::sendEvent(hovered, &move);
    }
}

// Decides in two stages: a visible docked dock under the pointer settles the answer by its area,
// and only when there is none does the distance to the window's edges count. Whether the dock may
// go to the area found is asked of the dock itself, so closed drop places make this false as well.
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
    // In a window of 1000 by 600 with the pointer at (30, 200) the distances are 30, 970, 200 and
    // 400, so the left area is asked for. At (300, 200) the nearest edge is 200 away, beyond 80,
    // and there is no place. On a tie left goes before right, right before top and top before
    // bottom.
    const int nearest = std::min({dl, dr, dt, db});
    if (nearest > kEdgeDropDistance)
        return false;
    Qt::DockWidgetArea area = nearest == dl   ? Qt::LeftDockWidgetArea
                              : nearest == dr ? Qt::RightDockWidgetArea
                              : nearest == dt ? Qt::TopDockWidgetArea
                                              : Qt::BottomDockWidgetArea;
    return dock->isAreaAllowed(area);
}

// Prefers a spare bar, passing over spares that were destroyed meanwhile, then asks the main
// window for one, and falls back to a plain QTabBar. The bar is entered as used before it is
// returned, which keeps ToolkitTabBars from mistaking it for one of the toolkit's.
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
        Watch(bar);
    }
    m_usedTabBars.insert(bar);
    return bar;
}

void VZS_DockingLayer::ReturnTabBar(QTabBar* bar)
{
    // Removing it from the used set is also the test that the bar is ours and not yet returned, so
    // it cannot enter the spare list twice.
    if (!bar || !m_usedTabBars.remove(bar))
        return;
    // Drops the link that passes tab choices on to the former toolkit bar; a reused bar gets a new
    // one for its new partner.
    bar->disconnect(this);
    bar->hide();
    m_spareTabBars.append(bar);
}

QList<QTabBar*> VZS_DockingLayer::ToolkitTabBars() const
{
    QList<QTabBar*> bars;
    for (QTabBar* bar : m_mainWindow->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (!m_usedTabBars.contains(bar) && !m_spareTabBars.contains(bar))
            bars.append(bar);
    return bars;
}

QList<QTabBar*> VZS_DockingLayer::AreaTabBars() const
{
    QList<QTabBar*> bars;
    for (const auto& pair : m_standIns)
        if (pair.first && pair.second)
            bars.append(pair.second);
    return bars;
}

QTabBar* VZS_DockingLayer::StandInFor(const QTabBar* toolkitBar) const
{
    for (const auto& pair : m_standIns)
        if (pair.first == toolkitBar)
            return pair.second;
    return nullptr;
}

// Finds the docks behind a bar by their titles and returns them in tab order, so that index i of
// the bar is index i of the list. The list is empty when no tab group matches.
QList<QDockWidget*> VZS_DockingLayer::DocksOfBar(const QTabBar* bar) const
{
    QList<QDockWidget*> result;
    if (!bar || bar->count() == 0)
        return result;
    QStringList titles;
    for (int i = 0; i < bar->count(); ++i)
        titles << bar->tabText(i);
    QStringList sortedTitles = titles;
    // Sorted copies are compared because the group need not come in tab order. Tabs B, A match a
    // group listed as A, B.
    sortedTitles.sort();
    // The tab group whose docks carry exactly the bar's titles.
    for (QDockWidget* dock : m_mainWindow->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (dock->isFloating() || !DockShown(dock) || dock->windowTitle() != titles.front())
            continue;
        QList<QDockWidget*> group{dock};
        for (QDockWidget* other : m_mainWindow->tabifiedDockWidgets(dock))
            if (!other->isFloating() && DockShown(other) && !group.contains(other))
                group.append(other);
        if (group.size() != titles.size())
            continue;
        QStringList groupTitles;
        for (QDockWidget* d : group)
            groupTitles << d->windowTitle();
        groupTitles.sort();
        if (groupTitles != sortedTitles)
            continue;
        // Walks the titles in tab order. Docks with equal titles are handed out one after another:
        // two tabs named Log take the first and then the second dock of that name, since a dock
        // already in the result is passed over.
        for (const QString& title : titles)
            for (QDockWidget* d : group)
                if (d->windowTitle() == title && !result.contains(d)) {
                    result.append(d);
                    break;
                }
        return result;
    }
    return result;
}

void VZS_DockingLayer::SyncPlace(QTabBar* toolkitBar)
{
    auto* ours = StandInFor(toolkitBar);
    if (!ours)
        return;
    // Over the toolkit's bar, in its place and shape.
    ours->setShape(toolkitBar->shape());
    ours->setDocumentMode(toolkitBar->documentMode());
    ours->setGeometry(toolkitBar->geometry());
    // A bar with a single tab is not shown; a dock alone in its area uses its own title instead.
    ours->setVisible(toolkitBar->isVisible() && toolkitBar->count() > 1);
    ours->raise();
}

void VZS_DockingLayer::SyncStandIn(QTabBar* toolkitBar)
{
    QTabBar* ours = StandInFor(toolkitBar);
    if (!ours) {
        ours = TakeTabBar();
        ours->setParent(m_mainWindow);
        m_standIns.append(qMakePair(QPointer<QTabBar>(toolkitBar), QPointer<QTabBar>(ours)));
        // A tab chosen on our bar is chosen on the toolkit's, which raises its dock.
        connect(ours, &QTabBar::currentChanged, this, [this, t = QPointer<QTabBar>(toolkitBar)](int index) {
            if (t && !m_syncing && index >= 0 && index < t->count())
                t->setCurrentIndex(index);
        });
        // The way back: a change on the toolkit's bar selects the same tab on ours. The index is
        // checked because ours may still have fewer tabs until the next pass.
        connect(toolkitBar, &QTabBar::currentChanged, this, [this, t = QPointer<QTabBar>(toolkitBar)](int index) {
            if (QTabBar* o = t ? StandInFor(t) : nullptr; o && index >= 0 && index < o->count()) {
                m_syncing = true;
                o->setCurrentIndex(index);
                m_syncing = false;
            }
        });
        toolkitBar->installEventFilter(this);
        // Covered by ours: it must not take the keyboard either.
        toolkitBar->setFocusPolicy(Qt::NoFocus);
    }
    const QList<QDockWidget*> docks = DocksOfBar(toolkitBar);
    // Adding and removing tabs changes the current index of our bar by itself. The flag keeps
    // those changes from reaching the toolkit's bar and raising another dock.
    m_syncing = true;
    while (ours->count() > toolkitBar->count())
        ours->removeTab(ours->count() - 1);
    for (int i = 0; i < toolkitBar->count(); ++i) {
        if (i >= ours->count())
            ours->addTab(QString());
        const QString text = toolkitBar->tabText(i);
        if (ours->tabText(i) != text)
            ours->setTabText(i, text);
        ours->setTabToolTip(i, text);
        ours->setTabEnabled(i, toolkitBar->isTabEnabled(i));
        // A group that could not be matched leaves id 0, which the tab bar treats as a tab without
        // buttons.
        const unsigned int id = i < docks.size() ? TabId(docks[i]) : 0;
        if (ours->tabData(i).toUInt() != id)
            ours->setTabData(i, id);
    }
    if (toolkitBar->currentIndex() != ours->currentIndex())
        ours->setCurrentIndex(toolkitBar->currentIndex());
    m_syncing = false;
    SyncPlace(toolkitBar);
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

// Docks have to come here and not to Watch directly: Watch enters them as known, and this method
// would then return before installing the filter and the connections.
void VZS_DockingLayer::WatchDock(QDockWidget* dock)
{
    if (!dock || m_watched.contains(dock))
        return;
    Watch(dock);
    TabId(dock);
    dock->installEventFilter(this);
    connect(dock, &QDockWidget::topLevelChanged, this, [this, dock](bool floating) {
        // The press on the title has not been released: the drag starts.
        if (floating && m_dragDock == dock && !m_dragStarted) {
            // Set before the call, so the MouseMove branch of the filter does not start monitoring
            // a second time in the same drag.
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

// Starting a running timer begins its interval again. Ten changes in a row thus give one update
// pass, and the settle timer fires 400 ms after the last of them.
void VZS_DockingLayer::ScheduleUpdate()
{
    m_updateTimer.start();
    m_settleTimer.start();
}

void VZS_DockingLayer::EndDrag()
{
    // The drag state is cleared before the dock is told, so whatever the dock does in answer
    // already finds the drag over.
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
    if (auto* toolkitBar = qobject_cast<QTabBar*>(watched); toolkitBar && StandInFor(toolkitBar)) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            SyncPlace(toolkitBar);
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
        // The title is taken to be whatever lies outside the content widget. A dock without
        // content counts as title all over.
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
            // Steps count only after the start, so a dock gets StartDragHoverMonitoring before its
            // first OnDragOver from here.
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

    // Stand-ins whose toolkit bar has gone are spare again.
    for (int i = m_standIns.size() - 1; i >= 0; --i)
        if (!m_standIns[i].first) {
            ReturnTabBar(m_standIns[i].second);
            m_standIns.removeAt(i);
        }

    QSet<QDockWidget*> done;
    for (QTabBar* toolkitBar : ToolkitTabBars()) {
        SyncStandIn(toolkitBar);
        if (!toolkitBar->isVisible() || toolkitBar->count() < 2)
            continue;
        QTabBar* bar = StandInFor(toolkitBar);
        const QList<QDockWidget*> walk = DocksOfBar(toolkitBar);
        if (walk.isEmpty())
            continue;
        // Keeps the bar silent while its docks are disconnected and connected again, until this
        // turn of the loop ends.
        const QSignalBlocker blocker(bar);
        for (QDockWidget* d : walk) {
            done.insert(d);
            if (auto* ex = dynamic_cast<VZS_DockWidgetEx*>(d)) {
                // The old link goes first and the id is set before the new one, so a dock is on
                // the bar only with the id its tab carries.
                ex->Disconnect();
                ex->SetTabId(TabId(d));
                ex->ConnectTo(bar);
            }
        }
        const bool tabbed = walk.size() > 1;
        for (QDockWidget* d : walk)
            if (auto* ex = dynamic_cast<VZS_DockWidgetEx*>(d))
                ex->EnsureTitleVisible(!tabbed);
        if (auto* own = qobject_cast<GUT_MainWindowTabBar*>(bar))
            own->UpdateButton();
    }
    for (QDockWidget* dock : m_mainWindow->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Leaves out the docks already joined to a shared bar; showing their own title as well
        // would undo the connection just made. Floating and closed docks are left as they are.
        if (done.contains(dock) || dock->isFloating() || !DockShown(dock) || InDestroyedRecord(dock))
            continue;
        if (auto* ex = dynamic_cast<VZS_DockWidgetEx*>(dock)) {
            ex->Disconnect();
            ex->EnsureTitleVisible(true);
        }
    }
}

void VZS_DockingLayer::OnAnimatedWidgetDestroyed(QObject* object)
{
    // The object is already being destroyed, so it serves only as a key and is not cast or called.
    // A widget that was not watched is ignored.
    if (!m_watched.remove(object))
        return;
    m_destroyedRecord.insert(reinterpret_cast<quintptr>(object));
    // The toolkit's animator holds its widgets weakly and drops a destroyed
    // one itself; the layout only has to stop waiting for it.
    ScheduleUpdate();
}

// Runs once no update has been scheduled for the settle time. By then the addresses are of no more
// use, and keeping them could hide a later dock created at the same address.
void VZS_DockingLayer::OnUpdateLayoutFinished() { m_destroyedRecord.clear(); }

bool VZS_DockingLayer::InDestroyedRecord(const QObject* object) const
{
    return m_destroyedRecord.count(reinterpret_cast<quintptr>(object)) > 0;
}
