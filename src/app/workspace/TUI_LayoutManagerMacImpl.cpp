// This platform's workspace: the main window's toolbar, the two tool
// palettes and their places in a layout, the main window's own position and
// idle state, full screen, tool windows hidden while a modal window blocks
// the main window, and the Window menu.

#include "app/workspace/TUI_LayoutManagerInterface.h"

#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_ToolBar.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/dialogs/UI_WindowState.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/toolbars/UI_CarbonFloatingToolBar.h"
#include "gui/toolbars/UI_CarbonToolBar.h"

#include <QApplication>
#include <QDataStream>
#include <QIODevice>
#include <QDockWidget>
#include <QFrame>
#include <QLayout>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

#include <exception>

namespace {

// The same group that the layout records use; the key below must stay different from theirs.
const UT_String kPositionGroup("UserPosition/");
const UT_String kMainWindowPos("mainWindowPos");

using WidgetList = QList<QPointer<QWidget>>;
using PaletteList = QList<QPointer<UI_CarbonFloatingToolBar>>;

// One copy for the whole program, touched on the GUI thread only.
bool s_modal = false;
// Two pairs of lists, one for modal blocking and one for the user's command, so that ending a
// modal window does not bring back tools the user had hidden. QPointer turns null when a window is
// deleted in between, and showing then passes over it.
WidgetList s_modalWidgets;
PaletteList s_modalPalettes;
WidgetList s_toolsWidgets;
PaletteList s_toolsPalettes;
// Set on entering full screen in docking mode and applied on leaving it. The pointer below plays
// that part for floating mode, where a single window goes full screen.
Qt::WindowStates s_stateBeforeFullScreen = Qt::WindowNoState;
QPointer<QWidget> s_fullScreenWindow;

// Chooses between two sets of members: with it, the floating palettes and the main window's own
// toolbar; without it, two plain tool bars.
bool NativeToolBars()
{
    return UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool42_NativeToolBars);
}

void AddAction(QMenu* menu, const char* id)
{
    UI_Accelerators* registry = UI_Accelerators::GetInstance();
    GUT_Action* action = registry ? registry->GetAction(QString::fromLatin1(id)) : nullptr;
    if (!action)
        return;
    action->addTo(menu);
    action->validateAction();
}

