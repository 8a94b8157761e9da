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

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QToolBar>

#include <list>
#include <map>

class GUT_CmdUI;
class QMainWindow;
class UI_CarbonFloatingToolBar;
class UI_CarbonToolBar;

// Whether the layout at quit is stored as "Workspace saved automatically"
// and comes back at the next start: the product's default (the GUI
// configuration's AutoSaveWorkspace) unless the user chose otherwise in the
// preferences.
bool TUI_AutoSaveWorkspace();
void TUI_SetAutoSaveWorkspace(bool on);

class TUI_LayoutManagerInterface : public QObject, public GUT_DropDownButtonHandler {
    Q_OBJECT
public:
    // The property that marks a central widget as the start page's place
    // (the centre without a project); any other central widget is a
    // project's window and keeps its own layout.
    static constexpr const char* kStartPageHolder = "vzStartPageHolder";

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
    // In a docking layout every window docked in the main window shares its
    // one toolkit window: of those, the active one is the window the user
    // works in, the one holding the keyboard focus or, while the focus is
    // elsewhere (a toolbar, a palette), the last one that held it; before any
    // did, the central window. A dock floating as a window of its own is
    // active when it is the active window. Floating layouts compare the
    // window with the active window.
    bool WindowIsActive(int id) const;
    // The docked window the user works in, as above (null without one).
    TUI_Window* WorkedInWindow() const;
    static bool DoesWindowIsOver(int id) { return TUI_Window::DoesWindowIsOver(id); }
    std::map<int, TUI_Window*>::const_iterator BeginWindow() const { return m_windows.begin(); }
    std::map<int, TUI_Window*>::const_iterator EndWindow() const { return m_windows.end(); }
    bool IsFullScreen() const { return m_fullScreen; }
    bool UpdatesSuspended() const { return m_updatesSuspended; }
    // Whether a repair of too thin docks waits for the event loop: a dock
    // made thin before it runs is made usable again by it.
    bool DockRepairPending() const { return m_repairScheduled; }
    // The layout last used (or to be used) in a mode; full screen swaps these.
    const TUI_Layout& PerModeLayout(TUI_Layout::LayoutMode_t mode) const { return m_perMode.at(mode); }
    QMainWindow* mainWindow() const { return m_mainWindow; }

    void SetCurrentLayout(const TUI_Layout& layout, bool apply);
    void SetupWindow(int id);
    void SetupCentralWindow(int id);
    void LoadWindowState(int id, const TUI_Layout& layout);
    void SaveWindowState(int id, TUI_Layout& layout);
    void SaveActualWindowsState(TUI_Layout& layout);

    // A docked window shown thinner than kUnusableExtent across its dock
    // area (narrower at a side, lower at the top or bottom), as a layout
    // stored by an older run can open it, gets its size hint back, at most
    // kDockShare percent of what it shares with the central window.
    static constexpr int kUnusableExtent = 100;
    static constexpr int kDockShare = 35;
    // Repairs every visible docked window now (the main window's layout is
    // brought up to date first).
    void RepairDockSizes();
    // A docked window the user has just shown (its show/hide command) opens
    // at least at its size hint across its dock area, at most
    // kOpenedShare percent of what it shares with the central window;
    // done once the main window has laid it out.
    void SizeOpenedDock(int id);
    static constexpr int kOpenedShare = 45;
    // A main window (not maximised) that reaches past its screen's free area
    // is brought back within it, as far as its minimum size lets it.
    void KeepMainWindowOnScreen();

    // Lets the toolkit handle pending events for at most the given time, even
    // when events keep coming.
    static void ProcessEventsFor(int milliseconds);

    virtual UT_String LayoutFileName() const = 0;
    virtual void LoadToolBars() = 0;
    virtual void DeleteToolBars() = 0;
    // Kind 0 (the Window menu, also the docking tab bars' list) fills the
    // whole Window menu; kind 1 (the workspace button) the workspace menu.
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
    // Clears the menu, then a separator, the Workspaces sub-menu, a separator
    // and the windows' show/hide commands.
    virtual void PopulateWindowMenu(QMenu* menu);
    virtual void OnMenuWindowActivated(int id);

