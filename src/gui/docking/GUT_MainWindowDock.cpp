#include "gui/docking/GUT_MainWindowDock.h"

#include "gui/docking/VZS_DockingLayer.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionDockWidget>

bool GUT_MainWindowDockWidget::s_bIsDragging = false;
Qt::DockWidgetAreas GUT_MainWindowDockWidget::s_allowArea = Qt::AllDockWidgetAreas;

namespace {

// The title of a tabbed dock: blank, one pixel high so that a press at its
// top edge still counts as a press on the title, which starts a drag.
class BlankTitle : public QWidget {
public:
    explicit BlankTitle(QWidget* parent) : QWidget(parent) {}
    QSize sizeHint() const override { return QSize(minimumWidth(), 1); }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

GUT_MainWindowDockWidget::GUT_MainWindowDockWidget(const UT_String& name, const UT_String& title, QWidget* parent,
                                                   Qt::WindowFlags flags)
    : GUT_DockWidget(name, title, parent, flags), m_titleTabBar(new GUT_MainWindowTabBar(this)),
      m_blankTitle(new BlankTitle(this))
{
    m_dragDeltaTimer.setInterval(kDragDeltaMs);
    m_restTimer.setSingleShot(true);
    m_restTimer.setInterval(kRestMs);
    m_blankTitle->hide();

    m_titleTabBar->setShape(QTabBar::RoundedNorth);
    m_titleTabBar->setDrawBase(true);
    m_titleTabBar->setElideMode(Qt::ElideRight);
    m_titleTabBar->addTab(windowTitle());
    m_titleTabBar->setTabData(0, kInitialTabId);
    // Whether or not the dock is closable: its own title always offers it.
    m_titleTabBar->addButton(GUT_MainWindowTabBarButton::Close, style()->standardIcon(QStyle::SP_TitleBarCloseButton),
                             CloseButtonRect());
    setTitleBarWidget(m_titleTabBar);
    EnsureTitleVisible(true);
    QList<QMetaObject::Connection> own;
    ConnectBar(m_titleTabBar, &own);
    connect(&m_dragDeltaTimer, &QTimer::timeout, this, &GUT_MainWindowDockWidget::OnCheckDragDelta);
    connect(&m_restTimer, &QTimer::timeout, this, &GUT_MainWindowDockWidget::OnCheckLastDragPosition);
}

GUT_MainWindowDockWidget::~GUT_MainWindowDockWidget()
{
    Disconnect();
    if (m_monitoring)
        s_bIsDragging = false;
}

QRect GUT_MainWindowDockWidget::CloseButtonRect() const
{
    QStyleOptionDockWidget opt;
    opt.initFrom(this);
    opt.closable = true;
    opt.title = windowTitle();
    opt.rect = QRect(0, 0, std::max(width(), 100), 24);
    return style()->subElementRect(QStyle::SE_DockWidgetCloseButton, &opt, this);
}

void GUT_MainWindowDockWidget::ConnectBar(GUT_MainWindowTabBar* bar, QList<QMetaObject::Connection>* into)
{
    *into << connect(bar, &GUT_MainWindowTabBar::mousePressed, this, &GUT_MainWindowDockWidget::OnTabBarMousePressed);
    *into << connect(bar, &GUT_MainWindowTabBar::mouseMove, this, &GUT_MainWindowDockWidget::OnTabBarMouseMove);
    *into << connect(bar, &GUT_MainWindowTabBar::mouseDoubleClick, this,
                     &GUT_MainWindowDockWidget::OnTabBarMouseDoubleClick);
    *into << connect(bar, &GUT_MainWindowTabBar::buttonActivated, this,
                     &GUT_MainWindowDockWidget::OnTabBarButtonActivated);
}

void GUT_MainWindowDockWidget::setMinimumSizeHint(const QSize& size)
{
    GUT_DockWidget::setMinimumSizeHint(size);
    m_blankTitle->setMinimumWidth(size.width());
}

void GUT_MainWindowDockWidget::TopLevelChanged(bool floating)
{
    if (!floating)
        return; // the docking layer gives the title back when it lays the area out
    m_titleTabBar->hide();
    m_blankTitle->hide();
    if (titleBarWidget())
        setTitleBarWidget(nullptr);
    GUT_DockWidget::TopLevelChanged(true);
}

bool GUT_MainWindowDockWidget::event(QEvent* e)
{
    const bool result = GUT_DockWidget::event(e);
    if (e->type() == QEvent::WindowTitleChange)
        m_titleTabBar->UpdateTabTitle(m_tabId, windowTitle());
    return result;
}

void GUT_MainWindowDockWidget::SetTabId(unsigned int id)
{
    m_tabId = id;
    m_titleTabBar->setTabData(0, id);
    m_titleTabBar->UpdateButton();
}

void GUT_MainWindowDockWidget::Disconnect()
{
    if (!m_tabBar && m_connections.isEmpty())
        return;
    for (const QMetaObject::Connection& c : m_connections)
        QObject::disconnect(c);
    m_connections.clear();
    m_tabBar = nullptr;
}

void GUT_MainWindowDockWidget::ConnectTo(QTabBar* tabBar)
{
    auto* bar = qobject_cast<GUT_MainWindowTabBar*>(tabBar);
    if (!bar)
        return;
    GUT_MainWindowDockWidget::Disconnect();
    m_tabBar = bar;
    if ((features() & DockWidgetClosable) && !bar->hasButton(GUT_MainWindowTabBarButton::Close))
        bar->addButton(GUT_MainWindowTabBarButton::Close, style()->standardIcon(QStyle::SP_TitleBarCloseButton),
                       CloseButtonRect());
    ConnectBar(bar, &m_connections);
}

void GUT_MainWindowDockWidget::EnsureTitleVisible(bool visible)
{
    if (visible) {
        if (titleBarWidget() != m_titleTabBar)
            setTitleBarWidget(m_titleTabBar);
        m_blankTitle->hide();
        m_titleTabBar->show();
        return;
    }
    m_titleTabBar->hide();
    if (titleBarWidget() != m_blankTitle)
        setTitleBarWidget(m_blankTitle);
    // Shown, but blank and one pixel high: see BlankTitle.
    m_blankTitle->show();
}

void GUT_MainWindowDockWidget::OnTabBarMousePressed(quintptr tabId, QPoint pos)
{
    if (tabId != m_tabId)
        return;
    auto* bar = qobject_cast<QTabBar*>(sender());
    if (!bar)
        return;
    QRect tab;
    for (int i = 0; i < bar->count() && tab.isNull(); ++i)
        if (bar->tabData(i).toULongLong() == m_tabId)
            tab = bar->tabRect(i);
    if (!tab.isValid())
        return;
    // A press on the dock's own title: the toolkit prepares a drag of it.
    m_pressLocal = QPoint(std::clamp(pos.x() - tab.left(), 0, std::max(width() - 1, 0)), 0);
    QMouseEvent press(QEvent::MouseButtonPress, m_pressLocal, bar->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &press);
}

void GUT_MainWindowDockWidget::OnTabBarMouseMove(quintptr tabId, QPoint)
{
    if (tabId != m_tabId)
        return;
    // Far enough from the press for the toolkit to start the drag.
    const QPoint global = QCursor::pos();
    QPoint local = mapFromGlobal(global);
    if ((local - m_pressLocal).manhattanLength() <= QApplication::startDragDistance())
        local = m_pressLocal + QPoint(QApplication::startDragDistance() + 1, 0);
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &move);
}

void GUT_MainWindowDockWidget::OnTabBarMouseDoubleClick(quintptr tabId, QPoint)
{
    if (tabId == m_tabId)
        setFloating(!isWindow());
}

void GUT_MainWindowDockWidget::OnTabBarButtonActivated(quintptr tabId, GUT_MainWindowTabBarButton::eBtnType kind)
{
    if (tabId != m_tabId)
        return;
    if (kind == GUT_MainWindowTabBarButton::Close)
        toggleViewAction()->trigger();
    else if (kind == GUT_MainWindowTabBarButton::Float)
        setFloating(!isWindow());
}

void GUT_MainWindowDockWidget::PreventDockWidgetDrop(bool prevent)
{
    if (prevent) {
        if (allowedAreas() == Qt::NoDockWidgetArea)
            return; // the areas saved before are the ones to restore
        s_allowArea = allowedAreas();
        setAllowedAreas(Qt::NoDockWidgetArea);
    } else {
        setAllowedAreas(s_allowArea);
    }
}

void GUT_MainWindowDockWidget::StartDragHoverMonitoring()
{
    PreventDockWidgetDrop(true);
    m_lastDragPos = QCursor::pos();
    m_hovered = false;
    m_noPlaceKnown = false;
    m_monitoring = true;
    m_dragDeltaTimer.start();
    s_bIsDragging = true;
}

void GUT_MainWindowDockWidget::StopDragHoverMonitoring()
{
    m_hovered = false;
    m_dragDeltaTimer.stop();
    m_restTimer.stop();
    s_bIsDragging = false;
    // A drag that ended with drops closed gives the dock its areas back, so
    // they cannot be lost to the next dock's drag.
    if (m_monitoring && allowedAreas() == Qt::NoDockWidgetArea)
        PreventDockWidgetDrop(false);
    m_monitoring = false;
}

void GUT_MainWindowDockWidget::OnDragOver() { m_hovered = true; }

void GUT_MainWindowDockWidget::OnCheckDragDelta()
{
    if (allowedAreas() != Qt::NoDockWidgetArea)
        return; // drops are open
    const QPoint now = QCursor::pos();
    const QPoint delta = now - m_lastDragPos;
    if (!m_hovered)
        return;
    // Resting where a rest already found no place: opening the drops again
    // would only have the next rest close them, over and over.
    if (m_noPlaceKnown && now == m_noPlaceAt)
        return;
    m_noPlaceKnown = false;
    PreventDockWidgetDrop(delta.manhattanLength() > kSlowDistance);
    m_lastDragPos = now;
    m_restTimer.start();
}

void GUT_MainWindowDockWidget::OnCheckLastDragPosition()
{
    const QPoint now = QCursor::pos();
    if (now != m_lastDragPos) {
        // Still moving after the drops opened. The delta check sleeps while
        // they are open, so look again once the pointer stops: otherwise
        // drops opened over no place stay open until some later move.
        m_lastDragPos = now;
        m_restTimer.start();
        return;
    }
    PreventDockWidgetDrop(false);
    // The drop place is tested where the pointer rests. On a busy machine
    // the last hover step can lag behind the pointer (a window move seen
    // before the pointer's last move): then the rest is a hover step first.
    if (VZS_DockingLayer::LastHoverPosition() != now)
        VZS_DockingLayer::DragHoverLayout(this, nullptr, now, false);
    // The drop-place test again under the resting pointer shows the place.
    VZS_DockingLayer::DragHoverLayout(this, nullptr, VZS_DockingLayer::LastHoverPosition(), true);
    m_noPlaceKnown = allowedAreas() == Qt::NoDockWidgetArea;
    m_noPlaceAt = now;
}