// The main window's own tool bars (docked palettes), direct children only.
QList<QToolBar*> DockedToolBars(QMainWindow* main)
{
    QList<QToolBar*> bars;
    if (!main)
        return bars;
    // findChildren returns a list of its own, so a caller may delete the bars while looping over
    // the result, as DeleteToolBars does.
    for (QToolBar* bar : main->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (bar->inherits("GUT_ToolBar"))
            bars << bar;
    return bars;
}

// Whether hiding the tool windows would hide anything: what ShowFloatingTools
// takes when it hides.
bool AnyFloatingTool(const TUI_LayoutManagerMacImpl& manager)
{
    // These tests follow the hiding half of ShowFloatingTools step by step. A change to one must
    // be made to the other, or the menu command is enabled with nothing to hide, or greyed while
    // there is something.
    if (manager.IsFullScreen()) {
        for (UI_CarbonFloatingToolBar* palette : {manager.DrawingPalette(), manager.ScenePalette()})
            if (palette && palette->IsVisible())
                return true;
        for (QToolBar* bar : DockedToolBars(manager.mainWindow()))
            if (bar->isVisible())
                return true;
    }
    const bool docking = manager.IsDockingMode();
    for (auto it = manager.BeginWindow(); it != manager.EndWindow(); ++it) {
        QWidget* outer = it->second->window();
        if (!outer || !outer->isVisible())
            continue;
        // With docking, every window but the central one is a candidate; without it, the windows
        // that DoesWindowIsOver names.
        if (!(docking ? !manager.IsCentralWidget(it->first) : TUI_Window::DoesWindowIsOver(it->first)))
            continue;
        // In a normal docked window just the torn-off panels count. In full screen this test is
        // skipped, so docked panels count too and the drawing can have the whole screen.
        if (docking && !manager.IsFullScreen()) {
            auto* dock = qobject_cast<QDockWidget*>(outer);
            if (!dock || !dock->isFloating())
                continue;
        }
        return true;
    }
    return false;
}

// Shows what the lists recorded, or hides the tool windows and records them.
void ShowFloatingTools(const TUI_LayoutManagerMacImpl& manager, bool show, WidgetList& widgets,
                       PaletteList& palettes)
{
    // Windows are shown straight from the record, so one that the user had closed before hiding
    // stays closed.
    if (show) {
        for (const QPointer<QWidget>& widget : widgets)
            if (widget)
                widget->show();
        widgets.clear();
        // OnShowToolBar switches between shown and hidden, and serves below to hide. The
        // visibility test keeps a palette that has come back by itself from being hidden here.
        for (const QPointer<UI_CarbonFloatingToolBar>& palette : palettes)
            if (palette && !palette->IsVisible())
                palette->OnShowToolBar();
        palettes.clear();
        return;
    }
    // Whatever the lists still hold is forgotten, so a caller that may hide twice in a row has to
    // show first, as EnterModalMode does.
    widgets.clear();
    palettes.clear();
    QMainWindow* main = manager.mainWindow();
    if (manager.IsFullScreen()) {
        for (UI_CarbonFloatingToolBar* palette : {manager.DrawingPalette(), manager.ScenePalette()})
            if (palette && palette->IsVisible()) {
                palettes << palette;
                palette->OnShowToolBar();
            }
        for (QToolBar* bar : DockedToolBars(main))
            if (bar->isVisible()) {
                widgets << static_cast<QWidget*>(bar);
                bar->hide();
            }
    }
    const bool docking = manager.IsDockingMode();
    for (auto it = manager.BeginWindow(); it != manager.EndWindow(); ++it) {
        const int id = it->first;
        TUI_Window* window = it->second;
        QWidget* outer = window->window();
        // Windows that are already invisible are not recorded; otherwise showing would open
        // windows that were closed all along.
        if (!outer || !outer->isVisible())
            continue;
        const bool considered = docking ? !manager.IsCentralWidget(id) : TUI_Window::DoesWindowIsOver(id);
        if (!considered)
            continue;
        if (docking && !manager.IsFullScreen()) {
            auto* dock = qobject_cast<QDockWidget*>(outer);
            if (!dock || !dock->isFloating())
                continue;
        }
        // The outer widget is recorded, since that is what is shown again, while the hiding goes
        // through the window's own Hide().
        widgets << outer;
        window->Hide();
    }
}

} // namespace

// These names identify the palettes' entries in stored layouts. With another name,
// RestoreOSSpeceficControlsState would no longer find the saved positions.
const char* const TUI_LayoutManagerMacImpl::kDrawingPaletteName = "drawing_toolbar";
const char* const TUI_LayoutManagerMacImpl::kScenePaletteName = "scene-operation_toolbar";

TUI_LayoutManagerMacImpl::TUI_LayoutManagerMacImpl() = default;

// DeleteToolBars sets these pointers to null after deleting, so running it first leaves nothing
// here to be deleted twice.
TUI_LayoutManagerMacImpl::~TUI_LayoutManagerMacImpl()
{
    delete m_drawingPalette;
    delete m_scenePalette;
    delete m_mainToolBar;
}

bool TUI_LayoutManagerMacImpl::InModalMode()
{
    return s_modal;
}

// ---------------------------------------------------------------- tool bars

