/*
 * Presents one or several actions as a tool button and keeps its look in step with them. Other
 * classes get items from the three factories, which check the arguments the private constructor
 * relies on. Clicks arrive in PerformAction and menu picks in HandleCommand; both end in run,
 * which queues the action, while validate brings enabled state, icon and text back from the
 * actions. In a menu button m_actions, m_icons and the menu's entries share one order, so a single
 * index serves all three.
 */
#include "gui/toolbars/TToolbarItem.h"

#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_Validators.h"
#include "gui/toolbars/UI_CarbonToolBar.h"

#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>

TToolbarItem::TToolbarItem(UI_CarbonToolBar* toolbar, const QString& identifier, Kind kind,
                           const std::vector<GUT_Action*>& actions, const std::vector<QIcon>& icons)
    : m_toolbar(toolbar), m_identifier(identifier), m_kind(kind), m_icons(icons)
{
    setObjectName(identifier);
    for (GUT_Action* a : actions)
        m_actions.emplace_back(a);
    // A toggle item starts with its off icon, a menu button with its first.
    if (!m_icons.empty())
        setIcon(m_icons.front());
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    // buildMenu reads m_actions and m_icons, so both must be filled by now. A menu button leaves
    // clicked() unconnected; its commands come from the menu.
    if (m_kind == kMenuButton) {
        buildMenu();
        setPopupMode(QToolButton::InstantPopup);
    } else {
        connect(this, &QToolButton::clicked, this, &TToolbarItem::PerformAction);
    }
}

TToolbarItem* TToolbarItem::CreatePush(UI_CarbonToolBar* toolbar, const QString& identifier, GUT_Action* action,
                                       const QIcon& icon)
{
    if (!action)
        return nullptr;
    return new TToolbarItem(toolbar, identifier, kPush, {action}, {icon});
}

// The order of the icons matters: validate takes index 0 for off and 1 for on. A push item has one
// icon and is thereby left out of the switching.
TToolbarItem* TToolbarItem::CreateToggle(UI_CarbonToolBar* toolbar, const QString& identifier, GUT_Action* action,
                                         const QIcon& offIcon, const QIcon& onIcon)
{
    if (!action)
        return nullptr;
    return new TToolbarItem(toolbar, identifier, kToggle, {action}, {offIcon, onIcon});
}

TToolbarItem* TToolbarItem::CreatePopup(UI_CarbonToolBar* toolbar, const QString& identifier,
                                        const std::vector<GUT_Action*>& actions, const std::vector<QIcon>& icons)
{
    if (actions.size() < 2 || actions.size() != icons.size())
        return nullptr;
    // buildMenu reads the text of each action without a check, so one null refuses the whole item.
    for (GUT_Action* a : actions)
        if (!a)
            return nullptr;
    return new TToolbarItem(toolbar, identifier, kMenuButton, actions, icons);
}

// A destroyed action stays in the result as null, which keeps the positions equal to those in
// m_actions.
std::vector<GUT_Action*> TToolbarItem::GetActions() const
{
    std::vector<GUT_Action*> out;
    for (const QPointer<GUT_Action>& a : m_actions)
        out.push_back(a.data());
    return out;
}

void TToolbarItem::SetLabel(const QString& label)
{
    m_label = label;
    setText(label);
}

