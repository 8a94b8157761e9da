#include "app/workspace/TUI_LayoutManagerInterface.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_Config.h"
#include "core/settings/RM_CoreResource.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/docking/GUT_MainWindowTabBar.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/dialogs/UI_WindowState.h"
#include "gui/docking/GUT_MainWindowDock.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDockWidget>
#include <QLayout>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

bool EditingSystemLayouts()
{
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    return prefs && prefs->EditSystemLayoutMode();
}

const UT_String kPositionGroup("UserPosition/");
const UT_String kWorkspaceGroup("Workspace");
const UT_String kAutoSaveKey("AutoSaveWorkspace");
const UT_String kMainWindowPos("mainWindowPos");

} // namespace

bool TUI_AutoSaveWorkspace()
{
    const int chosen = PR_Preferences::LoadUserPref(kWorkspaceGroup, kAutoSaveKey, -1);
    if (chosen >= 0)
        return chosen != 0;
    return UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::AutoSaveWorkspace);
}

void TUI_SetAutoSaveWorkspace(bool on)
{
    PR_Preferences::StoreUserPref(kWorkspaceGroup, kAutoSaveKey, on ? 1 : 0);
}

TUI_LayoutManagerInterface::TUI_LayoutManagerInterface()
{
    setObjectName("VZSLayoutManager");
}

TUI_LayoutManagerInterface::~TUI_LayoutManagerInterface()
{
    TUI_Window::SetCentralWindowQuery({});
}

bool TUI_LayoutManagerInterface::Init(QMainWindow* mainWindow, const UT_String& layoutFilePath,
                                      TUI_Layout::LayoutMode_t mode)
{
    m_mainWindow = mainWindow;
    if (m_mainWindow) {
        m_mainWindow->setDockNestingEnabled(true);
        m_mainWindow->setDockOptions(m_mainWindow->dockOptions() | QMainWindow::VerticalTabs);
    }
    m_fullScreen = false;
    m_floatingToolsHidden = false;
    m_perMode.clear();
    m_perMode.emplace(TUI_Layout::kFloating, TUI_Layout::DefaultFloatingLayout());
    m_perMode.emplace(TUI_Layout::kFullScreenFloating, TUI_Layout::DefaultFullScreenFloatingLayout());
    m_perMode.emplace(TUI_Layout::kDocking, TUI_Layout::DefaultDockingLayout());
    m_perMode.emplace(TUI_Layout::kFullScreenDocking, GetLastFullScreenDockingLayout());
    m_systemLayouts = {TUI_Layout::DefaultFloatingLayout(), TUI_Layout::DefaultDockingLayout()};
    LoadPresetLayoutFromFile(layoutFilePath, m_systemLayouts);
    m_userLayouts.clear();
    LoadPresetLayoutFromPref(m_userLayouts);
    BuildLayoutListForLayoutMode(mode);
    const bool docking = (mode & 4) != 0;

    PR_Preferences* prefs = PR_Preferences::GetInstance();
    int startId = prefs ? prefs->GetSartingLayoutID() : 0;
    if (startId == 0)
        startId = TUI_Layout::DefaultLayout(mode).GetID();
    const TUI_Layout* start = nullptr;
    for (const TUI_Layout& layout : m_menuList) {
        if (layout.GetID() == startId && layout.IsDockingMode() == docking) {
            start = &layout;
            break;
        }
    }
    if (start && !EditingSystemLayouts())
        m_current = *start;
    else
        m_current = docking ? TUI_Layout::DefaultDockingLayout() : TUI_Layout::DefaultFloatingLayout();

    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, &TUI_LayoutManagerInterface::OnFocusChanged,
                Qt::UniqueConnection);
    TUI_Window::SetCentralWindowQuery([this](const TUI_Window* window) {
        return IsDockingMode() && IsCentralWidget(window->windowId());
    });
    RestoreMainWindowState();
    SetupAppForIdleState();
    return m_current.IsValid();
}