void TUI_LayoutManagerMacImpl::LoadToolBars()
{
    // May be called again: a bar that exists is kept, and one that is missing but switched on is
    // loaded. In docking mode each call also docks the palettes anew and rebuilds the main
    // toolbar.
    UI_Accelerators* registry = UI_Accelerators::GetInstance();
    if (!registry)
        return;
    const bool drawing = UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::DrawingToolBar);
    const bool scene = UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::SceneToolBar);
    // A damaged toolbar file leaves that bar out; the project still opens.
    const auto load = [](auto make) {
        try {
            return make();
        } catch (const std::exception& e) {
            qWarning("toolbar: %s", e.what());
            // A null pointer of whatever type the loader returns. The member stays null, the rest
            // of the code passes over that bar, and a later call tries the file again.
            return decltype(make())(nullptr);
        }
    };
    if (NativeToolBars()) {
        if (drawing && !m_drawingPalette)
            m_drawingPalette = load([&] {
                return RM_GuiResource::RM_LoadFloatingToolBar(m_mainWindow, *registry,
                                                              UT_String("drawing_tool_bar.xml"));
            });
        if (scene && !m_scenePalette)
            m_scenePalette = load([&] {
                return RM_GuiResource::RM_LoadFloatingToolBar(m_mainWindow, *registry, UT_String("scene_tool_bar.xml"));
            });
        // The palettes' windows are titled for the user, not by their names.
        if (m_drawingPalette)
            m_drawingPalette->GetWindow()->setWindowTitle(tr("Drawing Tools"));
        if (m_scenePalette)
            m_scenePalette->GetWindow()->setWindowTitle(tr("Sceneplanning Tools"));
        // The order matters: DockInto comes before PlaceDockedPalettes, which arranges just those
        // palettes that already have a dock.
        if (IsDockingMode()) {
            // Inside the main window, beside the drawing view; the user may
            // float them or move them to the other side.
            for (UI_CarbonFloatingToolBar* palette : {m_drawingPalette, m_scenePalette})
                if (palette)
                    palette->DockInto(m_mainWindow, Qt::LeftDockWidgetArea);
            PlaceDockedPalettes();
            BuildMainCarbonToolBar();
        }
    } else {
        if (drawing && !m_drawingToolsBar)
            m_drawingToolsBar = load([&] {
                return static_cast<QToolBar*>(RM_GuiResource::RM_LoadNotFloatingToolBar(
                    m_mainWindow, *registry, UT_String("drawing_tool_bar.xml")));
            });
        if (scene && !m_sceneToolsBar)
            m_sceneToolsBar = load([&] {
                return static_cast<QToolBar*>(RM_GuiResource::RM_LoadNotFloatingToolBar(
                    m_mainWindow, *registry, UT_String("scene_tool_bar.xml")));
            });
    }
}

void TUI_LayoutManagerMacImpl::BuildMainCarbonToolBar()
{
    // Removes the earlier bar first, so repeated calls do not leave two toolbars in the window.
    DeleteMainToolBar();
    UI_Accelerators* registry = UI_Accelerators::GetInstance();
    if (!registry || !m_mainWindow)
        return;
    m_mainToolBar = new UI_CarbonToolBar(this, "MainWindow carbon toolbar");
    try {
        // If reading the file throws, the bar is still added below with whatever was loaded up to
        // then, and m_mainToolBar stays usable for the commands.
        RM_GuiResource::RM_LoadToolBars(m_mainToolBar, UT_String("default_tool_bar.xml"), *registry);
    } catch (const std::exception& e) {
        qWarning("toolbar: %s", e.what());
    }
    m_mainToolBar->AddToWindow(m_mainWindow);
    // Resizing a maximised or full-screen window would make it normal: such
    // a window only lays its content out again.
    if (m_mainWindow->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        if (m_mainWindow->layout())
            m_mainWindow->layout()->activate();
    } else {
        UI_CarbonToolBar::ResetQWindow(m_mainWindow);
    }
}

// Nothing is saved here: a caller that wants the toolbar's state kept calls SaveState() before, as
// DeleteToolBars and SetupFullScreen do.
void TUI_LayoutManagerMacImpl::DeleteMainToolBar()
{
    if (!m_mainToolBar)
        return;
    // The widget is reached through the wrapper object, so it has to be taken out of the window
    // and deleted before the wrapper goes.
    if (QToolBar* bar = m_mainToolBar->GetToolBar()) {
        if (m_mainWindow)
            m_mainWindow->removeToolBar(bar);
        delete bar;
    }
    delete m_mainToolBar;
    m_mainToolBar = nullptr;
}