void TToolbarItem::SetSmall(bool small)
{
    m_small = small;
    if (m_kind == kMenuButton)
        setIconSize(small ? QSize(24, 24) : QSize(32, 32));
    else
        setIconSize(small ? QSize(16, 16) : QSize(32, 32));
    // The fixed size suits a button showing its icon alone. With text the button must be free to
    // grow, so both limits that setFixedSize set are lifted. The tool button style is read at this
    // moment; after changing it, call SetSmall again.
    if (m_kind == kMenuButton && toolButtonStyle() == Qt::ToolButtonIconOnly)
        setFixedSize(small ? QSize(26, 24) : QSize(34, 32));
    else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void TToolbarItem::buildMenu()
{
    m_menu = new QMenu(this);
    auto* group = new QActionGroup(m_menu);
    group->setExclusive(true);
    for (size_t i = 0; i < m_actions.size(); ++i) {
        QAction* item = m_menu->addAction(m_icons[i], m_actions[i]->text());
        // Numbers start at one, so the 0 that an entry without data would give is refused by
        // HandleCommand. The first action has number 1 and is found again at index 0.
        item->setData(static_cast<int>(i + 1));
        item->setCheckable(true);
        group->addAction(item);
    }
    connect(m_menu, &QMenu::triggered, this, [this](QAction* item) { HandleCommand(item->data().toInt()); });
    setMenu(m_menu);
}

void TToolbarItem::showCurrent()
{
    // The index is -1 until a validation pass has found an action that is on; until then the first
    // icon stays.
    if (m_currentIndex < 0 || m_currentIndex >= static_cast<int>(m_icons.size()))
        return;
    setIcon(m_icons[m_currentIndex]);
    if (m_menu) {
        const QList<QAction*> items = m_menu->actions();
        // setChecked() does not emit triggered(), so marking the entry does not run its command.
        if (m_currentIndex < items.size())
            items[m_currentIndex]->setChecked(true);
    }
}

void TToolbarItem::validate()
{
    // While a dialog or popup is open the item is disabled without asking its actions; a pass
    // after it has closed enables the item again if an action allows it.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        setEnabled(false);
        return;
    }
    if (m_kind != kMenuButton) {
        GUT_Action* action = m_actions.empty() ? nullptr : m_actions.front().data();
        if (!action) {
            setEnabled(false);
            return;
        }
        action->validateAction();
        if (action->isEnabled()) {
            if (!isEnabled())
                setEnabled(true);
            // m_onState begins as false, which matches the off icon set by the constructor. A
            // disabled item keeps the icon it had.
            if (m_icons.size() == 2 && m_onState != action->isOn()) {
                m_onState = action->isOn();
                setIcon(m_onState ? m_icons[1] : m_icons[0]);
            }
        } else if (isEnabled()) {
            setEnabled(false);
        }
        // Compared for disabled items too, so their label also follows the action.
        if (m_label != action->text())
            SetLabel(action->text());
        return;
    }

    bool anyEnabled = false;
    int current = -1;
    for (size_t i = 0; i < m_actions.size(); ++i) {
        GUT_Action* action = m_actions[i].data();
        if (!action)
            continue;
        action->validateAction();
        anyEnabled = anyEnabled || action->isEnabled();
        // The last action that is on wins: if the first and third are, current is 2. If none is,
        // the previous icon remains.
        if (action->isOn())
            current = static_cast<int>(i);
    }
    if (anyEnabled) {
        if (!isEnabled())
            setEnabled(true);
        if (current >= 0 && current != m_currentIndex) {
            m_currentIndex = current;
            showCurrent();
        }
    } else if (isEnabled()) {
        setEnabled(false);
    }
}

// ReadyToRun is asked at the click, not when the timer fires. The action is the timer's context
// object, so a command whose action is destroyed meanwhile is dropped. The lambda holds no pointer
// to the item, which the command may therefore delete.
void TToolbarItem::run(GUT_Action* action)
{
    if (!action || !UI_CarbonToolBar::ReadyToRun(action, this))
        return;
    // The command runs once the click has been handled completely. The
    // validation pass the click armed has run by then, before the command:
    // a pass follows it, so the items show what the command changed (an
    // Undo item its next label) without waiting for the next input.
    QTimer::singleShot(0, action, [action] {
        action->activateAction();
        GUT_IdleTimeValidator::GetInstance()->OnValidate();
    });
}

void TToolbarItem::PerformAction()
{
    if (m_kind == kMenuButton || m_actions.empty())
        return;
    run(m_actions.front().data());
}

void TToolbarItem::HandleCommand(int id)
{
    // With three actions the numbers 1 to 3 pass. The entry found may still be null, which run
    // tolerates.
    if (m_actions.empty() || id <= 0 || id > static_cast<int>(m_actions.size()))
        return;
    run(m_actions[id - 1].data());
}

void TToolbarItem::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && m_menu)
        m_menu->setEnabled(isEnabled());
}

void TToolbarItem::paintEvent(QPaintEvent* event)
{
    if (m_kind != kMenuButton) {
        QToolButton::paintEvent(event);
        return;
    }
    // The style's own menu indicator is replaced by a small arrow at the
    // icon's lower right corner.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.features &= ~(QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup |
                         QStyleOptionToolButton::PopupDelay);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    if (toolButtonStyle() == Qt::ToolButtonTextOnly)
        return;

    // In a 34 x 32 button the 32-pixel icon lies at (1, 0), so right is 32.5 and bottom 31.5; the
    // arrow's upper edge runs from about x 27.2 to 32.5 at y 27.5, and its tip is at the bottom.
    // With text underneath, the icon sits near the top instead of being centred.
    const int e = iconSize().height() >= 32 ? 32 : 24;
    const qreal arrowW = e == 32 ? 16.0 / 3.0 : 4.0;
    const qreal arrowH = e == 32 ? 4.0 : 3.0;
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const bool below = toolButtonStyle() == Qt::ToolButtonTextUnderIcon && !text().isEmpty();
    const QRectF icon(QPointF((width() - e) / 2, below ? frame + 2 : (height() - e) / 2), QSizeF(e, e));
    const qreal right = icon.right() - 0.5;
    const qreal bottom = icon.bottom() - 0.5;
    QPainterPath arrow;
    arrow.moveTo(right - arrowW, bottom - arrowH);
    arrow.lineTo(right, bottom - arrowH);
    arrow.lineTo(right - arrowW / 2.0, bottom);
    arrow.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(arrow, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
}
