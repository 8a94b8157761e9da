#include "gui/docking/GUT_MainWindowDock.h"

#include "gui/docking/VZS_DockingLayer.h"

#include <QCursor>
#include <QMouseEvent>
#include <QStyle>

GUT_MainWindowTabBarButton::GUT_MainWindowTabBarButton(eBtnType type, QWidget* parent)
    : QToolButton(parent), m_type(type)
{
    setAutoRaise(true);
    setFixedSize(14, 14);
    if (type == Close)
        setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
}

GUT_MainWindowTabBar::GUT_MainWindowTabBar(QWidget* parent) : QTabBar(parent)
{
    setExpanding(false);
}

int GUT_MainWindowTabBar::TabIndex(unsigned int id) const
{
    for (int i = 0; i < count(); ++i)
        if (TabIdAt(i) == id)
            return i;
    return -1;
}

unsigned int GUT_MainWindowTabBar::TabIdAt(int index) const { return tabData(index).toUInt(); }

bool GUT_MainWindowTabBar::HasButton(unsigned int id, GUT_MainWindowTabBarButton::eBtnType type) const
{
    auto it = m_buttons.find(id);
    if (it == m_buttons.end())
        return false;
    auto button = it->second.find(type);
    return button != it->second.end() && !button->second.isNull();
}

GUT_MainWindowTabBarButton* GUT_MainWindowTabBar::AddButton(unsigned int id,
                                                            GUT_MainWindowTabBarButton::eBtnType type)
{
    const int index = TabIndex(id);
    if (index < 0 || HasButton(id, type))
        return nullptr;
    auto* button = new GUT_MainWindowTabBarButton(type, this);
    setTabButton(index, QTabBar::RightSide, button);
    m_buttons[id][type] = button;
    m_buttonDefs.append({id, type});
    ++m_counter;
    connect(button, &QToolButton::clicked, this, [this, id, type] { emit tabButtonClicked(id, int(type)); });
    return button;
}

void GUT_MainWindowTabBar::mousePressEvent(QMouseEvent* e)
{
    if (m_dockTitle) {
        e->ignore();
        return;
    }
    QTabBar::mousePressEvent(e);
    const int index = tabAt(e->position().toPoint());
    if (index >= 0)
        emit tabPressed(TabIdAt(index));
}

void GUT_MainWindowTabBar::mouseMoveEvent(QMouseEvent* e)
{
    if (m_dockTitle) {
        e->ignore();
        return;
    }
    QTabBar::mouseMoveEvent(e);
    if (e->buttons() & Qt::LeftButton) {
        const int index = currentIndex();
        if (index >= 0)
            emit tabMoved(TabIdAt(index), e->globalPosition().toPoint());
    }
}

void GUT_MainWindowTabBar::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_dockTitle) {
        e->ignore();
        return;
    }
    QTabBar::mouseReleaseEvent(e);
}

void GUT_MainWindowTabBar::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (m_dockTitle) {
        e->ignore();
        return;
    }
    QTabBar::mouseDoubleClickEvent(e);
    const int index = tabAt(e->position().toPoint());
    if (index >= 0)
        emit tabDoubleClicked(TabIdAt(index));
}

// ---- dock ----

GUT_MainWindowDockWidget::GUT_MainWindowDockWidget(const QString& title, QWidget* parent)
    : QDockWidget(title, parent), m_titleTabBar(new GUT_MainWindowTabBar(this)), m_emptyTitle(new QWidget(this))
{
    m_titleTabBar->addTab(title);
    m_titleTabBar->setDrawBase(false);
    m_titleTabBar->SetDockTitle(true);
    m_emptyTitle->setFixedHeight(0);
    m_emptyTitle->hide();
    setTitleBarWidget(m_titleTabBar);
    connect(this, &QWidget::windowTitleChanged, m_titleTabBar,
            [this](const QString& text) { m_titleTabBar->setTabText(0, text); });
    m_restTimer.setInterval(kRestCheckMs);
    connect(&m_restTimer, &QTimer::timeout, this, &GUT_MainWindowDockWidget::OnCheckLastDragPosition);
}

GUT_MainWindowDockWidget::~GUT_MainWindowDockWidget() { DropConnections(); }

void GUT_MainWindowDockWidget::SetTabId(unsigned int id)
{
    m_tabId = id;
    m_titleTabBar->setTabData(0, id);
}

void GUT_MainWindowDockWidget::Disconnect() { DropConnections(); }

void GUT_MainWindowDockWidget::DropConnections()
{
    for (const QMetaObject::Connection& c : m_connections)
        QObject::disconnect(c);
    m_connections.clear();
    m_tabBar = nullptr;
}