namespace {

// What Help > What's This? says of each workspace window (its children
// without a text of their own hand the question up to it).
QString WhatsThisText(int id)
{
    switch (id) {
    case VZS_Window::kDrawingView:
        return QCoreApplication::translate("Workspace", "Drawing View: draw and paint the current drawing of the "
                                                        "current element, at the timeline's current frame.");
    case VZS_Window::kCameraView:
        return QCoreApplication::translate("Workspace", "Camera View: the scene as the camera sees it; move, turn "
                                                        "and scale the elements and their pegs here.");
    case VZS_Window::kTopView:
        return QCoreApplication::translate("Workspace", "Top View: the scene seen from above, to place the "
                                                        "elements and the camera in depth.");
    case VZS_Window::kSideView:
        return QCoreApplication::translate("Workspace", "Side View: the scene seen from the side, to place the "
                                                        "elements and the camera in height and depth.");
    case VZS_Window::kExposureSheet:
        return QCoreApplication::translate("Workspace", "Exposure Sheet: one column per element, one row per "
                                                        "frame; each cell names the drawing shown at that frame.");
    case VZS_Window::kTemplateLibrary:
        return QCoreApplication::translate("Workspace", "Library: templates and drawings kept for reuse, in the "
                                                        "project's own library and the global ones.");
    case VZS_Window::kSceneList:
        return QCoreApplication::translate("Workspace", "Scene Manager: the project's scenes, in their order.");
    case VZS_Window::kFunctionEditor:
        return QCoreApplication::translate("Workspace", "Function Editor: the curves of the selected peg's "
                                                        "functions and their keyframes.");
    case VZS_Window::kTimeline:
        return QCoreApplication::translate("Workspace", "Timeline: the scene's elements and pegs over the frames; "
                                                        "click a frame to make it current.");
    case VZS_Window::kPropertyBar:
        return QCoreApplication::translate("Workspace", "Properties: the settings of the selected element, "
                                                        "drawing or tool.");
    case VZS_Window::kTextPanel:
        return QCoreApplication::translate("Workspace", "Text: the font, size and style of the text tool.");
    case VZS_Window::kCellPanel:
        return QCoreApplication::translate("Workspace", "Cells: the drawings of the current element.");
    case VZS_Window::kPenPanel:
        return QCoreApplication::translate("Workspace", "Pen: the pen styles of the drawing tools, with their "
                                                        "sizes and smoothing.");
    case VZS_Window::kColorPalette:
        return QCoreApplication::translate("Workspace", "Colour Palette: the palettes of the scene and their "
                                                        "colours; click a colour to draw and paint with it.");
    default:
        return QString();
    }
}

} // namespace

void TUI_LayoutManagerInterface::AddWindows(TUI_Window* window)
{
    if (!window || HasWindow(window->windowId()))
        return;
    m_windows[window->windowId()] = window;
    if (QWidget* inner = window->internalWidget(); inner && inner->whatsThis().isEmpty())
        inner->setWhatsThis(WhatsThisText(window->windowId()));
    SetupWindow(window->windowId());
    window->Hide();
}

void TUI_LayoutManagerInterface::RemoveWindows(int windowId, bool deleteIt)
{
    const auto it = m_windows.find(windowId);
    if (it == m_windows.end())
        return;
    TUI_Window* window = it->second;
    m_windows.erase(it);
    if (IsDockingMode() && window->window()) {
        if (auto* main = qobject_cast<QMainWindow*>(window->window()->parentWidget()))
            if (auto* dock = qobject_cast<QDockWidget*>(window->window()))
                main->removeDockWidget(dock);
    }
    if (deleteIt)
        delete window;
}

void TUI_LayoutManagerInterface::UpdateLayout()
{
    m_updatesSuspended = false;
    OnUpdateCurrentLayout();
}

void TUI_LayoutManagerInterface::ClosingApplication()
{
    if (m_fullScreen) {
        SetupFullScreen(false);
        m_current = m_perMode.at(m_current.GetLayoutMode() & ~1);
        ProcessEventsFor(5000);
    }
    if (m_floatingToolsHidden) {
        OnShowFloatingTools();
        ProcessEventsFor(5000);
    }
    if (TUI_AutoSaveWorkspace()) {
        const UT_String autoName(tr("Workspace saved automatically"));
        if (m_current.GetName() != autoName) {
            const TUI_Layout* last = nullptr;
            for (const TUI_Layout& layout : m_userLayouts)
                if (layout.GetName() == autoName)
                    last = &layout;
            if (last)
                m_current = *last;
            else
                m_current = CreateNewLayout(autoName);
        }
        OnSaveCurrentLayout();
    }
    SetupAppForIdleState();
    SavePresetLayoutInPref(m_userLayouts);
    m_updatesSuspended = true;
}

