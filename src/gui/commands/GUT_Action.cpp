#include "gui/commands/GUT_Action.h"

#include "gui/commands/GUT_Validators.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <exception>

namespace {

QString WithoutAmpersands(QString text) { return text.remove(QLatin1Char('&')); }

void Report(const char* where, const std::exception& e)
{
    qWarning("%s: %s", where, e.what());
}

} // namespace

GUT_Action::GUT_Action(QObject* parent, const char* name) : QObject(parent)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    init(QString(), QKeySequence());
}

GUT_Action::GUT_Action(const QString& text, QKeySequence accel, QObject* parent, const char* name) : QObject(parent)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    init(text, accel);
    if (accel[0].toCombined() != 0)
        GUT_KeyPressValidator::GetInstance()->ConnectItem(this, SLOT(validateAction()));
}

GUT_Action::~GUT_Action() { UI_Accelerators::NoteShortcutChange(); }

void GUT_Action::init(const QString& text, const QKeySequence& accel)
{
    m_action = new QAction(this);
    m_action->setObjectName(objectName());
    m_text = text;
    m_accel = accel;
    applyLabel();
    connect(m_action, &QAction::triggered, this, &GUT_Action::activateAction);
}

void GUT_Action::applyLabel()
{
    // A menu shows what follows the tab as the item's shortcut; the key
    // itself stays unbound.
    QString label = m_text;
    if (!m_accel.isEmpty())
        label += QLatin1Char('\t') + m_accel.toString(QKeySequence::NativeText);
    m_action->setText(label);
    m_action->setIconText(m_text);
    if (!m_ownToolTip)
        m_action->setToolTip(defaultToolTip());
}

// A button shows its command's name and, when it has one, its key: "Brush
// Tool (Alt+Shift+B)".
QString GUT_Action::defaultToolTip() const
{
    if (m_accel.isEmpty())
        return m_text;
    return m_text + QStringLiteral(" (") + m_accel.toString(QKeySequence::NativeText) + QLatin1Char(')');
}

void GUT_Action::setToolTip(const QString& tip)
{
    m_ownToolTip = !tip.isEmpty();
    m_action->setToolTip(m_ownToolTip ? tip : defaultToolTip());
}

void GUT_Action::Connect(const GUT_ActionTarget& target, const char* slot)
{
    m_target = target;
    m_slot = slot ? slot : "";
    m_updateSlot = GUT_NullTarget::GenerateUpdateSlotName(m_slot);
}

void GUT_Action::connectIdle()
{
    GUT_IdleTimeValidator::GetInstance()->ConnectItem(this, SLOT(validateAction()));
}

void GUT_Action::addTo(QWidget* widget, bool)
{
    if (!widget)
        return;
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        menu->addAction(m_action);
        connect(menu, &QMenu::aboutToShow, this, &GUT_Action::validateAction, Qt::UniqueConnection);
    } else if (auto* toolbar = qobject_cast<QToolBar*>(widget)) {
        toolbar->addAction(m_action);
        connectIdle();
        connect(toolbar, &QObject::destroyed, this, &GUT_Action::toolbarDestroyed, Qt::UniqueConnection);
    } else if (auto* button = qobject_cast<QToolButton*>(widget)) {
        button->setDefaultAction(m_action);
        connectIdle();
        connect(button, &QObject::destroyed, this, &GUT_Action::toolbarDestroyed, Qt::UniqueConnection);
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        m_checkButton = check;
        connectIdle();
        connect(check, &QObject::destroyed, this, &GUT_Action::toolbarDestroyed, Qt::UniqueConnection);
        connect(check, &QAbstractButton::clicked, this, &GUT_Action::activateAction, Qt::UniqueConnection);
    } else {
        return;
    }
    m_action->setEnabled(true);
    m_action->setChecked(false);
}

void GUT_Action::SetIconName(const UT_String& icon, const UT_String& iconToggle)
{
    m_iconName = icon;
    m_iconToggleName = iconToggle;
    if (icon.empty())
        return;
    if (!m_action->isCheckable())
        m_action->setIcon(RM_GuiResource::RM_LoadIconSet(icon));
    else if (!iconToggle.empty())
        m_action->setIcon(RM_GuiResource::RM_LoadToggleIconSet(icon, iconToggle));
    else
        m_action->setIcon(RM_GuiResource::RM_LoadToggleIconSet(icon));
}

void GUT_Action::setAccel(const QKeySequence& keys)
{
    m_accel = keys;
    UI_Accelerators::NoteShortcutChange();
    applyLabel();
    if (keys[0].toCombined() != 0)
        GUT_KeyPressValidator::GetInstance()->ConnectItem(this, SLOT(validateAction()));
    else
        GUT_KeyPressValidator::GetInstance()->DisconnectItem(this, SLOT(validateAction()));
}

void GUT_Action::setToggleAction(bool on) { m_action->setCheckable(on); }

void GUT_Action::toolbarDestroyed(QObject* widget)
{
    GUT_IdleTimeValidator::GetInstance()->DisconnectItem(this, SLOT(validateAction()));
    if (widget && widget == m_checkButton)
        m_checkButton = nullptr;
}

void GUT_Action::validateAction()
{
    try {
        validate();
    } catch (const std::exception& e) {
        Report("validateAction", e);
    }
}

void GUT_Action::validate()
{
    if (m_slot.empty())
        return;
    GUT_CmdUI record;
    if (GUT_ActionTargetList::GetInstance()->ResolveTarget(m_target))
        GUT_NullTarget::ValidateAction(m_target.GetObject(), m_slot, m_updateSlot, record);

    // sender() is the signal's sender even when activateAction called us.
    QObject* from = sender();
    if (QApplication::activeModalWidget() && qobject_cast<QAction*>(from))
        record.SetEnabled(false);

    if (m_action->isEnabled() != record.IsEnabled())
        m_action->setEnabled(record.IsEnabled());

    const bool wanted = qobject_cast<QMenu*>(from) ? record.IsCheckedInMenu() : record.IsChecked();
    if (m_action->isChecked() != wanted) {
        m_action->setCheckable(true);
        m_action->setChecked(wanted);
    }

    if (!record.GetText().empty()) {
        const QString text = WithoutAmpersands(record.GetText().ToQString());
        if (text != m_text) {
            m_text = text;
            applyLabel();
        }
    }

    if (m_checkButton) {
        m_checkButton->setChecked(record.IsChecked());
        m_checkButton->setEnabled(m_action->isEnabled());
    }
}

void GUT_Action::activateAction()
{
    try {
        if (m_slot.empty() || !GUT_ActionTargetList::GetInstance()->ResolveTarget(m_target))
            return;
        validate();
        if (m_action && m_action->isEnabled()) {
            GUT_NullTarget::PerformAction(m_target.GetObject(), m_slot);
            emit activated();
        }
    } catch (const std::exception& e) {
        Report("activateAction", e);
    }
}
