#pragma once
// The program's menu and toolbar command. It holds no function: a target
// name and a slot signature that the command router resolves at every
// validation and activation. Enabled, checked and text come from the
// receiver's update slot, never from the command's owner.
//
// Keys: the shortcut is shown on the item (after a tab in menus) but never
// bound here; the accelerator handler dispatches every key.

#include "core/strings/UT_String.h"
#include "gui/commands/GUT_CommandRouter.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QObject>
#include <QPointer>

#include <string>

class QAbstractButton;
class QWidget;

class GUT_Action : public QObject {
    Q_OBJECT
public:
    GUT_Action(QObject* parent, const char* name);
    GUT_Action(const QString& text, QKeySequence accel, QObject* parent, const char* name);
    ~GUT_Action() override;

    // Copies the target; slot carries the code character ("1OnFileClose()").
    void Connect(const GUT_ActionTarget& target, const char* slot);
    const std::string& GetSlot() const { return m_slot; }
    const std::string& GetUpdateSlot() const { return m_updateSlot; }
    const GUT_ActionTarget& GetTarget() const { return m_target; }

    // Attaches to a menu, toolbar, tool button or check box; the flag is unused.
    void addTo(QWidget* widget, bool = false);

    void SetIconName(const UT_String& icon, const UT_String& iconToggle);
    const UT_String& GetIconName() const { return m_iconName; }
    const UT_String& GetIconNameToggle() const { return m_iconToggleName; }

    void setAccel(const QKeySequence& keys);
    QKeySequence accel() const { return m_accel; }

    virtual void setToggleAction(bool on);
    bool isToggleAction() const { return m_action->isCheckable(); }
    bool isOn() const { return m_action->isChecked(); }
    bool isEnabled() const { return m_action->isEnabled(); }
    QString text() const { return m_text; }
    QIcon iconSet() const { return m_action->icon(); }
    void setStatusTip(const QString& tip) { m_action->setStatusTip(tip); }
    QString statusTip() const { return m_action->statusTip(); }
    void setToolTip(const QString& tip);
    QString toolTip() const { return m_action->toolTip(); }
    // The tip a button shows when the actions file gives none: the text and
    // the key between brackets.
    QString defaultToolTip() const;
    void setWhatsThis(const QString& text) { m_action->setWhatsThis(text); }
    QString whatsThis() const { return m_action->whatsThis(); }

    // The item that menus and toolbars show.
    QAction* GetQAction() const { return m_action; }
    QAbstractButton* GetCheckButton() const { return m_checkButton; }

signals:
    void activated();

public slots:
    void activateAction();
    void validateAction();

private slots:
    void toolbarDestroyed(QObject* widget);

private:
    void init(const QString& text, const QKeySequence& accel);
    void applyLabel();
    void validate();
    void connectIdle();

    QAction* m_action = nullptr;
    QAbstractButton* m_checkButton = nullptr;
    GUT_ActionTarget m_target;
    std::string m_slot;
    std::string m_updateSlot;
    UT_String m_iconName;
    UT_String m_iconToggleName;
    QString m_text;
    QKeySequence m_accel;
    bool m_ownToolTip = false;
};
