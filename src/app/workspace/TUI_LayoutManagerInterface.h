#pragma once
// The workspace manager: knows every window of the workspace, holds the
// current layout and applies it (docks, central widget or top-level windows,
// their geometry, visibility and splitters, the main window's dock
// arrangement), and switches between a mode and its full-screen mode.
// What depends on the platform is left to the virtual operations.
//
// Nothing is applied before the first UpdateLayout (a project is open).

#include "app/workspace/TUI_Layout.h"
#include "app/workspace/TUI_Window.h"
#include "gui/commands/GUT_DropDownButtonHandler.h"

#include <QObject>

#include <map>

class GUT_CmdUI;
class QMainWindow;
class QMenu;

class TUI_LayoutManagerInterface : public QObject, public GUT_DropDownButtonHandler {
    Q_OBJECT
public:
    TUI_LayoutManagerInterface();
    ~TUI_LayoutManagerInterface() override;

    bool Init(QMainWindow* mainWindow, const UT_String& layoutFilePath, TUI_Layout::LayoutMode_t mode);
    void AddWindows(TUI_Window* window);
    void RemoveWindows(int windowId, bool deleteIt);
    void UpdateLayout();
    void ClosingApplication();
    void SetFullScreen(bool on);

    bool HasWindow(int id) const { return m_windows.count(id) != 0; }
    TUI_Window* GetWindow(int id) const;
    // Exchanges the windows registered under two ids (editor windows follow
    // the environment they show); an id without a window takes none.
    void SwapWindowEntries(int idA, int idB);
    bool IsDockingMode() const { return m_current.IsDockingMode(); }
    const TUI_Layout& currentLayout() const { return m_current; }
    bool IsCentralWidget(int id) const;
    bool IsInCurrentLayoutMode(int id) const;
    bool WindowIsActive(int id) const;
    static bool DoesWindowIsOver(int id) { return TUI_Window::DoesWindowIsOver(id); }
    std::map<int, TUI_Window*>::const_iterator BeginWindow() const { return m_windows.begin(); }
    std::map<int, TUI_Window*>::const_iterator EndWindow() const { return m_windows.end(); }
    bool IsFullScreen() const { return m_fullScreen; }
    bool UpdatesSuspended() const { return m_updatesSuspended; }
    // The layout last used (or to be used) in a mode; full screen swaps these.
    const TUI_Layout& PerModeLayout(TUI_Layout::LayoutMode_t mode) const { return m_perMode.at(mode); }
    QMainWindow* mainWindow() const { return m_mainWindow; }

    void SetCurrentLayout(const TUI_Layout& layout, bool apply);
    void SetupWindow(int id);
    void SetupCentralWindow(int id);
    void LoadWindowState(int id, const TUI_Layout& layout);
    void SaveWindowState(int id, TUI_Layout& layout);
    void SaveActualWindowsState(TUI_Layout& layout);

    // Lets the toolkit handle pending events for at most the given time, even
    // when events keep coming.
    static void ProcessEventsFor(int milliseconds);

    virtual UT_String LayoutFileName() const = 0;
    virtual void LoadToolBars() = 0;
    virtual void DeleteToolBars() = 0;
    // The window list of the docking tab bars: one item per registered window.
    void PopulateDropDownMenu(eDropDownType type, QMenu* menu) override;
    void OnDropDownMenuActivated(eDropDownType type, int id) override;
    virtual void SaveMainWindowState() const;
    virtual void RestoreMainWindowState();
    virtual void EnterModalMode(bool modal) = 0;
    virtual void SaveOSSpeceficControlsState(TUI_Layout& layout) = 0;
    virtual void RestoreOSSpeceficControlsState(const TUI_Layout& layout) = 0;
    virtual QWidget* GetWindowParent(int windowId) const = 0;
    virtual void SetupAppForIdleState() = 0;
    virtual void SetupAppForDockSystem() = 0;
    virtual void SetupAppForFloatingSystem() = 0;
    virtual void SetupFullScreen(bool on) = 0;

signals:
    void windowActivated(TUI_Window::WindowID id);

public slots:
    void OnWindowActivated(QWidget* widget);
    virtual void OnShowFullScreen();
    virtual void OnUpdateShowFullScreen(GUT_CmdUI* cmdUI);
    virtual void OnShowFloatingTools() = 0;
    virtual void OnUpdateShowFloatingTools(GUT_CmdUI* cmdUI);
    void OnToggleSideDockPriority();
    void OnUpdateToggleSideDockPriority(GUT_CmdUI* cmdUI);
    void UpdateLayoutIndirect();
    void OnUpdateCurrentLayout();

protected:
    QMainWindow* m_mainWindow = nullptr;
    bool m_fullScreen = false;
    bool m_floatingToolsHidden = false;

private:
    bool ProjectOpen() const { return !m_updatesSuspended; }

    std::map<int, TUI_Window*> m_windows;
    TUI_Layout m_current{-1};
    std::vector<TUI_Layout> m_menuList;
    std::vector<TUI_Layout> m_systemLayouts;
    std::vector<TUI_Layout> m_userLayouts;
    std::map<TUI_Layout::LayoutMode_t, TUI_Layout> m_perMode;
    bool m_updatesSuspended = true;
};

// This platform's manager: the platform operations do nothing yet (no tool
// palettes docked, no MDI area; windows have no parent but the main window's
// docks).
class TUI_LayoutManagerMacImpl : public TUI_LayoutManagerInterface {
    Q_OBJECT
public:
    UT_String LayoutFileName() const override { return UT_String("vzs_mac_layouts.bin"); }
    void LoadToolBars() override {}
    void DeleteToolBars() override {}
    void EnterModalMode(bool) override {}
    void SaveOSSpeceficControlsState(TUI_Layout&) override {}
    void RestoreOSSpeceficControlsState(const TUI_Layout&) override {}
    QWidget* GetWindowParent(int) const override;
    void SetupAppForIdleState() override {}
    void SetupAppForDockSystem() override {}
    void SetupAppForFloatingSystem() override {}
    void SetupFullScreen(bool on) override { m_fullScreen = on; }

public slots:
    void OnShowFloatingTools() override { m_floatingToolsHidden = !m_floatingToolsHidden; }
};

// Start-up: this platform's manager over the main window, in the start mode
// of the "LayoutMode" preference (0 docking, else floating), reachable by its
// object name for commands, filling the docking tab bars' window list, and
// answering the application through its component kind. Shutdown: the
// reverse, after the main window's position was saved.
TUI_LayoutManagerInterface* TUI_CreateWorkspaceManager(QMainWindow* mainWindow);
void TUI_DestroyWorkspaceManager(TUI_LayoutManagerInterface* manager);
