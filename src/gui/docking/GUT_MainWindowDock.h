#pragma once
// The dock of the main window's panels. Alone in its place it shows a one-tab
// title bar of its own; tabbed with others it hides it and answers the area's
// shared tab bar; floating it has the window system's title. While dragged it
// keeps drop places closed until the pointer slows or rests.

#include "gui/docking/GUT_DockWidget.h"
#include "gui/docking/GUT_MainWindowTabBar.h"
#include "gui/docking/VZS_DockingInterfaces.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

class GUT_MainWindowDockWidget : public GUT_DockWidget, public VZS_DockWidgetEx {
    Q_OBJECT
public:
    GUT_MainWindowDockWidget(const UT_String& name, const UT_String& title, QWidget* parent = nullptr,
                             Qt::WindowFlags flags = {});
    ~GUT_MainWindowDockWidget() override;

    void setMinimumSizeHint(const QSize& size) override;
    void TopLevelChanged(bool floating) override;

    void SetTabId(unsigned int id) override;
    void Disconnect() override;
    void ConnectTo(QTabBar* tabBar) override;
    void EnsureTitleVisible(bool visible) override;
    void StartDragHoverMonitoring() override;
    void StopDragHoverMonitoring() override;
    void PreventDockWidgetDrop(bool prevent) override;
    void OnDragOver() override;

    // True while a dock drag is monitored: shortcuts and tab-bar keys wait.
    static bool isDragging() { return s_bIsDragging; }

    unsigned int tabId() const { return m_tabId; }
    GUT_MainWindowTabBar* connectedTabBar() const { return m_tabBar; }
    GUT_MainWindowTabBar* titleTabBar() const { return m_titleTabBar; }
    QWidget* blankTitle() const { return m_blankTitle; }
    bool dropBlocked() const { return allowedAreas() == Qt::NoDockWidgetArea; }
    bool hovered() const { return m_hovered; }
    bool monitoring() const { return m_monitoring; }

    static constexpr unsigned int kInitialTabId = 12345;
    static constexpr int kDragDeltaMs = 100;
    static constexpr int kRestMs = 200;
    // A pointer that moved at most this far in one delta period has slowed.
    static constexpr int kSlowDistance = 5;

public slots:
    void OnTabBarMousePressed(quintptr tabId, QPoint pos);
    void OnTabBarMouseMove(quintptr tabId, QPoint pos);
    void OnTabBarMouseDoubleClick(quintptr tabId, QPoint pos);
    void OnTabBarButtonActivated(quintptr tabId, GUT_MainWindowTabBarButton::eBtnType kind);
    void OnCheckDragDelta();
    void OnCheckLastDragPosition();

protected:
    bool event(QEvent* e) override;

private:
    void ConnectBar(GUT_MainWindowTabBar* bar, QList<QMetaObject::Connection>* into);
    QRect CloseButtonRect() const;

    unsigned int m_tabId = kInitialTabId;
    QPointer<GUT_MainWindowTabBar> m_tabBar;
    QList<QMetaObject::Connection> m_connections;
    GUT_MainWindowTabBar* m_titleTabBar;
    QWidget* m_blankTitle;
    QTimer m_dragDeltaTimer;
    QTimer m_restTimer;
    QPoint m_lastDragPos{0, 0};
    QPoint m_pressLocal{0, 0};
    bool m_hovered = false;
    // Where a rest last found no drop place: the drops stay closed while the
    // pointer stays there.
    bool m_noPlaceKnown = false;
    QPoint m_noPlaceAt;
    bool m_monitoring = false;

    static bool s_bIsDragging;
    static Qt::DockWidgetAreas s_allowArea;
};