// Takes down both kinds of bars, whichever of them exist, and leaves the members null so that
// LoadToolBars can start over.
void TUI_LayoutManagerMacImpl::DeleteToolBars()
{
    // Loops over the addresses of the members, so that the members themselves are reset and not
    // copies of them.
    for (QPointer<QToolBar>* bar : {&m_drawingToolsBar, &m_sceneToolsBar}) {
        if (*bar) {
            if (m_mainWindow)
                m_mainWindow->removeToolBar(*bar);
            delete bar->data();
        }
        *bar = nullptr;
    }
    if (m_mainToolBar) {
        m_mainToolBar->SaveState();
        DeleteMainToolBar();
    }
    // Collected after the main toolbar is gone, so the list cannot contain a bar that was deleted
    // a moment ago.
    for (QToolBar* bar : DockedToolBars(m_mainWindow)) {
        m_mainWindow->removeToolBar(bar);
        delete bar;
    }
    delete m_drawingPalette;
    delete m_scenePalette;
    m_drawingPalette = nullptr;
    m_scenePalette = nullptr;
}

// ---------------------------------------------------------------- main window

void TUI_LayoutManagerMacImpl::SaveMainWindowState() const
{
    if (!m_mainWindow)
        return;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // State first, then rectangle: RestoreMainWindowState reads them in this order, and a change
    // here makes records already stored unreadable or wrong.
    out << qint32(m_mainWindow->windowState().toInt()) << m_mainWindow->geometry();
    PR_Preferences::StoreUserBinaryPref(kPositionGroup, kMainWindowPos,
                                        std::string(bytes.constData(), size_t(bytes.size())));
}

void TUI_LayoutManagerMacImpl::RestoreMainWindowState()
{
    // Floating layouts keep the main window shown too, as the host of the
    // menu and status bars, so both modes place it.
    if (!m_mainWindow)
        return;
    const std::string stored = PR_Preferences::LoadUserBinaryPref(kPositionGroup, kMainWindowPos);
    if (!stored.empty()) {
        QByteArray bytes(stored.data(), qsizetype(stored.size()));
        QDataStream in(bytes);
        qint32 state = 0;
        QRect rect;
        in >> state >> rect;
        if (in.status() == QDataStream::Ok) {
            // Being active is not part of a window's placement, so that flag is dropped. A stored
            // 10, which is maximised (2) plus active (8), becomes 2, and the rectangle is then
            // ignored.
            const auto states = Qt::WindowStates::fromInt(state) & ~Qt::WindowActive;
            m_mainWindow->setWindowState(states);
            // A maximised or full-screen window keeps the size its state gives.
            if (!(states & (Qt::WindowMaximized | Qt::WindowFullScreen)) && rect.isValid())
                m_mainWindow->setGeometry(rect);
            // A stored record that reads whole settles the matter; a missing or damaged one falls
            // through to the built-in placement.
            return;
        }
    }
    // Window id 0 stands for the main window itself here. Its record comes from the built-in
    // layout for the current mode, not from the current layout, which the user may have changed.
    UI_WindowState::WindowInfo_t record;
    record.windowId = 0;
    TUI_Layout::DefaultLayout(currentLayout().GetLayoutMode()).GetWindowInfo(0, record);
    UI_WindowState::Get()->LoadState(record, m_mainWindow, 10, 10, 80, 80, UI_WindowState::kNormal, false);
    // The built-in workspaces are laid out for a window of 1280 x 800 and
    // up: on a screen where four fifths of it would be smaller, the window
    // takes the whole free area.
    if (m_mainWindow->width() < kLaidOutFor.width() || m_mainWindow->height() < kLaidOutFor.height())
        m_mainWindow->setWindowState(m_mainWindow->windowState() | Qt::WindowMaximized);
}

