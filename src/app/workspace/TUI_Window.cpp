/*
 * Shows, hides, docks and names one workspace panel, and answers the menu command that toggles it.
 * SetWindowMode decides which widget stands for the panel: a new dock around the content, or the
 * content itself. Until it has run there is no window, and Show, Hide and OnShowHide do nothing.
 * OnUpdateShowHide computes the command's state and OnShowHide acts on it, sharing one test for
 * docks hidden behind tabs. Size hints and dock areas come from a static table keyed by window id.
 */
#include "app/workspace/TUI_Window.h"

#include "app/shell/MainApplication.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/docking/GUT_MainWindowDock.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QTabBar>
#include <QWidget>

namespace {

// One query shared by all windows. Being a function-local static, it exists on first use, and it
// stays empty until SetCentralWindowQuery fills it, so callers test it before calling.
std::function<bool(const TUI_Window*)>& CentralQuery()
{
    static std::function<bool(const TUI_Window*)> query;
    return query;
}

// Whether a dock tabbed with others in the main window lies behind another
// tab: shown to the toolkit, yet not seen. The tab bars name their docks in
// the tabs' data.
bool BehindAnotherTab(const QWidget* window)
{
    const auto* dock = qobject_cast<const QDockWidget*>(window);
    auto* main = dock ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    // A floating dock, or one with no tabbed neighbours, cannot be covered by a tab, so the search
    // through the tab bars is skipped.
    if (!main || dock->isFloating() || main->tabifiedDockWidgets(const_cast<QDockWidget*>(dock)).isEmpty())
        return false;
    // The tab data holds the dock's address as an integer. With three tabs, the dock's at index 2
    // and the current index 0, the loop returns true.
    const auto id = reinterpret_cast<quintptr>(dock);
    for (const QTabBar* bar : main->findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabData(i).value<quintptr>() == id)
                return i != bar->currentIndex();
    return false;
}

} // namespace

TUI_Window::TUI_Window(const UT_String& internalName, const UT_String& title, QWidget* internalWidget,
                       WindowType_t type, int id)
    : m_title(title), m_internalWidget(internalWidget), m_type(type), m_windowId(id)
{
    setObjectName(internalName.ToQString());
    // Paired with UnregisterTarget in the destructor, so the list does not keep a pointer to a
    // destroyed window.
    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);
    if (m_internalWidget)
        m_internalWidget->setWindowTitle(title.ToQString());
}

TUI_Window::~TUI_Window()
{
    GUT_ActionTargetList::GetInstance()->UnregisterTarget(this);
    // The two differ only in dock mode. Otherwise m_window is the application's own content, which
    // must not be deleted here.
    if (m_window && m_window != m_internalWidget) {
        m_window->setWindowFlags({});
        if (m_internalWidget) {
            m_internalWidget->setWindowFlags({});
            // Qt deletes children with their parent, so the content has to leave the dock before
            // the dock is deleted.
            m_internalWidget->setParent(nullptr);
        }
        delete m_window;
    }
}

// Can be called repeatedly: the old dock is dropped first, with the content taken out of it, then
// the window is built anew for the mode. Without content the mode is recorded but no window
// results.
void TUI_Window::SetWindowMode(WindowMode_t mode)
{
    if (m_window && m_window != m_internalWidget) {
        if (m_internalWidget)
            m_internalWidget->setParent(nullptr);
        delete m_window;
    }
    m_window = nullptr;
    m_mode = mode;
    if (!m_internalWidget)
        return;
    if (mode == kDockWidget) {
        m_internalWidget->setWindowFlags({});
        // The dock takes the name, title and parent stored so far, so SetParent should come before
        // this call if the dock is to start under a main window.
        auto* dock = new GUT_MainWindowDockWidget(UT_String(objectName()), m_title, m_parent, {});
        dock->setInterneWidget(m_internalWidget);
        // Changing window flags or the parent hides a widget in Qt, so the content is made visible
        // again inside its dock.
        m_internalWidget->setVisible(true);
        m_window = dock;
    } else {
        // This can hide the content too, so a caller that wants it on screen calls Show
        // afterwards.
        m_internalWidget->setWindowFlags(mode == kTopLevel ? Qt::Window : Qt::WindowFlags());
        if (mode == kTopLevel)
            m_internalWidget->setWindowTitle(m_title.ToQString());
        m_window = m_internalWidget;
    }
}

void TUI_Window::Show()
{
    if (!m_window)
        return;
    m_window->setVisible(true);
    m_window->raise();
}

void TUI_Window::Hide()
{
    if (!m_window)
        return;
    // Closing sends the dock a close event before hiding it, while a plain hide does not.
    if (m_mode == kDockWidget)
        m_window->close();
    else
        m_window->hide();
}

QWidget* TUI_Window::GetParent() const
{
    return m_window ? m_window->parentWidget() : nullptr;
}