void GUT_MainWindowDockWidget::ConnectToAreaBar(QTabBar* bar)
{
    // A tab bar the toolkit made for a dock area: the tab whose data names
    // this dock gets our close button and our double click.
    int index = -1;
    for (int i = 0; i < bar->count() && index < 0; ++i)
        if (bar->tabData(i).value<quintptr>() == reinterpret_cast<quintptr>(this))
            index = i;
    for (int i = 0; i < bar->count() && index < 0; ++i)
        if (bar->tabText(i) == windowTitle())
            index = i;
    if (index < 0)
        return;
    DropConnections();
    m_tabBar = bar;
    if (features() & DockWidgetClosable) {
        auto* button = qobject_cast<GUT_MainWindowTabBarButton*>(bar->tabButton(index, QTabBar::RightSide));
        if (!button) {
            button = new GUT_MainWindowTabBarButton(GUT_MainWindowTabBarButton::Close, bar);
            bar->setTabButton(index, QTabBar::RightSide, button);
        }
        m_connections << connect(button, &QToolButton::clicked, this, &QWidget::close);
    }
    m_connections << connect(bar, &QTabBar::tabBarDoubleClicked, this, [this, bar](int i) {
        if (i >= 0 && bar->tabData(i).value<quintptr>() == reinterpret_cast<quintptr>(this))
            setFloating(true);
    });
}

void GUT_MainWindowDockWidget::ConnectTo(QTabBar* tabBar)
{
    auto* bar = qobject_cast<GUT_MainWindowTabBar*>(tabBar);
    if (!bar) {
        if (tabBar && !dynamic_cast<VZS_MainWindowTabBarEx*>(tabBar) && tabBar->parentWidget() == parentWidget())
            ConnectToAreaBar(tabBar);
        return;
    }
    DropConnections();
    m_tabBar = bar;
    if ((features() & DockWidgetClosable) && !bar->HasButton(m_tabId, GUT_MainWindowTabBarButton::Close))
        bar->AddButton(m_tabId, GUT_MainWindowTabBarButton::Close);
    const unsigned int id = m_tabId;
    m_connections << connect(bar, &GUT_MainWindowTabBar::tabPressed, this, [this, id](unsigned int t) {
        if (t == id)
            raise();
    });
    m_connections << connect(bar, &GUT_MainWindowTabBar::tabDoubleClicked, this, [this, id](unsigned int t) {
        if (t == id)
            setFloating(true);
    });
    m_connections << connect(bar, &GUT_MainWindowTabBar::tabButtonClicked, this, [this, id](unsigned int t, int type) {
        if (t == id && type == GUT_MainWindowTabBarButton::Close)
            close();
    });
}

void GUT_MainWindowDockWidget::EnsureTitleVisible(bool visible)
{
    QWidget* wanted = visible ? static_cast<QWidget*>(m_titleTabBar) : m_emptyTitle;
    if (titleBarWidget() == wanted)
        return;
    // setTitleBarWidget does not take the old title away from the dock.
    QWidget* old = titleBarWidget();
    setTitleBarWidget(wanted);
    if (old)
        old->hide();
    wanted->show();
}

void GUT_MainWindowDockWidget::StartDragHoverMonitoring()
{
    PreventDockWidgetDrop(true);
    m_restPos = QCursor::pos();
    m_hovered = false;
    m_restTimer.start();
}

void GUT_MainWindowDockWidget::StopDragHoverMonitoring()
{
    m_restTimer.stop();
    PreventDockWidgetDrop(false);
}

void GUT_MainWindowDockWidget::PreventDockWidgetDrop(bool prevent)
{
    if (prevent == m_dropBlocked)
        return;
    m_dropBlocked = prevent;
    if (prevent) {
        m_savedAreas = allowedAreas();
        setAllowedAreas(Qt::NoDockWidgetArea);
    } else {
        setAllowedAreas(m_savedAreas);
    }
}

void GUT_MainWindowDockWidget::OnDragOver() { m_hovered = true; }

void GUT_MainWindowDockWidget::OnCheckLastDragPosition()
{
    const QPoint now = QCursor::pos();
    if (now != m_restPos) {
        // Still moving: no drop place opens until the pointer rests.
        m_restPos = now;
        PreventDockWidgetDrop(true);
        return;
    }
    if (!m_dropBlocked)
        return;
    PreventDockWidgetDrop(false);
    VZS_DockingLayer::DragHoverLayout(this, nullptr, VZS_DockingLayer::LastHoverPosition(), true);
}