void TUI_LayoutManagerInterface::SetFullScreen(bool on)
{
    if (on != m_fullScreen)
        OnShowFullScreen();
}

TUI_Window* TUI_LayoutManagerInterface::GetWindow(int id) const
{
    const auto it = m_windows.find(id);
    return it == m_windows.end() ? nullptr : it->second;
}

bool TUI_LayoutManagerInterface::IsCentralWidget(int id) const
{
    TUI_Window* window = GetWindow(id);
    return window && m_mainWindow && window->window() && m_mainWindow->centralWidget() == window->window();
}

bool TUI_LayoutManagerInterface::IsInCurrentLayoutMode(int id) const
{
    return HasWindow(id) && m_current.IsDockingMode();
}

void TUI_LayoutManagerInterface::SwapWindowEntries(int idA, int idB)
{
    if (idA == idB)
        return;
    TUI_Window* a = GetWindow(idA);
    TUI_Window* b = GetWindow(idB);
    m_windows.erase(idA);
    m_windows.erase(idB);
    if (b)
        m_windows[idA] = b;
    if (a)
        m_windows[idB] = a;
}

bool TUI_LayoutManagerInterface::WindowIsActive(int id) const
{
    TUI_Window* window = GetWindow(id);
    if (!window || !window->window())
        return false;
    QWidget* outer = window->window();
    QWidget* active = QApplication::activeWindow();
    if (!active)
        return false;
    if (!m_current.IsDockingMode())
        return outer == active;
    // A docked window's toolkit window is the main window, which every
    // other docked window shares.
    if (outer->window() != active)
        return false;
    if (outer->isWindow())
        return true;
    return WorkedInWindow() == window;
}

namespace {

// Whether the widget lies in the window's outer window, inside the main
// window (not in a dock floating on its own).
bool DockedWindowHolds(const TUI_Window* window, const QWidget* widget)
{
    const QWidget* outer = window ? window->window() : nullptr;
    if (!outer || !widget || outer->isWindow() || !outer->isVisible())
        return false;
    return outer == widget || outer->isAncestorOf(widget);
}

} // namespace

TUI_Window* TUI_LayoutManagerInterface::WorkedInWindow() const
{
    if (!m_current.IsDockingMode())
        return nullptr;
    const QWidget* focus = QApplication::focusWidget();
    for (const auto& entry : m_windows)
        if (DockedWindowHolds(entry.second, focus))
            return entry.second;
    // The focus is elsewhere: the last window that held it, while it is
    // still registered and docked in the main window.
    if (TUI_Window* last = m_focusWindow.data()) {
        for (const auto& entry : m_windows)
            if (entry.second == last && DockedWindowHolds(last, last->window()))
                return last;
    }
    TUI_Window* central = GetWindow(m_current.centralWindow());
    return central && IsCentralWidget(central->windowId()) ? central : nullptr;
}

void TUI_LayoutManagerInterface::OnFocusChanged(QWidget*, QWidget* now)
{
    if (!now)
        return;
    for (const auto& entry : m_windows) {
        QWidget* outer = entry.second->window();
        if (outer && (outer == now || outer->isAncestorOf(now))) {
            m_focusWindow = entry.second;
            return;
        }
    }
}