// Leaves the main window on screen without a project's central window. The other windows are not
// touched here.
void TUI_LayoutManagerMacImpl::SetupAppForIdleState()
{
    if (!m_mainWindow)
        return;
    m_mainWindow->show();
    bool tookCentral = false;
    for (auto it = BeginWindow(); it != EndWindow(); ++it)
        if (IsCentralWidget(it->first))
            if (QWidget* outer = m_mainWindow->takeCentralWidget()) {
                // Taking the widget hands its ownership over. Without a parent, the project's
                // window is no longer deleted along with the main window.
                outer->setParent(nullptr);
                tookCentral = true;
            }
    // An empty frame where the project's central window was. Before any
    // project the start page lays out the centre itself.
    if (tookCentral) {
        auto* empty = new QFrame(m_mainWindow);
        // The property marks the frame as the place where the start page may go.
        empty->setProperty(kStartPageHolder, true);
        m_mainWindow->setCentralWidget(empty);
    }
}

void TUI_LayoutManagerMacImpl::SetupAppForDockSystem() {}

void TUI_LayoutManagerMacImpl::SetupAppForFloatingSystem() {}

QWidget* TUI_LayoutManagerMacImpl::GetWindowParent(int id) const
{
    // In docking mode a window belongs to the main window; in floating mode, or for an id without
    // a window, there is no parent and it stands on its own.
    return HasWindow(id) && IsDockingMode() ? static_cast<QWidget*>(m_mainWindow) : nullptr;
}

// ---------------------------------------------------------------- palettes in layouts

void TUI_LayoutManagerMacImpl::SaveOSSpeceficControlsState(TUI_Layout& layout)
{
    const std::pair<UI_CarbonFloatingToolBar*, const char*> palettes[] = {{m_drawingPalette, kDrawingPaletteName},
                                                                          {m_scenePalette, kScenePaletteName}};
    if (NativeToolBars()) {
        for (const auto& [palette, name] : palettes) {
            // A palette that is not loaded leaves its entry in the layout as it was, so switching
            // a toolbar off does not wipe its saved position.
            if (!palette)
                continue;
            int x = 0, y = 0;
            bool visible = false;
            palette->GetState(x, y, visible);
            layout.SetFloatingBarState(UT_String(name), x, y, visible);
        }
        return;
    }
    // Without native palettes there is no position to ask for, so the built-in layout's values are
    // written and the layout still has an entry for each palette.
    const TUI_Layout builtIn = TUI_Layout::DefaultLayout(currentLayout().GetLayoutMode());
    for (const auto& entry : palettes) {
        int x = 0, y = 0;
        bool visible = false;
        builtIn.GetFloatingBarState(UT_String(entry.second), x, y, visible);
        layout.SetFloatingBarState(UT_String(entry.second), x, y, visible);
    }
}

bool TUI_LayoutManagerMacImpl::StatePlacesDock(const QByteArray& state, const QString& name)
{
    // The main window's saved state names each dock it places as a toolkit
    // string: a 32-bit byte count, then big-endian UTF-16.
    QByteArray named;
    // The name "AB" becomes 00 00 00 04 00 41 00 42. The leading count keeps a name from matching
    // the start of a longer one: "Dock" begins with a count of 8, "Dock2" with 10. An empty name
    // is never taken as placed.
    QDataStream out(&named, QIODevice::WriteOnly);
    out << name;
    return !name.isEmpty() && state.contains(named);
}

void TUI_LayoutManagerMacImpl::PlaceDockedPalettes()
{
    if (!m_mainWindow)
        return;
    // A palette that is not loaded or has no dock is left out, so the column may consist of one
    // dock or two.
    QList<QDockWidget*> docks;
    for (UI_CarbonFloatingToolBar* palette : {m_drawingPalette, m_scenePalette})
        if (palette && palette->GetDock())
            docks << palette->GetDock();
    if (docks.isEmpty())
        return;
    // One column at the inner edge of the left area, the drawing tools on
    // top; whatever else is docked on the left stays outside it.
    QList<bool> hidden;
    for (QDockWidget* dock : docks) {
        // Recorded before the dock is moved, because removeDockWidget() hides it. isHidden() is
        // used and not isVisible(), which would be false for each dock while the main window
        // itself is not yet shown.
        hidden << dock->isHidden();
        dock->setFloating(false);
        m_mainWindow->removeDockWidget(dock);
    }
    // The horizontal orientation sets the first dock beside what is already in the left area; the
    // vertical split then puts the second one below the first.
    m_mainWindow->addDockWidget(Qt::LeftDockWidgetArea, docks.front(), Qt::Horizontal);
    for (int i = 1; i < docks.size(); ++i)
        m_mainWindow->splitDockWidget(docks[i - 1], docks[i], Qt::Vertical);
    // Puts the earlier visibility back, so a palette the user had closed does not reappear through
    // being placed.
    for (int i = 0; i < docks.size(); ++i)
        docks[i]->setVisible(!hidden[i]);
}