    // ---- Layout lists and storage
    // System layouts: the two built-ins (ids 1, 2) then the layout file's.
    // User layouts replace a system layout when they name it as overwritten.
    bool IsSystemLayout(int id) const;
    bool IsUserDefinedLayout(int id) const;
    bool DoesLayoutOverwriteSystemLayout(int id) const;
    // The smallest id from 5 up that no system or user layout uses.
    int GetUniqueLayoutID() const;
    void BuildLayoutListForLayoutMode(TUI_Layout::LayoutMode_t mode);
    const std::list<TUI_Layout>& MenuList() const { return m_menuList; }
    const std::list<TUI_Layout>& SystemLayouts() const { return m_systemLayouts; }
    const std::list<TUI_Layout>& UserLayouts() const { return m_userLayouts; }

    // The layout file: an int32 count (at most kMaxFileLayouts are read)
    // then the records; reading stops at the first invalid record.
    static constexpr int kMaxFileLayouts = 256;
    static void LoadPresetLayoutFromFile(const UT_String& path, std::list<TUI_Layout>& list);
    // Written atomically; each record and main-window state also goes to the
    // debug output in hexadecimal. False when the file could not be written.
    static bool SavePresetLayoutInFile(const UT_String& name, const std::list<TUI_Layout>& list);
    // "UserPosition/": "layoutCount", "userposition%d", "fullScreenDock".
    static void LoadPresetLayoutFromPref(std::list<TUI_Layout>& list);
    void SavePresetLayoutInPref(const std::list<TUI_Layout>& list);
    static TUI_Layout GetLastFullScreenDockingLayout();
    static QByteArray LayoutBytes(const TUI_Layout& layout);

    TUI_Layout CreateNewLayout(const UT_String& name);

    // ---- Menus
    void PopulateWorkspace(QMenu* menu);
    void AddWorksapceSubMenu(QMenu* menu);
    QMenu* WorkspaceSubMenu() const { return m_workspaceSubMenu; }
    void OnWorkspaceActivated(int id);
    void AddShowHideWindowsActions(QMenu* menu);
    bool FloatingToolsHidden() const { return m_floatingToolsHidden; }
    bool ProjectOpen() const { return !m_updatesSuspended; }

signals:
    void windowActivated(TUI_Window::WindowID id);

public slots:
    void OnRestoreCurrentLayout();
    void OnUpdateRestoreCurrentLayout(GUT_CmdUI* cmdUI);
    void OnDeleteCurrentLayout();
    void OnUpdateDeleteCurrentLayout(GUT_CmdUI* cmdUI);
    void OnNewLayout();
    void OnUpdateNewLayout(GUT_CmdUI* cmdUI);
    void OnSaveCurrentLayout();
    void OnUpdateSaveCurrentLayout(GUT_CmdUI* cmdUI);
    void OnRenameCurrentLayout();
    void OnUpdateRenameCurrentLayout(GUT_CmdUI* cmdUI);
    void OnWindowActivated(QWidget* widget);
    virtual void OnShowFullScreen();
    virtual void OnUpdateShowFullScreen(GUT_CmdUI* cmdUI);
    virtual void OnShowFloatingTools() = 0;
    virtual void OnUpdateShowFloatingTools(GUT_CmdUI* cmdUI);
    void OnToggleSideDockPriority();
    void OnUpdateToggleSideDockPriority(GUT_CmdUI* cmdUI);
    void OnLoadDefaultLayout();
    void WorkspaceSubMenuDestroyed();
    void PopulateWorkspaceSubMenu();
    void OnWorkspaceSubMenuActivated(int id);
    void UpdateLayoutIndirect();
    void OnUpdateCurrentLayout();

private slots:
    void OnFocusChanged(QWidget* old, QWidget* now);
    void ScheduleDockRepair();

protected:
    // The name prompt of new and renamed workspaces: false when cancelled.
    bool AskWorkspaceName(const QString& title, const QString& label, UT_String& name);
    TUI_Layout* FirstUserLayout(int id);
    const TUI_Layout* FirstSystemLayout(int id) const;