void TUI_Window::SetParent(QWidget* parent)
{
    // A parentless widget reports the window flag whatever its mode: the mode decides.
    if (m_window)
        m_window->setParent(parent, m_mode == kEmbedded  ? Qt::WindowFlags()
                                    : m_mode == kTopLevel ? Qt::WindowFlags(Qt::Window)
                                                          : m_window->windowFlags());
    // Kept even when there is no window yet, because a later switch to dock mode creates the dock
    // under this parent. It is a plain pointer, so the parent must still exist then.
    m_parent = parent;
}

void TUI_Window::SetInternalName(const UT_String& name)
{
    setObjectName(name.ToQString());
    if (m_window)
        m_window->setObjectName(name.ToQString());
}

void TUI_Window::SetWindowTitle(const UT_String& title)
{
    // Stored as well as applied, since a dock created later takes its title from here.
    m_title = title;
    if (m_window)
        m_window->setWindowTitle(title.ToQString());
}

// The order of the tests matters: a minimized or covered window is not hidden as far as Qt knows,
// so both are brought forward before the last branch may hide it.
void TUI_Window::OnShowHide()
{
    if (!m_window)
        return;
    if (m_window->isHidden()) {
        Show();
        // Docked, it opens where it was last, however thin that was.
        if (m_mode == kDockWidget)
            if (MainApplication* app = MainApplication::Instance(); app && app->LayoutManager())
                app->LayoutManager()->SizeOpenedDock(windowId());
    } else if (m_window->isMinimized()) {
        m_window->showNormal();
        m_window->raise();
    } else if (BehindAnotherTab(m_window)) {
        // Raising a tabbed dock makes its tab the current one.
        Show();
    } else {
        Hide();
    }
}

void TUI_Window::OnUpdateShowHide(GUT_CmdUI* cmdUI)
{
    // A dock behind another tab counts as not visible, so its entry is unchecked and choosing it
    // raises the dock instead of hiding it.
    const bool visible = m_window && m_window->isVisible() && !BehindAnotherTab(m_window);
    cmdUI->SetEnabled(true);
    cmdUI->SetCheck(visible, true);
    cmdUI->SetText(m_title);
    if (m_window && !m_window->isHidden()) {
        if (MainApplication* app = MainApplication::Instance(); app && app->DoesWidgetHaveSheets(m_window))
            cmdUI->SetEnabled(false);
    }
    // The central window stays checked but cannot be toggled.
    if (CentralQuery() && CentralQuery()(this))
        cmdUI->SetEnabled(false);
}

void TUI_Window::SetCentralWindowQuery(std::function<bool(const TUI_Window*)> query)
{
    CentralQuery() = std::move(query);
}

const std::map<int, TUI_Window::WindowDef>& TUI_Window::WindowsDef()
{
    // Values follow the field order of WindowDef. Id 9 prefers 1000 by 300, accepts 425 by 100,
    // and docks in area 8, the bottom.
    static const std::map<int, WindowDef> table = {
        {2, {375, 375, 50, 50, 1, false, false}},     {3, {375, 375, 50, 50, 1, false, false}},
        {4, {375, 375, 50, 50, 1, false, false}},     {5, {375, 375, 50, 50, 1, false, false}},
        {6, {550, 500, 220, 220, 8, true, false}},    {7, {550, 500, 220, 220, 8, true, false}},
        {8, {80, 300, 80, 300, 2, false, true}},      {9, {1000, 300, 425, 100, 8, false, false}},
        {10, {1000, 300, 425, 100, 8, true, false}},  {11, {300, 360, 265, 350, 2, false, false}},
        {12, {275, 230, 250, 220, 2, false, false}},  {13, {270, 250, 250, 240, 2, false, false}},
        {14, {275, 320, 250, 300, 2, false, false}},  {15, {110, 330, 110, 300, 2, false, false}},
        {16, {300, 360, 265, 350, 2, false, true}},
    };
    return table;
}

namespace {

const TUI_Window::WindowDef& Def(int id)
{
    // An id outside the table, such as 1, gets the defaults: sizes of -1 by -1, which Qt treats as
    // invalid, area 1 on the left, and both flags false.
    static const TUI_Window::WindowDef fallback;
    const auto& table = TUI_Window::WindowsDef();
    const auto it = table.find(id);
    return it == table.end() ? fallback : it->second;
}

} // namespace

QSize TUI_Window::GetWindowSizeHint(int id) { return QSize(Def(id).sizeW, Def(id).sizeH); }
QSize TUI_Window::GetWindowMinSizeHint(int id) { return QSize(Def(id).minW, Def(id).minH); }
int TUI_Window::GetDockWidgetArea(int id) { return Def(id).dockArea; }
bool TUI_Window::WindowHasSplitter(int id) { return Def(id).splitter; }
bool TUI_Window::DoesWindowIsOver(int id) { return Def(id).over; }