void TUI_LayoutManagerInterface::SetupWindow(int id)
{
    TUI_Window* window = GetWindow(id);
    if (!window)
        return;
    const bool central = IsCentralWidget(id);
    if (!central && window->windowMode() == TUI_Window::kDockWidget && window->window()) {
        if (m_mainWindow)
            if (auto* dock = qobject_cast<QDockWidget*>(window->window()))
                m_mainWindow->removeDockWidget(dock);
    } else if (central) {
        window->window()->setParent(nullptr);
    }
    window->SetParent(GetWindowParent(id));
    if (m_current.IsDockingMode()) {
        if (id == m_current.centralWindow()) {
            window->SetWindowMode(TUI_Window::kEmbedded);
            return;
        }
        window->SetWindowMode(TUI_Window::kDockWidget);
        auto* dock = qobject_cast<GUT_MainWindowDockWidget*>(window->window());
        if (!dock)
            return;
        const QSize size = TUI_Window::GetWindowSizeHint(id);
        const QSize minimum = TUI_Window::GetWindowMinSizeHint(id);
        dock->setSizeHint(size);
        dock->SetLastFloatingSize(size);
        dock->setMinimumSizeHint(minimum);
        dock->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        if (QWidget* content = window->internalWidget()) {
            content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            content->setMinimumSize(minimum.expandedTo(QSize(0, 0)));
        }
        if (m_mainWindow)
            m_mainWindow->addDockWidget(Qt::DockWidgetArea(TUI_Window::GetDockWidgetArea(id)), dock);
        // A dock shown again (its show/hide command, a tab chosen) opens
        // where it was; too thin a place is mended.
        connect(dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
            if (visible)
                ScheduleDockRepair();
        });
    } else {
        window->SetWindowMode(TUI_Window::kTopLevel);
        if (TUI_Window::DoesWindowIsOver(id) && window->window()) {
            window->window()->setWindowFlags(Qt::Tool);
            window->window()->setFocusPolicy(Qt::ClickFocus);
        }
    }
}

void TUI_LayoutManagerInterface::SetupCentralWindow(int id)
{
    TUI_Window* window = GetWindow(id);
    if (!window || IsCentralWidget(id) || !m_mainWindow)
        return;
    if (window->windowMode() == TUI_Window::kDockWidget && window->window())
        if (auto* dock = qobject_cast<QDockWidget*>(window->window()))
            m_mainWindow->removeDockWidget(dock);
    window->SetWindowMode(TUI_Window::kEmbedded);
    if (QWidget* outer = window->window()) {
        m_mainWindow->setCentralWidget(outer);
        outer->show();
        outer->raise();
    }
}

void TUI_LayoutManagerInterface::OnUpdateCurrentLayout()
{
    if (m_updatesSuspended || !m_current.IsValid())
        return;
    const bool docking = m_current.IsDockingMode();
    if (m_mainWindow && m_mainWindow->centralWidget()) {
        for (auto& [id, window] : m_windows) {
            if (IsCentralWidget(id) && !(docking && id == m_current.centralWindow())) {
                // Take it out of the main window without deleting it.
                QWidget* outer = m_mainWindow->takeCentralWidget();
                outer->setParent(nullptr);
                SetupWindow(id);
                window->Hide();
            }
        }
    }
    if (docking)
        SetupAppForDockSystem();
    else
        SetupAppForFloatingSystem();
    for (const auto& entry : m_windows)
        if (!IsInCurrentLayoutMode(entry.first))
            SetupWindow(entry.first);
    if (docking)
        SetupCentralWindow(m_current.centralWindow());
    SetupFullScreen(m_current.IsFullScreenMode());
    if (m_mainWindow)
        m_mainWindow->restoreState(m_current.GetMainWindowState(), 0);
    for (const auto& entry : m_windows)
        LoadWindowState(entry.first, m_current);
    RestoreOSSpeceficControlsState(m_current);
    if (docking) {
        KeepMainWindowOnScreen();
        RepairDockSizes();
        // Once more after the main window has laid the restored state out.
        ScheduleDockRepair();
    }
}

void TUI_LayoutManagerInterface::KeepMainWindowOnScreen()
{
    // Whatever stood in the centre before (the start page) may have grown the
    // window past its screen, and the docks at its lower edge with it: it
    // comes back within the screen's free area.
    if (!m_mainWindow || !m_mainWindow->isVisible() ||
        (m_mainWindow->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    QScreen* screen = m_mainWindow->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = m_mainWindow->frameGeometry();
    if (area.contains(frame))
        return;
    const QRect inner = m_mainWindow->geometry();
    const QSize border = frame.size() - inner.size();
    const QSize size = inner.size().boundedTo(area.size() - border).expandedTo(m_mainWindow->minimumSize());
    const QSize outer = size + border;
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - outer.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - outer.height()));
    m_mainWindow->resize(size);
    m_mainWindow->move(x, y);
}

void TUI_LayoutManagerInterface::ScheduleDockRepair()
{
    if (m_repairScheduled || m_updatesSuspended || !m_current.IsDockingMode())
        return;
    m_repairScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_repairScheduled = false;
        if (!m_updatesSuspended && m_current.IsDockingMode())
            RepairDockSizes();
    });
}