void TUI_LayoutManagerMacImpl::RestoreOSSpeceficControlsState(const TUI_Layout& layout)
{
    if (!NativeToolBars())
        return;
    // A layout stored before the palettes were docked does not place them:
    // they take their own column again.
    if (IsDockingMode()) {
        // One palette missing from the state is enough to place both again, since they share a
        // column.
        bool unplaced = false;
        for (UI_CarbonFloatingToolBar* palette : {m_drawingPalette, m_scenePalette})
            if (palette && palette->GetDock() &&
                !StatePlacesDock(layout.GetMainWindowState(), palette->GetDock()->objectName()))
                unplaced = true;
        if (unplaced)
            PlaceDockedPalettes();
    }
    const std::pair<UI_CarbonFloatingToolBar*, const char*> palettes[] = {{m_drawingPalette, kDrawingPaletteName},
                                                                          {m_scenePalette, kScenePaletteName}};
    for (const auto& [palette, name] : palettes) {
        if (!palette)
            continue;
        // A palette without an entry in the layout keeps its present place and visibility. This
        // runs after the placing above, so the layout's own values have the last word.
        for (const TUI_Layout::FloatingBarState_t& bar : layout.FloatingBars())
            if (bar.name == QLatin1String(name)) {
                palette->RestoreState(bar.x, bar.y, bar.visible);
                break;
            }
    }
}

// ---------------------------------------------------------------- full screen

void TUI_LayoutManagerMacImpl::SetupFullScreen(bool on)
{
    // Asking for the state already in force does nothing; otherwise a second entry would store the
    // full-screen state as the one to return to.
    if (on == m_fullScreen || !m_mainWindow)
        return;
    if (IsDockingMode()) {
        if (on) {
            // The main toolbar is not carried into full screen. Its state is saved before it is
            // deleted, and it is built again on leaving.
            if (NativeToolBars() && m_mainToolBar) {
                m_mainToolBar->SaveState();
                DeleteMainToolBar();
            }
            // State and geometry are both taken before showFullScreen(), while the window still
            // has its normal values.
            s_stateBeforeFullScreen = m_mainWindow->windowState() & ~Qt::WindowActive;
            SaveMainWindowState();
            m_fullScreen = true;
            m_mainWindow->showFullScreen();
        } else {
            m_fullScreen = false;
            // The toolkit's idea of the state may lag behind the window
            // manager's (a maximised state reported late): leave full screen
            // from full screen, so that leaving is always asked for.
            m_mainWindow->setWindowState(Qt::WindowFullScreen);
            m_mainWindow->setWindowState(s_stateBeforeFullScreen);
            // Setting the state does not bring back the position, so the geometry stored on
            // entering is applied after it.
            RestoreMainWindowState();
            m_mainWindow->show();
            // Built after the window has its old state again, because BuildMainCarbonToolBar looks
            // at that state to decide whether it may resize the window.
            if (NativeToolBars())
                BuildMainCarbonToolBar();
        }
        return;
    }
    if (on) {
        QWidget* active = QApplication::activeWindow();
        s_fullScreenWindow = active;
        // With no active window there is nothing to enlarge: the method returns before
        // m_fullScreen is set, so a later call can try again.
        if (!active)
            return;
        m_fullScreen = true;
        for (UI_CarbonToolBar* bar : UI_CarbonToolBar::GetToolBarList())
            bar->EnterFullScreen();
        // In floating mode the active window fills the screen. Windows that lie over others stay
        // as they are, and the rest are hidden so they do not show beside or behind it.
        for (auto it = BeginWindow(); it != EndWindow(); ++it) {
            QWidget* outer = it->second->window();
            if (outer == active || TUI_Window::DoesWindowIsOver(it->first))
                active->showFullScreen();
            else
                it->second->Hide();
        }
    } else {
        m_fullScreen = false;
        // The window may have been closed during full screen; the pointer is then null and just
        // the flag and the toolbars are set back.
        if (s_fullScreenWindow)
            s_fullScreenWindow->showNormal();
        for (UI_CarbonToolBar* bar : UI_CarbonToolBar::GetToolBarList())
            bar->ExitFullScreen();
    }
}

