/*
 * Gathers tool actions in a popup menu and lets one button stand for one of them at a time.
 * addTool makes the first action current; from then on validateToolAction, which the constructor
 * ties to the idle validator, makes the first action that is on the current one. buttonActivated
 * runs whichever action is current at that moment. The button does not delete its actions: when
 * one is destroyed, actionDeleted drops it from the list and from the current pointer.
 */
#include "gui/toolbars/UI_DrawingToolButton.h"

#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_Validators.h"

#include <QMenu>
#include <QStyle>

#include <algorithm>

UI_DrawingToolButton::UI_DrawingToolButton(QWidget* parent, bool exclusive)
    : QToolButton(parent), m_exclusive(exclusive)
{
    const int size = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
    setIconSize(QSize(size, size));
    setCheckable(exclusive);
    setChecked(false);
    setPopupMode(QToolButton::InstantPopup);
    GUT_IdleTimeValidator::GetInstance()->ConnectItem(this, SLOT(validateToolAction()));
}

UI_DrawingToolButton::~UI_DrawingToolButton() = default;

void UI_DrawingToolButton::showAction(GUT_Action* action)
{
    setIcon(action->iconSet());
    setToolTip(action->toolTip());
    setWhatsThis(action->whatsThis());
}

void UI_DrawingToolButton::addTool(GUT_Action* action)
{
    if (!action)
        return;
    // The missing menu marks the first tool, so this is read before setMenu; later tools leave the
    // shown action alone.
    const bool first = menu() == nullptr;
    if (first) {
        setMenu(new QMenu(this));
        m_current = action;
        showAction(action);
    }
    action->addTo(menu());
    m_actions.push_back(action);
    connect(action, &QObject::destroyed, this, &UI_DrawingToolButton::actionDeleted);
    // One connection for the whole group: a click runs the shown tool once.
    if (first)
        connect(this, &QToolButton::clicked, this, &UI_DrawingToolButton::buttonActivated);
}

void UI_DrawingToolButton::buttonActivated()
{
    if (m_current)
        m_current->activateAction();
}

void UI_DrawingToolButton::actionDeleted(QObject* action)
{
    // Compared by address only, since destroyed is emitted from the QObject destructor, when the
    // GUT_Action part is already gone.
    m_actions.erase(std::remove_if(m_actions.begin(), m_actions.end(),
                                   [action](GUT_Action* a) { return static_cast<QObject*>(a) == action; }),
                    m_actions.end());
    if (static_cast<QObject*>(m_current) == action)
        m_current = nullptr;
}

void UI_DrawingToolButton::validateToolAction()
{
    for (GUT_Action* a : m_actions)
        a->validateAction();
    GUT_Action* on = nullptr;
    for (GUT_Action* a : m_actions)
        if (a->isOn()) {
            on = a;
            break;
        }
    // With no tool on, the last one stays: after A is switched off the button still shows A, and
    // an exclusive button loses its check.
    if (on && on != m_current) {
        m_current = on;
        showAction(on);
    }
    if (m_current && m_current->isEnabled() != m_enabledShown) {
        if (m_current->isEnabled()) {
            setIcon(m_current->iconSet());
        } else {
            const QPixmap disabled = m_current->iconSet().pixmap(iconSize(), QIcon::Disabled, QIcon::Off);
            setIcon(QIcon(disabled));
        }
        m_enabledShown = m_current->isEnabled();
    }
    if (m_exclusive)
        setChecked(on != nullptr);
}