void TUI_LayoutManagerInterface::RepairDockSizes()
{
    if (!m_mainWindow || !m_mainWindow->isVisible())
        return;
    if (QLayout* layout = m_mainWindow->layout())
        layout->activate();
    QWidget* central = m_mainWindow->centralWidget();
    const QSize centre = central && central->isVisible() ? central->size() : QSize(0, 0);
    for (const Qt::Orientation across : {Qt::Horizontal, Qt::Vertical}) {
        QList<QDockWidget*> docks;
        QList<int> sizes;
        for (const auto& [id, window] : m_windows) {
            auto* dock = qobject_cast<QDockWidget*>(window->window());
            if (!dock || !dock->isVisible() || dock->isFloating())
                continue;
            const Qt::DockWidgetArea area = m_mainWindow->dockWidgetArea(dock);
            const bool side = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
            if (area == Qt::NoDockWidgetArea || side != (across == Qt::Horizontal))
                continue;
            const int extent = side ? dock->width() : dock->height();
            if (extent >= kUnusableExtent)
                continue;
            const int room = extent + (side ? centre.width() : centre.height());
            const QSize hint = TUI_Window::GetWindowSizeHint(id);
            const int wanted = side ? hint.width() : hint.height();
            docks << dock;
            sizes << std::max(extent, std::min(wanted, room * kDockShare / 100));
        }
        if (!docks.isEmpty())
            m_mainWindow->resizeDocks(docks, sizes, across);
    }
}

void TUI_LayoutManagerInterface::SizeOpenedDock(int id)
{
    TUI_Window* window = GetWindow(id);
    QPointer<QDockWidget> dock = window ? qobject_cast<QDockWidget*>(window->window()) : nullptr;
    if (!dock || !m_mainWindow || !m_current.IsDockingMode())
        return;
    QTimer::singleShot(0, this, [this, dock, id] {
        if (!dock || !m_mainWindow || !dock->isVisible() || dock->isFloating())
            return;
        if (QLayout* layout = m_mainWindow->layout())
            layout->activate();
        const Qt::DockWidgetArea area = m_mainWindow->dockWidgetArea(dock);
        if (area == Qt::NoDockWidgetArea)
            return;
        const bool side = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
        QWidget* central = m_mainWindow->centralWidget();
        const int centre = central && central->isVisible() ? (side ? central->width() : central->height()) : 0;
        const int extent = side ? dock->width() : dock->height();
        const QSize hint = TUI_Window::GetWindowSizeHint(id);
        const int wanted = std::min(side ? hint.width() : hint.height(), (extent + centre) * kOpenedShare / 100);
        if (extent < wanted)
            m_mainWindow->resizeDocks({dock.data()}, {wanted}, side ? Qt::Horizontal : Qt::Vertical);
    });
}

void TUI_LayoutManagerInterface::SetCurrentLayout(const TUI_Layout& layout, bool apply)
{
    if (!layout.IsValid())
        return;
    if (m_floatingToolsHidden)
        OnShowFloatingTools();
    if (layout.GetLayoutMode() != m_current.GetLayoutMode() && m_current.IsValid()) {
        SaveActualWindowsState(m_current);
        m_perMode[m_current.GetLayoutMode()] = m_current;
    }
    m_current = layout;
    if (apply) {
        m_updatesSuspended = false;
        OnUpdateCurrentLayout();
    }
}

void TUI_LayoutManagerInterface::LoadWindowState(int id, const TUI_Layout& layout)
{
    TUI_Window* window = GetWindow(id);
    if (!layout.IsValid() || !window || !window->window())
        return;
    UI_WindowState::WindowInfo_t d;
    d.windowId = id;
    const bool hasDefault = TUI_Layout::DefaultLayout(layout.GetLayoutMode()).GetWindowInfo(id, d);
    UI_WindowState::WindowInfo_t r = d;
    if (!layout.GetWindowInfo(id, r) && !hasDefault)
        r = d;
    UI_WindowState* state = UI_WindowState::Get();
    QWidget* outer = window->window();
    const QRect rect = d.rect;
    const auto visibility = UI_WindowState::Visibility_t(d.visibility);
    if (layout.IsDockingMode()) {
        if (TUI_Window::WindowHasSplitter(id))
            state->LoadSplitterSizes(r, outer, d.splitterSizes, false);
    } else if (TUI_Window::WindowHasSplitter(id)) {
        state->LoadGeometry(r, outer, rect.left(), rect.top(), rect.width(), rect.height(), false);
        state->LoadSplitterSizes(r, outer, d.splitterSizes, false);
        state->LoadVisibility(r, outer, visibility, false);
    } else {
        state->LoadState(r, outer, rect.left(), rect.top(), rect.width(), rect.height(), visibility, false);
    }
}