// ---------------------------------------------------------------- hiding tool windows

void TUI_LayoutManagerMacImpl::EnterModalMode(bool blocked)
{
    if (!ProjectOpen())
        return;
    // An unblock without an earlier block is ignored, as there is nothing recorded to show.
    if (!s_modal && !blocked)
        return;
    // A second block without an unblock first brings back what the first hid.
    if (s_modal && blocked)
        ShowFloatingTools(*this, true, s_modalWidgets, s_modalPalettes);
    // Take a block, a second block and an unblock with panel A visible: A is hidden, shown and
    // hidden again, then shown. Without the showing in between, the second block would find A
    // invisible, record nothing, and A would stay away for good.
    s_modal = blocked;
    ShowFloatingTools(*this, !blocked, s_modalWidgets, s_modalPalettes);
}

void TUI_LayoutManagerMacImpl::OnShowFloatingTools()
{
    if (!ProjectOpen())
        return;
    // The old value decides the direction: tools that were hidden are shown now, and the other way
    // round. The flag is changed before the windows are touched.
    const bool wasHidden = m_floatingToolsHidden;
    m_floatingToolsHidden = !wasHidden;
    ShowFloatingTools(*this, wasHidden, s_toolsWidgets, s_toolsPalettes);
}

void TUI_LayoutManagerMacImpl::OnUpdateShowFloatingTools(GUT_CmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    // With every panel docked there is nothing to hide; once hidden, the
    // check mark says so in the menu too.
    const bool hidden = FloatingToolsHidden();
    // Once the tools are hidden AnyFloatingTool may find nothing more, so the hidden flag alone
    // must keep the command enabled, or there would be no way to bring them back.
    cmdUI->SetEnabled(ProjectOpen() && (hidden || AnyFloatingTool(*this)));
    cmdUI->SetCheck(hidden, true);
}

// ---------------------------------------------------------------- toolbar commands

QWidget* TUI_LayoutManagerMacImpl::ActiveCanvasWindow() const
{
    // Returns the active window if it is one of the manager's and a drawing view, recognised by
    // its class name. With a dialog or a panel in front the result is null and the toolbar
    // commands do nothing.
    QWidget* active = QApplication::activeWindow();
    if (!active)
        return nullptr;
    for (auto it = BeginWindow(); it != EndWindow(); ++it) {
        QWidget* outer = it->second->window();
        if (outer == active)
            return outer->inherits("CScrollDrawView") ? outer : nullptr;
    }
    return nullptr;
}

void TUI_LayoutManagerMacImpl::OnShowHideToolbar()
{
    if (IsDockingMode()) {
        if (NativeToolBars() && m_mainToolBar)
            m_mainToolBar->OnShowHideToolbar();
    } else if (QWidget* canvas = ActiveCanvasWindow()) {
        // The method is looked up by name at run time. It has to be a slot or an invokable method
        // of the view, and renaming it there breaks this call without a compile error.
        QMetaObject::invokeMethod(canvas, "OnShowHideToolbar");
    }
}

void TUI_LayoutManagerMacImpl::OnCustomizeMainToolbar()
{
    if (IsDockingMode()) {
        if (NativeToolBars() && m_mainToolBar)
            m_mainToolBar->OnCustomizeToolbar();
    } else if (QWidget* canvas = ActiveCanvasWindow()) {
        QMetaObject::invokeMethod(canvas, "OnCustomizeToolbar");
    }
}

