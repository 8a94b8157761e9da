#pragma once
// The three interfaces the docking layer recognises by cross-casting: the
// program's dock widget, its main window and its docking tab bars. The layer
// only relies on these calls being made, in the documented order; what the
// program's classes do in them is theirs.

class QTabBar;
class QWidget;

class VZS_DockWidgetEx {
public:
    virtual void SetTabId(unsigned int id) = 0;
    virtual void Disconnect() = 0;
    virtual void ConnectTo(QTabBar* tabBar) = 0;
    virtual void EnsureTitleVisible(bool visible) = 0;
    virtual void StartDragHoverMonitoring() = 0;
    virtual void StopDragHoverMonitoring() = 0;
    virtual void PreventDockWidgetDrop(bool prevent) = 0;
    virtual void OnDragOver() = 0;
    virtual ~VZS_DockWidgetEx() = default;
};

// Implemented by the main window: makes the docking tab bars.
class VZS_MainWindowEx {
public:
    virtual QTabBar* CreateTabBar(QWidget* mainWindow) = 0;
    virtual ~VZS_MainWindowEx() = default;
};

// A tab bar that implements this is one of the program's docking tab bars.
class VZS_MainWindowTabBarEx {
public:
    virtual ~VZS_MainWindowTabBarEx() = default;
};