void TUI_LayoutManagerInterface::SaveWindowState(int id, TUI_Layout& layout)
{
    TUI_Window* window = GetWindow(id);
    if (!window || !window->window())
        return;
    UI_WindowState::WindowInfo_t r;
    r.windowId = id;
    if (!layout.GetWindowInfo(id, r))
        r.windowId = id;
    UI_WindowState* state = UI_WindowState::Get();
    if (!layout.IsDockingMode()) {
        state->SaveState(r, window->window(), EditingSystemLayouts());
        if (TUI_Window::WindowHasSplitter(id))
            state->SaveSplitterSizes(r, window->window());
    } else {
        state->SaveSplitterSizes(r, window->window());
    }
    layout.SetWindowInfo(r);
}

void TUI_LayoutManagerInterface::SaveActualWindowsState(TUI_Layout& layout)
{
    TUI_Layout captured = m_current;
    if (m_mainWindow)
        captured.SetMainWindowState(m_mainWindow->saveState(0));
    for (const auto& entry : m_windows) {
        if (IsCentralWidget(entry.first))
            captured.setCentralWindow(entry.first);
        SaveWindowState(entry.first, captured);
    }
    SaveOSSpeceficControlsState(captured);
    layout = captured;
}

void TUI_LayoutManagerInterface::ProcessEventsFor(int milliseconds)
{
    // Bounded by the clock: a stream of new events cannot keep it running.
    QElapsedTimer clock;
    clock.start();
    QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
    while (dispatcher && clock.elapsed() < milliseconds) {
        QCoreApplication::sendPostedEvents();
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            break;
    }
}

void TUI_LayoutManagerInterface::UpdateLayoutIndirect()
{
    ProcessEventsFor(5000);
    QTimer::singleShot(5, this, &TUI_LayoutManagerInterface::OnUpdateCurrentLayout);
}

void TUI_LayoutManagerInterface::PopulateDropDownMenu(eDropDownType type, QMenu* menu)
{
    if (!menu)
        return;
    if (type == WindowList)
        PopulateWindowMenu(menu);
    else if (type == WorkspaceDropDown)
        PopulateWorkspace(menu);
}

void TUI_LayoutManagerInterface::OnDropDownMenuActivated(eDropDownType type, int id)
{
    if (type == WindowList)
        OnMenuWindowActivated(id);
    else if (type == WorkspaceDropDown)
        OnWorkspaceActivated(id);
}

void TUI_LayoutManagerInterface::SaveMainWindowState() const
{
    if (!m_mainWindow)
        return;
    const QByteArray bytes = m_mainWindow->saveGeometry();
    PR_Preferences::StoreUserBinaryPref(kPositionGroup, kMainWindowPos, std::string(bytes.constData(), size_t(bytes.size())));
}

void TUI_LayoutManagerInterface::RestoreMainWindowState()
{
    if (!m_mainWindow)
        return;
    const std::string bytes = PR_Preferences::LoadUserBinaryPref(kPositionGroup, kMainWindowPos);
    if (!bytes.empty() && m_mainWindow->restoreGeometry(QByteArray(bytes.data(), qsizetype(bytes.size()))))
        return;
    UI_WindowState::WindowInfo_t record;
    record.windowId = 0;
    TUI_Layout::DefaultLayout(m_current.GetLayoutMode()).GetWindowInfo(0, record);
    UI_WindowState::Get()->LoadState(record, m_mainWindow, 10, 10, 80, 80, UI_WindowState::kNormal, false);
}

void TUI_LayoutManagerInterface::OnWindowActivated(QWidget* widget)
{
    for (const auto& [id, window] : m_windows)
        if (window->window() == widget)
            emit windowActivated(id);
}