void TUI_LayoutManagerMacImpl::OnUpdateShowHideToolbar(GUT_CmdUI* cmdUI)
{
    // Starts disabled and leaves it to the toolbar or the view to enable the command, so it stays
    // grey when neither is there to answer.
    cmdUI->SetEnabled(false);
    if (IsDockingMode()) {
        if (NativeToolBars() && m_mainToolBar)
            m_mainToolBar->OnUpdateShowHideToolbar(cmdUI);
    } else if (QWidget* canvas = ActiveCanvasWindow()) {
        // The type is given as text and must be spelled as in the method's declaration. What is
        // passed is the address of the pointer, which lasts long enough because a call within one
        // thread runs before invokeMethod returns.
        QMetaObject::invokeMethod(canvas, "OnUpdateShowHideToolbar", QGenericArgument("GUT_CmdUI*", &cmdUI));
    }
}

void TUI_LayoutManagerMacImpl::OnUpdateCustomizeMainToolbar(GUT_CmdUI* cmdUI)
{
    cmdUI->SetEnabled(false);
    if (IsDockingMode()) {
        if (NativeToolBars() && m_mainToolBar)
            m_mainToolBar->OnUpdateCustomizeToolbar(cmdUI);
    } else if (QWidget* canvas = ActiveCanvasWindow()) {
        QMetaObject::invokeMethod(canvas, "OnUpdateCustomizeToolbar", QGenericArgument("GUT_CmdUI*", &cmdUI));
    }
}

// ---------------------------------------------------------------- Window menu

void TUI_LayoutManagerMacImpl::PopulateWindowMenu(QMenu* menu)
{
    if (!menu)
        return;
    // Filled anew at each opening: nothing of the last filling stays.
    menu->clear();
    AddAction(menu, "OnMinimizeWindow");
    AddAction(menu, "OnBringAllToFront");
    menu->addSeparator();
    // When workspaces are saved by themselves there is no list to choose from, and a single
    // command to go back to the default layout takes the submenu's place.
    if (TUI_AutoSaveWorkspace())
        AddAction(menu, "LoadDefaultLayout");
    else
        AddWorksapceSubMenu(menu);
    menu->addSeparator();
    AddShowHideWindowsActions(menu);
    // The palettes are not windows of the manager's list, so AddShowHideWindowsActions does not
    // cover them and they get their own items.
    if ((m_drawingPalette || m_scenePalette) && NativeToolBars()) {
        menu->addSeparator();
        const std::pair<UI_CarbonFloatingToolBar*, int> items[] = {{m_drawingPalette, kDrawingToolsItem},
                                                                   {m_scenePalette, kSceneToolsItem}};
        for (const auto& [palette, id] : items) {
            if (!palette)
                continue;
            QAction* item = menu->addAction(id == kDrawingToolsItem ? tr("&Drawing Tools") : tr("&Sceneplanning Tools"));
            // This id comes back through OnMenuWindowActivated when the item is chosen, and so
            // must match one of the two ids tested there.
            item->setData(id);
            item->setCheckable(true);
            item->setEnabled(ProjectOpen());
            // Read at each filling, so the mark is right even if the palette was closed by its own
            // button.
            item->setChecked(palette->IsVisible());
        }
    }
    menu->addSeparator();
    AddAction(menu, "OnShowStatusBar");
    if (IsDockingMode()) {
        menu->addSeparator();
        AddAction(menu, "toggleSideDockPriority");
    }
}

void TUI_LayoutManagerMacImpl::OnMenuWindowActivated(int id)
{
    // The pointer is tested again because the palette may have been deleted since the menu was
    // filled. OnShowToolBar switches the palette to the opposite of its present state, so one item
    // serves for showing and hiding.
    if (id == kDrawingToolsItem && m_drawingPalette)
        m_drawingPalette->OnShowToolBar();
    else if (id == kSceneToolsItem && m_scenePalette)
        m_scenePalette->OnShowToolBar();
}
