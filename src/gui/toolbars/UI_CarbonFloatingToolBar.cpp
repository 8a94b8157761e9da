/*
 * Keeps a column of tool buttons in one window that either floats or is the content of a dock.
 * DockInto and Undock move that same window back and forth, so the buttons survive the change. The
 * buttons are the window's children, and m_buttons lists them for the validation passes. The
 * palette owns the window, so a dock has to hand it back before its own children are deleted.
 * Commands reach the palette through the target list it joins on construction, and each button
 * runs its action directly.
 */
#include "gui/toolbars/UI_CarbonFloatingToolBar.h"

#include "core/strings/UT_String.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/commands/GUT_Validators.h"
#include "gui/toolbars/UI_CarbonToolBar.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QTimer>

#include <algorithm>

namespace {

// A cell holds the 32-pixel icon with 4 pixels around it.
constexpr int kCell = 40;
// Kept as a constant because Undock must set the same flags again: reparenting the window replaces
// them.
const Qt::WindowFlags kPaletteWindowFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The palette's window: its close box hides it, and starting to drag it
// closes the open popups first. Docked, it is the dock's content and lays its
// buttons out in columns: down the first column as far as its height allows,
// then down the next.
class PaletteWindow : public QWidget {
public:
    PaletteWindow() : QWidget(nullptr, kPaletteWindowFlags)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        // An empty palette is 20 high, which newCell recognises as having no cell yet.
        setFixedSize(kCell, 20);
    }

    // The order is that of the window's child list, so cells follow the order in which the buttons
    // were created.
    QList<QToolButton*> Buttons() const { return findChildren<QToolButton*>(Qt::FindDirectChildrenOnly); }

    void SetFlowing(bool flowing)
    {
        // Must be set before Reflow is called, which does nothing in a window that is not flowing.
        // The floating state fixes the size, so those limits have to be lifted before a dock can
        // resize the window.
        m_flowing = flowing;
        const int n = int(Buttons().size());
        if (flowing) {
            setMinimumSize(kCell, kCell);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            Reflow();
            return;
        }
        // The floating column: one cell per button, top to bottom.
        setFixedSize(kCell, n == 0 ? 20 : n * kCell);
        const QList<QToolButton*> buttons = Buttons();
        for (int i = 0; i < n; ++i)
            buttons[i]->setGeometry(0, i * kCell, kCell, kCell);
    }
    bool Flowing() const { return m_flowing; }

    // The columns the buttons need at a height; at least one.
    int ColumnsFor(int height) const
    {
        // Five buttons at a height of 130 give 3 rows and (5 + 2) / 3 = 2 columns. Below one cell
        // the row count would be 0; raising it to 1 avoids dividing by zero.
        const int n = int(Buttons().size());
        const int rows = std::max(1, std::min(n, height / kCell));
        return n == 0 ? 1 : (n + rows - 1) / rows;
    }

    void Reflow()
    {
        if (!m_flowing)
            return;
        const QList<QToolButton*> buttons = Buttons();
        const int n = int(buttons.size());
        // The same row count as in ColumnsFor, so that buttons and width agree. With 3 rows, the
        // fifth button (i = 4) goes to column 1, row 1, at (40, 40).
        const int rows = std::max(1, std::min(n, height() / kCell));
        for (int i = 0; i < n; ++i)
            buttons[i]->setGeometry((i / rows) * kCell, (i % rows) * kCell, kCell, kCell);
        // The place is as wide as the columns, no wider.
        const int width = ColumnsFor(height()) * kCell;
        // Changing the width can resize the window, and resizeEvent calls Reflow again; the test
        // lets that settle once the width fits.
        if (minimumWidth() != width || maximumWidth() != width) {
            setMinimumWidth(width);
            setMaximumWidth(width);
        }
    }

    QSize sizeHint() const override
    {
        if (!m_flowing)
            return QWidget::sizeHint();
        const int n = std::max<int>(1, int(Buttons().size()));
        // Asks for the height of a single column, though the width follows the columns needed at
        // the present height.
        return QSize(ColumnsFor(height()) * kCell, n * kCell);
    }
    QSize minimumSizeHint() const override
    {
        // One cell is enough in height, so the dock can be made low and the buttons wrap into more
        // columns.
        return m_flowing ? QSize(ColumnsFor(height()) * kCell, kCell) : QWidget::minimumSizeHint();
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // With the event refused the window is merely hidden, and OnShowToolBar can bring it back
        // with its buttons.
        event->ignore();
        hide();
    }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::NonClientAreaMouseButtonPress)
            UI_CarbonToolBar::HidePopupWidgets();
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        Reflow();
    }