void TUI_LayoutManagerInterface::OnShowFullScreen()
{
    if (!ProjectOpen() && !m_fullScreen)
        return;
    if (m_floatingToolsHidden)
        OnShowFloatingTools();
    const int mode = m_current.GetLayoutMode();
    if (m_fullScreen) {
        SetCurrentLayout(m_perMode.at(mode & ~1), true);
    } else if (m_current.IsDockingMode()) {
        SetCurrentLayout(m_perMode.at(mode | 1), true);
    } else {
        SetCurrentLayout(m_perMode.at(mode | 1), false);
        SetupFullScreen(true);
    }
}

void TUI_LayoutManagerInterface::OnUpdateShowFullScreen(GUT_CmdUI* cmdUI)
{
    cmdUI->SetEnabled(ProjectOpen() || m_fullScreen);
    cmdUI->SetCheck(m_fullScreen, false);
    const UT_String what(tr("&Full Screen"));
    const QString format = m_fullScreen ? tr("Turn Off %1") : tr("Turn On %1");
    cmdUI->SetText(UT_String(format.arg(what.ToQString())));
}

void TUI_LayoutManagerInterface::OnUpdateShowFloatingTools(GUT_CmdUI* cmdUI)
{
    cmdUI->SetEnabled(ProjectOpen());
    cmdUI->SetCheck(m_floatingToolsHidden, false);
}

void TUI_LayoutManagerInterface::OnToggleSideDockPriority()
{
    if (!m_mainWindow || !m_current.IsDockingMode())
        return;
    if (m_mainWindow->corner(Qt::TopLeftCorner) == Qt::LeftDockWidgetArea) {
        m_mainWindow->setCorner(Qt::TopLeftCorner, Qt::TopDockWidgetArea);
        m_mainWindow->setCorner(Qt::TopRightCorner, Qt::TopDockWidgetArea);
        m_mainWindow->setCorner(Qt::BottomLeftCorner, Qt::BottomDockWidgetArea);
        m_mainWindow->setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);
    } else {
        m_mainWindow->setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
        m_mainWindow->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
        m_mainWindow->setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
        m_mainWindow->setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    }
}

void TUI_LayoutManagerInterface::OnUpdateToggleSideDockPriority(GUT_CmdUI* cmdUI)
{
    const bool left = m_mainWindow && m_mainWindow->corner(Qt::TopLeftCorner) == Qt::LeftDockWidgetArea;
    cmdUI->SetCheck(left, true);
    cmdUI->SetEnabled(ProjectOpen() && m_current.IsDockingMode());
}

namespace {
bool s_kindInstalled = false;
} // namespace

TUI_LayoutManagerInterface* TUI_CreateWorkspaceManager(QMainWindow* mainWindow)
{
    auto* manager = new TUI_LayoutManagerMacImpl;
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    const int mode = prefs && prefs->LayoutMode() != 0 ? TUI_Layout::kFloating : TUI_Layout::kDocking;
    manager->Init(mainWindow, RM_CoreResource::RM_GetResourcePath(manager->LayoutFileName()), mode);
    GUT_ActionTargetList::GetInstance()->RegisterTarget(manager);
    GUT_MainWindowTabBar::SetWindowListHandler(manager);
    VZS_ComponentFactory::LayoutManager kind;
    kind.enterModalMode = [manager](bool modal) { manager->EnterModalMode(modal); };
    kind.setFullScreen = [manager](bool on) { manager->SetFullScreen(on); };
    kind.saveMainWindowState = [manager] { manager->SaveMainWindowState(); };
    kind.isDockingMode = [manager] { return manager->IsDockingMode(); };
    // A registration made before (tests, a platform library) keeps its place.
    auto& installed = VZS_ComponentFactory::Instance().layoutManager;
    if (!installed) {
        installed = kind;
        s_kindInstalled = true;
    }
    return manager;
}

void TUI_DestroyWorkspaceManager(TUI_LayoutManagerInterface* manager)
{
    if (!manager)
        return;
    if (GUT_MainWindowTabBar::WindowListHandler() == manager)
        GUT_MainWindowTabBar::SetWindowListHandler(nullptr);
    if (s_kindInstalled)
        VZS_ComponentFactory::Instance().layoutManager.reset();
    s_kindInstalled = false;
    GUT_ActionTargetList::GetInstance()->UnregisterTarget(manager);
    delete manager;
}