    QMainWindow* m_mainWindow = nullptr;
    // Tool bars docked into the main window (native tool bars off).
    QPointer<QToolBar> m_drawingToolsBar;
    QPointer<QToolBar> m_sceneToolsBar;
    bool m_fullScreen = false;
    bool m_floatingToolsHidden = false;
    QPointer<QMenu> m_workspaceSubMenu;

private:
    std::map<int, TUI_Window*> m_windows;
    TUI_Layout m_current{-1};
    std::list<TUI_Layout> m_menuList;
    std::list<TUI_Layout> m_systemLayouts;
    std::list<TUI_Layout> m_userLayouts;
    std::map<TUI_Layout::LayoutMode_t, TUI_Layout> m_perMode;
    bool m_updatesSuspended = true;
    // The registered window that last held the keyboard focus.
    QPointer<TUI_Window> m_focusWindow;
    bool m_repairScheduled = false;
};

// This platform's manager: a toolbar at the top of the main window in
// docking layouts (not in full screen), the drawing and scene-planning tool
// palettes docked in the main window in docking layouts and tool windows
// placed by the layouts in floating ones, the main window's own
// position, full screen, modal mode and the Window menu. In floating layouts
// the main window stays shown, empty, as the host of the menu and status bars;
// in docking an empty frame takes the centre when a project closes.
class TUI_LayoutManagerMacImpl : public TUI_LayoutManagerInterface {
    Q_OBJECT
public:
    TUI_LayoutManagerMacImpl();
    ~TUI_LayoutManagerMacImpl() override;

    // Window-menu ids of the two palettes' items.
    enum { kDrawingToolsItem = -4, kSceneToolsItem = -5 };
    // The smallest main window the built-in workspaces are laid out for.
    static constexpr QSize kLaidOutFor{1280, 800};

    UT_String LayoutFileName() const override { return UT_String("vzs_mac_layouts.bin"); }
    void LoadToolBars() override;
    void DeleteToolBars() override;
    void SaveMainWindowState() const override;
    void RestoreMainWindowState() override;
    void EnterModalMode(bool blocked) override;
    void SaveOSSpeceficControlsState(TUI_Layout& layout) override;
    void RestoreOSSpeceficControlsState(const TUI_Layout& layout) override;
    QWidget* GetWindowParent(int id) const override;
    void SetupAppForIdleState() override;
    void SetupAppForDockSystem() override;
    void SetupAppForFloatingSystem() override;
    void SetupFullScreen(bool on) override;
    void PopulateWindowMenu(QMenu* menu) override;
    void OnMenuWindowActivated(int id) override;

    void BuildMainCarbonToolBar();
    UI_CarbonFloatingToolBar* DrawingPalette() const { return m_drawingPalette; }
    UI_CarbonFloatingToolBar* ScenePalette() const { return m_scenePalette; }
    UI_CarbonToolBar* MainToolBar() const { return m_mainToolBar; }
    QToolBar* DockedDrawingToolBar() const { return m_drawingToolsBar; }
    QToolBar* DockedSceneToolBar() const { return m_sceneToolsBar; }
    static bool InModalMode();
    // Whether a main window's saved state places the dock of this name.
    static bool StatePlacesDock(const QByteArray& state, const QString& name);
    // Docked palettes in their column at the inner edge of the left area,
    // the drawing palette above the scene-planning one.
    void PlaceDockedPalettes();

    static const char* const kDrawingPaletteName; // "drawing_toolbar"
    static const char* const kScenePaletteName;   // "scene-operation_toolbar"

public slots:
    void OnShowHideToolbar();
    void OnCustomizeMainToolbar();
    void OnUpdateShowHideToolbar(GUT_CmdUI* cmdUI);
    void OnUpdateCustomizeMainToolbar(GUT_CmdUI* cmdUI);
    void OnShowFloatingTools() override;
    void OnUpdateShowFloatingTools(GUT_CmdUI* cmdUI) override;

private:
    QWidget* ActiveCanvasWindow() const;
    void DeleteMainToolBar();

    UI_CarbonFloatingToolBar* m_drawingPalette = nullptr;
    UI_CarbonFloatingToolBar* m_scenePalette = nullptr;
    UI_CarbonToolBar* m_mainToolBar = nullptr;
};

// Start-up: this platform's manager over the main window, in the start mode
// of the "LayoutMode" preference (0 docking, else floating), reachable by its
// object name for commands, filling the docking tab bars' window list, and
// answering the application through its component kind. Shutdown: the
// reverse, after the main window's position was saved.
TUI_LayoutManagerInterface* TUI_CreateWorkspaceManager(QMainWindow* mainWindow);
void TUI_DestroyWorkspaceManager(TUI_LayoutManagerInterface* manager);