private:
    bool m_flowing = false;
};

// The docked palette's title: a thin grip that names the palette in its
// tool tip. Its mouse events go on to the dock, which moves, floats and
// docks it as it does any dock by its title.
class PaletteGrip : public QWidget {
public:
    explicit PaletteGrip(QDockWidget* dock) : QWidget(dock), m_dock(dock) { setToolTip(dock->windowTitle()); }

    QSize sizeHint() const override { return QSize(kCell, 10); }
    QSize minimumSizeHint() const override { return QSize(10, 10); }

protected:
    bool event(QEvent* event) override
    {
        // The title may have changed since the grip was built, so the tip is refreshed just before
        // the base class shows it.
        if (event->type() == QEvent::ToolTip)
            setToolTip(m_dock->windowTitle());
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        option.rect = rect().adjusted(2, 2, -2, -2);
        option.state |= QStyle::State_Horizontal;
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &option, &painter, this);
    }

private:
    QDockWidget* m_dock;
};

// The dock of a docked palette. However it goes (the palette undocks, or the
// main window is deleted first), the palette gets its buttons back.
class PaletteDock : public QDockWidget {
public:
    PaletteDock(UI_CarbonFloatingToolBar* palette, QMainWindow* parent)
        : QDockWidget(palette->GetWindow()->windowTitle(), parent), m_palette(palette)
    {
        // QMainWindow recognises docks by object name when it saves and restores its layout, so
        // palettes need distinct names.
        setObjectName(palette->objectName());
        setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                    QDockWidget::DockWidgetFloatable);
        setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        setTitleBarWidget(new PaletteGrip(this));
    }
    ~PaletteDock() override
    {
        // Tells Undock not to delete this dock a second time. The window is still a child at this
        // point and must be taken out before the base destructors delete the children. If Undock
        // itself started the deletion, the palette no longer names this dock and the call is
        // skipped.
        setProperty("vzsGoing", true);
        if (m_palette && m_palette->GetDock() == this)
            m_palette->Undock();
    }

private:
    QPointer<UI_CarbonFloatingToolBar> m_palette;
};

// A group's menu opens to the right of its button.
class SideMenu : public QMenu {
public:
    explicit SideMenu(QWidget* button) : QMenu(button), m_button(button) {}

protected:
    void showEvent(QShowEvent* event) override
    {
        QMenu::showEvent(event);
        // QMenu picks its own position when it pops up, so the move has to come after the base
        // class has handled the show event.
        move(m_button->mapToGlobal(QPoint(m_button->width(), 0)));
    }

private:
    QWidget* m_button;
};

bool ModalOrPopup() { return QApplication::activeModalWidget() || QApplication::activePopupWidget(); }

} // namespace

// Leaves m_actions empty, which is how validate and paintEvent tell a single tool from a group. A
// null action throws an int, the type AddAction catches.
UI_BevelToolButton::UI_BevelToolButton(GUT_Action* action, QWidget* window, const QRect& cell) : QToolButton(window)
{
    if (!action)
        throw -1;
    m_content = UI_CarbonToolBar::LoadIconRef(action->GetIconName(), false);
    m_current = action;
    setHelpTag(action);
    setUp(window, cell);
    connect(this, &QToolButton::clicked, this, [this]() { HandleCommand(-1); });
}

UI_BevelToolButton::UI_BevelToolButton(const std::vector<GUT_Action*>& actions, QWidget* window, const QRect& cell)
    : QToolButton(window)
{
    if (actions.empty())
        throw -1;
    // The group must be complete, because the constructor and validate use its actions without
    // testing them.
    for (GUT_Action* a : actions)
        if (!a)
            throw -1;
    m_actions = actions;
    m_content = UI_CarbonToolBar::LoadIconRef(actions.front()->GetIconName(), false);
    m_current = actions.front();
    setHelpTag(m_current);

    m_menu = new SideMenu(this);
    auto* group = new QActionGroup(m_menu);
    for (size_t i = 0; i < actions.size(); ++i) {
        m_icons.push_back(UI_CarbonToolBar::LoadIconRef(actions[i]->GetIconName(), false));
        QAction* item = m_menu->addAction(m_icons.back(), actions[i]->text());
        item->setData(static_cast<int>(i + 1));
        item->setCheckable(true);
        group->addAction(item);
    }
    // Agrees with m_current, which starts as the first action. The signal is connected afterwards,
    // and setChecked() would not emit it anyway.
    m_menu->actions().front()->setChecked(true);
    connect(m_menu, &QMenu::triggered, this, [this](QAction* item) { HandleCommand(item->data().toInt()); });
    setMenu(m_menu);
    // A click runs the current tool, while holding the button down opens the group's menu.
    setPopupMode(QToolButton::DelayedPopup);
    setUp(window, cell);
    connect(this, &QToolButton::clicked, this, [this]() { HandleCommand(-1); });
}

