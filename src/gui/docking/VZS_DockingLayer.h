#pragma once
// The docking layer over the toolkit's public main-window API. It watches a
// main window and its docks (child and layout events, tab groups, floating
// and moves while floating), finds each dock area's tab bar as it appears and
// brings it up to date (Disconnect, SetTabId, ConnectTo, EnsureTitleVisible,
// in that order), reports the drag lifecycle to the dragged dock, blocks
// drops where a hover finds no place, and keeps the record of widgets
// destroyed while the layout moved them.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <set>

class QDockWidget;
class QMainWindow;
class QTabBar;
class QToolBar;

class VZS_DockingLayer : public QObject {
    Q_OBJECT
public:
    // Installs the layer on the main window once; returns the installed one.
    static VZS_DockingLayer* Install(QMainWindow* mainWindow);
    // The layer installed on the main window, or null.
    static VZS_DockingLayer* Find(const QWidget* mainWindow);

    // One hover step of a dragged dock. repeat false: the position is
    // remembered as the last hover position and the dock as the last hovered
    // one. A null layer means the layer of the dock's main window.
    static void DragHoverLayout(QDockWidget* dock, VZS_DockingLayer* layer, const QPoint& globalPos, bool repeat);
    static QPoint LastHoverPosition();
    // Whether dropping the dock at the global position would find a place.
    bool HasDropPlace(QDockWidget* dock, const QPoint& globalPos) const;

    // A tab bar for a dock area: a spare one, else the main window's
    // CreateTabBar, else a plain toolkit bar.
    QTabBar* TakeTabBar();
    void ReturnTabBar(QTabBar* bar);
    bool IsUsedTabBar(const QTabBar* bar) const { return m_usedTabBars.contains(bar); }

    // The toolkit's own dock-area tab bars, and the program's bars that
    // stand in for them (over them, kept in step: tabs, current tab, place).
    QList<QTabBar*> ToolkitTabBars() const;
    QList<QTabBar*> AreaTabBars() const;
    QTabBar* StandInFor(const QTabBar* toolkitBar) const;
    // The docks shown by a toolkit area bar, in tab order (by title among
    // the tab group's docks).
    QList<QDockWidget*> DocksOfBar(const QTabBar* toolkitBar) const;
    static unsigned int TabId(QDockWidget* dock);

    // Brings every area's tab bar up to date now.
    void UpdateTabBars();
    bool IsDragging() const { return !m_dragDock.isNull(); }
    bool InDestroyedRecord(const QObject* object) const;

    QMainWindow* mainWindow() const { return m_mainWindow; }

public slots:
    void OnAnimatedWidgetDestroyed(QObject* object);
    void OnUpdateLayoutFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit VZS_DockingLayer(QMainWindow* mainWindow);
    void Watch(QWidget* widget);
    void WatchDock(QDockWidget* dock);
    void ScheduleUpdate();
    void EndDrag();
    void SyncStandIn(QTabBar* toolkitBar);
    void SyncPlace(QTabBar* toolkitBar);

    QMainWindow* m_mainWindow;
    QTimer m_updateTimer;      // one tab-bar update per burst of changes
    QTimer m_settleTimer;      // the layout's animation has ended
    QPointer<QDockWidget> m_dragDock;
    bool m_dragStarted = false;
    QList<QPair<QPointer<QTabBar>, QPointer<QTabBar>>> m_standIns; // toolkit bar, ours
    bool m_syncing = false;
    QList<QPointer<QTabBar>> m_spareTabBars;
    QSet<const QTabBar*> m_usedTabBars;
    std::set<quintptr> m_destroyedRecord;
    QSet<QObject*> m_watched;
};
