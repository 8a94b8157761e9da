#pragma once
// The program's docking tab bar and dock widget. The dock learns its tab id
// and the area tab bar that shows it, hides its own title while it is one of
// several tabs, and blocks dropping while dragged until the pointer rests.

#include "gui/docking/VZS_DockingInterfaces.h"

#include <QDockWidget>
#include <QMetaObject>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <map>

class GUT_MainWindowTabBarButton : public QToolButton {
    Q_OBJECT
public:
    enum eBtnType { Close = 0 };
    GUT_MainWindowTabBarButton(eBtnType type, QWidget* parent);
    eBtnType type() const { return m_type; }

private:
    eBtnType m_type;
};

class GUT_MainWindowTabBar : public QTabBar, public VZS_MainWindowTabBarEx {
    Q_OBJECT
public:
    struct s_ButtonDef {
        unsigned int tabId;
        GUT_MainWindowTabBarButton::eBtnType type;
    };

    explicit GUT_MainWindowTabBar(QWidget* parent = nullptr);

    // The tab showing the id (its tab data), or -1.
    int TabIndex(unsigned int id) const;
    unsigned int TabIdAt(int index) const;
    bool HasButton(unsigned int id, GUT_MainWindowTabBarButton::eBtnType type) const;
    GUT_MainWindowTabBarButton* AddButton(unsigned int id, GUT_MainWindowTabBarButton::eBtnType type);
    // A dock's own title: the pointer goes on to the dock, which drags it.
    void SetDockTitle(bool on) { m_dockTitle = on; }

signals:
    void tabPressed(unsigned int id);
    void tabMoved(unsigned int id, const QPoint& globalPos);
    void tabDoubleClicked(unsigned int id);
    void tabButtonClicked(unsigned int id, int type);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool m_dockTitle = false;
    int m_counter = 0;
    QList<s_ButtonDef> m_buttonDefs;
    std::map<unsigned int, std::map<GUT_MainWindowTabBarButton::eBtnType, QPointer<GUT_MainWindowTabBarButton>>> m_buttons;
};

class GUT_MainWindowDockWidget : public QDockWidget, public VZS_DockWidgetEx {
    Q_OBJECT
public:
    explicit GUT_MainWindowDockWidget(const QString& title, QWidget* parent = nullptr);
    ~GUT_MainWindowDockWidget() override;

    void SetTabId(unsigned int id) override;
    void Disconnect() override;
    void ConnectTo(QTabBar* tabBar) override;
    void EnsureTitleVisible(bool visible) override;
    void StartDragHoverMonitoring() override;
    void StopDragHoverMonitoring() override;
    void PreventDockWidgetDrop(bool prevent) override;
    void OnDragOver() override;

    unsigned int tabId() const { return m_tabId; }
    QTabBar* connectedTabBar() const { return m_tabBar; }
    GUT_MainWindowTabBar* titleTabBar() const { return m_titleTabBar; }
    bool dropBlocked() const { return m_dropBlocked; }
    bool hovered() const { return m_hovered; }
    // How often a resting pointer is checked for while dragged.
    static constexpr int kRestCheckMs = 100;

public slots:
    void OnCheckLastDragPosition();

private:
    void ConnectToAreaBar(QTabBar* bar);
    void DropConnections();

    unsigned int m_tabId = 0;
    QPointer<QTabBar> m_tabBar;
    QList<QMetaObject::Connection> m_connections;
    GUT_MainWindowTabBar* m_titleTabBar;
    QWidget* m_emptyTitle;
    QTimer m_restTimer;
    QPoint m_restPos;
    Qt::DockWidgetAreas m_savedAreas = Qt::AllDockWidgetAreas;
    bool m_dropBlocked = false;
    bool m_hovered = false;
};