void UI_BevelToolButton::setUp(QWidget* window, const QRect& cell)
{
    // m_current must be set before setUp is called, since it is read here without a check.
    setObjectName(m_current->objectName());
    // Checked while its tool is the current one, so that screen readers
    // tell the current tool as the pressed look shows it.
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(cell);
    // A child added to a window already on screen stays hidden until it is shown explicitly.
    if (window && window->isVisible())
        show();
}

void UI_BevelToolButton::setHelpTag(GUT_Action* action)
{
    setToolTip(action ? action->toolTip() : QString());
    // The button has no text of its own: accessibility names it after its tool.
    setAccessibleName(action ? action->text() : QString());
}

// One-based like HandleCommand's numbers; 0 means no menu or no checked entry.
int UI_BevelToolButton::GetMenuValue() const
{
    if (!m_menu)
        return 0;
    const QList<QAction*> items = m_menu->actions();
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->isChecked())
            return i + 1;
    return 0;
}

QRect UI_BevelToolButton::IconRect() const { return QRect((width() - 32) / 2, (height() - 32) / 2, 32, 32); }

void UI_BevelToolButton::mousePressEvent(QMouseEvent* event)
{
    UI_CarbonToolBar::HidePopupWidgets();
    QToolButton::mousePressEvent(event);
}

// Runs the action at once, unlike a TToolbarItem, which queues it. The button is used again
// afterwards, so the command must not delete it. Other buttons catch up at their next validation
// pass.
void UI_BevelToolButton::runAction(GUT_Action* action)
{
    if (!action || !UI_CarbonToolBar::ReadyToRun(action, this))
        return;
    action->activateAction();
    validate();
}

void UI_BevelToolButton::HandleCommand(int id)
{
    // -1 stands for the current tool, as sent by a plain click. In a group of three, 1 to 3 pick
    // an action, and 0 or 4 does nothing. The pick does not change m_current here; validate does
    // so once the action reports that it is on.
    if (id == -1) {
        runAction(m_current);
        return;
    }
    if (m_menu && id >= 1 && id <= static_cast<int>(m_actions.size()))
        runAction(m_actions[id - 1]);
}

void UI_BevelToolButton::validate()
{
    // The tip follows the key the user gave the tool since.
    if (m_current && toolTip() != m_current->toolTip())
        setHelpTag(m_current);
    // The actions are not asked while a dialog or popup is open; a later pass restores the state.
    if (ModalOrPopup()) {
        setEnabled(false);
        return;
    }
    if (m_actions.empty()) {
        if (!m_current)
            return;
        m_current->validateAction();
        // A click on a checkable button flips its check mark by itself, so the mark is put back to
        // what the action says.
        if (isChecked() != m_current->isOn())
            setChecked(m_current->isOn());
        if (!m_current->isEnabled()) {
            if (isEnabled())
                setEnabled(false);
            update();
            return;
        }
        const bool enabledNow = !isEnabled();
        if (enabledNow)
            setEnabled(true);
        // m_value is the state the present icon was loaded for, so the icon is loaded again just
        // when that state changes.
        if (m_value != m_current->isOn()) {
            m_value = m_current->isOn();
            m_content = UI_CarbonToolBar::LoadIconRef(m_current->GetIconName(), m_value);
            update();
            return;
        }
        if (enabledNow)
            update();
        return;
    }

    // The whole group is validated first, so that the loop below compares states of the same pass.
    for (GUT_Action* a : m_actions)
        a->validateAction();
    bool any = false;
    bool changed = false;
    const QList<QAction*> items = m_menu->actions();
    // If several actions are on, the last of them ends up as current. If none is, m_current keeps
    // the tool last used, and a click on the button selects that one again.
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (!m_actions[i]->isOn())
            continue;
        any = true;
        if (m_actions[i] != m_current) {
            m_current = m_actions[i];
            if (static_cast<int>(i) < items.size())
                items[static_cast<int>(i)]->setChecked(true);
            setHelpTag(m_current);
            changed = true;
        }
    }
    if (isChecked() != any)
        setChecked(any);
    // The icon depends on both the tool and its on state, so a change of either loads it anew.
    if (any != m_isOn || changed) {
        m_isOn = any;
        m_content = UI_CarbonToolBar::LoadIconRef(m_current->GetIconName(), any);
        changed = true;
    }
    bool anyEnabled = false;
    for (GUT_Action* a : m_actions)
        anyEnabled = anyEnabled || a->isEnabled();
    // One enabled action is enough to keep the group usable.
    if (!anyEnabled) {
        if (isEnabled())
            setEnabled(false);
        update();
        return;
    }
    if (!isEnabled()) {
        setEnabled(true);
        changed = true;
    }
    if (changed)
        update();
}

