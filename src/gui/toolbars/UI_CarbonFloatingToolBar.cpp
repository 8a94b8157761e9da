#include "gui/toolbars/UI_CarbonFloatingToolBar.h"

#include "core/strings/UT_String.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/commands/GUT_Validators.h"
#include "gui/toolbars/UI_CarbonToolBar.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>

namespace {

// The palette's window: its close box hides it, and starting to drag it
// closes the open popups first.
class PaletteWindow : public QWidget {
public:
    PaletteWindow()
        : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFixedSize(40, 20);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        hide();
    }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::NonClientAreaMouseButtonPress)
            UI_CarbonToolBar::HidePopupWidgets();
        return QWidget::event(event);
    }
};

// A group's menu opens to the right of its button.
class SideMenu : public QMenu {
public:
    explicit SideMenu(QWidget* button) : QMenu(button), m_button(button) {}

protected:
    void showEvent(QShowEvent* event) override
    {
        QMenu::showEvent(event);
        move(m_button->mapToGlobal(QPoint(m_button->width(), 0)));
    }

private:
    QWidget* m_button;
};

bool ModalOrPopup() { return QApplication::activeModalWidget() || QApplication::activePopupWidget(); }

} // namespace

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
    m_menu->actions().front()->setChecked(true);
    connect(m_menu, &QMenu::triggered, this, [this](QAction* item) { HandleCommand(item->data().toInt()); });
    setMenu(m_menu);
    setPopupMode(QToolButton::DelayedPopup);
    setUp(window, cell);
    connect(this, &QToolButton::clicked, this, [this]() { HandleCommand(-1); });
}

void UI_BevelToolButton::setUp(QWidget* window, const QRect& cell)
{
    setObjectName(m_current->objectName());
    // Checked while its tool is the current one, so that screen readers
    // tell the current tool as the pressed look shows it.
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(cell);
    if (window && window->isVisible())
        show();
}

void UI_BevelToolButton::setHelpTag(GUT_Action* action)
{
    setToolTip(action ? action->toolTip() : QString());
    // The button has no text of its own: accessibility names it after its tool.
    setAccessibleName(action ? action->text() : QString());
}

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

void UI_BevelToolButton::runAction(GUT_Action* action)
{
    if (!action || !UI_CarbonToolBar::ReadyToRun(action, this))
        return;
    action->activateAction();
    validate();
}

void UI_BevelToolButton::HandleCommand(int id)
{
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
    if (ModalOrPopup()) {
        setEnabled(false);
        return;
    }
    if (m_actions.empty()) {
        if (!m_current)
            return;
        m_current->validateAction();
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

    for (GUT_Action* a : m_actions)
        a->validateAction();
    bool any = false;
    bool changed = false;
    const QList<QAction*> items = m_menu->actions();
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
    if (any != m_isOn || changed) {
        m_isOn = any;
        m_content = UI_CarbonToolBar::LoadIconRef(m_current->GetIconName(), any);
        changed = true;
    }
    bool anyEnabled = false;
    for (GUT_Action* a : m_actions)
        anyEnabled = anyEnabled || a->isEnabled();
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
    setObjectName(QString::fromUtf8(name ? name : ""));
    m_window->setObjectName(objectName());
    m_window->setWindowTitle(objectName());
    GUT_IdleTimeValidator::GetInstance()->ConnectItem(this, SLOT(validate()));
    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);
}

UI_CarbonFloatingToolBar::~UI_CarbonFloatingToolBar() = default;

QRect UI_CarbonFloatingToolBar::newCell()
{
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
    if (actions.size() == 1) {
        AddAction(actions.front());
        return;
    }
    for (GUT_Action* a : actions)
        if (!a)
            return;
    try {
        m_buttons.push_back(new UI_BevelToolButton(actions, m_window.get(), newCell()));
    } catch (int) {
    }
}

bool UI_CarbonFloatingToolBar::IsVisible() const { return m_window && m_window->isVisible(); }

void UI_CarbonFloatingToolBar::GetState(int& x, int& y, bool& visible) const
{
    const QRect content = m_window->geometry();
    x = content.x();
    y = content.y();
    visible = IsVisible();
}

void UI_CarbonFloatingToolBar::RestoreState(int x, int y, bool visible)
{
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
    if (IsVisible())
        m_window->hide();
    else
        m_window->show();
}

void UI_CarbonFloatingToolBar::OnUpdateShowToolBar(GUT_CmdUI* record)
{
    if (!record)
        return;
    const bool visible = IsVisible();
    record->SetEnabled(m_window != nullptr);
    record->SetCheck(visible, false);
    const QString format = QCoreApplication::translate("UI_CarbonFloatingToolBar", visible ? "Hide %S" : "Show %S");
    const QString name = UT_LoadString(UT_String(objectName()), "Localizable").ToQString();
    record->SetText(UT_String(QString(format).replace("%S", name)));
}