void UI_BevelToolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.features &= ~(QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup |
                         QStyleOptionToolButton::PopupDelay);
    // With icon and text removed the style draws the button's frame alone; the icon is painted
    // afterwards at a fixed place.
    option.icon = QIcon();
    option.text.clear();
    if (m_value)
        option.state |= QStyle::State_On | QStyle::State_Sunken;
    style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);
    if (m_content.isNull())
        return;

    const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled : isDown() ? QIcon::Selected : QIcon::Normal;
    const QRect icon = IconRect();
    painter.drawPixmap(icon.topLeft(), m_content.pixmap(QSize(32, 32), mode));
    if (m_actions.empty())
        return;
    // The group's mark: a right-angled triangle with 6-pixel legs whose right
    // angle sits 1.5 pixels inside the icon's lower right corner.
    const QPointF corner(icon.x() + 32 - 1.5, icon.y() + 32 - 1.5);
    // In a 40 x 40 button the icon starts at (4, 4), so the corner is (34.5, 34.5) and the legs
    // end at (28.5, 34.5) and (34.5, 28.5).
    QPainterPath mark;
    mark.moveTo(corner);
    mark.lineTo(corner.x() - 6, corner.y());
    mark.lineTo(corner.x(), corner.y() - 6);
    mark.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(mark, isEnabled() ? QColor(0, 0, 0) : QColor::fromRgbF(0.4f, 0.4f, 0.4f));
}

UI_CarbonFloatingToolBar::UI_CarbonFloatingToolBar(const char* name) : m_window(std::make_unique<PaletteWindow>())
{
    // A null name becomes an empty one. The name also serves as window title and as the key of the
    // menu label in OnUpdateShowToolBar.
    setObjectName(QString::fromUtf8(name ? name : ""));
    m_window->setObjectName(objectName());
    m_window->setWindowTitle(objectName());
    // Connected by name at run time, so validate() must stay a slot with this exact signature.
    GUT_IdleTimeValidator::GetInstance()->ConnectItem(this, SLOT(validate()));
    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);
}

UI_CarbonFloatingToolBar::~UI_CarbonFloatingToolBar()
{
    // The dock goes first, while the window and its buttons still exist; the members are destroyed
    // after this body.
    Undock();
}

void UI_CarbonFloatingToolBar::DockInto(QMainWindow* mainWindow, Qt::DockWidgetArea area)
{
    if (!mainWindow || m_dock)
        return;
    auto* window = static_cast<PaletteWindow*>(m_window.get());
    window->hide();
    auto* dock = new PaletteDock(this, mainWindow);
    m_dock = dock;
    // Drops the tool-window flags so that the dock can embed the window. Reparenting also hides
    // it, hence the show() after setWidget.
    window->setParent(nullptr, Qt::Widget);
    window->SetFlowing(true);
    dock->setWidget(window);
    window->show();
    mainWindow->addDockWidget(area, dock);
}

void UI_CarbonFloatingToolBar::Undock()
{
    QDockWidget* dock = m_dock;
    if (!dock)
        return;
    // Cleared before anything else, so the dock's destructor finds that it is no longer this
    // palette's dock and does not call back. The local pointer serves the rest of the method.
    m_dock = nullptr;
    // The cast gives null when the main window is already in the middle of its own destruction,
    // and then there is no layout to remove the dock from.
    if (auto* main = qobject_cast<QMainWindow*>(dock->parentWidget()))
        main->removeDockWidget(dock);
    auto* window = static_cast<PaletteWindow*>(m_window.get());
    window->hide();
    // Takes the window out of the dock, which would otherwise delete it with its other children
    // although the palette owns it. The window stays hidden until it is shown again.
    window->setParent(nullptr, kPaletteWindowFlags);
    window->SetFlowing(false);
    // Called from the dock's destructor the dock is going anyway.
    if (!dock->property("vzsGoing").toBool()) {
        dock->setProperty("vzsGoing", true);
        delete dock;
    }
}

// Makes room for one more button and returns its place. Floating, the first call turns the height
// of 20 into 40 and returns the cell at y 0; the second makes it 80 and returns y 40. Since each
// call grows the window, call it once for each button really added.
QRect UI_CarbonFloatingToolBar::newCell()
{
    if (auto* window = static_cast<PaletteWindow*>(m_window.get()); window->Flowing()) {
        // Docked: the new button joins the flow once it is a child.
        const int n = int(window->Buttons().size());
        // The button does not exist yet, so the layout waits for the event loop. The window is the
        // timer's context object, and if it is deleted the call is dropped.
        QTimer::singleShot(0, window, [window] {
            window->Reflow();
            window->updateGeometry();
        });
        return QRect(0, n * kCell, kCell, kCell);
    }
    const int height = m_window->height();
    if (height <= 39) {
        m_window->setFixedSize(40, 40);
        return QRect(0, 0, 40, 40);
    }
    m_window->setFixedSize(40, height + 40);
    return QRect(0, height, 40, 40);
}

void UI_CarbonFloatingToolBar::AddAction(GUT_Action* action)
{
    // Tested before newCell is called, which would otherwise enlarge the window for a button that
    // never comes.
    if (!action)
        return;
    try {
        m_buttons.push_back(new UI_BevelToolButton(action, m_window.get(), newCell()));
    } catch (int) {
    }
}

void UI_CarbonFloatingToolBar::AddActions(const std::vector<GUT_Action*>& actions)
{
    if (actions.empty())
        return;
    // A group of one becomes a plain button, without menu or corner mark.
    if (actions.size() == 1) {
        AddAction(actions.front());
        return;
    }
    // One null drops the whole group, again before a cell is taken.
    for (GUT_Action* a : actions)
        if (!a)
            return;
    try {
        m_buttons.push_back(new UI_BevelToolButton(actions, m_window.get(), newCell()));
    } catch (int) {
    }
}

bool UI_CarbonFloatingToolBar::IsVisible() const
{
    // isHidden() tells whether the dock itself was hidden, so it still counts as visible while its
    // main window is hidden.
    if (m_dock)
        return !m_dock->isHidden();
    return m_window && m_window->isVisible();
}

void UI_CarbonFloatingToolBar::GetState(int& x, int& y, bool& visible) const
{
    // Both forms give screen coordinates. The floating position leaves out the window frame,
    // matching the setGeometry call in RestoreState.
    const QPoint at = m_dock ? m_dock->mapToGlobal(QPoint(0, 0)) : m_window->geometry().topLeft();
    x = at.x();
    y = at.y();
    visible = IsVisible();
}

void UI_CarbonFloatingToolBar::RestoreState(int x, int y, bool visible)
{
    // False leaves the visibility as it is, docked or floating; nothing is hidden here.
    if (m_dock) {
        if (visible)
            m_dock->show();
        // A docked palette's place is its dock's place in the main window.
        if (m_dock->isFloating())
            m_dock->move(x, y);
        return;
    }
    if (visible)
        m_window->show();
    m_window->setGeometry(x, y, m_window->width(), m_window->height());
}

void UI_CarbonFloatingToolBar::validate()
{
    for (UI_BevelToolButton* button : m_buttons)
        button->validate();
}

void UI_CarbonFloatingToolBar::OnShowToolBar()
{
    if (m_dock) {
        m_dock->setVisible(!IsVisible());
        return;
    }
    if (IsVisible())
        m_window->hide();
    else
        m_window->show();
}

void UI_CarbonFloatingToolBar::OnUpdateShowToolBar(GUT_CmdUI* record)
{
    if (!record)
        return;
    // The label names what the command would do next: a visible palette whose localized name is
    // "Tools" gives "Hide Tools", a hidden one "Show Tools".
    const bool visible = IsVisible();
    record->SetEnabled(m_window != nullptr);
    record->SetCheck(visible, false);
    const QString format = QCoreApplication::translate("UI_CarbonFloatingToolBar", visible ? "Hide %S" : "Show %S");
    const QString name = UT_LoadString(UT_String(objectName()), "Localizable").ToQString();
    // replace() changes the string in place, so it works on a copy of the constant format.
    record->SetText(UT_String(QString(format).replace("%S", name)));
}
